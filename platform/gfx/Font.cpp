#include "platform/gfx/Font.h"

#include <fontconfig/fontconfig.h>

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "DesignerFonts.h"

namespace qor {

namespace {

constexpr int kScreenDpi = 96;
constexpr int kPointsPerInch = 72;

// usWinAscent and usWinDescent in a face's OS/2 table: the cell Windows sizes by.
constexpr int kWinAscentOffset = 74;
constexpr int kWinDescentOffset = 76;

// What a bitmap face ("MS Sans Serif") cannot draw takes this scalable face,
// whose widths came closest in the measurements the README gives: bold, which
// Windows made by smearing each letter a pixel to the right and Qt cannot, and
// sizes other than the one strike Qt knows of the face.
constexpr const char* kStandIn = "Tahoma";
// The leading inside a strike's cell: "MS Sans Serif"'s 13-pixel strike is
// its 8-point font, of an em of 11, as on Windows.
constexpr int kStrikeLeading = 2;

// Puts the suite's font configuration over the user's own. Runs as the
// application object starts, before Qt first reads the list of fonts.
void LoadDesignerFonts() {
    FcConfig* config = FcInitLoadConfig();
    if (!config) return;
    if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kDesignerFonts), FcTrue) &&
        FcConfigBuildFonts(config))
        FcConfigSetCurrent(config);  // holds a reference of its own
    FcConfigDestroy(config);
}
Q_COREAPP_STARTUP_FUNCTION(LoadDesignerFonts)

bool IsBitmapFace(const QFont& font) { return !QFontDatabase::isSmoothlyScalable(QFontInfo(font).family()); }

// Whether the strike Qt chose is the size asked for, by its cell or its em.
bool StrikeFits(const QFont& font, int height) {
    const int cell = QFontInfo(font).pixelSize();
    return height == cell || -height == cell - kStrikeLeading;
}

// The em, in pixels, of the scalable face whose cell is cellHeight pixels high.
int EmForCell(const QFont& font, int cellHeight) {
    const QRawFont face = QRawFont::fromFont(font);
    const QByteArray os2 = face.fontTable("OS/2");
    if (os2.size() < kWinDescentOffset + 2) return cellHeight;
    const int cellUnits = qFromBigEndian<quint16>(os2.constData() + kWinAscentOffset) +
                          qFromBigEndian<quint16>(os2.constData() + kWinDescentOffset);
    if (cellUnits <= 0) return cellHeight;
    return std::max(1, int(std::lround(cellHeight * face.unitsPerEm() / cellUnits)));
}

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
    if (IsBitmapFace(font)) {
        if (!Bold() && StrikeFits(font, Height)) return font;
        font.setFamily(kStandIn);
    }
    if (Height > 0) font.setPixelSize(EmForCell(font, Height));
    return font;
}

}  // namespace qor
