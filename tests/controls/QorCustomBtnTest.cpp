// The image-state button: its state machine, which property writes
// repaint, and the pixels it paints on a real form.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "controls/QorCustomBtn.h"
#include "platform/ui/Form.h"
#include "tests/support/Pixels.h"

namespace qor {
namespace {

using test::Filled;
using test::FromPicture;
using test::Picture;
using Rows = std::vector<std::string>;

// A button that counts its repaint requests and shows its held flag.
class ProbeBtn : public TQorCustomBtn {
public:
    using TQorCustomBtn::TQorCustomBtn;
    using TQorCustomBtn::Held;
    // Counts first and then passes the call on, so the button behaves as it would without the
    // probe. The tests set the counter to zero after their setup and read it after the one action
    // they measure.
    void Invalidate() override {
        ++invalidations;
        TQorCustomBtn::Invalidate();
    }
    int invalidations = 0;
};

// Counts of the button's forwarded events.
struct EventLog {
    // Plain totals are enough for most tests. The argument lists hold one entry per press or
    // release, in the order received, for tests that check what was forwarded.
    int clicks = 0, downs = 0, ups = 0, moves = 0, leaves = 0, paints = 0;
    struct Mouse {
        TObject* sender;
        TMouseButton button;
        TShiftState shift;
        int x, y;
    };
    std::vector<Mouse> downArgs, upArgs;

