/*
 * Moves each cipher test into its own folder and back out again, and turns row orderings into a
 * matrix and a matrix into its file bytes.
 */
#include "tests/matrixcipher/CipherFixture.h"

namespace qor::test {

void InWorkFolder::SetUp() {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(prefix_.Dir());
}

void InWorkFolder::TearDown() { std::filesystem::current_path(previous_); }

Matrix FromOrderings(const std::vector<Ordering>& rows) {
    Matrix matrix;
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int k = 0; k < kGroups; ++k) {
            // Each place takes two entries, low bit first: place 2 is stored as 0, 1.
            matrix.Entry[r][2 * k] = std::uint8_t(rows[r][k] & 1);
            matrix.Entry[r][2 * k + 1] = std::uint8_t(rows[r][k] >> 1 & 1);
        }
    return matrix;
}

std::string MatrixBytes(const Matrix& matrix) {
    std::string bytes;
    for (int r = 0; r < kMatrixRows; ++r) bytes += char(RowByte(matrix, r));
    return bytes;
}

}  // namespace qor::test
