#pragma once
// The cipher's matrix: 24 rows of 8 one-bit entries. Row r holds four group
// numbers t0..t3 (t_k = entry[r][2k] + 2 * entry[r][2k+1]): the places to
// which a character's four 2-bit groups are moved. The matrix file is the
// 24 rows as 24 bytes, bit j of byte r being entry[r][j].

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

namespace qor {

constexpr int kMatrixRows = 24;
constexpr int kRowEntries = 8;
constexpr int kGroups = 4;

// Group k of a character goes to place ordering[k].
using Ordering = std::array<int, kGroups>;

struct Matrix {
    std::array<std::array<std::uint8_t, kRowEntries>, kMatrixRows> Entry{};  // each 0 or 1
    bool operator==(const Matrix&) const = default;
};

// The group numbers of a row (0..23; std::out_of_range beyond).
Ordering RowOrdering(const Matrix& matrix, int row);
// Each of 0..3 exactly once.
bool IsOrdering(const Ordering& ordering);
// Every ordering of four groups exactly once; only such a matrix can turn
// back every pair enciphered with it.
bool IsWellFormed(const Matrix& matrix);
// Byte r of the matrix file: t0 + 4*t1 + 16*t2 + 64*t3.
std::uint8_t RowByte(const Matrix& matrix, int row);

// The built-in matrix: the 24 orderings once each.
extern const Matrix StandardMatrix;

// Reads 24 bytes. A short file is not an error: each missing row repeats the
// last byte read (0 when none was); bytes after the 24th are not read. What
// is no regular file (a FIFO, a device) is refused (EInputRefused).
Matrix LoadMatrix(const std::string& fileName);
// Writes the 24 bytes, replacing the file whole or not at all (TOutputFile).
void SaveMatrix(const std::string& fileName, const Matrix& matrix);
// The rows of StandardMatrix in a random order drawn from the given second.
Matrix MakeRandomMatrix(std::time_t seconds = std::time(nullptr));

}  // namespace qor
