/*
 * Draws the label by hand and wraps Qt widgets for the edit, memo, check box and button. The
 * wrappers connect a widget's signal to OnChange or Click through GuardedCall, while their setters
 * pass values on to the widget. The memo differs in keeping its own list of lines beside the
 * widget: program changes go to the list first and then to the widget, and user edits come back
 * the other way, with showing_ telling the two apart.
 */
#include "platform/ui/StdCtrls.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <utility>

#include "platform/ui/Application.h"

namespace qor {

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\r') {
            line += c;
            continue;
        }
        // Two different break characters in a row are one break, two equal ones are two:
        // "a\r\nb\n\nc" gives "a", "b", an empty line and "c".
        const bool pair = i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r') && text[i + 1] != c;
        if (pair) ++i;
        lines.push_back(std::move(line));
        line.clear();
    }
    // A break at the very end adds no blank line, so "a\n" is one line, but empty text still gives
    // one empty line.
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 65, 17); }

void TLabel::SetAutoSize(bool value) {
    autoSize_ = value;
    AdjustBounds();
}

void TLabel::SetTransparent(bool value) {
    transparent_ = value;
    Invalidate();
}

void TLabel::Changed() {
    AdjustBounds();
    Invalidate();
}

// Takes the width of the widest line and one line height per line, the same height Paint steps by;
// with a height of 13, two lines need 26. With AutoSize off the bounds stay as they were set.
void TLabel::AdjustBounds() {
    if (!autoSize_) return;
    TCanvas measure;
    measure.Font = Font();
    // An empty caption measures as one blank, so the label keeps a line's height.
    const std::string text = Caption().empty() ? " " : Caption();
    const auto lines = SplitLines(text);
    int width = 0;
    for (const auto& line : lines) width = std::max(width, measure.TextWidth(line));
    SetBounds(Left(), Top(), width, measure.TextHeight("B") * int(lines.size()));
}

void TLabel::Paint() {
    TCanvas& canvas = Canvas();
    if (!transparent_) {
        canvas.Brush.Color = Color();
        canvas.Brush.Style = bsSolid;
        canvas.FillRect(ClientRect());
    }
    canvas.Brush.Style = bsClear;
    canvas.Font = Font();
    const int lineHeight = canvas.TextHeight("B");
    int y = 0;
    for (const auto& line : SplitLines(Caption())) {
        if (Enabled()) {
            canvas.TextOut(0, y, line);
        } else {
            // Disabled text: an embossed highlight under a shadow.
            canvas.Font.Color = clBtnHighlight;
            canvas.TextOut(1, y + 1, line);
            canvas.Font.Color = clBtnShadow;
            canvas.TextOut(0, y, line);
        }
        y += lineHeight;
    }
}

TEdit::TEdit(TComponent* owner) : TWinControl(owner, new QLineEdit), edit_(static_cast<QLineEdit*>(Widget())) {
    SetColor(clWindow);
    SetBounds(0, 0, 121, 21);
    // The signal also comes when SetText changes the text, so OnChange is not limited to typing.
    QObject::connect(edit_, &QLineEdit::textChanged, [this] {
        GuardedCall([this] {
            if (OnChange) OnChange(this);
        });
    });
}

std::string TEdit::Text() const { return edit_->text().toStdString(); }
void TEdit::SetText(const std::string& text) { edit_->setText(QString::fromStdString(text)); }
void TEdit::SetBorderStyle(TBorderStyle style) { edit_->setFrame(style == bsSingleBorder); }
void TEdit::SetReadOnly(bool value) { edit_->setReadOnly(value); }

// The connection captures this object's address, so the object must stay where it was built for as
// long as the widget can signal.
TMemoLines::TMemoLines(QPlainTextEdit* edit) : edit_(edit) {
    QObject::connect(edit_, &QPlainTextEdit::textChanged, [this] {
        // Without this test the program's own writes would be read back and rebuild the list in
        // the middle of an update.
        if (showing_) return;
        lines_.Clear();
        const QString text = edit_->toPlainText();
        if (text.isEmpty()) return;  // an empty memo has no lines, not one blank one
        for (const QString& line : text.split(QChar('\n'))) lines_.Add(line.toStdString());
    });
}

