/*
 * Two walks over the same form collect their findings in one list. The first goes down the tree of
 * controls and measures the captions of those that are no TWinControl with a canvas, adding the
 * room their own picture takes. The second goes through the Qt widgets below the form's widget and
 * asks the style, the tab bar or the menu bar how much room each text was given. The helpers
 * append a line for what does not fit and otherwise stay silent, so an empty list means that the
 * form passed.
 */
#include "tests/forms/CaptionFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QMenuBar>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <algorithm>
#include <sstream>

#include "controls/QorCustomCheck.h"
#include "controls/QorXPBitBtn.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WinControl.h"

namespace qor::test {

namespace {

// The gaps the controls leave between their picture and their caption.
constexpr int kCheckCaptionGap = 4;
// One 2 on each side of the point between glyph and caption.
constexpr int kGlyphGaps = 2 + 2;

struct TNeed {
    int Width = 0, Height = 0;
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
std::string Quoted(const QString& text) { return Quoted(text.toStdString()); }

// The width is that of the widest line, while the height is one TextHeight for each line: with 16,
// a caption of two lines needs 32.
TNeed TextNeed(const TFont& font, const std::string& caption) {
    TCanvas measure;
    measure.Font = font;
    TNeed need;
    const auto lines = SplitLines(caption);
    for (const auto& line : lines) need.Width = std::max(need.Width, measure.TextWidth(line));
    need.Height = measure.TextHeight(caption) * int(lines.size());
    return need;
}

// The room beside the caption that a control's own picture takes.
int PictureWidth(const TControl& control) {
    // An empty picture takes no gap either. A picture 13 wide takes 13 + 4 = 17, and a glyph 10
    // wide on a button takes 10 + 4 = 14. Only the width counts, since the picture stands beside
    // the text.
    if (auto* check = dynamic_cast<const TQorCustomCheck*>(&control))
        return check->NCNormal().Empty() ? 0 : check->NCNormal().Width() + kCheckCaptionGap;
    if (auto* button = dynamic_cast<const TQorXPBitBtn*>(&control))
        return button->Glyph().Empty() ? 0 : button->Glyph().Width() + kGlyphGaps;
    return 0;
}

// Shared edges count as inside, so a control that fills its parent exactly passes.
bool Inside(const TRect& outer, const TRect& inner) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right && inner.Bottom <= outer.Bottom;
}

std::string Describe(const TRect& r) {
    std::ostringstream s;
    s << r.Left << "," << r.Top << " " << r.Width() << "x" << r.Height();
    return s.str();
}

// Each parent up to the form must hold the control whole.
void CheckPlace(const TControl& control, std::vector<std::string>& clipped) {
    TRect place = control.BoundsRect();
    // The climb ends at the parent that has no parent itself, so a control placed directly on it
    // is not compared here.
    for (const TWinControl* parent = control.Parent(); parent && parent->Parent(); parent = parent->Parent()) {
        if (!Inside(parent->ClientRect(), place)) {
            clipped.push_back(Quoted(control.Caption()) + " at " + Describe(place) + " runs out of its parent (" +
                              Describe(parent->ClientRect()) + ")");
            // Only the innermost parent that fails is reported, so one misplaced control gives one
            // line from here.
            return;
        }
        // From this parent's coordinates to those of the next: left 216 in a panel at left 10
        // becomes 226.
        place = place.Offset(parent->Left(), parent->Top());
    }
}

void CheckWindowless(const TWinControl& parent, std::vector<std::string>& clipped) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        const TControl& control = *parent.Controls(i);
        // A windowed control is only searched for children here; texts that Qt draws are left to
        // CheckWidgets, which keeps them from being reported twice.
        if (auto* windowed = dynamic_cast<const TWinControl*>(&control)) {
            CheckWindowless(*windowed, clipped);
            continue;
        }
        if (control.Caption().empty()) continue;
        const TNeed need = TextNeed(control.Font(), control.Caption());
        const int width = need.Width + PictureWidth(control);
        if (width > control.Width() || need.Height > control.Height()) {
            std::ostringstream s;
            s << Quoted(control.Caption()) << " needs " << width << "x" << need.Height << ", has "
              << control.Width() << "x" << control.Height();
            clipped.push_back(s.str());
        }
        // Size and place are separate checks, so one control can add two lines. A label that sizes
        // itself to its text passes the first and can still fail this one.
        CheckPlace(control, clipped);
    }
}

// For check boxes and radio buttons the contents leave out the indicator, so its width is not
// taken for text room. Other buttons are measured as push buttons.
QStyle::SubElement ContentsOf(const QAbstractButton& button) {
    if (qobject_cast<const QCheckBox*>(&button)) return QStyle::SE_CheckBoxContents;
    if (qobject_cast<const QRadioButton*>(&button)) return QStyle::SE_RadioButtonContents;
    return QStyle::SE_PushButtonContents;
}

