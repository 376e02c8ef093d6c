// libFuzzer target: any bytes as a cipher-text file. Deciphering either
// refuses a pair that names no matrix row or gives one byte per pair (an odd
// last byte counting as one); it never reads a row that does not exist.

#include <cstddef>
#include <cstdint>

#include "matrixcipher/Cipher.h"
#include "matrixcipher/Matrix.h"
#include "tests/matrixcipher/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const qor::test::FuzzFile file(data, size);
    if (!file.Ok()) return 0;
    bool namesNoRow = false;
    for (std::size_t i = 1; i < size; i += 2) namesNoRow |= (data[i] & 0x1F) >= qor::kMatrixRows;
    try {
        const std::string text = qor::DecipherTextFile(qor::StandardMatrix, file.Name());
        if (namesNoRow || text.size() != (size + 1) / 2) __builtin_trap();
    } catch (const qor::ECipherError&) {
        if (!namesNoRow) __builtin_trap();
    }
    return 0;
}
