// The scrolling label: pitch, ScrollMax with the worked numbers, when the
// event fires, and where the lines stand at a scroll position.

#include <gtest/gtest.h>

#include "controls/QorLabel.h"
#include "tests/controls/ControlScene.h"

namespace qor {
namespace {

using test::ControlScene;

constexpr TColor kBack = clWhite;

TStringList Lines(int n, const std::string& text = "Line") {
    TStringList lines;
    for (int i = 0; i < n; ++i) lines.Add(text + " " + std::to_string(i));
    return lines;
}

// A scalable face, so that the line is 16 pixels high whatever stands in for
// the bitmap faces.
TFont Font16() {
    TFont f;
    f.Name = "DejaVu Sans";
    f.Height = -14;
    f.Color = clBlack;
    return f;
}

struct LabelScene {
    // The label fills the scene from 0, 0, so rows of a shot are rows of the label. The handler is
    // set after the lines and counts what fires from then on; it captures this, so a LabelScene
    // must stay where it was built.
    LabelScene(int height, const TStringList& lines, const TFont& font = Font16()) : scene(200, height, kBack) {
        label = scene.Place<TQorLabel>(0, 0, 200, height);
        label->SetFont(font);
        label->SetLines(lines);
        label->OnChangeScrollMax = [this](TObject* sender) {
            EXPECT_EQ(sender, label);
            ++events;
        };
    }
    QImage Shot() {
        scene.Show();
        return scene.Shot();
    }
    // Rows holding any ink.
    std::vector<int> InkRows() {
        // Each call takes a new shot. Rows come out in rising order, each once, so front() is the
        // topmost ink.
        const QImage shot = Shot();
        std::vector<int> rows;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (test::At(shot, x, y) != kBack) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }
    ControlScene scene;
    TQorLabel* label;
    int events = 0;
};

TEST(QorLabel, TheFontOfTheWorkedExampleIs16PixelsHigh) {
    TCanvas c;
    c.Font = Font16();
    ASSERT_EQ(c.TextHeight("TEXT"), 16);
}

// The text takes 2 pixels at the top and 16 + 4 = 20 for each line: 2 + 9 * 20 = 182. That is 85
// more than 97, and 85 / 20 rounds down to 4.
TEST(QorLabel, NineLinesOf20In97PixelsScrollByFour) {
    LabelScene s(97, Lines(9));
    s.Shot();
    EXPECT_EQ(s.label->ScrollMax(), (182 - 97) / 20);
    EXPECT_EQ(s.label->ScrollMax(), 4);
    EXPECT_EQ(s.events, 1);
}

TEST(QorLabel, TextThatFitsKeepsScrollMaxAndFiresNothing) {
    LabelScene s(200, Lines(3));
    s.Shot();
    EXPECT_EQ(s.label->ScrollMax(), 0);
    EXPECT_EQ(s.events, 0);
    EXPECT_GE(s.InkRows().front(), 2);
}

TEST(QorLabel, EveryOverflowingPaintAtTheTopFiresAndOthersDoNot) {
    LabelScene s(97, Lines(9));
    s.Shot();
    s.label->Repaint();
    EXPECT_EQ(s.events, 2);
    // The text still overflows here, but the paint is no longer at the top, so the count stays at
    // 2.
    s.label->SetPos(1);
    s.Shot();
    EXPECT_EQ(s.events, 2);
    EXPECT_EQ(s.label->ScrollMax(), 4);
}

TEST(QorLabel, ScrollingMovesTheLinesByWholePitchesEvenPastTheEnds) {
    LabelScene s(97, Lines(9));
    const std::vector<int> top = s.InkRows();
    ASSERT_FALSE(top.empty());
    s.label->SetPos(2);
    const std::vector<int> scrolled = s.InkRows();
    ASSERT_FALSE(scrolled.empty());
    // Line 2's ink now starts where line 0's did.
    EXPECT_EQ(scrolled.front(), top.front());
    s.label->SetPos(9);
    EXPECT_TRUE(s.InkRows().empty());
    s.label->SetPos(-1);
    EXPECT_EQ(s.label->ScrollPos(), -1);
    EXPECT_EQ(s.InkRows().front(), top.front() + 20);
    // Times the pitch of 20 this is beyond a 32-bit int; the lines must still stay out of sight.
    s.label->SetPos(1000000000);
    EXPECT_TRUE(s.InkRows().empty());
}

TEST(QorLabel, NewLinesReturnToTheTopAndRecomputeScrollMax) {
    LabelScene s(97, Lines(9));
    s.Shot();
    s.label->SetPos(3);
    s.label->SetLines(Lines(20));
    EXPECT_EQ(s.label->ScrollPos(), 0);
    s.Shot();
    // (402 - 97) / 20 = 305 / 20 = 15, read after a fresh shot.
    EXPECT_EQ(s.label->ScrollMax(), (2 + 20 * 20 - 97) / 20);
    EXPECT_EQ(s.label->Lines().Count(), 20);
}

TEST(QorLabel, AnEmptyLineTakesOnePitch) {
    TStringList lines = Lines(4);
    lines.Insert(2, "");
    LabelScene s(97, lines);
    s.Shot();
    // The text is 5 pixels too high, less than one pitch: 5 / 20 = 0. So the event can fire with
    // ScrollMax at 0.
    EXPECT_EQ(s.label->ScrollMax(), 0);
    EXPECT_EQ(s.events, 1);  // 2 + 5 * 20 = 102 > 97
}

}  // namespace
}  // namespace qor