void CheckButton(const QAbstractButton& button, std::vector<std::string>& clipped) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    const QRect room = button.style()->subElementRect(ContentsOf(button), &option, &button);
    // With TextShowMnemonic the & that marks a shortcut key adds no width.
    const QSize need = button.fontMetrics().size(Qt::TextShowMnemonic, button.text());
    if (need.width() > room.width() || need.height() > room.height())
        clipped.push_back(Quoted(button.text()) + " needs " + std::to_string(need.width()) + "x" +
                          std::to_string(need.height()) + ", has " + std::to_string(room.width()) + "x" +
                          std::to_string(room.height()));
}

void CheckGroupTitle(const QGroupBox& box, std::vector<std::string>& clipped) {
    // QGroupBox keeps its own initStyleOption protected, so the fields are filled in by hand. The
    // label's place is worked out from the full title, blanks included.
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.textAlignment = box.alignment();
    const QRect label = box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
    // The titles end in a blank, as the old designs had them; cutting into it shows nothing.
    QString shown = box.title();
    while (shown.endsWith(u' ')) shown.chop(1);
    const int need = box.fontMetrics().size(Qt::TextShowMnemonic, shown).width();
    if (label.width() < need || !box.rect().contains(label))
        clipped.push_back(Quoted(box.title()) + " is cut by its frame");
}

// The bar may be wider than the page control that holds it: each tab must
// lie within both.
void CheckTabs(const QTabBar& bar, std::vector<std::string>& clipped) {
    // The parent's rectangle is moved into the bar's coordinates and cut with the bar's own. A bar
    // 300 wide at the left edge of a page control 120 wide leaves a room of 120.
    const QRect room = bar.parentWidget() ? bar.parentWidget()->rect().translated(-bar.pos()) & bar.rect() : bar.rect();
    for (int i = 0; i < bar.count(); ++i) {
        const QRect tab = bar.tabRect(i);
        // A tab can lie within the room and still be too narrow for its text, so both are checked.
        const bool whole = tab.width() >= bar.fontMetrics().horizontalAdvance(bar.tabText(i));
        if (!whole || !room.contains(tab))
            clipped.push_back("tab " + Quoted(bar.tabText(i)) + " does not fit the tab bar");
    }
}

void CheckMenu(const QMenuBar& bar, std::vector<std::string>& clipped) {
    for (QAction* action : bar.actions()) {
        // QRect's bottom() is the last row inside, hence the + 1 in the message: an item from row
        // 0 to row 21 needs 22 pixels.
        const QRect item = bar.actionGeometry(action);
        if (!bar.rect().contains(item))
            clipped.push_back("menu item " + Quoted(action->text()) + " needs " + std::to_string(item.bottom() + 1) +
                              " pixels of height, the bar has " + std::to_string(bar.height()));
    }
}

// geometry() is in the parent's coordinates, so it can be held against the parent's rect(), which
// starts at 0, 0. Only the direct parent is looked at.
void CheckWidgetPlace(const QWidget& widget, const QString& text, std::vector<std::string>& clipped) {
    const QWidget* parent = widget.parentWidget();
    if (parent && !parent->rect().contains(widget.geometry()))
        clipped.push_back(Quoted(text) + " runs out of its parent");
}

void CheckWidgets(const QWidget& form, std::vector<std::string>& clipped) {
    // findChildren goes through all levels, so the radio buttons in a group are measured too. A
    // widget without text matches no branch and is skipped.
    for (const QWidget* widget : form.findChildren<QWidget*>()) {
        if (auto* button = qobject_cast<const QAbstractButton*>(widget); button && !button->text().isEmpty()) {
            CheckButton(*button, clipped);
            CheckWidgetPlace(*button, button->text(), clipped);
        } else if (auto* box = qobject_cast<const QGroupBox*>(widget); box && !box->title().isEmpty()) {
            CheckGroupTitle(*box, clipped);
            CheckWidgetPlace(*box, box->title(), clipped);
        } else if (auto* tabs = qobject_cast<const QTabBar*>(widget)) {
            CheckTabs(*tabs, clipped);
        } else if (auto* menu = qobject_cast<const QMenuBar*>(widget)) {
            CheckMenu(*menu, clipped);
        }
    }
}

}  // namespace

// Lines about windowless controls come before those about Qt widgets. The form's widget must
// exist, since it is used without a check.
std::vector<std::string> ClippedTexts(const TWinControl& form) {
    std::vector<std::string> clipped;
    CheckWindowless(form, clipped);
    CheckWidgets(*form.Widget(), clipped);
    return clipped;
}

}  // namespace qor::test
