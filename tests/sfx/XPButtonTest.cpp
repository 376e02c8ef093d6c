// The two flat XP buttons: their state machine driven by real mouse input on a
// form, which writes repaint, and the pixels they paint. Every test runs for
// both buttons, each with the colours of its own table.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Form.h"
#include "sfx/XPButton.h"
#include "sfx/XPButton2.h"
#include "tests/support/Pixels.h"

namespace qor {
namespace {

using test::FromPicture;
using test::Picture;
using Rows = std::vector<std::string>;

// Glyph place in terms common to both buttons. Their layout enums number left and top in opposite
// order, so tests use Where and translate it through kLeft and kTop of the Look. None means a
// button without a glyph.
enum class Where { None, Left, Top };

// The colour tables of the two buttons and how each numbers its glyph layout.
struct XPButtonLook {
    using Button = TXPButton;
    using Layout = TXPLayout;
    // Leads the file names of the saved pictures, which keeps those of the two buttons apart.
    static constexpr const char* kName = "xpbutton";
    static constexpr TColor kOutline = RGB(206, 206, 195);
    // Outline of a latched button while it is held. An unlatched button keeps kOutline when
    // pressed.
    static constexpr TColor kOutlinePressedDown = RGB(157, 157, 146);
    static constexpr TColor kOutlineLatched = RGB(130, 150, 166);
    // Colour of the line just under the outline while pressed. It is separate from the gradient:
    // PressedRow starts at RGB(227, 224, 213) here, not at this colour.
    static constexpr TColor kPressedTop = RGB(215, 210, 198);
    // Colour of gradient row i out of n. Multiplying before the truncating division matters: with
    // n = 19, row 0 is RGB(253, 253, 252) and row 18 is RGB(229, 226, 216), since 26 * 18 / 19 is
    // 24. As i stays below n, the full difference is not reached.
    static TColor NormalRow(int i, int n) { return RGB(253 - 26 * i / n, 253 - 29 * i / n, 252 - 39 * i / n); }
    // Runs from dark to light, the other way round from NormalRow: with n = 19, row 0 is RGB(227,
    // 224, 213) and row 18 is RGB(251, 251, 249).
    static TColor PressedRow(int i, int n) { return RGB(227 + 26 * i / n, 224 + 29 * i / n, 213 + 39 * i / n); }
    static constexpr Layout kLeft = xlGlyphLeft;
    static constexpr Layout kTop = xlGlyphTop;
    // Where the glyph goes when nobody sets a layout. A new button has layout value 0, which is
    // left for this button and top for the other.
    static constexpr Where kNewButtonPlace = Where::Left;
};

struct XPButton2Look {
    using Button = TXPButton2;
    using Layout = TXP2Layout;
    static constexpr const char* kName = "xpbutton2";
    static constexpr TColor kOutline = RGB(0, 60, 116);
    static constexpr TColor kOutlinePressedDown = RGB(0, 60, 116);
    static constexpr TColor kOutlineLatched = RGB(0, 60, 116);
    // Equal to PressedRow at row 0, so for this button the top line continues into the gradient
    // without a step.
    static constexpr TColor kPressedTop = RGB(198, 197, 215);
    // The same truncating arithmetic as in the other table: row 9 of 19 is RGB(216, 216, 224),
    // because 83 * 9 / 19 is 39 and 66 * 9 / 19 is 31.
    static TColor NormalRow(int i, int n) { return RGB(255 - 83 * i / n, 255 - 84 * i / n, 255 - 66 * i / n); }
    static TColor PressedRow(int i, int n) { return RGB(198 + 57 * i / n, 197 + 58 * i / n, 215 + 40 * i / n); }
    static constexpr Layout kLeft = x2GlyphLeft;
    static constexpr Layout kTop = x2GlyphTop;
    static constexpr Where kNewButtonPlace = Where::Top;
};

// kNewButtonPlace depends on this numbering, so a reordered enum stops the build instead of
// failing in the paint tests.
static_assert(xlGlyphLeft == 0 && xlGlyphTop == 1 && x2GlyphTop == 0 && x2GlyphLeft == 1);

// A button that counts its repaint requests.
template <class Button>
class Probe : public Button {
public:
    using Button::Button;
    // Counts the request and passes it on, so the button behaves as it would without the probe.
    void Invalidate() override {
        ++repaints;
        Button::Invalidate();
    }
    // Building and arranging a button may count too, so tests set this to zero just before the
    // write they examine.
    int repaints = 0;
};

// Differs from the outline and face colours of both tables, so pixels showing the form can be told
// from painted ones.
constexpr TColor kFormColor = RGB(0, 128, 0);
constexpr TColor kInk = clRed;
// A second ink, so the picture shows which of the two fonts drew the caption.
constexpr TColor kPressedInk = clBlue;
constexpr TPoint kButtonAt = {8, 6};
// Lies above and to the left of kButtonAt, so a move to this point leaves the button.
constexpr QPoint kOffButton = {2, 2};
const std::string kCaption = "выбрать...";

// Where the glyph and the caption belong, straight from the layout rules.
struct Placement {
    TPoint glyph, caption;
};

// tw and th are the text size, gw and gh the glyph size, and p is 1 while pressed, which shifts
// both results right and down. Each half is truncated on its own, so the terms must not be merged:
// 60 / 2 - 7 / 2 is 27, while (60 - 7) / 2 is 26.
Placement ExpectedPlacement(int w, int h, int tw, int th, int gw, int gh, Where where, int p) {
    switch (where) {
        case Where::Left:
            // Glyph and text are centred together with a gap of 4. For a 60 by 25 button, a 7 by 5
            // glyph and no text width, the glyph lands at (27, 10) and the caption starts at x =
            // 37.
            return {{p + w / 2 - tw / 2 - gw / 2, p + h / 2 - gh / 2},
                    {p + w / 2 - tw / 2 + gw / 2 + 4, p + h / 2 - th / 2}};
        case Where::Top:
            // For a 100 by 40 button, text of 40 by 12 and a 7 by 5 glyph, the glyph lands at (47,
            // 12) and the caption at (30, 20).
            return {{p + w / 2 - gw / 2, p + h / 2 - th / 2 - gh / 2},
                    {p + w / 2 - tw / 2, p + h / 2 - th / 2 + gh / 2 + 4}};
        case Where::None: break;
    }
    // The caption is centred alone. The glyph position stays zero and has no meaning here.
    return {{}, {p + w / 2 - tw / 2, p + h / 2 - th / 2}};
}

TColor At(const QImage& image, int x, int y) { return PixelToColor(image.pixel(x, y)); }

// The colours of row y from x0 to x1, both included.
std::vector<TColor> Span(const QImage& image, int y, int x0, int x1) {
    std::vector<TColor> colors;
    for (int x = x0; x <= x1; ++x) colors.push_back(At(image, x, y));
    return colors;
}

std::vector<TColor> Repeat(TColor color, int x0, int x1) {
    // The added one counts the end column, as in Span, so equal bounds give vectors of equal
    // length: 3 to 56 is 54 pixels.
    return std::vector<TColor>(std::size_t(x1 - x0 + 1), color);
}

// The pixels of one ink colour, as a picture.
Rows Ink(const QImage& image, TColor ink) { return Picture(image, {{ink, '#'}}); }

// Guards comparisons of ink pictures: two pictures without any ink would be equal and prove
// nothing.
bool HasInk(const Rows& rows) {
    return std::any_of(rows.begin(), rows.end(), [](const std::string& row) { return row.find('#') != row.npos; });
}

// Everything but the colour stays at the TFont defaults, so captions in the two inks have the same
// shape and size.
TFont InkFont(TColor color) {
    TFont font;
    font.Color = color;
    return font;
}

// ANDed into a face, white leaves it, black blackens it and a colour masks it;
// the black corners mark where the glyph landed.
const test::Legend kGlyphColors = {{clWhite, 'w'}, {clBlack, 'k'}, {clAqua, 'c'}, {clYellow, 'y'}};
// Both sides are odd, 7 by 5, so the truncated halves in ExpectedPlacement, 3 and 2, are put to
// the test.
TBitmap SampleGlyph() {
    return FromPicture({"kwwwwwk",
                        "wcccccw",
                        "wcyyycw",
                        "wcccccw",
                        "kwwwwwk"},
                       kGlyphColors);
}

// A borderless form with one button on it, run once for each Look. Input goes to the form's window
// and results are read from the button's state or from a grab of the form, so hit testing and
// painting take part in each test.
template <class Look>
class XPButtonTest : public testing::Test {
protected:
    using Button = Probe<typename Look::Button>;