    // The handlers capture this log by address, so it must stay where it is for as long as the
    // button can fire events. Attaching replaces handlers set earlier, and a test may in turn
    // replace single ones afterwards.
    void Attach(TQorCustomBtn& b) {
        b.OnClick = [this](TObject*) { ++clicks; };
        b.OnMouseDown = [this](TObject* s, TMouseButton bt, TShiftState sh, int x, int y) {
            ++downs;
            downArgs.push_back({s, bt, sh, x, y});
        };
        b.OnMouseUp = [this](TObject* s, TMouseButton bt, TShiftState sh, int x, int y) {
            ++ups;
            upArgs.push_back({s, bt, sh, x, y});
        };
        b.OnMouseMove = [this](TObject*, TShiftState, int, int) { ++moves; };
        b.OnMouseLeave = [this](TObject*) { ++leaves; };
        b.OnPaint = [this](TObject*) { ++paints; };
    }
};

// ---------------------------------------------------------------------------
// Hit test

// White background, a black 4x4 square at (3,3)-(6,6).
TBitmap Shape() {
    // The right and bottom edges of the rectangle are exclusive: {3, 3, 7, 7} fills columns and
    // rows 3 to 6. The top-left pixel stays white, which makes white the background for the hit
    // test.
    TBitmap bitmap = Filled(10, 10, clWhite);
    bitmap.Canvas().Brush.Color = clBlack;
    bitmap.Canvas().FillRect({3, 3, 7, 7});
    return bitmap;
}

// The hits are two opposite corners of the square. (2,3) and (7,6) lie one pixel beyond its left
// and right edges, so a bound that is off by one shows up; (9,9) is white like the top-left pixel
// although far from it.
TEST(PointOnImage, HitsOnlyPixelsThatDifferFromTheTopLeftOne) {
    const TBitmap shape = Shape();
    EXPECT_TRUE(PointOnImage(3, 3, shape));
    EXPECT_TRUE(PointOnImage(6, 6, shape));
    EXPECT_FALSE(PointOnImage(0, 0, shape));
    EXPECT_FALSE(PointOnImage(2, 3, shape));
    EXPECT_FALSE(PointOnImage(7, 6, shape));
    EXPECT_FALSE(PointOnImage(9, 9, shape));
}

TEST(PointOnImage, MissesOutsideTheBitmap) {
    TBitmap solid = Filled(4, 3, clRed);
    // With a blue key pixel in a red bitmap, a read outside the bitmap that yields another colour
    // than blue would count as a hit. The four misses below step over each edge in turn; x = 4 and
    // y = 3 are the first values past a width of 4 and a height of 3.
    solid.Canvas().SetPixel(0, 0, clBlue);  // everything else differs from the top-left
    EXPECT_TRUE(PointOnImage(3, 2, solid));
    EXPECT_FALSE(PointOnImage(-1, 1, solid));
    EXPECT_FALSE(PointOnImage(1, -1, solid));
    EXPECT_FALSE(PointOnImage(4, 1, solid));
    EXPECT_FALSE(PointOnImage(1, 3, solid));
}

TEST(PointOnImage, EmptyBitmapIsNeverHit) {
    // An empty bitmap has no top-left pixel to compare with, so even (0,0) must miss.
    EXPECT_FALSE(PointOnImage(0, 0, TBitmap()));
    EXPECT_FALSE(PointOnImage(1, 1, TBitmap()));
}

// ---------------------------------------------------------------------------
// Construction and property writes

TEST(QorCustomBtn, StartsFlatAndEmpty) {
    TQorCustomBtn b(nullptr);
    EXPECT_EQ(b.State(), cbFlat);
    EXPECT_FALSE(b.Down());
    EXPECT_FALSE(b.Transparent());
    EXPECT_FALSE(b.EnableHover);
    EXPECT_FALSE(b.RadioButton);
    EXPECT_FALSE(b.ValidateInBitmap);
    EXPECT_TRUE(b.Caption().empty());
    for (const TBitmap* image :
         {&b.NormalImage(), &b.HoverImage(), &b.DownImage(), &b.PressedImage(), &b.DisabledImage()})
        EXPECT_TRUE(image->Empty());
    for (const TFont* font : {&b.DownFont(), &b.PressedFont(), &b.HoverFont(), &b.DisabledFont()})
        EXPECT_EQ(*font, TFont());
    // None of the events has a handler at first; the button must work with all of them unset.
    EXPECT_FALSE(b.OnClick || b.OnPaint || b.OnMouseDown || b.OnMouseUp || b.OnMouseMove || b.OnMouseLeave);
    // Pins the enum to one byte and to the values 0, 1 and 2, so reordering the states or changing
    // the underlying type fails here.
    EXPECT_EQ(sizeof(TCBState), 1u);
    EXPECT_EQ(int(cbFlat), 0);
    EXPECT_EQ(int(cbHover), 1);
    EXPECT_EQ(int(cbDown), 2);
}

TEST(QorCustomBtn, WritesCopyTheGivenPicturesAndFonts) {
    TQorCustomBtn b(nullptr);
    // One bitmap and one font go to all the properties, so sharing between any of them and the
    // caller would become visible once the caller's objects change.
    TBitmap picture = Filled(3, 2, clRed);
    TFont font;
    font.Color = clBlue;
    b.SetNormalImage(picture);
    b.SetHoverImage(picture);
    b.SetDownImage(picture);
    b.SetPrImage(picture);
    b.SetDisabledImage(picture);
    b.SetDownFont(font);
    b.SetPrFont(font);
    b.SetHoverFont(font);
    b.SetDisabledFont(font);

    // Changing the caller's objects afterwards leaves the button's own alone.
    picture.Canvas().SetPixel(0, 0, clLime);
    font.Color = clLime;
    // Built anew instead of copied from the picture, so the comparison does not depend on the
    // copying that is being tested.
    const TBitmap original = Filled(3, 2, clRed);
    for (const TBitmap* image :
         {&b.NormalImage(), &b.HoverImage(), &b.DownImage(), &b.PressedImage(), &b.DisabledImage()})
        EXPECT_TRUE(image->SamePixels(original));
    for (const TFont* f : {&b.DownFont(), &b.PressedFont(), &b.HoverFont(), &b.DisabledFont()})
        EXPECT_EQ(f->Color, clBlue);
}

// The three flags are the button's condition before the write, the write is a key understood by
// Write(), and the last field is the number of Invalidate() calls that this single write must
// cause.
struct WriteCase {
    const char* name;
    bool enabled, radio, down;
    const char* write;
    int repaints;
};

TFont RedFont() {
    TFont font;
    font.Color = clRed;
    return font;
}

// Maps the text keys of the tables to setter calls or field writes. An unknown key must fail
// loudly: a misspelt one would otherwise do nothing and pass in every row that expects no repaint.
// FAIL() returns from the function, which is why this one has to return void.
void Write(TQorCustomBtn& b, const std::string& what) {
    const TBitmap picture = Filled(2, 2, clRed);
    if (what == "NormalImage") b.SetNormalImage(picture);
    else if (what == "HoverImage") b.SetHoverImage(picture);
    else if (what == "DownImage") b.SetDownImage(picture);
    else if (what == "PressedImage") b.SetPrImage(picture);
    else if (what == "DisabledImage") b.SetDisabledImage(picture);
    else if (what == "DownFont") b.SetDownFont(RedFont());
    else if (what == "PressedFont") b.SetPrFont(RedFont());
    else if (what == "HoverFont") b.SetHoverFont(RedFont());
    else if (what == "DisabledFont") b.SetDisabledFont(RedFont());
    else if (what == "Down=true") b.SetDown(true);
    else if (what == "Down=false") b.SetDown(false);
    else if (what == "Transparent=true") b.SetTr(true);
    else if (what == "Transparent=false") b.SetTr(false);
    else if (what == "Caption=Next") b.SetCaption("Next");
    else if (what == "Caption=") b.SetCaption("");
    else if (what == "EnableHover") b.EnableHover = true;
    else if (what == "RadioButton") b.RadioButton = true;
    else if (what == "ValidateInBitmap") b.ValidateInBitmap = true;
    else if (what == "Enabled=false") b.SetEnabled(false);
    else if (what == "Enabled=true") b.SetEnabled(true);
    else FAIL() << "unknown write " << what;
}

// In the table below, a picture or font counts as shown only if the present state uses it.
// DownImage asks for one repaint on a latched, enabled button and for none when the button is up
// or disabled. Transparent and Caption do not compare with the old value, so writing the same
// value again still costs one repaint, while Down repaints only on a real change.
class PropertyWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(PropertyWriteTest, RepaintsOnlyWhenTheWriteChangesWhatIsShown) {
    const WriteCase& c = GetParam();
    ProbeBtn b(nullptr);
    // RadioButton has to come first because SetDown(true) is ignored on a plain button. Without
    // this order the latched rows would start with the button up.
    b.RadioButton = c.radio;
    b.SetDown(c.down);
    b.SetEnabled(c.enabled);
    // The setup writes above may have asked for repaints themselves; clearing the counter leaves
    // only the write under test.
    b.invalidations = 0;
    Write(b, c.write);
    EXPECT_EQ(b.invalidations, c.repaints);
}

// Columns: enabled, radio, down; the write; the repaints it asks for.
INSTANTIATE_TEST_SUITE_P(
    QorCustomBtn, PropertyWriteTest,
    testing::Values(WriteCase{"normal_image_enabled", true, false, false, "NormalImage", 1},
                    WriteCase{"normal_image_disabled", false, false, false, "NormalImage", 0},
                    WriteCase{"hover_image", true, false, false, "HoverImage", 0},
                    WriteCase{"pressed_image", true, false, false, "PressedImage", 0},
                    WriteCase{"pressed_image_latched", true, true, true, "PressedImage", 0},
                    WriteCase{"down_image_latched", true, true, true, "DownImage", 1},
                    WriteCase{"down_image_not_down", true, true, false, "DownImage", 0},
                    WriteCase{"down_image_latched_disabled", false, true, true, "DownImage", 0},
                    WriteCase{"disabled_image_disabled", false, false, false, "DisabledImage", 1},
                    WriteCase{"disabled_image_enabled", true, false, false, "DisabledImage", 0},
                    WriteCase{"down_font_latched", true, true, true, "DownFont", 1},
                    WriteCase{"down_font_not_down", true, true, false, "DownFont", 0},
                    WriteCase{"down_font_latched_disabled", false, true, true, "DownFont", 0},
                    WriteCase{"pressed_font", true, false, false, "PressedFont", 0},
                    WriteCase{"hover_font", true, false, false, "HoverFont", 0},
                    WriteCase{"disabled_font_disabled", false, false, false, "DisabledFont", 1},
                    WriteCase{"disabled_font_enabled", true, false, false, "DisabledFont", 0},
                    WriteCase{"down_without_radio_stays_up", true, false, false, "Down=true", 0},
                    WriteCase{"down_latches_radio", true, true, false, "Down=true", 1},
                    WriteCase{"down_same_value", true, true, true, "Down=true", 0},
                    WriteCase{"down_released", true, true, true, "Down=false", 1},
                    WriteCase{"down_false_when_up", true, false, false, "Down=false", 0},
                    WriteCase{"transparent_on", true, false, false, "Transparent=true", 1},
                    WriteCase{"transparent_same_value", true, false, false, "Transparent=false", 1},
                    WriteCase{"caption", true, false, false, "Caption=Next", 1},
                    WriteCase{"caption_same_text", true, false, false, "Caption=", 1},
                    WriteCase{"enable_hover", true, false, false, "EnableHover", 0},
                    WriteCase{"radio_button", true, false, false, "RadioButton", 0},
                    WriteCase{"validate_in_bitmap", true, false, false, "ValidateInBitmap", 0},
                    WriteCase{"enabled_off", true, false, false, "Enabled=false", 1},
                    WriteCase{"enabled_on", false, false, false, "Enabled=true", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QorCustomBtn, SetDownKeepsAPlainButtonUp) {
    TQorCustomBtn b(nullptr);
    // RadioButton is still false here, so the request is dropped. The same call takes effect a few
    // lines down, once the button is a radio button.
    b.SetDown(true);
    EXPECT_FALSE(b.Down());
    b.RadioButton = true;
    b.SetDown(true);
    EXPECT_TRUE(b.Down());
    EXPECT_EQ(b.State(), cbFlat);  // Down never changes State
}

// ---------------------------------------------------------------------------
// The state machine, driven through the control's own entry points

struct BtnSetup {
    // Hover is on by default here although a new button has it off, since most rows need it. The
    // helpers below use designated initializers, which must follow the order of declaration, so
    // moving a field can break them.
    bool radio = false;
    bool hover = true;
    bool validate = false;
    bool enabled = true;
    bool down = false;
    bool emptyNormal = false;
};

// The steps are words for Step(), separated by blanks. State, held and down are the values
// expected after the last step, while clicks is the total over all the steps.
struct MachineCase {
    const char* name;
    BtnSetup setup;
    const char* steps;
    TCBState state;
    bool held;
    bool down;
    int clicks;
};

// The normal picture is Shape(): (4,4) is on it, (1,1) on its background.
constexpr TPoint kOnShape{4, 4};
constexpr TPoint kOffShape{1, 1};
// Beyond both the 10x10 button and its picture, so with ValidateInBitmap on a release here cannot
// hit the shape.
constexpr TPoint kOutside{30, 30};

// Calls the handlers directly, without a form or a window. That lets presses reach a disabled
// button and needs no pointer movement before them. Releases pass an empty shift state, as the
// button is no longer held at that moment. Names of presses must contain "press" and those of
// releases "release", because the state machine test counts its steps by these substrings.
void Step(TQorCustomBtn& b, const std::string& step) {
    if (step == "enter") b.Perform(CM_MOUSEENTER);
    else if (step == "leave") b.Perform(CM_MOUSELEAVE);
    else if (step == "press") b.MouseDown(mbLeft, ssLeft, kOnShape.X, kOnShape.Y);
    else if (step == "press-bg") b.MouseDown(mbLeft, ssLeft, kOffShape.X, kOffShape.Y);
    else if (step == "release") b.MouseUp(mbLeft, 0, kOnShape.X, kOnShape.Y);
    else if (step == "release-bg") b.MouseUp(mbLeft, 0, kOffShape.X, kOffShape.Y);
    else if (step == "release-out") b.MouseUp(mbLeft, 0, kOutside.X, kOutside.Y);
    else if (step == "right-press") b.MouseDown(mbRight, ssRight, kOnShape.X, kOnShape.Y);
    else if (step == "right-release") b.MouseUp(mbRight, 0, kOnShape.X, kOnShape.Y);
    else if (step == "middle-press") b.MouseDown(mbMiddle, ssMiddle, kOnShape.X, kOnShape.Y);
    else if (step == "middle-release") b.MouseUp(mbMiddle, 0, kOnShape.X, kOnShape.Y);
    else if (step == "move") b.MouseMove(0, kOnShape.X, kOnShape.Y);
    else if (step == "disable") b.SetEnabled(false);
    else if (step == "enable") b.SetEnabled(true);
    else FAIL() << "unknown step " << step;
}

// Splits at any white space. An empty text gives no words, so a row with empty steps checks the
// state straight after setup.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Held and State are separate: held records an accepted left press that no accepted release has
// ended, while State is what enter, leave, press and release last set. In "enter press leave" the
// state goes cbHover, cbDown, cbHover, yet held stays true, and so a later enter can show cbDown
// again.
class StateMachineTest : public testing::TestWithParam<MachineCase> {};

TEST_P(StateMachineTest, FollowsTheStateTable) {
    const MachineCase& c = GetParam();
    ProbeBtn b(nullptr);
    b.SetBounds(0, 0, 10, 10);
    // Leaving the picture out gives the hit test an empty bitmap, which has no hits: with
    // validation on, no press is accepted, and without validation the button clicks as usual.
    if (!c.setup.emptyNormal) b.SetNormalImage(Shape());
    b.EnableHover = c.setup.hover;
    b.RadioButton = c.setup.radio;
    b.ValidateInBitmap = c.setup.validate;
    // Has to follow RadioButton, since a plain button refuses to go down.
    b.SetDown(c.setup.down);
    b.SetEnabled(c.setup.enabled);
    EventLog log;
    log.Attach(b);

    int presses = 0, releases = 0, moves = 0, leaves = 0;
    for (const std::string& step : Words(c.steps)) {
        Step(b, step);
        // The comparison adds 0 or 1. Searching for a part of the word also catches "press-bg",
        // "right-press" and "release-out", so "enter press leave release-out" counts one press and
        // one release.
        presses += step.find("press") != std::string::npos;
        releases += step.find("release") != std::string::npos;
        moves += step == "move";
        leaves += step == "leave";
    }

    // For a radio button the steps "press release press release" give two clicks: the first turns
    // Down on and the second turns it off, while State ends as cbHover both times.
    EXPECT_EQ(b.State(), c.state);
    EXPECT_EQ(b.Held(), c.held);
    EXPECT_EQ(b.Down(), c.down);
    EXPECT_EQ(log.clicks, c.clicks);
    // Presses, releases, moves and leaves are forwarded in every case.
    EXPECT_EQ(log.downs, presses);
    // Forwarding does not depend on whether the state machine accepted the event. The rows with
    // wrong buttons, background points and a disabled button therefore expect the same counts as
    // ordinary clicks.
    EXPECT_EQ(log.ups, releases);
    EXPECT_EQ(log.moves, moves);
    EXPECT_EQ(log.leaves, leaves);
}

// Only the named fields differ from the defaults, so hover stays on in Radio(), Validate() and
// Disabled().
BtnSetup Radio(bool down = false) { return BtnSetup{.radio = true, .down = down}; }
BtnSetup NoHover() { return BtnSetup{.hover = false}; }
BtnSetup Validate() { return BtnSetup{.validate = true}; }
BtnSetup Disabled() { return BtnSetup{.enabled = false}; }

// Entering gives cbFlat when latched, otherwise cbDown when held and cbHover when not. Leaving
// gives cbHover only when held and not latched, otherwise cbFlat. An accepted release sets cbHover
// even with hover off, and since leaving is then ignored the state remains cbHover. Validation
// tests the release point itself, not where the press began: "press-bg release" clicks once,
// whereas "enter press release-out" style sequences leave the button held until a later release
// lands on the shape. Disabling freezes State and held.
INSTANTIATE_TEST_SUITE_P(
    QorCustomBtn, StateMachineTest,
    testing::Values(
        MachineCase{"enter_hovers", {}, "enter", cbHover, false, false, 0},
        MachineCase{"leave_flattens", {}, "enter leave", cbFlat, false, false, 0},
        MachineCase{"press_holds", {}, "enter press", cbDown, true, false, 0},
        MachineCase{"click", {}, "enter press release", cbHover, false, false, 1},
        MachineCase{"click_then_leave", {}, "enter press release leave", cbFlat, false, false, 1},
        MachineCase{"press_without_enter", {}, "press release", cbHover, false, false, 1},
        MachineCase{"drag_out_shows_hover", {}, "enter press leave", cbHover, true, false, 0},
        MachineCase{"drag_back_shows_pressed", {}, "enter press leave enter", cbDown, true, false, 0},
        MachineCase{"release_outside_still_clicks", {}, "enter press leave release-out", cbHover, false, false, 1},
        MachineCase{"move_changes_nothing", {}, "move move", cbFlat, false, false, 0},
        MachineCase{"move_does_not_hover", NoHover(), "move", cbFlat, false, false, 0},
        MachineCase{"right_press_ignored", {}, "enter right-press", cbHover, false, false, 0},
        MachineCase{"right_release_ignored", {}, "enter press right-release", cbDown, true, false, 0},
        MachineCase{"right_click_ignored", {}, "right-press right-release", cbFlat, false, false, 0},
        MachineCase{"middle_click_ignored", {}, "middle-press middle-release", cbFlat, false, false, 0},
        MachineCase{"no_hover_enter_ignored", NoHover(), "enter", cbFlat, false, false, 0},
        MachineCase{"no_hover_drag_out_stays_pressed", NoHover(), "press leave", cbDown, true, false, 0},
        MachineCase{"no_hover_click_leaves_hover", NoHover(), "enter press release leave enter leave", cbHover,
                    false, false, 1},
        MachineCase{"radio_click_latches", Radio(), "enter press release", cbHover, false, true, 1},
        MachineCase{"radio_second_click_releases", Radio(), "press release press release", cbHover, false, false, 2},
        MachineCase{"radio_latched_leave_is_flat", Radio(), "enter press release leave", cbFlat, false, true, 1},
        MachineCase{"radio_latched_enter_is_flat", Radio(true), "enter", cbFlat, false, true, 0},
        MachineCase{"radio_latched_press_is_down", Radio(true), "enter press", cbDown, true, true, 0},
        MachineCase{"radio_latched_drag_out_is_flat", Radio(true), "enter press leave", cbFlat, true, true, 0},
        MachineCase{"radio_latched_drag_back_is_flat", Radio(true), "enter press leave enter", cbFlat, true, true, 0},
        MachineCase{"radio_latched_click_releases", Radio(true), "enter press release", cbHover, false, false, 1},
        MachineCase{"validate_press_on_shape_clicks", Validate(), "enter press release", cbHover, false, false, 1},
        MachineCase{"validate_press_on_background_ignored", Validate(), "enter press-bg", cbHover, false, false, 0},
        MachineCase{"validate_click_on_background_ignored", Validate(), "press-bg release-bg", cbFlat, false, false,
                    0},
        MachineCase{"validate_release_on_background_ignored", Validate(), "enter press release-bg", cbDown, true,
                    false, 0},
        MachineCase{"validate_release_outside_keeps_leave_state", Validate(), "enter press leave release-out",
                    cbHover, true, false, 0},
        MachineCase{"validate_stuck_held_shows_pressed_on_enter", Validate(),
                    "enter press leave release-out leave enter", cbDown, true, false, 0},
        MachineCase{"validate_stuck_held_cleared_by_full_click", Validate(),
                    "enter press leave release-out enter press release", cbHover, false, false, 1},
        MachineCase{"validate_release_on_shape_after_background_press", Validate(), "press-bg release", cbHover,
                    false, false, 1},
        MachineCase{"validate_empty_normal_never_presses", BtnSetup{.validate = true, .emptyNormal = true},
                    "enter press release", cbHover, false, false, 0},
        MachineCase{"empty_normal_without_validate_clicks", BtnSetup{.emptyNormal = true}, "enter press release",
                    cbHover, false, false, 1},
        MachineCase{"disabled_enter_ignored", Disabled(), "enter", cbFlat, false, false, 0},
        MachineCase{"disabled_click_ignored", Disabled(), "enter press release leave", cbFlat, false, false, 0},
        MachineCase{"disabled_radio_never_toggles", BtnSetup{.radio = true, .enabled = false}, "press release",
                    cbFlat, false, false, 0},
        MachineCase{"disabled_keeps_its_state", {}, "enter disable leave enter", cbHover, false, false, 0},
        MachineCase{"disabled_release_keeps_held", {}, "enter press disable release enable", cbDown, true, false,
                    0}),
    [](const auto& info) { return std::string(info.param.name); });

// The steps in before only bring the button into position; the repaints are those of the single
// step that follows.
struct RepaintCase {
    const char* name;
    BtnSetup setup;
    const char* before;
    const char* step;
    int repaints;
};

class EventRepaintTest : public testing::TestWithParam<RepaintCase> {};

// Uses the same setup and step words as the state table but checks cost instead of outcome, so a
// handler that repaints without acting is noticed even though its final state is right.
TEST_P(EventRepaintTest, RepaintsOnlyWhenTheStateMachineActs) {
    const RepaintCase& c = GetParam();
    ProbeBtn b(nullptr);
    b.SetNormalImage(Shape());
    b.EnableHover = c.setup.hover;
    b.RadioButton = c.setup.radio;
    b.ValidateInBitmap = c.setup.validate;
    b.SetDown(c.setup.down);
    b.SetEnabled(c.setup.enabled);
    for (const std::string& step : Words(c.before)) Step(b, step);
    // Discards the repaints of the setup and of the leading steps, for example the one caused by
    // the press before a measured release.
    b.invalidations = 0;
    Step(b, c.step);
    EXPECT_EQ(b.invalidations, c.repaints);
}

// An accepted event repaints once even if State keeps its value: leaving a button that is already
// flat still counts 1. Events that are turned away, by hover being off, by the wrong mouse button,
// by validation or by a disabled button, count 0.
INSTANTIATE_TEST_SUITE_P(
    QorCustomBtn, EventRepaintTest,
    testing::Values(RepaintCase{"enter", {}, "", "enter", 1},
                    RepaintCase{"leave", {}, "enter", "leave", 1},
                    RepaintCase{"leave_even_when_flat", {}, "", "leave", 1},
                    RepaintCase{"enter_latched", Radio(true), "", "enter", 1},
                    RepaintCase{"enter_without_hover", NoHover(), "", "enter", 0},
                    RepaintCase{"leave_without_hover", NoHover(), "", "leave", 0},
                    RepaintCase{"leave_disabled", Disabled(), "", "leave", 0},
                    RepaintCase{"press", {}, "", "press", 1},
                    RepaintCase{"release", {}, "press", "release", 1},
                    RepaintCase{"release_without_press", {}, "", "release", 1},
                    RepaintCase{"right_press", {}, "", "right-press", 0},
                    RepaintCase{"right_release", {}, "press", "right-release", 0},
                    RepaintCase{"move", {}, "enter", "move", 0},
                    RepaintCase{"rejected_press", Validate(), "", "press-bg", 0},
                    RepaintCase{"rejected_release", Validate(), "press", "release-out", 0},
                    RepaintCase{"disabled_press", Disabled(), "", "press", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QorCustomBtn, ForwardsMouseEventsAsReceived) {
    TQorCustomBtn b(nullptr);
    EventLog log;
    log.Attach(b);
    TObject* moveSender = nullptr;
    TShiftState moveShift = 0;
    TPoint movePoint;
    // Takes the place of the log's own move handler, because the log counts moves without keeping
    // their arguments.
    b.OnMouseMove = [&](TObject* s, TShiftState sh, int x, int y) {
        moveSender = s;
        moveShift = sh;
        movePoint = {x, y};
    };
    // The points are deliberately odd, with a negative y here and x = 40 below, on a button that
    // was given no bounds: coordinates must arrive neither clipped nor shifted, and together with
    // the right shift flags.
    b.MouseDown(mbRight, ssRight | ssShift, 7, -3);
    b.MouseUp(mbMiddle, ssCtrl, 40, 2);
    b.MouseMove(ssAlt, 5, 6);
    ASSERT_EQ(log.downArgs.size(), 1u);
    EXPECT_EQ(log.downArgs[0].sender, &b);
    EXPECT_EQ(log.downArgs[0].button, mbRight);
    EXPECT_EQ(log.downArgs[0].shift, ssRight | ssShift);
    EXPECT_EQ(log.downArgs[0].x, 7);
    EXPECT_EQ(log.downArgs[0].y, -3);
    ASSERT_EQ(log.upArgs.size(), 1u);
    EXPECT_EQ(log.upArgs[0].button, mbMiddle);
    EXPECT_EQ(log.upArgs[0].shift, TShiftState(ssCtrl));
    EXPECT_EQ(log.upArgs[0].x, 40);
    EXPECT_EQ(moveSender, &b);
    EXPECT_EQ(moveShift, TShiftState(ssAlt));
    EXPECT_EQ(movePoint, (TPoint{5, 6}));
}

// A click handler may read State and Down, so both must already have their final values when it
// runs. EnableHover is off here and the release still leaves cbHover. The expectations inside the
// handlers check the values at the time of the call, and the list checks the order.
TEST(QorCustomBtn, ClickComesBeforeMouseUpAndAfterTheStateChange) {
    TQorCustomBtn b(nullptr);
    b.RadioButton = true;
    std::vector<std::string> order;
    b.OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, &b);
        EXPECT_EQ(b.State(), cbHover);
        EXPECT_TRUE(b.Down());
        order.push_back("click");
    };
    b.OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { order.push_back("up"); };
    b.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        EXPECT_EQ(b.State(), cbDown);
        order.push_back("down");
    };
    b.MouseDown(mbLeft, ssLeft, 1, 1);
    b.MouseUp(mbLeft, 0, 1, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"down", "click", "up"}));
}

TEST(QorCustomBtn, LibraryClickDoesNotFireOnClick) {
    TQorCustomBtn b(nullptr);
    int clicks = 0;
    b.OnClick = [&](TObject*) { ++clicks; };
    b.Click();
    // The second call goes through the base type, which would reach a different function if the
    // button only hid Click() instead of overriding it. Neither route may fire OnClick, or a click
    // through the form could be reported twice.
    static_cast<TControl&>(b).Click();
    EXPECT_EQ(clicks, 0);
}

TEST(QorCustomBtn, HitTestAlwaysUsesTheNormalPicture) {
    TQorCustomBtn b(nullptr);
    b.EnableHover = true;
    b.ValidateInBitmap = true;
    b.SetNormalImage(Shape());
    b.SetHoverImage(Filled(10, 10, clBlack));
    b.SetPrImage(Filled(10, 10, clBlack));
    b.Perform(CM_MOUSEENTER);
    b.MouseDown(mbLeft, ssLeft, kOffShape.X, kOffShape.Y);
    EXPECT_EQ(b.State(), cbHover);
}

TEST(QorCustomBtn, LeaveEventFiresOnEveryLeaveAndEnterIsNotForwarded) {
    TQorCustomBtn b(nullptr);
    int leaves = 0, baseEnters = 0;
    b.OnMouseLeave = [&](TObject* sender) {
        EXPECT_EQ(sender, &b);
        ++leaves;
    };
    // The cast selects the enter event as the base class declares it. It gets a handler here to
    // show that the button handles CM_MOUSEENTER without passing it on.
    static_cast<TControl&>(b).OnMouseEnter = [&](TObject*) { ++baseEnters; };
    // Three leaves follow: with hover off, with hover on and while disabled. The last two have no
    // enter before them, so the event does not depend on the pointer having been seen to enter.
    b.Perform(CM_MOUSEENTER);
    b.Perform(CM_MOUSELEAVE);  // no hover
    b.EnableHover = true;
    b.Perform(CM_MOUSELEAVE);
    b.SetEnabled(false);
    b.Perform(CM_MOUSELEAVE);
    EXPECT_EQ(leaves, 3);
    EXPECT_EQ(baseEnters, 0);
}

// Each click toggles only the button that receives it. Mutual release, as in a radio group, is not
// part of the button, so code that wants it has to call SetDown(false) on the others.
TEST(QorCustomBtn, RadioButtonsDoNotReleaseEachOther) {
    TQorCustomBtn a(nullptr), b(nullptr);
    a.RadioButton = b.RadioButton = true;
    for (TQorCustomBtn* x : {&a, &b}) {
        x->MouseDown(mbLeft, ssLeft, 1, 1);
        x->MouseUp(mbLeft, 0, 1, 1);
    }
    EXPECT_TRUE(a.Down());
    EXPECT_TRUE(b.Down());
}

// ---------------------------------------------------------------------------
// State machine shared with the XP bitmap button

TEST(ButtonStates, ChooseFaceFollowsThePaintRules) {
    // The arguments are enabled, down and state, in order of weight. Disabled wins over
    // everything. Next, cbDown gives the pressed face even on a latched button. After that latched
    // hides hover, so (true, true, cbHover) is bfDown, and only a button that is up shows bfHover
    // or bfNormal.
    for (TCBState s : {cbFlat, cbHover, cbDown}) {
        EXPECT_EQ(ChooseFace(false, false, s), bfDisabled);
        EXPECT_EQ(ChooseFace(false, true, s), bfDisabled);
    }
    EXPECT_EQ(ChooseFace(true, true, cbFlat), bfDown);
    EXPECT_EQ(ChooseFace(true, true, cbHover), bfDown);
    EXPECT_EQ(ChooseFace(true, true, cbDown), bfPressed);
    EXPECT_EQ(ChooseFace(true, false, cbFlat), bfNormal);
    EXPECT_EQ(ChooseFace(true, false, cbHover), bfHover);
    EXPECT_EQ(ChooseFace(true, false, cbDown), bfPressed);
}

// ---------------------------------------------------------------------------
// Pixels on a real form

constexpr TColor kBack = clGreen;
// The offset leaves room for a margin of the form around the button, and makes control coordinates
// differ from form coordinates, so a missing translation between them is noticed.
constexpr int kLeft = 10, kTop = 10;

// A form of the given client size with one button on it, shown offscreen.
class Scene {
public:
    // The form must be large enough for the button at its offset: 60x40 holds a button of up to
    // 50x30, and larger ones need an explicit form size. The log is attached before the form is
    // shown, so its paint count may already be above zero when a test starts.
    Scene(int width, int height, int formWidth = 60, int formHeight = 40) {
        form_ = std::make_unique<TForm>(nullptr);
        form_->SetBorderStyle(bsNone);
        form_->SetClientSize(formWidth, formHeight);
        form_->SetColor(kBack);
        btn = new TQorCustomBtn(form_.get());  // owned by the form
        btn->SetBounds(kLeft, kTop, width, height);
        btn->SetParent(form_.get());
        log.Attach(*btn);
        form_->Show();
    }

