// The XP bitmap button: nine-slice faces and their cache, glyph and caption
// placement, and the state machine it shares with the image-state button,
// driven through a real form.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/QorXPBitBtn.h"
#include "tests/controls/ControlScene.h"
#include "tests/support/Pixels.h"

namespace qor {
namespace {

using test::ControlScene;
using test::Filled;
using Rows = std::vector<std::string>;

constexpr TColor kBack = clGreen;
// The margin leaves some bare form around the button, so that moving to {1, 1} takes the pointer
// off it.
constexpr int kLeft = 10, kTop = 10;

// One colour per character, for pictures that tell every source pixel apart.
test::Legend Palette(const std::string& chars) {
    test::Legend legend;
    // The colours differ, and both components stay within a byte, for up to 64 characters: 63 * 4
    // + 3 = 255. The last of the 36 in kChars gets 143, 150, 40. The fixed blue of 40 keeps them
    // all apart from kBack, which has no blue.
    for (std::size_t i = 0; i < chars.size(); ++i) legend[RGB(int(i) * 4 + 3, 255 - int(i) * 3, 40)] = chars[i];
    legend[kBack] = '.';
    return legend;
}

const std::string kChars = "abcdefghijklmnopqrstuvwxyz0123456789";
// Built from kChars at start-up, so it must stand below it: globals of one source file are
// initialised in the order of their definitions.
const test::Legend kPalette = Palette(kChars);

// 6 x 6 with a border of 2: corners ab/ef, cd/gh, yz/56, 34/90; top band
// mn/op; left band ij/st; middle qr/uv; right band kl/wx; bottom band 12/78.
const Rows kSource = {"abmncd", "efopgh", "ijqrkl", "stuvwx", "yz1234", "567890"};

// The middle grows from 6 - 4 = 2 pixels each way to 10 - 4 = 6 across and 8 - 4 = 4 down, so each
// of its columns appears three times and each of its rows twice.
TEST(NineSlice, CornersStayBandsStretchOneWayTheMiddleBoth) {
    const TBitmap face = NineSlice(test::FromPicture(kSource, kPalette), 10, 8, 2);
    const Rows expected = {"abmmmnnncd", "efooopppgh", "ijqqqrrrkl", "ijqqqrrrkl",
                           "stuuuvvvwx", "stuuuvvvwx", "yz11122234", "5677788890"};
    EXPECT_EQ(test::Picture(face, kPalette), expected);
}

// One pixel is left for the middle each way, 5 - 4 = 1, and it comes from the first of the two
// source pixels: m, i, q, k and 1 stay, while n, j, r, l and 2 go.
TEST(NineSlice, ShrinksTheMiddleToo) {
    const TBitmap face = NineSlice(test::FromPicture(kSource, kPalette), 5, 5, 2);
    EXPECT_EQ(test::Picture(face, kPalette), (Rows{"abmcd", "efogh", "ijqkl", "yz134", "56790"}));
}

// A border of 0 is a valid one: there are no corners or bands, and each source pixel becomes a 2 x
// 2 block.
TEST(NineSlice, ZeroBorderStretchesTheWholePicture) {
    const TBitmap face = NineSlice(test::FromPicture({"ab", "cd"}, kPalette), 4, 4, 0);
    EXPECT_EQ(test::Picture(face, kPalette), (Rows{"aabb", "aabb", "ccdd", "ccdd"}));
}

TEST(NineSlice, APictureOfTheTargetSizeComesBackUnchanged) {
    const TBitmap source = test::FromPicture(kSource, kPalette);
    EXPECT_TRUE(NineSlice(source, 6, 6, 2).SamePixels(source));
}

struct TooWideCase {
    int width, height, border;
};

class NineSliceTooWideTest : public testing::TestWithParam<TooWideCase> {};

// The result keeps the picture's own 6 x 6 size, not the size asked for. Scaling needs 2b to be
// less than the picture's sides and the target's sides alike; in {20, 3, 2} the picture would
// allow it, 4 < 6, but the target height does not, 4 > 3.
TEST_P(NineSliceTooWideTest, ABorderThatLeavesNoMiddleGivesThePictureUnscaled) {
    const TBitmap source = test::FromPicture(kSource, kPalette);
    const TooWideCase c = GetParam();
    EXPECT_TRUE(NineSlice(source, c.width, c.height, c.border).SamePixels(source));
}

INSTANTIATE_TEST_SUITE_P(QorXPBitBtn, NineSliceTooWideTest,
                         testing::Values(TooWideCase{20, 20, 3},   // 2b = picture side
                                         TooWideCase{20, 20, 4},   // 2b past the picture
                                         TooWideCase{4, 20, 2},    // 2b = control width
                                         TooWideCase{20, 3, 2},    // 2b past control height
                                         TooWideCase{20, 20, -1}));

// ---------------------------------------------------------------------------
// On a form

class ProbeXP : public TQorXPBitBtn {
public:
    using TQorXPBitBtn::FaceBuilds;
    using TQorXPBitBtn::TQorXPBitBtn;
};

// A button with a margin of kLeft and kTop on a form of colour kBack. The click handler captures
// this, so an XPScene must not be copied or moved once built.
struct XPScene {
    XPScene(int width, int height) : scene(width + 2 * kLeft, height + 2 * kTop, kBack) {
        btn = scene.Place<ProbeXP>(kLeft, kTop, width, height);
        btn->OnClick = [this](TObject*) { ++clicks; };
    }
    // The form is shown before the button's part is cut out, so pixel 0, 0 of the result is the
    // button's top-left corner, not the form's.
    QImage Area() {
        scene.Show();
        return scene.Area(*btn);
    }
    // In the form's coordinates, as the scene's mouse calls take them.
    QPoint Inside() const { return {kLeft + 2, kTop + 2}; }
    ControlScene scene;
    ProbeXP* btn;
    int clicks = 0;
};

TEST(QorXPBitBtn, StartsWithTheDocumentedDefaults) {
    TQorXPBitBtn b(nullptr);
    EXPECT_EQ(b.State(), xbFlat);
    EXPECT_EQ(b.BorderHeight, 4);
    EXPECT_FALSE(b.Down());
    EXPECT_FALSE(b.Transparent());
    EXPECT_TRUE(b.Glyph().Empty());
    EXPECT_TRUE(b.DisabledGlyph().Empty());
}

TEST(QorXPBitBtn, TheFaceIsTheStatePictureScaledToTheButton) {
    XPScene s(10, 8);
    // The default of 4 would leave no middle in a 6 x 6 picture, as 2 * 4 > 6, and the picture
    // would then be drawn unscaled.
    s.btn->BorderHeight = 2;
    s.btn->SetNormalImage(test::FromPicture(kSource, kPalette));
    const Rows expected = {"abmmmnnncd", "efooopppgh", "ijqqqrrrkl", "ijqqqrrrkl",
                           "stuuuvvvwx", "stuuuvvvwx", "yz11122234", "5677788890"};
    EXPECT_EQ(test::Picture(s.Area(), kPalette), expected);
}

// The count only grows, so each step checks whether the last change cost one more scaling or none.
// The steps build on each other and must keep their order: the size, picture and keying changes
// each start from a face that is already cached.
TEST(QorXPBitBtn, EachFaceIsScaledOncePerSizeAndPicture) {
    XPScene s(40, 20);
    s.btn->SetNormalImage(Filled(12, 12, clNavy));
    s.btn->SetHoverImage(Filled(12, 12, clTeal));
    s.btn->EnableHover = true;
    s.Area();
    // The hover picture is set too, but a face is built only when it is first shown.
    EXPECT_EQ(s.btn->FaceBuilds(), 1);
    s.btn->Repaint();
    // Neither a repaint nor a new caption touches the scaled face, which holds no text.
    s.btn->SetCaption("again");
    s.Area();
    EXPECT_EQ(s.btn->FaceBuilds(), 1);

    s.scene.MoveTo(s.Inside());  // hover face: its own cache
    EXPECT_EQ(s.btn->State(), xbHover);
    s.Area();
    EXPECT_EQ(s.btn->FaceBuilds(), 2);
    s.scene.MoveTo({1, 1});  // back to the normal face: still cached
    s.Area();
    EXPECT_EQ(s.btn->FaceBuilds(), 2);

    s.btn->SetBounds(kLeft, kTop, 41, 20);  // a new size rebuilds on next use
    s.Area();
    EXPECT_EQ(s.btn->FaceBuilds(), 3);
    s.btn->SetNormalImage(Filled(12, 12, clBlue));  // a new picture
    s.Area();
    EXPECT_EQ(s.btn->FaceBuilds(), 4);
    s.btn->SetTr(true);  // a new keying
    s.Area();
    EXPECT_EQ(s.btn->FaceBuilds(), 5);
    s.btn->SetHoverImage(Filled(12, 12, clRed));  // not shown: nothing to build yet
    s.Area();
    EXPECT_EQ(s.btn->FaceBuilds(), 5);
}

// Button and picture are both 6 x 6, so nothing is scaled and the first row can be read directly.
// The colour of 'a' occurs once in the picture, so a single pixel lets the form show through.
TEST(QorXPBitBtn, TransparentKeysTheFaceByItsTopLeftPixel) {
    XPScene s(6, 6);
    s.btn->BorderHeight = 2;
    s.btn->SetNormalImage(test::FromPicture(kSource, kPalette));
    s.btn->SetTr(true);
    const QImage area = s.Area();
    EXPECT_EQ(test::At(area, 0, 0), kBack);
    EXPECT_EQ(test::Picture(area, kPalette)[0], ".bmncd");
}

// 2 * 3 equals the picture's side, so there is no middle to stretch. The picture stands at the top
// left, and the form's colour stays in the 6 columns to its right and the 2 rows below.
TEST(QorXPBitBtn, AnOversizedBorderDrawsThePictureUnscaled) {
    XPScene s(12, 8);
    s.btn->BorderHeight = 3;
    s.btn->SetNormalImage(test::FromPicture(kSource, kPalette));
    const Rows got = test::Picture(s.Area(), kPalette);
    const Rows expected = {"abmncd......", "efopgh......", "ijqrkl......", "stuvwx......",
                           "yz1234......", "567890......", "............", "............"};
    EXPECT_EQ(got, expected);
}

// The button's area as the placement rules draw it: a plain face, the glyph
// keyed by its top-left pixel, the caption in the given font.
QImage Reference(int w, int h, TColor face, const TBitmap* glyph, TPoint glyphAt, const TFont& font,
                 const std::string& caption, TPoint captionAt) {
    TBitmap picture = Filled(w, h, face);
    TCanvas& canvas = picture.Canvas();
    // A null glyph means that none is to be drawn; glyphAt is then not read.
    if (glyph) {
        // The key colour is set on a copy, so the caller's glyph keeps its own settings.
        TBitmap keyed(*glyph);
        keyed.Transparent = true;
        keyed.SetTransparentColor(keyed.Pixel(0, 0));
        canvas.Draw(glyphAt.X, glyphAt.Y, keyed);
    }
    // Without a clear brush the text would fill its background over the face.
    canvas.Brush.Style = bsClear;
    canvas.Font = font;
    canvas.TextOut(captionAt.X, captionAt.Y, caption);
    // QImage's comparison also takes the pixel format into account, so the reference is brought to
    // a fixed one before tests compare it with the button's area.
    return picture.Image().convertToFormat(QImage::Format_RGB32);
}

// A glyph with a white key colour around a red square.
TBitmap Glyph(int w, int h) {
    TBitmap glyph = Filled(w, h, clWhite);
    glyph.Canvas().Brush.Color = clRed;
    // The rectangle's right and bottom edges are exclusive, which leaves a white rim one pixel
    // wide on every side, pixel 0, 0 included, from which the key colour is taken.
    glyph.Canvas().FillRect({1, 1, w - 1, h - 1});
    return glyph;
}

struct TextSize {
    int w, h;
};
TextSize Measure(const TFont& font, const std::string& text) {
    TCanvas canvas;
    canvas.Font = font;
    return {canvas.TextWidth(text), canvas.TextHeight(text)};
}

struct GlyphCase {
    const char* name;
    int width, height;
    int glyphW, glyphH;
    std::string caption;
    bool pressed;
};

class GlyphPlacementTest : public testing::TestWithParam<GlyphCase> {};

TEST_P(GlyphPlacementTest, GlyphAndCaptionSitSideBySideAroundTheCentre) {
    const GlyphCase c = GetParam();
    XPScene s(c.width, c.height);
    s.btn->SetNormalImage(Filled(c.width, c.height, clSilver));
    // The pressed face has the same colour as the normal one, so a pressed case differs from the
    // others only in where glyph and caption stand.
    s.btn->SetPrImage(Filled(c.width, c.height, clSilver));
    const TBitmap glyph = Glyph(c.glyphW, c.glyphH);
    s.btn->SetGlyph(glyph);
    s.btn->SetCaption(c.caption);
    s.scene.Show();
    if (c.pressed) s.scene.Press(s.Inside());
    const int d = c.pressed ? 1 : 0;
    const TextSize t = Measure(s.btn->Font(), c.caption);
    // Each half is rounded down by itself, so the order of the divisions matters. In a button 100
    // wide, a glyph 10 wide starts at 43 - t.w / 2 and ends 4 pixels before the caption at 57 -
    // t.w / 2. A glyph 11 wide starts at the same place, 11 / 2 being 5 too, and the gap shrinks
    // to 3.
    const int gx = d + c.width / 2 - t.w / 2 - 2 - c.glyphW / 2;
    // A glyph higher than the button starts at its top edge instead of above it: 12 / 2 - 20 / 2 =
    // -4 becomes 0. The pressed offset is added before this limit.
    const int gy = std::max(0, c.height / 2 - c.glyphH / 2 + d);
    const TPoint captionAt{d + c.width / 2 - t.w / 2 + c.glyphW / 2 + 2, d + c.height / 2 - t.h / 2};
    // There is no such limit to the left: at 0 or below the glyph is left out, yet the caption
    // keeps the place it has beside a glyph.
    const QImage expected = Reference(c.width, c.height, clSilver, gx > 0 ? &glyph : nullptr, {gx, gy},
                                      s.btn->Font(), c.caption, captionAt);
    EXPECT_EQ(s.scene.Area(*s.btn), expected);
}

INSTANTIATE_TEST_SUITE_P(QorXPBitBtn, GlyphPlacementTest,
                         testing::Values(GlyphCase{"even_glyph", 100, 30, 10, 8, "Go", false},
                                         GlyphCase{"odd_glyph", 100, 30, 11, 9, "Go", false},
                                         GlyphCase{"pressed", 100, 30, 10, 8, "Go", true},
                                         GlyphCase{"taller_than_the_button", 100, 12, 10, 20, "Go", false},
                                         GlyphCase{"wide_caption_no_room", 40, 20, 10, 8, "A wide caption", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same sizes and caption as wide_caption_no_room, but checked without Reference: red occurs
// only in the glyph, so one red pixel would show that a part of it was drawn.
TEST(QorXPBitBtn, ACroppedGlyphLeftEdgeIsNotDrawnAtAll) {
    XPScene s(40, 20);
    s.btn->SetNormalImage(Filled(40, 20, clSilver));
    s.btn->SetGlyph(Glyph(10, 8));
    s.btn->SetCaption("A wide caption");
    const QImage area = s.Area();
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) ASSERT_NE(test::At(area, x, y), clRed) << x << "," << y;
}

TEST(QorXPBitBtn, DisabledShowsTheDisabledGlyphOrNoneAndTheCaptionStays2Right) {
    XPScene s(100, 30);
    s.btn->SetDisabledImage(Filled(100, 30, clSilver));
    s.btn->SetGlyph(Glyph(10, 8));
    s.btn->SetCaption("Go");
    s.btn->SetEnabled(false);
    const TextSize t = Measure(s.btn->DisabledFont(), "Go");
    // This is the placement with a glyph width of 0, so the 2 pixels of the gap remain. The normal
    // glyph, though set, neither shows nor moves the caption.
    const TPoint bare{50 - t.w / 2 + 2, 15 - t.h / 2};
    EXPECT_EQ(s.Area(), Reference(100, 30, clSilver, nullptr, {}, s.btn->DisabledFont(), "Go", bare));

    TBitmap grey = Filled(12, 6, clWhite);
    grey.Canvas().Brush.Color = clGray;
    grey.Canvas().FillRect({1, 1, 11, 5});
    s.btn->SetDisGlyph(grey);
    // Half of the 12 x 6 disabled glyph is 6 across and 3 down; the caption moves right by the
    // same 6.
    const int gx = 50 - t.w / 2 - 2 - 6;
    EXPECT_EQ(s.Area(), Reference(100, 30, clSilver, &grey, {gx, 15 - 3}, s.btn->DisabledFont(), "Go",
                                  {50 - t.w / 2 + 6 + 2, 15 - t.h / 2}));
}

// ---------------------------------------------------------------------------
// The shared state machine, through the form

struct FaceCase {
    const char* name;
    bool radio, down, enabled;
    // Words separated by single blanks, done in turn. "release-out" lets the button go at {1, 1},
    // off the control; an empty string leaves the button as set up.
    const char* steps;  // enter, press, release, leave
    TColor face;
    TXBState state;
};

class XPFaceTest : public testing::TestWithParam<FaceCase> {};

TEST_P(XPFaceTest, ShowsTheFaceOfTheStateTable) {
    const FaceCase c = GetParam();
    XPScene s(30, 20);
    s.btn->SetNormalImage(Filled(8, 8, clNavy));
    s.btn->SetHoverImage(Filled(8, 8, clTeal));
    s.btn->SetDownImage(Filled(8, 8, clOlive));
    s.btn->SetPrImage(Filled(8, 8, clPurple));
    s.btn->SetDisabledImage(Filled(8, 8, clSilver));
    s.btn->EnableHover = true;
    s.btn->RadioButton = c.radio;
    s.btn->SetDown(c.down);
    s.btn->SetEnabled(c.enabled);
    s.scene.Show();
    const std::string steps = c.steps;
    std::size_t at = 0;
    // The last word has no blank after it, so end becomes the size and at = end + 1 passes it,
    // which ends the loop.
    while (at < steps.size()) {
        std::size_t end = steps.find(' ', at);
        if (end == std::string::npos) end = steps.size();
        const std::string step = steps.substr(at, end - at);
        if (step == "enter") s.scene.MoveTo(s.Inside());
        if (step == "press") s.scene.Press(s.Inside());
        if (step == "release") s.scene.Release(s.Inside());
        // A press that is still on keeps the left button held during the move, which makes it a
        // drag out of the button and not a plain move.
        if (step == "leave") s.scene.MoveTo({1, 1}, s.btn->State() == xbDown ? Qt::LeftButton : Qt::NoButton);
        if (step == "release-out") s.scene.Release({1, 1});
        at = end + 1;
    }
    EXPECT_EQ(s.btn->State(), c.state);
    // The pixel must lie within 8 x 8. With the default border of 4, 2 * 4 equals the picture's
    // side, so the faces are drawn unscaled at the top left and do not cover the whole 30 x 20
    // button.
    EXPECT_EQ(test::At(s.scene.Area(*s.btn), 5, 5), c.face);
}

// Face and state are listed apart because they can differ. A latched button shows the down picture
// whether its state is xbFlat or xbHover, and only a press covers it. Dragging out of a pressed
// button gives xbHover, which remains after the release outside.
INSTANTIATE_TEST_SUITE_P(
    QorXPBitBtn, XPFaceTest,
    testing::Values(FaceCase{"flat", false, false, true, "", clNavy, xbFlat},
                    FaceCase{"hover", false, false, true, "enter", clTeal, xbHover},
                    FaceCase{"pressed", false, false, true, "enter press", clPurple, xbDown},
                    FaceCase{"dragged_out", false, false, true, "enter press leave", clTeal, xbHover},
                    FaceCase{"released_outside", false, false, true, "enter press leave release-out", clTeal, xbHover},
                    FaceCase{"clicked", false, false, true, "enter press release", clTeal, xbHover},
                    FaceCase{"latched", true, true, true, "", clOlive, xbFlat},
                    FaceCase{"latched_hovered", true, true, true, "enter", clOlive, xbFlat},
                    FaceCase{"latched_pressed", true, true, true, "enter press", clPurple, xbDown},
                    FaceCase{"radio_click_latches", true, false, true, "enter press release", clOlive, xbHover},
                    FaceCase{"disabled", false, false, false, "enter", clSilver, xbFlat}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QorXPBitBtn, TheWholeRectangleClicksAndTheBaseEventsAreForwarded) {
    XPScene s(30, 20);
    s.btn->SetNormalImage(Filled(30, 20, clWhite));  // all one colour: no shape to miss
    int downs = 0, ups = 0;
    // Handlers set through the base reference are the ones declared in TControl, whatever the
    // button declares itself.
    TControl& asControl = *s.btn;
    asControl.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    asControl.OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
    s.scene.Show();
    s.scene.Click(s.Inside());
    // The last pixel of the 30 x 20 button, at 29, 19 from its corner.
    s.scene.Click({kLeft + 29, kTop + 19});
    EXPECT_EQ(s.clicks, 2);
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(ups, 2);
    // Another mouse button reaches the base event, so downs goes to 3, but it is no click.
    s.scene.Click(s.Inside(), Qt::RightButton);
    EXPECT_EQ(s.clicks, 2);
    EXPECT_EQ(downs, 3);
}

TEST(QorXPBitBtn, CaptionIsTheControlsOwn) {
    TQorXPBitBtn b(nullptr);
    b.SetCaption("Сжать");
    // Reading through the base shows that the text set on the button is the one that TControl
    // holds.
    const TControl& asControl = b;
    EXPECT_EQ(asControl.Caption(), "Сжать");
}

}  // namespace
}  // namespace qor