    void SetUp() override {
        form = std::make_unique<TForm>(nullptr);
        form->SetBorderStyle(bsNone);
        // Leaves room for the largest button built below, 100 by 40, which reaches to (108, 46)
        // from kButtonAt.
        form->SetBounds(0, 0, 160, 70);
        form->SetColor(kFormColor);
        Build(60, 25);
        form->Show();
    }

    // A new button of the given size in place of the current one.
    void Build(int width, int height) {
        // On the first call the pointer is null and delete does nothing. Later calls leave earlier
        // references to the button dangling, so tests fetch this->button again after Build.
        delete button;
        button = new Button(form.get());
        button->SetParent(form.get());
        button->SetBounds(kButtonAt.X, kButtonAt.Y, width, height);
    }

    int W() const { return button->Width(); }
    int H() const { return button->Height(); }

    // What the form shows where the button is, in button coordinates.
    QImage Face() const {
        // grab renders the form at once, so a change shows without running the event loop. The
        // fixed format lets images be compared directly and their pixels be combined as plain RGB
        // values.
        return form->Widget()->grab().toImage().copy(kButtonAt.X, kButtonAt.Y, W(), H()).convertToFormat(
            QImage::Format_RGB32);
    }

    // Real mouse input to the form's window; enter and leave come from moves.
    void Enter() { Move(QPoint(kButtonAt.X + W() / 2, kButtonAt.Y + H() / 2)); }
    void Leave() { Move(kOffButton); }
    void Press(Qt::MouseButton b) {
        // Qt counts the pressed button among the held ones in a press event and no longer in the
        // release event, so held is updated before sending in both methods.
        held |= b;
        Send(QEvent::MouseButtonPress, b);
    }
    void Release(Qt::MouseButton b) {
        held &= ~Qt::MouseButtons(b);
        Send(QEvent::MouseButtonRelease, b);
    }
    void Click(Qt::MouseButton b) {
        Press(b);
        Release(b);
    }

