// libFuzzer target: any bytes as a P32 file. The reader must refuse what the
// bytes cannot fill and never read past them; what it accepts is a pair of
// pictures of one size that the bytes really hold, the alpha grey.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "p32/P32.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qor::TBitmap colour, alpha;
    try {
        qor::DecodeP32({reinterpret_cast<const char*>(data), size}, colour, alpha);
    } catch (const qor::EP32Error&) {
        return 0;
    }
    const std::size_t pixels = std::size_t(colour.Width()) * std::size_t(colour.Height());
    if (colour.Width() != alpha.Width() || colour.Height() != alpha.Height()) __builtin_trap();
    if (size < 8 + 4 * pixels) __builtin_trap();
    for (int y = 0; y < alpha.Height(); ++y)
        for (int x = 0; x < alpha.Width(); ++x) {
            const std::uint32_t p = alpha.ScanLine(y)[x];
            if (((p >> 16) & 0xff) != (p & 0xff) || ((p >> 8) & 0xff) != (p & 0xff)) __builtin_trap();
        }
    return 0;
}