    TForm& Form() { return *form_; }
    QWidget* Widget() { return form_->Widget(); }

    // Converting to one fixed format lets whole images be compared with ==, as the reference
    // pictures are converted to the same one.
    QImage Shot() { return Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The button's area with a margin of the form around it.
    QImage Area(int margin) {
        // For a 4x2 button and a margin of 1 this copies 6x4 pixels from (9,9), which is why the
        // expected pictures have four rows of six characters.
        return Shot().copy(kLeft - margin, kTop - margin, btn->Width() + 2 * margin, btn->Height() + 2 * margin);
    }
    QImage ButtonArea() { return Area(0); }

    // Points are in form coordinates; the form finds the control and translates them. sendEvent()
    // delivers the event before it returns, so tests can check the button on the next line.
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(p), QPointF(Widget()->mapToGlobal(p)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(Widget(), &event);
    }
    // Passing Qt::LeftButton makes the move a drag; without it the pointer moves with nothing
    // held.
    void MoveTo(QPoint p, Qt::MouseButtons buttons = Qt::NoButton) {
        Mouse(QEvent::MouseMove, p, Qt::NoButton, buttons);
    }
    void Press(QPoint p) { Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
    // In Qt the set of held buttons on a release no longer contains the released one, hence
    // NoButton as the last argument.
    void Release(QPoint p) { Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }

    // A plain pointer, because the form owns the button and deletes it.
    TQorCustomBtn* btn;
    EventLog log;

private:
    // Declared after the log on purpose of lifetime: members are destroyed in reverse order, so
    // the form and its button go first, while the log that the handlers point to still exists.
    std::unique_ptr<TForm> form_;
};

// Used in both directions, to build bitmaps from rows of characters and to turn screenshots back
// into rows. Each colour therefore needs a character of its own.
const test::Legend kLegend = {{kBack, '.'},   {clNavy, 'n'},  {clTeal, 'h'},   {clOlive, 'd'},
                              {clPurple, 'p'}, {clSilver, 's'}, {clFuchsia, 'f'}, {clRed, 'r'},
                              {clBlue, 'b'},  {clBlack, '#'}, {clWhite, 'w'},  {clYellow, 'y'}};

// Gives every face a solid colour of its own, so a single pixel tells which picture was drawn: n
// for normal, h for hover, d for down, p for pressed and s for disabled.
void GiveStatePictures(TQorCustomBtn& b, int width, int height) {
    b.SetNormalImage(Filled(width, height, clNavy));
    b.SetHoverImage(Filled(width, height, clTeal));
    b.SetDownImage(Filled(width, height, clOlive));
    b.SetPrImage(Filled(width, height, clPurple));
    b.SetDisabledImage(Filled(width, height, clSilver));
}

// The face is the legend character expected to fill the whole 4x2 button after the steps.
struct FaceCase {
    const char* name;
    BtnSetup setup;
    const char* steps;
    char face;
};

class PictureChoiceTest : public testing::TestWithParam<FaceCase> {};

TEST_P(PictureChoiceTest, ShowsThePictureOfTheState) {
    const FaceCase& c = GetParam();
    Scene scene(4, 2);
    TQorCustomBtn& b = *scene.btn;
    GiveStatePictures(b, 4, 2);
    // Only hover, radio, down and enabled are taken from the setup in this test. A row that sets
    // validate or emptyNormal would see no effect.
    b.EnableHover = c.setup.hover;
    b.RadioButton = c.setup.radio;
    b.SetDown(c.setup.down);
    b.SetEnabled(c.setup.enabled);
    for (const std::string& step : Words(c.steps)) Step(b, step);
    const std::string face(4, c.face);
    // Unscaled at the control's origin; the form around it untouched.
    EXPECT_EQ(Picture(scene.Area(1), kLegend), (Rows{"......", "." + face + ".", "." + face + ".", "......"}));
}

// The picture follows from enabled, Down and State together. In "latched_by_click" the release
// leaves State at cbHover, but Down is now true, so the down picture appears. In
// "released_without_hover" State also remains cbHover, because leaving is ignored with hover off,
// and the hover picture stays.
INSTANTIATE_TEST_SUITE_P(
    QorCustomBtn, PictureChoiceTest,
    testing::Values(FaceCase{"flat", {}, "", 'n'},
                    FaceCase{"hover", {}, "enter", 'h'},
                    FaceCase{"pressed", {}, "enter press", 'p'},
                    FaceCase{"dragged_out", {}, "enter press leave", 'h'},
                    FaceCase{"dragged_back", {}, "enter press leave enter", 'p'},
                    FaceCase{"released", {}, "enter press release", 'h'},
                    FaceCase{"released_without_hover", NoHover(), "press release leave", 'h'},
                    FaceCase{"left", {}, "enter leave", 'n'},
                    FaceCase{"latched", Radio(true), "", 'd'},
                    FaceCase{"latched_under_pointer", Radio(true), "enter", 'd'},
                    FaceCase{"latched_pressed", Radio(true), "enter press", 'p'},
                    FaceCase{"latched_by_click", Radio(), "enter press release", 'd'},
                    FaceCase{"disabled", Disabled(), "", 's'},
                    FaceCase{"disabled_while_hovered", {}, "enter disable", 's'},
                    FaceCase{"disabled_while_pressed", {}, "press disable", 's'},
                    FaceCase{"disabled_latched", BtnSetup{.radio = true, .enabled = false, .down = true}, "", 's'}),
    [](const auto& info) { return std::string(info.param.name); });

// There is no fallback to the normal picture: the hover state with an empty hover picture leaves
// the form's colour showing in the whole button area.
TEST(QorCustomBtnPaint, EmptyPictureDrawsNothingAndTheBackgroundStays) {
    Scene scene(4, 2);
    TQorCustomBtn& b = *scene.btn;
    b.SetNormalImage(Filled(4, 2, clNavy));
    b.EnableHover = true;
    b.Perform(CM_MOUSEENTER);  // no hover picture
    EXPECT_EQ(Picture(scene.Area(1), kLegend), (Rows{"......", "......", "......", "......"}));
}

// A 2x2 picture on a 5x3 button fills only the top-left 2x2 pixels. The other three columns and
// the last row keep the form's colour, which rules out stretching, tiling and centring at once.
TEST(QorCustomBtnPaint, PictureIsNeitherScaledNorRepeated) {
    Scene scene(5, 3);
    scene.btn->SetNormalImage(FromPicture({"rb", "bn"}, kLegend));
    EXPECT_EQ(Picture(scene.Area(1), kLegend), (Rows{".......", ".rb....", ".bn....", ".......", "......."}));
}

// The top-left pixel is fuchsia and the bottom-left one red, so keying on the wrong corner would
// remove the red pixels and keep the fuchsia ones.
const Rows kKeyedPicture = {
    "ffrrff",
    "frbbrf",
    "frbbrf",
    "rffffr",
};

TEST(QorCustomBtnPaint, TransparentKeysOutTheTopLeftColour) {
    Scene scene(6, 4);
    TQorCustomBtn& b = *scene.btn;
    b.SetNormalImage(FromPicture(kKeyedPicture, kLegend));
    b.SetTr(true);
    // Keyed by the top-left pixel (fuchsia), not the bottom-left one (red).
    EXPECT_EQ(Picture(scene.Area(1), kLegend), (Rows{
                                                   "........",
                                                   "...rr...",
                                                   "..rbbr..",
                                                   "..rbbr..",
                                                   ".r....r.",
                                                   "........",
                                               }));
    b.SetTr(false);
    EXPECT_EQ(Picture(scene.Area(0), kLegend), kKeyedPicture);
}

// The two pictures have different key colours, and the hover picture also contains the normal
// picture's key. If the key were kept from the normal picture, the fuchsia pixels would vanish on
// hover and the teal ones stay, the opposite of the last row expected here.
TEST(QorCustomBtnPaint, TransparentUsesTheKeyOfTheChosenPicture) {
    Scene scene(3, 2);
    TQorCustomBtn& b = *scene.btn;
    b.EnableHover = true;
    b.SetNormalImage(FromPicture({"fnn", "nff"}, kLegend));
    b.SetHoverImage(FromPicture({"hff", "fhh"}, kLegend));
    b.SetTr(true);
    EXPECT_EQ(Picture(scene.ButtonArea(), kLegend), (Rows{".nn", "n.."}));
    b.Perform(CM_MOUSEENTER);
    EXPECT_EQ(Picture(scene.ButtonArea(), kLegend), (Rows{".ff", "f.."}));
}

TEST(QorCustomBtnPaint, OpaqueDrawIgnoresThePicturesOwnTransparency) {
    Scene scene(6, 4);
    TQorCustomBtn& b = *scene.btn;
    TBitmap keyed = FromPicture(kKeyedPicture, kLegend);
    keyed.Transparent = true;  // its own key would be the bottom-left red
    b.SetNormalImage(keyed);
    EXPECT_EQ(Picture(scene.ButtonArea(), kLegend), kKeyedPicture);
    b.SetTr(true);
    // The same pixels remain as for a bitmap whose own flag is off, so the button's property alone
    // decides both whether and by which corner the picture is keyed.
    EXPECT_EQ(Picture(scene.ButtonArea(), kLegend), (Rows{"..rr..", ".rbbr.", ".rbbr.", "r....r"}));
}

// The caption as the canvas draws it at (x, y) in a W x H area of the
// background colour: the reference the button's own drawing is held to.
QImage CaptionReference(int width, int height, const TFont& font, const std::string& caption, int x, int y) {
    TBitmap reference = Filled(width, height, kBack);
    TCanvas& canvas = reference.Canvas();
    canvas.Brush.Style = bsClear;
    canvas.Font = font;
    canvas.TextOut(x, y, caption);
    return reference.Image().convertToFormat(QImage::Format_RGB32);
}

struct CaptionPos {
    int x, y;
};

// Each half is truncated on its own before subtracting. For a width of 40 and a text 25 wide, x is
// 20 - 12 = 8, where (40 - 25) / 2 would give 7. The shift is added to both coordinates and is 1
// for a pressed caption. The 1x1 bitmap only provides a canvas to measure on.
CaptionPos Centred(int width, int height, const TFont& font, const std::string& caption, int shift) {
    TBitmap scratch(1, 1);
    scratch.Canvas().Font = font;
    return {width / 2 - scratch.Canvas().TextWidth(caption) / 2 + shift,
            height / 2 - scratch.Canvas().TextHeight(caption) / 2 + shift};
}

// Ink: the pixels that are not the background.
QRect InkBounds(const QImage& image) {
    // Starts as a null rectangle; uniting that with a pixel gives just the pixel. A picture
    // without ink returns it unchanged, and isEmpty() is then true.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (PixelToColor(image.pixel(x, y)) != kBack) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Comparing the whole set instead of looking for one colour also reveals blended edge pixels and
// stray drawing.
std::set<TColor> Colours(const QImage& image) {
    std::set<TColor> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(PixelToColor(image.pixel(x, y)));
    return colours;
}

// The face name is fixed, so the fonts made here differ from one another only in colour, height
// and style.
TFont MakeFont(TColor colour, int height, TFontStyles style = 0) {
    TFont font;
    font.Name = "DejaVu Sans";
    font.Color = colour;
    font.Height = height;
    font.Style = style;
    return font;
}

// The letter is the key into the font map of the test, and the shift is the number of pixels the
// caption must move right and down from its centred place.
struct FontCase {
    const char* name;
    BtnSetup setup;
    const char* steps;
    char font;  // n, h, p, d, s
    int shift;
};

class CaptionFontTest : public testing::TestWithParam<FontCase> {};

TEST_P(CaptionFontTest, DrawsTheCaptionCentredInTheFontOfTheState) {
    const FontCase& c = GetParam();
    // Odd sizes make the truncation matter: the halves are 25 and 12. The larger form below is
    // needed because the button reaches to x = 61 and y = 35.
    constexpr int kW = 51, kH = 25;
    Scene scene(kW, kH, 80, 50);
    TQorCustomBtn& b = *scene.btn;
    // The fonts all differ in both colour and height, so drawing with one and measuring with
    // another would also fail, not just choosing the wrong one.
    const std::map<char, TFont> fonts = {{'n', MakeFont(clBlack, -11)},
                                         {'h', MakeFont(clRed, -13, fsBold)},
                                         {'p', MakeFont(clBlue, -12, fsItalic)},
                                         {'d', MakeFont(clYellow, -14)},
                                         {'s', MakeFont(clWhite, -10)}};
    b.SetFont(fonts.at('n'));
    b.SetHoverFont(fonts.at('h'));
    b.SetPrFont(fonts.at('p'));
    b.SetDownFont(fonts.at('d'));
    b.SetDisabledFont(fonts.at('s'));
    b.SetCaption("Next >");
    b.EnableHover = c.setup.hover;
    b.RadioButton = c.setup.radio;
    b.SetDown(c.setup.down);
    b.SetEnabled(c.setup.enabled);
    for (const std::string& step : Words(c.steps)) Step(b, step);

    const TFont& font = fonts.at(c.font);
    const CaptionPos pos = Centred(kW, kH, font, "Next >", c.shift);
    const QImage shown = scene.ButtonArea();
    EXPECT_EQ(shown, CaptionReference(kW, kH, font, "Next >", pos.x, pos.y));
    // Equality with the reference alone would also hold if both were blank. Requiring exactly the
    // background and the font's colour proves that text was drawn, and in unblended pixels.
    EXPECT_EQ(Colours(shown), (std::set<TColor>{kBack, font.Color}));
}

// The font follows the chosen face, but the shift follows State. Normally they agree: a latched
// button that is pressed uses the pressed font and shift 1, and when dragged out an unlatched one
// returns to the hover font and shift 0.
INSTANTIATE_TEST_SUITE_P(
    QorCustomBtn, CaptionFontTest,
    testing::Values(FontCase{"flat", {}, "", 'n', 0},
                    FontCase{"hover", {}, "enter", 'h', 0},
                    FontCase{"pressed", {}, "enter press", 'p', 1},
                    FontCase{"dragged_out", {}, "enter press leave", 'h', 0},
                    FontCase{"latched", Radio(true), "enter", 'd', 0},
                    FontCase{"latched_pressed", Radio(true), "enter press", 'p', 1},
                    FontCase{"disabled", Disabled(), "", 's', 0},
                    // Disabled keeps State, so a pressed caption keeps its shift.
                    FontCase{"disabled_while_pressed", {}, "press disable", 's', 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QorCustomBtnPaint, CaptionTakesTheParentFontWhenFlat) {
    Scene scene(40, 20);
    // The font is set on the form after the button was placed, and the button's own font is left
    // alone, so the caption has to pick up a later change of the parent.
    scene.Form().SetFont(MakeFont(clMaroon, -12));
    scene.btn->SetCaption("Ok");
    const TFont& font = scene.Form().Font();
    const CaptionPos pos = Centred(40, 20, font, "Ok", 0);
    EXPECT_EQ(scene.ButtonArea(), CaptionReference(40, 20, font, "Ok", pos.x, pos.y));
}

TEST(QorCustomBtnPaint, PressedCaptionMovesOnePixelRightAndDown) {
    constexpr int kW = 40, kH = 20;
    Scene scene(kW, kH);
    TQorCustomBtn& b = *scene.btn;
    // Flat and pressed get equal fonts, which leaves the shift as the only possible difference
    // between the two shots.
    b.SetFont(MakeFont(clBlack, -11));
    b.SetPrFont(MakeFont(clBlack, -11));
    b.SetCaption("Go");
    const QImage flat = scene.ButtonArea();
    b.MouseDown(mbLeft, ssLeft, 1, 1);
    const QImage pressed = scene.ButtonArea();
    const QRect flatInk = InkBounds(flat), pressedInk = InkBounds(pressed);
    // Without ink both rectangles would be empty and the comparisons below would say nothing about
    // the caption.
    ASSERT_FALSE(flatInk.isEmpty());
    EXPECT_EQ(pressedInk, flatInk.translated(1, 1));
    // Equal bounds could still hide altered letters, so the inked parts are compared pixel by
    // pixel as well.
    EXPECT_EQ(pressed.copy(pressedInk), flat.copy(flatInk));
}

TEST(QorCustomBtnPaint, CaptionIsCentredOverThePictureWithBothHalvesTruncated) {
    // Even sizes and an odd text width tell W div 2 - TW div 2 from (W - TW) div 2.
    constexpr int kW = 40, kH = 20;
    const TFont font = MakeFont(clBlack, -11);
    TBitmap scratch(1, 1);
    scratch.Canvas().Font = font;
    std::string caption;
    // Text widths depend on the font at hand, so an odd one is searched for instead of assumed.
    // The last match wins; if none of the candidates is odd the test stops, since it could not
    // tell the two formulas apart.
    for (const char* candidate : {"Next", "Back", "Ok", "Go", "Wi", "Wii"})
        if (scratch.Canvas().TextWidth(candidate) % 2 == 1) caption = candidate;
    ASSERT_FALSE(caption.empty());
    const int tw = scratch.Canvas().TextWidth(caption), th = scratch.Canvas().TextHeight(caption);

    Scene scene(kW, kH);
    TQorCustomBtn& b = *scene.btn;
    // A full-size white picture puts something under the text, so the test also shows that the
    // caption is drawn after the picture and does not erase it around the letters.
    b.SetNormalImage(Filled(kW, kH, clWhite));
    b.SetFont(font);
    b.SetCaption(caption);
    TBitmap expected = Filled(kW, kH, clWhite);
    expected.Canvas().Brush.Style = bsClear;
    expected.Canvas().Font = font;
    expected.Canvas().TextOut(kW / 2 - tw / 2, kH / 2 - th / 2, caption);
    EXPECT_EQ(scene.ButtonArea(), expected.Image().convertToFormat(QImage::Format_RGB32));
}

TEST(QorCustomBtnPaint, WideCaptionStartsLeftOfTheButtonAndIsCutAtItsBounds) {
    constexpr int kW = 20, kH = 20;
    Scene scene(kW, kH);
    TQorCustomBtn& b = *scene.btn;
    const TFont font = MakeFont(clBlack, -11);
    b.SetFont(font);
    const std::string caption = "A caption wider than the button";
    b.SetCaption(caption);
    const CaptionPos pos = Centred(kW, kH, font, caption, 0);
    // Confirms that the text really is too wide. For example, a text 150 wide on this button would
    // start at 10 - 75 = -65; the button must keep this negative position and not align the text
    // to its left edge.
    ASSERT_LT(pos.x, 0);
    EXPECT_EQ(scene.ButtonArea(), CaptionReference(kW, kH, font, caption, pos.x, pos.y));
    // Ink reaches both edges of the button, and nothing lands beside it.
    const QRect ink = InkBounds(scene.ButtonArea());
    EXPECT_EQ(ink.left(), 0);
    EXPECT_EQ(ink.right(), kW - 1);
    QImage around = scene.Shot();
    // Covers the button itself, so any other colour left in the shot must have been drawn outside
    // its bounds. The painter is a temporary and ends with this statement, before the image is
    // read again.
    QPainter(&around).fillRect(QRect(kLeft, kTop, kW, kH), QColor(QRgb(ColorToPixel(kBack))));
    EXPECT_EQ(Colours(around), std::set<TColor>{kBack});
}

TEST(QorCustomBtnPaint, EmptyCaptionDrawsNothingButOnPaintIsCalled) {
    Scene scene(6, 4);
    scene.btn->SetNormalImage(FromPicture(kKeyedPicture, kLegend));
    // Showing the form may already have painted the button, so the count starts anew and covers
    // just the one shot that follows.
    scene.log.paints = 0;
    EXPECT_EQ(Picture(scene.ButtonArea(), kLegend), kKeyedPicture);
    EXPECT_EQ(scene.log.paints, 1);
}

TEST(QorCustomBtnPaint, OnPaintDrawsLastOnTheControlsCanvas) {
    Scene scene(4, 2);
    TQorCustomBtn& b = *scene.btn;
    b.SetNormalImage(Filled(4, 2, clNavy));
    // The handler paints in control coordinates: (1,1) appears in the third row and third column
    // of the picture below because of the margin of 1. It stays visible there, so the button's own
    // drawing comes first.
    b.OnPaint = [&b](TObject* sender) {
        EXPECT_EQ(sender, &b);
        b.Canvas().SetPixel(1, 1, clYellow);
        b.Canvas().SetPixel(9, 1, clYellow);  // outside the control: cut away
    };
    EXPECT_EQ(Picture(scene.Area(1), kLegend), (Rows{"......", ".nnnn.", ".nynn.", "......"}));
}

TEST(QorCustomBtnPaint, WritesThatChangeNothingShownDoNotRepaintTheForm) {
    Scene scene(4, 2);
    TQorCustomBtn& b = *scene.btn;
    GiveStatePictures(b, 4, 2);
    // Takes care of repaints still pending from the setup, which would otherwise be counted for
    // the first write.
    scene.Shot();
    // Runs one write, takes a shot and returns how often the button painted for it. The writes
    // below share one button and build on each other, so their order matters.
    auto paintsAfter = [&](auto write) {
        scene.log.paints = 0;
        write();
        scene.Shot();
        return scene.log.paints;
    };
    EXPECT_EQ(paintsAfter([&] { b.SetHoverImage(Filled(4, 2, clRed)); }), 0);
    EXPECT_EQ(paintsAfter([&] { b.SetPrFont(RedFont()); }), 0);
    // The button is not a radio button, so this is refused and nothing changes.
    EXPECT_EQ(paintsAfter([&] { b.SetDown(true); }), 0);
    EXPECT_EQ(paintsAfter([&] { b.EnableHover = true; }), 0);
    EXPECT_EQ(paintsAfter([&] { b.MouseMove(0, 1, 1); }), 0);
    EXPECT_EQ(paintsAfter([&] { b.SetNormalImage(Filled(4, 2, clBlue)); }), 1);
    EXPECT_EQ(paintsAfter([&] { b.SetCaption(""); }), 1);
    // Repaints because hover was turned on two groups above; with EnableHover off, entering would
    // do nothing.
    EXPECT_EQ(paintsAfter([&] { b.Perform(CM_MOUSEENTER); }), 1);
    // Red is the hover picture written first, which caused no repaint at that time. It was stored
    // all the same and appears once the state calls for it.
    EXPECT_EQ(Picture(scene.ButtonArea(), kLegend), (Rows{"rrrr", "rrrr"}));
}

// ---------------------------------------------------------------------------
// Real mouse input through the form's window

TEST(QorCustomBtnMouse, ClickThroughTheForm) {
    Scene scene(4, 2);
    TQorCustomBtn& b = *scene.btn;
    GiveStatePictures(b, 4, 2);
    b.EnableHover = true;
    const QPoint inside(kLeft + 2, kTop + 1);

    // Begins outside the button, so that the next move is a real entry and the form has to produce
    // the enter message itself.
    scene.MoveTo(QPoint(2, 2));
    EXPECT_EQ(b.State(), cbFlat);
    scene.MoveTo(inside);
    EXPECT_EQ(b.State(), cbHover);
    EXPECT_EQ(Picture(scene.ButtonArea(), kLegend), (Rows{"hhhh", "hhhh"}));

    scene.Press(inside);
    EXPECT_EQ(b.State(), cbDown);
    EXPECT_EQ(Picture(scene.ButtonArea(), kLegend), (Rows{"pppp", "pppp"}));

    scene.Release(inside);
    EXPECT_EQ(b.State(), cbHover);
    EXPECT_EQ(scene.log.clicks, 1);  // once: the library's own click is not used
    EXPECT_EQ(Picture(scene.ButtonArea(), kLegend), (Rows{"hhhh", "hhhh"}));
    ASSERT_EQ(scene.log.downArgs.size(), 1u);
    EXPECT_EQ(scene.log.downArgs[0].button, mbLeft);
    // The form point (12, 11) minus the button's position (10, 10) gives (2, 1).
    EXPECT_EQ(scene.log.downArgs[0].x, 2);
    EXPECT_EQ(scene.log.downArgs[0].y, 1);
    ASSERT_EQ(scene.log.upArgs.size(), 1u);
    EXPECT_EQ(scene.log.upArgs[0].x, 2);

    // Well outside the button, which covers only x 10 to 13 and y 10 to 11; the form has to notice
    // this and send the leave.
    scene.MoveTo(QPoint(50, 30));
    EXPECT_EQ(b.State(), cbFlat);
    EXPECT_EQ(scene.log.leaves, 1);
    EXPECT_EQ(Picture(scene.ButtonArea(), kLegend), (Rows{"nnnn", "nnnn"}));
}

TEST(QorCustomBtnMouse, ReleaseOutsideStillClicks) {
    Scene scene(10, 10);
    TQorCustomBtn& b = *scene.btn;
    b.EnableHover = true;
    scene.MoveTo(QPoint(kLeft + 4, kTop + 4));
    scene.Press(QPoint(kLeft + 4, kTop + 4));
    // The left button stays down during this move. The button under the press goes on receiving
    // the mouse, which is what lets the release outside reach it.
    scene.MoveTo(QPoint(50, 35), Qt::LeftButton);
    EXPECT_EQ(b.State(), cbHover);  // dragged out while held
    scene.Release(QPoint(50, 35));
    EXPECT_EQ(scene.log.clicks, 1);
    ASSERT_EQ(scene.log.upArgs.size(), 1u);
    // 50 - 10 = 40 and, below, 35 - 10 = 25: positions beyond the 10x10 button are translated but
    // not clamped.
    EXPECT_EQ(scene.log.upArgs[0].x, 40);  // control coordinates, outside its bounds
    EXPECT_EQ(scene.log.upArgs[0].y, 25);
}

TEST(QorCustomBtnMouse, ValidatedReleaseOutsideIsIgnoredAndTheButtonStaysHeld) {
    Scene scene(10, 10);
    TQorCustomBtn& b = *scene.btn;
    b.SetNormalImage(Shape());
    b.SetPrImage(Filled(10, 10, clPurple));
    b.SetHoverImage(Filled(10, 10, clTeal));
    b.EnableHover = true;
    b.ValidateInBitmap = true;
    // This is (4, 4) in the button, inside the black square of columns and rows 3 to 6.
    const QPoint onShape(kLeft + 4, kTop + 4);
    scene.MoveTo(onShape);
    scene.Press(onShape);
    EXPECT_EQ(b.State(), cbDown);
    scene.MoveTo(QPoint(50, 35), Qt::LeftButton);
    // The point arrives as (40, 25), outside the normal picture, so validation rejects the
    // release. It neither clicks nor ends the held flag, which the rest of the test relies on.
    scene.Release(QPoint(50, 35));
    EXPECT_EQ(scene.log.clicks, 0);
    EXPECT_EQ(b.State(), cbHover);  // as the leave set it
    // Coming back without a button shows the pressed picture: still held.
    scene.MoveTo(onShape);
    EXPECT_EQ(b.State(), cbDown);
    EXPECT_EQ(Colours(scene.ButtonArea()), std::set<TColor>{clPurple});
    // A complete press and release on the shape is what ends the held condition, and it counts as
    // one ordinary click.
    scene.Press(onShape);
    scene.Release(onShape);
    EXPECT_EQ(scene.log.clicks, 1);
    EXPECT_EQ(b.State(), cbHover);
}

TEST(QorCustomBtnMouse, ValidatedPressOnTheBackgroundOnlyForwards) {
    Scene scene(10, 10);
    TQorCustomBtn& b = *scene.btn;
    b.SetNormalImage(Shape());
    b.ValidateInBitmap = true;
    // Inside the button's bounds but on the white background of the shape. The form therefore
    // delivers the events, and it is the button that declines to act on them.
    const QPoint offShape(kLeft + 1, kTop + 1);
    scene.Press(offShape);
    EXPECT_EQ(b.State(), cbFlat);
    EXPECT_EQ(scene.log.downs, 1);
    scene.Release(offShape);
    EXPECT_EQ(scene.log.clicks, 0);
    EXPECT_EQ(scene.log.ups, 1);
}

// Differs from the state table, where presses given straight to a disabled button are forwarded.
// Here they come through the form's window and do not reach the button, so its log stays at zero;
// the leave still arrives, and State does not move.
TEST(QorCustomBtnMouse, DisabledButtonGetsNoPressesButStillLeaveEvents) {
    Scene scene(4, 2);
    TQorCustomBtn& b = *scene.btn;
    GiveStatePictures(b, 4, 2);
    b.EnableHover = true;
    b.SetEnabled(false);
    const QPoint inside(kLeft + 1, kTop + 1);
    scene.MoveTo(inside);
    scene.Press(inside);
    scene.Release(inside);
    scene.MoveTo(QPoint(50, 30));
    EXPECT_EQ(scene.log.downs, 0);
    EXPECT_EQ(scene.log.ups, 0);
    EXPECT_EQ(scene.log.clicks, 0);
    EXPECT_EQ(scene.log.leaves, 1);
    EXPECT_EQ(b.State(), cbFlat);
    EXPECT_EQ(Picture(scene.ButtonArea(), kLegend), (Rows{"ssss", "ssss"}));
}

TEST(QorCustomBtnMouse, RightClickThroughTheFormChangesNothing) {
    Scene scene(4, 2);
    TQorCustomBtn& b = *scene.btn;
    const QPoint inside(kLeft + 1, kTop + 1);
    scene.Mouse(QEvent::MouseButtonPress, inside, Qt::RightButton, Qt::RightButton);
    scene.Mouse(QEvent::MouseButtonRelease, inside, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(b.State(), cbFlat);
    EXPECT_EQ(scene.log.clicks, 0);
    // The press and the release are both reported to the owner's handlers with the right button
    // named, so a program can react to them although the button itself does not.
    ASSERT_EQ(scene.log.downArgs.size(), 1u);
    EXPECT_EQ(scene.log.downArgs[0].button, mbRight);
    EXPECT_EQ(scene.log.upArgs.size(), 1u);
}

// ---------------------------------------------------------------------------
// A picture of every state, for people to look at

TBitmap Face(TColor top, TColor bottom, TColor frame) {
    constexpr int kW = 90, kH = 26;
    TBitmap face = Filled(kW, kH, clFuchsia);  // the key colour around the rounded corners
    TCanvas& c = face.Canvas();
    for (int y = 1; y < kH - 1; ++y) {
        // Blends from top to bottom in whole numbers, multiplying before dividing so that the
        // fraction is not lost. With 250 at the top and 200 at the bottom, row 13 of 26 gives 250
        // + (-50 * 13) / 26 = 225.
        const int r = GetRValue(top) + (GetRValue(bottom) - GetRValue(top)) * y / kH;
        const int g = GetGValue(top) + (GetGValue(bottom) - GetGValue(top)) * y / kH;
        const int bl = GetBValue(top) + (GetBValue(bottom) - GetBValue(top)) * y / kH;
        c.Pen.Color = RGB(r, g, bl);
        c.MoveTo(2, y);
        c.LineTo(kW - 2, y);
    }
    c.Pen.Color = frame;
    // The outline cuts the corners diagonally, so the pixel at (0,0) keeps the key colour. It has
    // to, because transparent drawing takes its key from there.
    c.Polyline({{2, 0}, {kW - 3, 0}, {kW - 1, 2}, {kW - 1, kH - 3}, {kW - 3, kH - 1}, {2, kH - 1}, {0, kH - 3},
                {0, 2}, {2, 0}});
    return face;
}

TEST(QorCustomBtnPicture, SavesEveryStateAsPng) {
    // Only the presence of the variable is checked here. Skipping returns at once, so an ordinary
    // run builds no pictures.
    if (!std::getenv("QOR_TEST_PICTURES")) GTEST_SKIP() << "pictures are saved only with QOR_TEST_PICTURES=DIR";
    struct Shown {
        const char* label;
        BtnSetup setup;
        const char* steps;
    };
    const Shown shown[] = {{"flat", {}, ""},
                           {"hover", {}, "enter"},
                           {"pressed", {}, "enter press"},
                           {"down", Radio(true), ""},
                           {"down+press", Radio(true), "enter press"},
                           {"disabled", Disabled(), ""}};
    constexpr int kW = 90, kH = 26, kCell = 100;
    // Six cells of 100 by two rows of 26 + 12 give a sheet of 600x76.
    QImage sheet(kCell * 6, 2 * (kH + 12), QImage::Format_RGB32);
    sheet.fill(ColorToPixel(kBack));
    for (int row = 0; row < 2; ++row) {
        // The 6 must match both the entries of the list above and the width of the sheet, so
        // adding a state means changing all three.
        for (int i = 0; i < 6; ++i) {
            // A new scene for each cell keeps the state, the held flag and the latch of one
            // picture from reaching the next.
            Scene scene(kW, kH, kW + 20, kH + 20);
            TQorCustomBtn& b = *scene.btn;
            b.SetNormalImage(Face(RGB(250, 250, 250), RGB(200, 205, 220), RGB(0, 60, 116)));
            b.SetHoverImage(Face(RGB(255, 245, 210), RGB(250, 200, 120), RGB(0, 60, 116)));
            b.SetPrImage(Face(RGB(200, 205, 220), RGB(240, 240, 245), RGB(0, 40, 90)));
            b.SetDownImage(Face(RGB(210, 230, 255), RGB(150, 190, 240), RGB(0, 40, 90)));
            b.SetDisabledImage(Face(RGB(235, 235, 235), RGB(235, 235, 235), RGB(160, 160, 160)));
            b.SetFont(MakeFont(clBlack, -11));
            b.SetHoverFont(MakeFont(RGB(120, 40, 0), -11));
            b.SetPrFont(MakeFont(clNavy, -11));
            b.SetDownFont(MakeFont(clNavy, -11, fsBold));
            b.SetDisabledFont(MakeFont(clGray, -11));
            b.SetCaption(shown[i].label);
            b.SetTr(row == 1);  // the second row: rounded corners keyed out
            b.EnableHover = true;
            b.RadioButton = shown[i].setup.radio;
            b.SetDown(shown[i].setup.down);
            b.SetEnabled(shown[i].setup.enabled);
            for (const std::string& step : Words(shown[i].steps)) Step(b, step);
            // Each button is 90 wide in a cell of 100, so 5 pixels remain on either side. The
            // first row starts at y = 6 and the second at 38 + 6 = 44.
            QPainter(&sheet).drawImage(i * kCell + 5, row * (kH + 12) + 6, scene.ButtonArea());
        }
    }
    test::SaveTestPicture(sheet, "QorCustomBtn_states");
    // Qt scales without smoothing by default, so in the doubled copy each pixel becomes a sharp
    // 2x2 block that is easy to inspect.
    test::SaveTestPicture(sheet.scaled(sheet.size() * 2), "QorCustomBtn_states_x2");
}

}  // namespace
}  // namespace qor
