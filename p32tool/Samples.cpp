#include "p32tool/Samples.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace qor {

namespace {

constexpr double kCentre = (kSampleSize - 1) / 2.0;
constexpr double kRadius = kSampleSize / 2.0;
// Where the alpha starts to fall off, as a share of the radius.
constexpr double kOpaqueShare = 0.45;

std::uint32_t Pixel(double r, double g, double b) {
    const auto channel = [](double v) { return std::uint32_t(std::clamp(std::lround(v * 255), 0L, 255L)); };
    return 0xff000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
}

// Fills a sample picture from the distance to the centre (0 in the middle,
// 1 at the rim) and the angle around it (0..1).
TBitmap Draw(const std::function<std::uint32_t(double distance, double angle)>& colourAt) {
    TBitmap picture(kSampleSize, kSampleSize);
    for (int y = 0; y < kSampleSize; ++y) {
        std::uint32_t* row = picture.ScanLine(y);
        for (int x = 0; x < kSampleSize; ++x) {
            const double dx = x - kCentre, dy = y - kCentre;
            const double angle = (std::atan2(dy, dx) + std::numbers::pi) / (2 * std::numbers::pi);
            row[x] = colourAt(std::hypot(dx, dy) / kRadius, angle);
        }
    }
    return picture;
}

// Hue h in 0..1 at full saturation.
std::uint32_t Hue(double h, double whiteness) {
    const double sector = h * 6;
    const double f = sector - std::floor(sector);
    double r = 0, g = 0, b = 0;
    switch (int(sector) % 6) {
        case 0: r = 1, g = f; break;
        case 1: r = 1 - f, g = 1; break;
        case 2: g = 1, b = f; break;
        case 3: g = 1 - f, b = 1; break;
        case 4: r = f, b = 1; break;
        default: r = 1, b = 1 - f; break;
    }
    const auto mix = [whiteness](double v) { return v + (1 - v) * whiteness; };
    return Pixel(mix(r), mix(g), mix(b));
}

}  // namespace

TBitmap SampleImage() {
    return Draw([](double distance, double angle) { return Hue(angle, std::max(0.0, 1 - distance * 1.5)); });
}

TBitmap SampleAlpha() {
    return Draw([](double distance, double) {
        const double a = std::clamp((1 - distance) / (1 - kOpaqueShare), 0.0, 1.0);
        return Pixel(a, a, a);
    });
}

}  // namespace qor