    void MakeLatched() {
        // Radio must come first, because a button that is not a radio button stores false when
        // Down is written.
        button->Radio = true;
        button->SetFDown(true);
    }

    std::unique_ptr<TForm> form;
    Button* button = nullptr;

private:
    void Move(QPoint p) {
        // Kept so that a later press or release happens where the pointer last went. A test
        // therefore calls Enter before it presses.
        pointer = p;
        Send(QEvent::MouseMove, Qt::NoButton);
    }
    void Send(QEvent::Type type, Qt::MouseButton b) {
        QWidget* window = form->Widget();
        QMouseEvent event(type, QPointF(pointer), QPointF(window->mapToGlobal(pointer)), b, held, Qt::NoModifier);
        // sendEvent delivers before it returns, so state can be checked right after, and it does
        // not take ownership of the event, which may live on the stack.
        QApplication::sendEvent(window, &event);
    }

    // Starts off the button, so the first Enter really crosses its edge.
    QPoint pointer = kOffButton;
    Qt::MouseButtons held;
};

using Looks = testing::Types<XPButtonLook, XPButton2Look>;
TYPED_TEST_SUITE(XPButtonTest, Looks);

// ---------------------------------------------------------------------------
// State machine

TYPED_TEST(XPButtonTest, StartsPlainWithDefaults) {
    // The fixture is a base class that depends on the type parameter, so its members are reachable
    // only through this->.
    auto& b = *this->button;
    EXPECT_FALSE(b.Down());
    EXPECT_FALSE(b.Radio);
    EXPECT_FALSE(b.Flat());
    EXPECT_FALSE(b.Pressed());
    EXPECT_FALSE(b.FrameHidden());
    EXPECT_EQ(b.Caption(), "");
    EXPECT_TRUE(b.Glyph().Empty());
    // The same number means left for one button and top for the other.
    EXPECT_EQ(int(b.GlyphLayout()), 0);
    EXPECT_EQ(b.PressedFont(), TFont());
    EXPECT_FALSE(b.OnClick);
}

// Steps of the state table. The mouse acts travel through the form's window, while RadioOn, FlatOn
// and FlatOff write to the button directly.
enum class Act {
    Enter,
    Leave,
    PressLeft,
    ReleaseLeft,
    PressRight,
    ReleaseRight,
    PressMiddle,
    ReleaseMiddle,
    RadioOn,
    FlatOn,
    FlatOff,
};

struct Flags {
    bool pressed, frameHidden, down;
};

// One input and the complete state expected after it; flags that should not change are listed and
// checked as well.
struct Step {
    Act act;
    Flags after;
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

// Steps within a scenario build on one another. Down flips on the release, not on the press: in
// the Radio scenario PressRight still finds it true and ReleaseRight turns it false. In the last
// scenario the release arrives with the pointer off the button and still ends the press.
const std::vector<Scenario> kScenarios = {
    {"any mouse button presses and releases; without Radio nothing latches",
     {{Act::Enter, {false, false, false}},
      {Act::PressLeft, {true, false, false}},
      {Act::ReleaseLeft, {false, false, false}},
      {Act::PressRight, {true, false, false}},
      {Act::ReleaseRight, {false, false, false}},
      {Act::PressMiddle, {true, false, false}},
      {Act::ReleaseMiddle, {false, false, false}}}},
    {"with Radio every release of any button toggles Down",
     {{Act::RadioOn, {false, false, false}},
      {Act::Enter, {false, false, false}},
      {Act::PressLeft, {true, false, false}},
      {Act::ReleaseLeft, {false, false, true}},
      {Act::PressRight, {true, false, true}},
      {Act::ReleaseRight, {false, false, false}},
      {Act::PressMiddle, {true, false, false}},
      {Act::ReleaseMiddle, {false, false, true}}}},
    {"a flat button shows its frame until the pointer has left once",
     {{Act::FlatOn, {false, false, false}},
      {Act::Enter, {false, false, false}},
      {Act::Leave, {false, true, false}},
      {Act::Enter, {false, false, false}},
      {Act::Leave, {false, true, false}}}},
    {"a button that is not flat keeps its frame when the pointer leaves",
     {{Act::Enter, {false, false, false}}, {Act::Leave, {false, false, false}}}},
    {"a latched flat button keeps its frame; unlatched it hides it again",
     {{Act::RadioOn, {false, false, false}},
      {Act::FlatOn, {false, false, false}},
      {Act::Enter, {false, false, false}},
      {Act::PressLeft, {true, false, false}},
      {Act::ReleaseLeft, {false, false, true}},
      {Act::Leave, {false, false, true}},
      {Act::Enter, {false, false, true}},
      {Act::PressLeft, {true, false, true}},
      {Act::ReleaseLeft, {false, false, false}},
      {Act::Leave, {false, true, false}}}},
    {"switching Flat off keeps a hidden frame hidden until the pointer enters a flat button",
     {{Act::FlatOn, {false, false, false}},
      {Act::Enter, {false, false, false}},
      {Act::Leave, {false, true, false}},
      {Act::FlatOff, {false, true, false}},
      {Act::Enter, {false, true, false}},
      {Act::Leave, {false, true, false}},
      {Act::FlatOn, {false, true, false}},
      {Act::Enter, {false, false, false}}}},
    {"the pointer leaving a held button keeps it pressed until the release",
     {{Act::FlatOn, {false, false, false}},
      {Act::Enter, {false, false, false}},
      {Act::PressLeft, {true, false, false}},
      {Act::Leave, {true, true, false}},
      {Act::ReleaseLeft, {false, true, false}}}},
};

TYPED_TEST(XPButtonTest, FollowsTheStateTable) {
    for (const Scenario& scenario : kScenarios) {
        SCOPED_TRACE(scenario.name);
        // Gives each scenario a button in its default state. The fixture's pointer is not reset
        // and stays where the previous scenario left it.
        this->Build(60, 25);
        auto& b = *this->button;
        int step = 0;
        for (const auto& [act, after] : scenario.steps) {
            // Steps count from 0, so a failure at "step 3" belongs to the fourth entry of the
            // scenario.
            SCOPED_TRACE("step " + std::to_string(step++));
            switch (act) {
                case Act::Enter: this->Enter(); break;
                case Act::Leave: this->Leave(); break;
                case Act::PressLeft: this->Press(Qt::LeftButton); break;
                case Act::ReleaseLeft: this->Release(Qt::LeftButton); break;
                case Act::PressRight: this->Press(Qt::RightButton); break;
                case Act::ReleaseRight: this->Release(Qt::RightButton); break;
                case Act::PressMiddle: this->Press(Qt::MiddleButton); break;
                case Act::ReleaseMiddle: this->Release(Qt::MiddleButton); break;
                case Act::RadioOn: b.Radio = true; break;
                case Act::FlatOn: b.SetFFlat(true); break;
                case Act::FlatOff: b.SetFFlat(false); break;
            }
            EXPECT_EQ(b.Pressed(), after.pressed);
            EXPECT_EQ(b.FrameHidden(), after.frameHidden);
            EXPECT_EQ(b.Down(), after.down);
        }
    }
}

TYPED_TEST(XPButtonTest, OnlyALeftClickFiresOnClickThoughARightClickTogglesDown) {
    auto& b = *this->button;
    b.Radio = true;
    std::vector<TObject*> senders;
    b.OnClick = [&](TObject* sender) { senders.push_back(sender); };
    // Mouse events of the base class must not reach the owner.
    int ownerEvents = 0;
    b.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ownerEvents; };
    b.OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ownerEvents; };
    this->Enter();

