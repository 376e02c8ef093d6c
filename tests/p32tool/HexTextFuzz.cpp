// libFuzzer target: any bytes as a hex text. Parsing must refuse what the
// text cannot fill before it makes a picture; a picture it makes is grey
// and no larger than the text has characters.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "p32tool/HexText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const qor::TBitmap picture = qor::ParseHexText({reinterpret_cast<const char*>(data), size});
        if (std::size_t(picture.Width()) * std::size_t(picture.Height()) > size) __builtin_trap();
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) {
                const std::uint32_t p = picture.ScanLine(y)[x];
                if (((p >> 16) & 0xff) != (p & 0xff) || ((p >> 8) & 0xff) != (p & 0xff)) __builtin_trap();
            }
    } catch (const qor::EHexTextError&) {
    }
    return 0;
}
