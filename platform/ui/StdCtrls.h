#pragma once
// The standard controls: the windowless label and the wrapped edit, memo,
// check box and push button.

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <string>
#include <vector>

#include "platform/ui/WinControl.h"
#include "platform/win/StringList.h"

namespace qor {

// Splits text at line breaks: CR LF, LF CR, LF and CR each end one line.
std::vector<std::string> SplitLines(const std::string& text);

class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    void Paint() override;

protected:
    void Changed() override;

private:
    void AdjustBounds();
    bool autoSize_ = true;
    bool transparent_ = false;
};

enum TBorderStyle { bsNoBorder, bsSingleBorder };

class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* owner);
    std::string Text() const;
    void SetText(const std::string& text);
    void SetBorderStyle(TBorderStyle style);
    void SetReadOnly(bool value);
    TNotifyEvent OnChange;

protected:
    QLineEdit* edit_;
};

// A memo's text as lines. The list is the truth; the widget shows it, and a
// user's edit is read back into it.
class TMemoLines {
public:
    explicit TMemoLines(QPlainTextEdit* edit);
    int Count() const { return lines_.Count(); }
    const std::string& operator[](int index) const { return lines_[index]; }
    void Add(const std::string& line);
    // Appends the lines in one update of the widget, then keeps only the
    // last `keep` lines (0: all), as a console's scroll-back does.
    void Append(const std::vector<std::string>& lines, int keep = 0);
    void Clear();
    // Every line followed by CR LF.
    std::string Text() const { return lines_.Text(); }

private:
    void Show();
    QPlainTextEdit* edit_;
    TStringList lines_;
    bool showing_ = false;
};

class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* owner);
    TMemoLines& Lines() { return lines_; }
    void SetBorderStyle(TBorderStyle style);
    void SetReadOnly(bool value);
    void SetWordWrap(bool value);

private:
    QPlainTextEdit* edit_;
    TMemoLines lines_;
};

class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* owner);
    bool Checked() const;
    // Like a user's click, a change fires OnClick.
    void SetChecked(bool value);
    void SetCaption(const std::string& caption) override;
    bool WidgetClicks() const override { return true; }

private:
    QCheckBox* box_;
};

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);
    void SetCaption(const std::string& caption) override;
    bool WidgetClicks() const override { return true; }

private:
    QPushButton* button_;
};

}  // namespace qor
