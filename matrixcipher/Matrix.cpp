/*
 * Converts the matrix between its three forms: one-bit entries in memory, orderings of group
 * numbers, and one byte per row in the file. RowOrdering and RowByte read a row, FromOrderings and
 * SetRowBits fill rows, and all four keep the low bit of a group number first. Loading does not
 * check the orderings; a caller that needs them complete asks IsWellFormed.
 */
#include "matrixcipher/Matrix.h"

#include <algorithm>

#include "matrixcipher/BitSet.h"
#include "matrixcipher/Random.h"
#include "platform/win/FileStream.h"
#include "platform/win/OutputFile.h"

namespace qor {

namespace {

// constexpr because StandardMatrix is constinit and must be computed at compile time. Group number
// 2 becomes the entries 0, 1.
constexpr Matrix FromOrderings(const std::array<Ordering, kMatrixRows>& orderings) {
    Matrix matrix;
    for (int r = 0; r < kMatrixRows; ++r)
        for (int k = 0; k < kGroups; ++k) {
            matrix.Entry[r][2 * k] = std::uint8_t(orderings[r][k] & 1);
            matrix.Entry[r][2 * k + 1] = std::uint8_t(orderings[r][k] >> 1 & 1);
        }
    return matrix;
}

void SetRowBits(Matrix& matrix, int row, BitSet8 bits) {
    for (int j = 0; j < kRowEntries; ++j) matrix.Entry[row][j] = std::uint8_t(bits.Get(j));
}

}  // namespace

// The orderings in the order of their place lists read as numbers.
constinit const Matrix StandardMatrix = FromOrderings({{
    {0, 1, 2, 3}, {0, 1, 3, 2}, {0, 2, 1, 3}, {0, 2, 3, 1}, {0, 3, 1, 2}, {0, 3, 2, 1},
    {1, 0, 2, 3}, {1, 0, 3, 2}, {1, 2, 0, 3}, {1, 2, 3, 0}, {1, 3, 0, 2}, {1, 3, 2, 0},
    {2, 0, 1, 3}, {2, 0, 3, 1}, {2, 1, 0, 3}, {2, 1, 3, 0}, {2, 3, 0, 1}, {2, 3, 1, 0},
    {3, 0, 1, 2}, {3, 0, 2, 1}, {3, 1, 0, 2}, {3, 1, 2, 0}, {3, 2, 0, 1}, {3, 2, 1, 0},
}});

Ordering RowOrdering(const Matrix& matrix, int row) {
    const auto& entries = matrix.Entry.at(static_cast<std::size_t>(row));
    Ordering ordering{};
    for (int k = 0; k < kGroups; ++k) {
        BitSet32 group;
        group.Set(0, entries[2 * k]);
        group.Set(1, entries[2 * k + 1]);
        ordering[k] = int(group.Bits());
    }
    return ordering;
}

bool IsOrdering(const Ordering& ordering) {
    Ordering sorted = ordering;
    std::sort(sorted.begin(), sorted.end());
    return sorted == Ordering{0, 1, 2, 3};
}

bool IsWellFormed(const Matrix& matrix) {
    // 24 rows, each an ordering, none twice: then every ordering is there.
    std::array<bool, 256> seen{};
    for (int r = 0; r < kMatrixRows; ++r) {
        // Two rows with the same ordering have the same byte, so the byte serves as the index for
        // finding repeats.
        const std::uint8_t byte = RowByte(matrix, r);
        if (!IsOrdering(RowOrdering(matrix, r)) || seen[byte]) return false;
        seen[byte] = true;
    }
    return true;
}

// The ordering {1, 0, 2, 3} gives 1 + 0 + 32 + 192 = 225.
std::uint8_t RowByte(const Matrix& matrix, int row) {
    BitSet8 bits;
    for (int j = 0; j < kRowEntries; ++j) bits.Set(j, matrix.Entry.at(static_cast<std::size_t>(row))[j]);
    return bits.Bits();
}

Matrix LoadMatrix(const std::string& fileName) {
    RequireRegularInputFile(fileName);
    TFileStream file(fileName, fmOpenRead);
    std::array<std::uint8_t, kMatrixRows> bytes{};
    const std::size_t read = file.Read(bytes.data(), bytes.size());
    Matrix matrix;
    BitSet8 held;
    for (int r = 0; r < kMatrixRows; ++r) {
        // held outlives each turn: a file of two bytes fills rows 2..23 with its second byte,
        // which IsWellFormed then rejects as repeats.
        if (std::size_t(r) < read) held = BitSet8(bytes[r]);
        SetRowBits(matrix, r, held);
    }
    return matrix;
}

void SaveMatrix(const std::string& fileName, const Matrix& matrix) {
    std::array<std::uint8_t, kMatrixRows> bytes{};
    for (int r = 0; r < kMatrixRows; ++r) bytes[r] = RowByte(matrix, r);
    TOutputFile file = OutputFileFor(fileName);
    file.Write(bytes.data(), bytes.size());
    file.Commit();
}

Matrix MakeRandomMatrix(std::time_t seconds) {
    TRandom random(seconds);
    const std::vector<int> position = random.DrawOrdering(kMatrixRows);
    Matrix matrix;
    // position holds each row number once, so every row is filled and the result stays well
    // formed.
    for (int s = 0; s < kMatrixRows; ++s) matrix.Entry[position[s]] = StandardMatrix.Entry[s];
    return matrix;
}

}  // namespace qor
