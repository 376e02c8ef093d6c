/*
 * Draws the skin's pictures pixel by pixel and saves them. Except for the shaft, each picture
 * starts as a TArt of its own size, gets a shaded bead, then its marks on top, and ends as a
 * bitmap. A look changes only colours and small offsets, so the three states of a part line up
 * when one replaces another. WriteSkin runs all the drawing functions and takes the file names
 * from SkinFiles.h, the same ones the loading side uses. No state is shared between pictures.
 */
#include "skin/SkinArt.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "p32/P32.h"
#include "platform/gfx/Canvas.h"
#include "skin/Art.h"

namespace qor::skin {

namespace {

using namespace art;

// The palette ------------------------------------------------------------------

constexpr TRgb kInk{22, 46, 102};  // outlines and marks
constexpr TRgb kTrackLight{226, 232, 242};
constexpr TRgb kTrackDark{176, 188, 210};

// Strong blues for the scrollbar's parts, which carry no text.
TShade PartShade(TLook look) {
    // Pressed puts the darker of its first two colours first, the reverse of the other looks,
    // which turns the shading over. The default case serves lkNormal.
    switch (look) {
        case lkHover: return {{150, 192, 245}, {74, 124, 206}, {34, 66, 140}};
        case lkPressed: return {{46, 82, 156}, {88, 130, 200}, kInk};
        default: return {{122, 164, 226}, {52, 94, 174}, {30, 58, 128}};
    }
}

// Pale blues for faces that carry a caption in window-text black.
TShade FaceShade(TLook look) {
    switch (look) {
        case lkHover: return {{248, 251, 255}, {196, 220, 250}, {70, 120, 200}};
        case lkPressed: return {{168, 190, 226}, {214, 226, 244}, {40, 70, 140}};
        default: return {{236, 242, 250}, {184, 204, 236}, {60, 96, 160}};
    }
}

constexpr int kScrollWidth = 11;
constexpr int kScrollHeight = 21;
constexpr int kCheckSize = 16;
// The same size as the buttons that Unit2.cpp places, 150 x 36; change both together.
constexpr int kButtonWidth = 150;
constexpr int kButtonHeight = 36;
constexpr int kXPFaceSize = 25;
constexpr int kGlyphSize = 16;
constexpr int kAboutSize = 96;
// As wide as the client area of the main window in Unit1.cpp, 688.
constexpr int kBarWidth = 688;
constexpr int kBarHeight = 21;

TRgb MarkColour(TLook look) { return look == lkPressed ? TRgb{206, 222, 248} : TRgb{250, 252, 255}; }

}  // namespace

// The look reaches the picture three ways: through the bead's shade, the mark's colour and the
// one-pixel shift.
TBitmap ScrollArrow(bool up, TLook look) {
    TArt art(kScrollWidth, kScrollHeight);
    art.Bead({0, 0, kScrollWidth, kScrollHeight}, 3.5, PartShade(look));
    // The arrow head, centred; pressed it sits one pixel lower, as a pressed
    // face does.
    const double cx = kScrollWidth / 2.0, cy = kScrollHeight / 2.0 + (look == lkPressed ? 1 : 0);
    // The tip lies 2.5 from the centre and the base 2 on the other side. For the up arrow cy is
    // 10.5, so the tip is at 8 and the base at 12.5; pressed they move to 9 and 13.5.
    const double tip = up ? cy - 2.5 : cy + 2.5, base = up ? cy + 2 : cy - 2;
    const TPath head = {{cx, tip}, {cx + 3.5, base}, {cx - 3.5, base}};
    art.Paint(MarkColour(look), [&](int x, int y) { return TriangleCoverage(head, x, y); });
    return art.ToBitmap(kKey);
}

// The corner radius never exceeds capHeight: caps of 2 rows give radius 2, caps of 5 rows give
// 3.5. A larger radius would reach into the rows that get stretched.
TBitmap ScrollThumb(int capHeight, TLook look) {
    TArt art(kScrollWidth, kScrollHeight);
    // Shaded across, so the stretched middle looks the same at every length.
    art.Bead({0, 0, kScrollWidth, kScrollHeight}, std::min(3.5, double(capHeight)), PartShade(look), true);
    art.ClearCorners();
    return art.ToBitmap(kKey);
}

// Fills every pixel itself, so the tile has no key colour and no blended edge.
TBitmap ScrollShaft(int height) {
    TBitmap shaft(kScrollWidth, height);
    for (int x = 0; x < kScrollWidth; ++x) {
        // t is the distance from the middle column, 0 at x = 5 and 1 at x = 0 and 10. Squaring
        // keeps the middle light for longer: at x = 7, t is 0.4 but the mix only 0.16.
        const double t = std::abs(x - (kScrollWidth - 1) / 2.0) / ((kScrollWidth - 1) / 2.0);
        const TColor c = x == 0 || x == kScrollWidth - 1 ? ToColor(kTrackDark) : ToColor(Mix(kTrackLight, kTrackDark, t * t));
        // A column has one colour from top to bottom, so tiles stacked on each other show no seam
        // at any height.
        for (int y = 0; y < height; ++y) shaft.Canvas().SetPixel(x, y, c);
    }
    return shaft;
}

TBitmap CheckPicture(bool checked, TLook look) {
    TArt art(kCheckSize, kCheckSize);
    TShade shade = FaceShade(look);
    // Only the box's Top colour is lightened; the rest of the shade stays that of the other faces.
    shade.Top = Mix(shade.Top, kWhite, 0.6);
    art.Bead({1.5, 1.5, 14.5, 14.5}, 3, shade);
    // Taking the inner box's coverage from the outer one's leaves a ring one pixel wide, just
    // inside the bead's edge.
    if (look == lkHover) art.Paint({150, 190, 245}, [](int x, int y) {
        return RoundBoxCoverage({2.5, 2.5, 13.5, 13.5}, 2, x, y) - RoundBoxCoverage({3.5, 3.5, 12.5, 12.5}, 1.5, x, y);
    });
    if (checked) {
        const double d = look == lkPressed ? 0.5 : 0;
        // Pressed moves the tick half a pixel right and down: its first point goes from (4.5, 8)
        // to (5, 8.5).
        const TPath tick = {{4.5 + d, 8 + d}, {7 + d, 10.5 + d}, {11.5 + d, 5 + d}};
        art.Paint(kInk, [&](int x, int y) { return StrokeCoverage(tick, 2.1, x, y); });
    }
    // The outside takes the button face colour and not the key, so the picture fits only a
    // background of that colour.
    return art.ToBitmap(ToColor(kFace));
}

TBitmap ButtonFace(TLook look) {
    TArt art(kButtonWidth, kButtonHeight);
    art.Bead({0.5, 0.5, kButtonWidth - 0.5, kButtonHeight - 0.5}, 9, FaceShade(look));
    return art.ToBitmap(kKey);
}

TBitmap XPButtonFace(TLook look) {
    TArt art(kXPFaceSize, kXPFaceSize);
    // The rounding stays inside the 4-pixel border that is never stretched.
    art.Bead({0, 0, kXPFaceSize, kXPFaceSize}, 3.5, FaceShade(look));
    return art.ToBitmap(kKey);
}

TBitmap PackGlyph(bool pack) {
    TArt art(kGlyphSize, kGlyphSize);
    // A file between two arrows: pressed together, or let out.
    art.Bead({5.5, 2, 10.5, 14}, 1, {{255, 255, 255}, {206, 220, 244}, kInk});
    // inner is the x of the left tip and outer that of its base. Packing puts the tip at 5 and the
    // base at 1, pointing at the file; unpacking swaps them, pointing away. The right arrow
    // mirrors this about x = 8.
    const double inner = pack ? 5 : 1, outer = pack ? 1 : 5;
    const TPath left = {{inner, 8}, {outer, 5}, {outer, 11}};
    const TPath right = {{16 - inner, 8}, {16 - outer, 5}, {16 - outer, 11}};
    // The arrows lie on either side of the file and never overlap, so the sum of their coverages
    // stays within one.
    art.Paint({40, 120, 60}, [&](int x, int y) { return TriangleCoverage(left, x, y) + TriangleCoverage(right, x, y); });
    return art.ToBitmap(kKey);
}

TBitmap AboutPicture() {
    TArt art(kAboutSize, kAboutSize);
    art.Bead({4, 4, 92, 92}, 16, PartShade(lkNormal));
    // A file squeezed between two arrows, the program's work in one picture.
    art.Bead({36, 26, 60, 70}, 3, {{255, 255, 255}, {214, 226, 246}, kInk});
    for (int row : {36, 44, 52, 60})
        art.Paint({120, 150, 200}, [&](int x, int y) { return StrokeCoverage({{41, double(row)}, {55, double(row)}}, 2, x, y); });
    // Each tip stops 4 pixels short of the file, which spans 26 to 70 in height.
    const TPath top = {{48, 22}, {38, 10}, {58, 10}};
    const TPath bottom = {{48, 74}, {38, 86}, {58, 86}};
    art.Paint({250, 252, 255}, [&](int x, int y) { return TriangleCoverage(top, x, y) + TriangleCoverage(bottom, x, y); });
    return art.ToBitmap(kKey);
}

TAlphaPicture LabelBar() {
    TArt art(kBarWidth, kBarHeight);
    art.Bead({0.5, 0.5, kBarWidth - 0.5, kBarHeight - 0.5}, 10, PartShade(lkNormal));
    // The last third fades out, so the form shows through more and more.
    constexpr int kFadeStart = kBarWidth * 2 / 3;
    // kFadeStart is 458, leaving 230 columns to fade: column 573 gets 0.5, and the last one, 687,
    // still has 1/230.
    art.Fade([](int x) { return x < kFadeStart ? 1.0 : 1.0 - double(x - kFadeStart) / (kBarWidth - kFadeStart); });
    // Colour and coverage stay separate here, as the fade needs partial alpha, which a key colour
    // cannot express.
    return {art.ColourBitmap(), art.CoverageBitmap()};
}

void WriteSkin(const std::string& folder) {
    const std::filesystem::path skinFolder = std::filesystem::path(folder) / kSkinFolder;
    // This also creates folder itself where it is missing, which the alpha picture at the end
    // relies on.
    std::filesystem::create_directories(skinFolder);
    auto save = [&](const TBitmap& picture, const std::string& name) { picture.SaveToFile((skinFolder / name).string()); };
    for (TLook look : {lkNormal, lkHover, lkPressed}) {
        save(ScrollArrow(true, look), ArrowFile(true, look));
        save(ScrollArrow(false, look), ArrowFile(false, look));
        // These caps, and the shaft heights below, are the ones the two demo windows ask for. A
        // window that uses another size needs it added here, or its picture will not be found.
        for (int cap : {2, 5}) save(ScrollThumb(cap, look), ThumbFile(cap, look));
        save(CheckPicture(false, look), CheckFile(false, look));
        save(CheckPicture(true, look), CheckFile(true, look));
        save(ButtonFace(look), ButtonFile(look));
        save(XPButtonFace(look), XPButtonFile(look));
    }
    for (int height : {2, 3}) save(ScrollShaft(height), ShaftFile(height));
    save(PackGlyph(true), GlyphFile(true));
    save(PackGlyph(false), GlyphFile(false));
    save(AboutPicture(), kAboutFile);
    const TAlphaPicture bar = LabelBar();
    WriteP32((std::filesystem::path(folder) / kLabelBarFile).string(), bar.Colour, bar.Alpha);
}

}  // namespace qor::skin
