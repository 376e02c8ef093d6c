#include "platform/gfx/Font.h"

#include <QFont>
#include <cstdlib>

namespace qor {

namespace {
constexpr int kScreenDpi = 96;
constexpr int kPointsPerInch = 72;
}  // namespace

int TFont::Size() const {
    // MulDiv rounding, as the old library converts.
    int h = std::abs(Height);
    return (h * kPointsPerInch + kScreenDpi / 2) / kScreenDpi;
}

void TFont::SetSize(int points) {
    Height = -((points * kScreenDpi + kPointsPerInch / 2) / kPointsPerInch);
}

QFont TFont::ToQFont() const {
    QFont font(QString::fromStdString(Name));
    font.setPixelSize(std::max(1, std::abs(Height)));
    font.setBold(Style & fsBold);
    font.setItalic(Style & fsItalic);
    font.setUnderline(Style & fsUnderline);
    font.setStrikeOut(Style & fsStrikeOut);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

}  // namespace qor