void TMemoLines::Add(const std::string& line) {
    lines_.Add(line);
    // An empty document takes an appended paragraph as its first line, which
    // would lose a blank line before it.
    if (lines_.Count() == 1 || edit_->document()->isEmpty()) {
        Show();
        return;
    }
    // The list already holds the line; the flag keeps the signal from appendPlainText from
    // rebuilding it.
    showing_ = true;
    edit_->appendPlainText(QString::fromStdString(line));
    showing_ = false;
}

void TMemoLines::Append(const std::vector<std::string>& lines, int keep) {
    if (lines.empty()) return;
    const int before = lines_.Count();
    for (const std::string& line : lines) lines_.Add(line);
    // With 5 lines, 3 more and keep at 6, the total of 8 drops the first 2. With only 2 lines
    // before, 8 more would drop 4, which is every old line, so the widget is filled afresh.
    const int dropped = keep > 0 ? std::max(0, lines_.Count() - keep) : 0;
    if (dropped > 0) {
        TStringList kept;
        for (int i = dropped; i < lines_.Count(); ++i) kept.Add(lines_[i]);
        lines_ = std::move(kept);
    }
    // Only the ends of the widget change, unless it loses every line it had.
    if (dropped >= before) {
        Show();
        return;
    }
    showing_ = true;
    if (dropped > 0) {
        QTextDocument* document = edit_->document();
        QTextCursor top(document);
        // The selection runs from the start of the document to the start of the first kept line,
        // so it takes in the last dropped line's break. That block exists because fewer lines are
        // dropped than the widget showed.
        top.setPosition(document->findBlockByNumber(dropped).position(), QTextCursor::KeepAnchor);
        top.removeSelectedText();
    }
    // An empty document would take the first appended line for its own.
    if (edit_->document()->isEmpty()) {
        // Show also sets showing_ back to false, which this early return relies on.
        Show();
        return;
    }
    QStringList added;
    for (const std::string& line : lines) added << QString::fromStdString(line);
    edit_->appendPlainText(added.join(QChar('\n')));
    showing_ = false;
}

void TMemoLines::Clear() {
    lines_.Clear();
    Show();
}

// Replaces the widget's whole text from the list, which is why Add and Append avoid it when only
// the ends change.
void TMemoLines::Show() {
    QStringList text;
    for (const auto& line : lines_) text << QString::fromStdString(line);
    showing_ = true;
    edit_->setPlainText(text.join(QChar('\n')));
    showing_ = false;
}

// lines_ is built from edit_, so edit_ must stay declared before it in the class.
TMemo::TMemo(TComponent* owner)
    : TWinControl(owner, new QPlainTextEdit), edit_(static_cast<QPlainTextEdit*>(Widget())), lines_(edit_) {
    // Tab moves on to the next control, as the old memo did: it wanted no tabs.
    edit_->setTabChangesFocus(true);
    SetColor(clWindow);
    SetBounds(0, 0, 185, 89);
}

void TMemo::SetBorderStyle(TBorderStyle style) {
    edit_->setFrameShape(style == bsSingleBorder ? QFrame::StyledPanel : QFrame::NoFrame);
}
void TMemo::SetReadOnly(bool value) {
    edit_->setReadOnly(value);
    // Nothing to undo where the user cannot edit: the document keeps no
    // history of what the program wrote.
    edit_->setUndoRedoEnabled(!value);
}
void TMemo::SetWordWrap(bool value) {
    edit_->setLineWrapMode(value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner, new QCheckBox), box_(static_cast<QCheckBox*>(Widget())) {
    SetBounds(0, 0, 97, 17);
    // toggled comes only when the state changes, so setting the value it already has raises no
    // Click.
    QObject::connect(box_, &QCheckBox::toggled, [this] { GuardedCall([this] { Click(); }); });
}

bool TCheckBox::Checked() const { return box_->isChecked(); }
void TCheckBox::SetChecked(bool value) { box_->setChecked(value); }
void TCheckBox::SetCaption(const std::string& caption) {
    TControl::SetCaption(caption);
    box_->setText(QString::fromStdString(caption));
}

TButton::TButton(TComponent* owner) : TWinControl(owner, new QPushButton), button_(static_cast<QPushButton*>(Widget())) {
    SetBounds(0, 0, 75, 25);
    QObject::connect(button_, &QPushButton::clicked, [this] { GuardedCall([this] { Click(); }); });
}

// The base class keeps the caption and Qt gets its own copy to draw, in which an ampersand marks
// the shortcut letter.
void TButton::SetCaption(const std::string& caption) {
    TControl::SetCaption(caption);
    button_->setText(QString::fromStdString(caption));
}

}  // namespace qor