    // With Radio on, this click turns Down on and the left click turns it off again. Both toggle,
    // but just the left one may add a sender.
    this->Click(Qt::RightButton);
    EXPECT_TRUE(b.Down());
    EXPECT_TRUE(senders.empty());

    this->Click(Qt::LeftButton);
    EXPECT_FALSE(b.Down());
    EXPECT_EQ(senders, std::vector<TObject*>{&b});
    EXPECT_EQ(ownerEvents, 0);
}

TYPED_TEST(XPButtonTest, DownLatchesOnlyOnARadioButtonAndEveryWriteRepaints) {
    struct Case {
        bool radio, write, stored;
    };
    // The first case is the telling one: true written without Radio is stored as false, yet the
    // write must still repaint.
    for (const Case c : {Case{false, true, false}, Case{false, false, false}, Case{true, true, true},
                         Case{true, false, false}}) {
        SCOPED_TRACE("radio " + std::to_string(c.radio) + ", write " + std::to_string(c.write));
        this->Build(60, 25);
        auto& b = *this->button;
        b.Radio = c.radio;
        b.repaints = 0;
        b.SetFDown(c.write);
        EXPECT_EQ(b.Down(), c.stored);
        // The exact number of requests is left open; what counts is that there was one.
        EXPECT_GT(b.repaints, 0);
    }
}

TYPED_TEST(XPButtonTest, PropertyWritesRepaintExceptRadio) {
    using Button = typename TestFixture::Button;
    struct Write {
        const char* name;
        std::function<void(Button&)> apply;
        bool repaints;
    };
    // Applied in order to the same button, so later writes meet the effects of earlier ones. The
    // first entry writes an unchanged value, which must repaint too.
    const std::vector<Write> writes = {
        {"the same caption again", [](Button& b) { b.SetCaption(b.Caption()); }, true},
        {"a glyph", [](Button& b) { b.SetFGlyph(SampleGlyph()); }, true},
        {"the layout", [](Button& b) { b.SetLayout(TypeParam::kTop); }, true},
        {"Flat", [](Button& b) { b.SetFFlat(true); }, true},
        {"the pressed font", [](Button& b) { b.SetPrFont(InkFont(kPressedInk)); }, true},
        {"Radio", [](Button& b) { b.Radio = true; }, false},
    };
    for (const Write& write : writes) {
        SCOPED_TRACE(write.name);
        auto& b = *this->button;
        b.repaints = 0;
        write.apply(b);
        // Compared as truth values, so for Radio the expectation is exactly zero requests.
        EXPECT_EQ(b.repaints > 0, write.repaints);
    }
}

TYPED_TEST(XPButtonTest, GlyphAndPressedFontAreCopies) {
    auto& b = *this->button;
    TBitmap glyph = SampleGlyph();
    TFont font = InkFont(kPressedInk);
    b.SetFGlyph(glyph);
    b.SetPrFont(font);
    // The originals are changed after being handed over. Pixel (0, 0) of the sample is black, so
    // white showing up in the button would mean the bitmap is shared.
    glyph.Canvas().SetPixel(0, 0, clWhite);
    font.Color = clLime;
    EXPECT_EQ(b.Glyph().Pixel(0, 0), clBlack);
    EXPECT_EQ(b.PressedFont().Color, kPressedInk);
}

// ---------------------------------------------------------------------------
// Paint

TYPED_TEST(XPButtonTest, FillsWithItsColourAndDrawsOnlyTheCaptionWhenTheFrameIsHidden) {
    auto& b = *this->button;
    // Unlike the form's colour, yellow proves that the button fills its own area rather than
    // letting the form show through.
    b.SetColor(clYellow);
    b.SetCaption(kCaption);
    b.SetFont(InkFont(kInk));
    b.SetFFlat(true);
    // Flat alone does not hide the frame; the pointer has to come and go once first.
    this->Enter();
    this->Leave();
    ASSERT_TRUE(b.FrameHidden());
    // Colours missing from the legend come out as '?', so searching for that character finds any
    // leftover of a frame or face.
    const Rows hidden = Picture(this->Face(), {{clYellow, '.'}, {kInk, '#'}});
    EXPECT_TRUE(HasInk(hidden));
    for (const std::string& row : hidden) EXPECT_EQ(row.find('?'), row.npos) << row;

    // Framed, the fill still reaches the corners the outline cuts off.
    this->Enter();
    const QImage framed = this->Face();
    for (const auto& [x, y] : {std::pair{0, 0}, {1, 1}, {this->W() - 1, 0}, {this->W() - 1, this->H() - 1}})
        EXPECT_EQ(At(framed, x, y), clYellow) << x << "," << y;
}

TYPED_TEST(XPButtonTest, OutlineIsOnePixelInWithCutCorners) {
    // Small enough to write the whole picture out. The face shows as '?' because its colours are
    // checked by the gradient test.
    this->Build(12, 10);
    const Rows expected = {
        "............",
        "...######...",
        "..#??????#..",
        ".#????????#.",
        ".#????????#.",
        ".#????????#.",
        ".#????????#.",
        "..#??????#..",
        "...######...",
        "............",
    };
    EXPECT_EQ(Picture(this->Face(), {{kFormColor, '.'}, {TypeParam::kOutline, '#'}}), expected);
}

TYPED_TEST(XPButtonTest, LatchedButtonHasAWhiteFaceInsideItsOutline) {
    this->Build(12, 10);
    this->MakeLatched();
    const Rows expected = {
        "............",
        "...######...",
        "..#wwwwww#..",
        ".#wwwwwwww#.",
        ".#wwwwwwww#.",
        ".#wwwwwwww#.",
        ".#wwwwwwww#.",
        "..#wwwwww#..",
        "...######...",
        "............",
    };
    // With clWhite in the legend, a gradient row would show up as '?' and fail: a latched face is
    // one flat colour.
    EXPECT_EQ(Picture(this->Face(), {{kFormColor, '.'}, {TypeParam::kOutlineLatched, '#'}, {clWhite, 'w'}}),
              expected);
}

TYPED_TEST(XPButtonTest, GradientRowsCarryTheTableColours) {
    using Look = TypeParam;
    // latch and press are applied to a new button; outline, top and row are the colours it must
    // then show, row being one of the Look's gradient functions.
    struct State {
        const char* name;
        bool latch, press;
        TColor outline, top;
        TColor (*row)(int, int);
    };
    const std::vector<State> states = {
        {"normal", false, false, Look::kOutline, clWhite, Look::NormalRow},
        {"pressed", false, true, Look::kOutline, Look::kPressedTop, Look::PressedRow},
        {"pressed while down", true, true, Look::kOutlinePressedDown, Look::kPressedTop, Look::PressedRow},
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.name);
        this->Build(60, 25);
        if (s.latch) this->MakeLatched();
        this->Enter();
        if (s.press) this->Press(Qt::LeftButton);
        const QImage face = this->Face();
        // Number of gradient rows. Outline, top line and their counterparts below take two rows at
        // each end, and one margin row lies outside them: with h = 25, n is 19 and the gradient
        // covers y = 3 to 21.
        const int w = this->W(), h = this->H(), n = h - 6;

        EXPECT_EQ(At(face, w / 2, 1), s.outline);
        // The line at y = 2 is shorter than the gradient rows, because the cut corners put outline
        // pixels at x = 2 and x = w - 3.
        EXPECT_EQ(Span(face, 2, 3, w - 4), Repeat(s.top, 3, w - 4));
        // First, middle and last row: for n = 19 these are rows 0, 9 and 18, at y = 3, 12 and 21.
        for (const int i : {0, n / 2, n - 1}) {
            SCOPED_TRACE("row " + std::to_string(i));
            EXPECT_EQ(Span(face, 3 + i, 2, w - 3), Repeat(s.row(i, n), 2, w - 3));
        }
        // The bottom line keeps the last row's pen.
        EXPECT_EQ(Span(face, h - 3, 3, w - 4), Repeat(s.row(n - 1, n), 3, w - 4));
        // Clears the button from held, so the next state starts without a mouse button down.
        if (s.press) this->Release(Qt::LeftButton);
    }
}

