#include "p32/Composite.h"

#include <algorithm>

namespace qor {

namespace {

// x = a / 255 in single precision is k / 2^31 for an integer k: for a ≥ 1,
// x ≥ 2^-8, so its 24 significant bits reach no lower than 2^-31. The exact
// rule is then integer arithmetic, out = bg + floor((fg − bg) · k / 2^31),
// with k split at bit 16 so that every product fits 32 bits:
// floor(d·k / 2^31) = floor((d·hi + floor(d·lo / 2^16)) / 2^15).
// hi and lo come straight from x: x · 2^15 is exact, its integer part is hi,
// and its fraction times 2^16 is lo, both exact in single precision.
struct Weight {
    std::int32_t Hi;
    std::int32_t Lo;
};

inline Weight WeightOf(std::uint32_t a) {
    const float scaled = float(int(a)) / 255.0f * 32768.0f;
    const auto hi = std::int32_t(scaled);
    return {hi, std::int32_t((scaled - float(hi)) * 65536.0f)};
}

inline std::uint32_t Blend(std::uint32_t bg, std::uint32_t fg, Weight w) {
    const int d = int(fg) - int(bg);
    return std::uint32_t(int(bg) + ((d * w.Hi + ((d * w.Lo) >> 16)) >> 15));
}

}  // namespace

std::uint8_t BlendChannel(int bg, int fg, int a) {
    return std::uint8_t(Blend(std::uint32_t(bg), std::uint32_t(fg), WeightOf(std::uint32_t(a & 0xff))));
}

// Written so that the compiler vectorises it; on x86-64 a second copy for
// AVX2 is picked at load time where the processor has it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#endif
void CompositeRow(std::uint32_t* target, const std::uint32_t* colour, const std::uint32_t* alpha, int count) {
    for (int i = 0; i < count; ++i) {
        const Weight w = WeightOf((alpha[i] >> 16) & 0xff);
        const std::uint32_t fg = colour[i], bg = target[i];
        const std::uint32_t r = Blend((bg >> 16) & 0xff, (fg >> 16) & 0xff, w);
        const std::uint32_t g = Blend((bg >> 8) & 0xff, (fg >> 8) & 0xff, w);
        const std::uint32_t b = Blend(bg & 0xff, fg & 0xff, w);
        target[i] = 0xff000000u | r << 16 | g << 8 | b;
    }
}

void CompositeP32(TBitmap& target, TPoint at, const TBitmap& colour, const TBitmap& alpha) {
    const int width = std::min(colour.Width(), alpha.Width());
    const int height = std::min(colour.Height(), alpha.Height());
    const TRect area = Bounds(at.X, at.Y, width, height).Intersect({0, 0, target.Width(), target.Height()});
    for (int y = area.Top; y < area.Bottom; ++y) {
        const int sx = area.Left - at.X, sy = y - at.Y;
        CompositeRow(target.ScanLine(y) + area.Left, colour.ScanLine(sy) + sx, alpha.ScanLine(sy) + sx, area.Width());
    }
}

void DrawP32(TCanvas& canvas, TPoint at, const TBitmap& colour, const TBitmap& alpha) {
    const int width = std::min(colour.Width(), alpha.Width());
    const int height = std::min(colour.Height(), alpha.Height());
    if (width <= 0 || height <= 0) return;
    TBitmap background(width, height);
    background.Canvas().CopyMode = cmSrcCopy;
    background.Canvas().CopyRect({0, 0, width, height}, canvas, Bounds(at.X, at.Y, width, height));
    CompositeP32(background, {0, 0}, colour, alpha);
    canvas.CopyMode = cmSrcCopy;
    canvas.Draw(at.X, at.Y, background);
}

}  // namespace qor
