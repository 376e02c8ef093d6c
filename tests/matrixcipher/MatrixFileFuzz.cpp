// libFuzzer target: any bytes as a matrix file. Loading never fails on
// content; every entry is one bit, and a matrix that passes the well-formed
// check turns back every character enciphered with it.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "matrixcipher/Cipher.h"
#include "matrixcipher/Matrix.h"
#include "tests/matrixcipher/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const qor::test::FuzzFile file(data, size);
    if (!file.Ok()) return 0;
    const qor::Matrix matrix = qor::LoadMatrix(file.Name());
    for (int r = 0; r < qor::kMatrixRows; ++r) {
        const std::uint8_t expected = r < int(size) ? data[r] : size ? data[std::min<std::size_t>(size, 24) - 1] : 0;
        if (qor::RowByte(matrix, r) != expected) __builtin_trap();
        for (const std::uint8_t entry : matrix.Entry[r])
            if (entry > 1) __builtin_trap();
    }
    if (!qor::IsWellFormed(matrix)) return 0;
    for (int c = 0; c < 256; ++c) {
        const qor::BitSet16 pair = qor::EncipherChar(matrix, qor::BitSet8(std::uint8_t(c)), c);
        if (qor::PairRow(pair) >= qor::kMatrixRows || (pair.Bits() & 0xE000)) __builtin_trap();
        if (qor::DecipherPair(matrix, pair).Bits() != c) __builtin_trap();
    }
    return 0;
}