TYPED_TEST(XPButtonTest, LowButtonDrawsOnlyTopAndBottomLines) {
    for (const bool press : {false, true}) {
        SCOPED_TRACE(press ? "pressed" : "normal");
        // At height 6 the gradient count h - 6 is zero. What remains is the top line at y = 2 and
        // the bottom line at y = 3, and with no last gradient row to take a colour from, both have
        // the top line's colour.
        this->Build(10, 6);
        this->Enter();
        if (press) this->Press(Qt::LeftButton);
        const TColor top = press ? TypeParam::kPressedTop : clWhite;
        const Rows expected = {
            "..........",
            "...####...",
            ".##tttt##.",
            ".##tttt##.",
            "...####...",
            "..........",
        };
        EXPECT_EQ(Picture(this->Face(), {{kFormColor, '.'}, {TypeParam::kOutline, '#'}, {top, 't'}}), expected);
        if (press) this->Release(Qt::LeftButton);
    }
}

// The caption alone, drawn where it belongs on a canvas of the button's size.
Rows ReferenceCaption(int w, int h, const TFont& font, TPoint at) {
    // Black differs from both inks, so the background cannot be mistaken for text.
    TBitmap bitmap = test::Filled(w, h, clBlack);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Font = font;
    // A clear brush draws the letters without filling the box behind them.
    canvas.Brush.Style = bsClear;
    canvas.TextOut(at.X, at.Y, kCaption);
    return Ink(bitmap.Image(), font.Color);
}

