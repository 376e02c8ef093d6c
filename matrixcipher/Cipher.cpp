/*
 * Turns text into cipher pairs and back, one byte at a time. Enciphering draws an ordering, moves
 * the four 2-bit groups by it and puts the number of the matching matrix row into the high byte.
 * Deciphering reads that number first, looks the ordering up in the matrix and moves the groups
 * back, so both directions need the same matrix. The file functions wrap these steps, with the low
 * byte of each pair stored first.
 */
#include "matrixcipher/Cipher.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "matrixcipher/Random.h"
#include "platform/win/FileStream.h"
#include "platform/win/OutputFile.h"

namespace qor {

namespace {

constexpr int kRowBits = 5;   // bits 8..12 of a pair
constexpr int kRowShift = 8;
constexpr std::size_t kReadChunk = 64 * 1024;  // even: pairs never straddle two chunks

Ordering ToOrdering(const std::vector<int>& drawn) {
    Ordering ordering{};
    std::copy_n(drawn.begin(), kGroups, ordering.begin());
    return ordering;
}

}  // namespace

// With StandardMatrix and ordering {1, 0, 2, 3}, character 0x41 has groups 1, 0, 0, 1; they land
// as 0, 1, 0, 1, giving low byte 0x44, and row 6 makes the pair 0x0644.
BitSet16 EncipherCharWith(const Matrix& matrix, BitSet8 character, const Ordering& ordering) {
    BitSet16 pair;
    for (int k = 0; k < kGroups; ++k) {
        pair.Set(2 * ordering[k], character.Get(2 * k));
        pair.Set(2 * ordering[k] + 1, character.Get(2 * k + 1));
    }
    for (int r = 0; r < kMatrixRows; ++r) {
        if (RowOrdering(matrix, r) != ordering) continue;
        const BitSet32 row(static_cast<std::uint32_t>(r));
        for (int b = 0; b < kRowBits; ++b) pair.Set(kRowShift + b, row.Get(b));
        break;
    }
    return pair;
}

BitSet16 EncipherChar(const Matrix& matrix, BitSet8 character, std::time_t seconds) {
    TRandom random(seconds);
    return EncipherCharWith(matrix, character, ToOrdering(random.DrawOrdering(kGroups)));
}

int PairRow(BitSet16 pair) {
    BitSet32 row;
    for (int b = 0; b < kRowBits; ++b) row.Set(b, pair.Get(kRowShift + b));
    return int(row.Bits());
}

BitSet8 DecipherPair(const Matrix& matrix, BitSet16 pair) {
    const Ordering ordering = RowOrdering(matrix, PairRow(pair));
    BitSet8 character;
    for (int k = 0; k < kGroups; ++k) {
        character.Set(2 * k, pair.Get(2 * ordering[k]));
        character.Set(2 * k + 1, pair.Get(2 * ordering[k] + 1));
    }
    return character;
}

void EncipherTextFile(const std::string& matrixFile, const std::string& cipherFile, std::string_view text) {
    const Matrix matrix = LoadMatrix(matrixFile);
    if (!IsWellFormed(matrix))
        throw ECipherError("Cannot encipher with " + matrixFile +
                           ": the matrix file is damaged or incomplete (it must hold each of the 24 orderings once)");
    std::string pairs;
    pairs.reserve(2 * text.size());
    for (const char c : text) {
        // The clock is read anew for each character, so the ordering may change in mid-text; every
        // pair carries its own row number and still deciphers.
        const BitSet16 pair = EncipherChar(matrix, BitSet8(static_cast<std::uint8_t>(c)));
        pairs += static_cast<char>(pair.Bits() & 0xFF);
        pairs += static_cast<char>(pair.Bits() >> 8);
    }
    TOutputFile file = OutputFileFor(cipherFile, {matrixFile});
    file.Write(pairs.data(), pairs.size());
    file.Commit();
}

std::string DecipherTextFile(const Matrix& matrix, const std::string& cipherFile) {
    RequireRegularInputFile(cipherFile);
    TFileStream file(cipherFile, fmOpenRead);
    std::string text;
    std::array<std::uint8_t, kReadChunk> chunk;
    std::uint8_t second = 0;  // carried over to an odd last byte
    std::int64_t offset = 0;
    while (const std::size_t read = file.Read(chunk.data(), chunk.size())) {
        for (std::size_t i = 0; i < read; i += 2, offset += 2) {
            // second keeps its old value when the chunk ends on an odd byte: the bytes 44 06 41
            // (hex) decipher as the pairs 0x0644 and 0x0641.
            if (i + 1 < read) second = chunk[i + 1];
            const BitSet16 pair(static_cast<std::uint16_t>(chunk[i] | second << 8));
            // Five bits can name rows 24..31, so this check comes before DecipherPair, whose row
            // lookup would throw std::out_of_range without naming the file.
            if (PairRow(pair) >= kMatrixRows)
                throw ECipherError("Cannot decipher " + cipherFile + ": the pair at byte " + std::to_string(offset) +
                                   " names matrix row " + std::to_string(PairRow(pair)) +
                                   ", which does not exist (the file is damaged or was not made by this program)");
            text += static_cast<char>(DecipherPair(matrix, pair).Bits());
        }
    }
    return text;
}

}  // namespace qor