TYPED_TEST(XPButtonTest, PlacesTheCaptionBesideOrBelowTheGlyph) {
    using Look = TypeParam;
    struct Case {
        const char* name;
        Where where;
        bool press;
    };
    const TBitmap glyph = SampleGlyph();
    for (const Case c : {Case{"no glyph", Where::None, false}, Case{"no glyph, pressed", Where::None, true},
                         Case{"glyph left", Where::Left, false}, Case{"glyph left, pressed", Where::Left, true},
                         Case{"glyph top", Where::Top, false}, Case{"glyph top, pressed", Where::Top, true}}) {
        SCOPED_TRACE(c.name);
        // Larger than the usual 60 by 25, to give the caption room beside or below the glyph.
        this->Build(100, 40);
        auto& b = *this->button;
        b.SetCaption(kCaption);
        b.SetFont(InkFont(kInk));
        b.SetPrFont(InkFont(kPressedInk));
        if (c.where != Where::None) {
            b.SetFGlyph(glyph);
            b.SetLayout(c.where == Where::Top ? Look::kTop : Look::kLeft);
        }
        this->Enter();
        if (c.press) this->Press(Qt::LeftButton);

        const TFont& font = c.press ? b.PressedFont() : b.Font();
        TCanvas measure;
        // Measured with the same font that draws the caption, since the text size enters the
        // placement.
        measure.Font = font;
        const Placement place =
            ExpectedPlacement(this->W(), this->H(), measure.TextWidth(kCaption), measure.TextHeight(kCaption),
                              glyph.Width(), glyph.Height(), c.where, c.press ? 1 : 0);
        const Rows expected = ReferenceCaption(this->W(), this->H(), font, place.caption);
        // Without ink in the reference, the comparison below would pass on two empty pictures.
        ASSERT_TRUE(HasInk(expected));
        const QImage face = this->Face();
        EXPECT_EQ(Ink(face, font.Color), expected);
        // The other font's ink is nowhere.
        EXPECT_FALSE(HasInk(Ink(face, c.press ? kInk : kPressedInk)));
        if (c.press) this->Release(Qt::LeftButton);
    }
}

TYPED_TEST(XPButtonTest, PressedCaptionMovesOnePixelRightAndDown) {
    auto& b = *this->button;
    b.SetCaption(kCaption);
    b.SetFont(InkFont(kInk));
    // Both fonts are the same, so position is the one thing that may change in the caption.
    b.SetPrFont(InkFont(kInk));
    this->Enter();
    const QImage normal = this->Face();
    this->Press(Qt::LeftButton);
    const QImage pressed = this->Face();
    this->Release(Qt::LeftButton);

    // Compare the inner area, where neither picture touches the border.
    const QRect inner(4, 4, this->W() - 8, this->H() - 8);
    const Rows before = Ink(normal.copy(inner), kInk);
    // The area is moved by the expected shift, so unchanged letters give the same picture. Only
    // ink is compared, because the gradient behind it changes with the press.
    const Rows after = Ink(pressed.copy(inner.translated(1, 1)), kInk);
    ASSERT_TRUE(HasInk(before));
    EXPECT_EQ(after, before);
}

TYPED_TEST(XPButtonTest, GlyphIsAndedIntoTheFaceWhereTheLayoutPutsIt) {
    using Look = TypeParam;
    struct Case {
        const char* name;
        Where where;
        bool setLayout;
        bool press;
    };
    const TBitmap glyph = SampleGlyph();
    for (const Case c : {Case{"new button's layout", Look::kNewButtonPlace, false, false},
                         Case{"glyph left", Where::Left, true, false},
                         Case{"glyph left, pressed", Where::Left, true, true},
                         Case{"glyph top", Where::Top, true, false},
                         Case{"glyph top, pressed", Where::Top, true, true}}) {
        SCOPED_TRACE(c.name);
        this->Build(60, 25);
        auto& b = *this->button;
        // The first case skips this and so checks the layout a new button starts with, which
        // differs between the two buttons.
        if (c.setLayout) b.SetLayout(c.where == Where::Top ? Look::kTop : Look::kLeft);
        this->Enter();
        if (c.press) this->Press(Qt::LeftButton);
        // Taken in the same pressed or normal state as the picture after it, so the glyph is the
        // only difference between them.
        const QImage bare = this->Face();
        b.SetFGlyph(glyph);
        const QImage face = this->Face();

        TCanvas measure;
        measure.Font = c.press ? b.PressedFont() : b.Font();
        // The caption is empty, so its width is 0, but the height of an empty text still counts:
        // in the top layout half of it moves the glyph up.
        const TPoint at = ExpectedPlacement(this->W(), this->H(), 0, measure.TextHeight(""), glyph.Width(),
                                            glyph.Height(), c.where, c.press ? 1 : 0)
                              .glyph;
        QImage expected = bare;
        for (int y = 0; y < glyph.Height(); ++y)
            for (int x = 0; x < glyph.Width(); ++x) {
                const std::uint32_t under = expected.pixel(at.X + x, at.Y + y);
                // The AND works on each channel: yellow over RGB(229, 226, 216) gives RGB(229,
                // 226, 0). Each pixel is visited once, so reading from the image being changed
                // still yields the bare face.
                expected.setPixel(at.X + x, at.Y + y, under & ColorToPixel(glyph.Pixel(x, y)));
            }
        EXPECT_EQ(face, expected);
        // The white glyph pixels left the face as it was.
        EXPECT_EQ(At(face, at.X + 1, at.Y), At(bare, at.X + 1, at.Y));
        // The glyph's corner is black, which fixes its position as well as the way it is blended.
        EXPECT_EQ(At(face, at.X, at.Y), clBlack);
        if (c.press) this->Release(Qt::LeftButton);
    }
}

TYPED_TEST(XPButtonTest, DisabledButtonPaintsLikeAnEnabledOne) {
    auto& b = *this->button;
    b.SetCaption(kCaption);
    // Taken before disabling, with the caption already set, so greyed text or a different face
    // would show as a difference.
    const QImage enabled = this->Face();
    b.SetEnabled(false);
    EXPECT_EQ(this->Face(), enabled);
}

// Pictures of the four looks, four times their size, for a person to check
// (with QOR_TEST_PICTURES=DIR).
void SavePicture(const QImage& face, const std::string& name) {
    // Fast transformation repeats pixels instead of blending them, so each becomes a sharp 4 by 4
    // block.
    test::SaveTestPicture(face.scaled(face.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation), name);
}

TYPED_TEST(XPButtonTest, FourLooks) {
    using Look = TypeParam;
    // arrange brings a new button into the look; outline and topLine are the colours then expected
    // at y = 1 and y = 2 in the middle column.
    struct LookCase {
        const char* name;
        std::function<void()> arrange;
        TColor outline, topLine;
    };
    const std::vector<LookCase> looks = {
        {"normal", [&] { this->Enter(); }, Look::kOutline, clWhite},
        {"pressed",
         [&] {
             this->Enter();
             this->Press(Qt::LeftButton);
         },
         Look::kOutline, Look::kPressedTop},
        {"latched", [&] { this->MakeLatched(); }, Look::kOutlineLatched, clWhite},
        {"flat-after-leave",
         [&] {
             this->button->SetFFlat(true);
             this->Enter();
             this->Leave();
         },
         kFormColor, kFormColor},
    };
    for (const LookCase& look : looks) {
        SCOPED_TRACE(look.name);
        this->Build(90, 25);
        auto& b = *this->button;
        b.SetCaption(kCaption);
        // The lambdas look up this->button when they run, so they must be called after Build has
        // replaced it.
        look.arrange();
        const QImage face = this->Face();
        EXPECT_EQ(At(face, this->W() / 2, 1), look.outline);
        EXPECT_EQ(At(face, this->W() / 2, 2), look.topLine);
        SavePicture(face, std::string(Look::kName) + "-" + look.name);
        // Of the four looks just "pressed" leaves a mouse button held, and it has to be let go
        // before the next Build.
        if (b.Pressed()) this->Release(Qt::LeftButton);
    }
}

}  // namespace
}  // namespace qor
