#pragma once
// TForm: a top-level window hosting controls. Width and Height are the client
// size. Closing the main form ends the program.

#include "platform/ui/WinControl.h"

namespace qor {

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow };
enum TPosition { poDesigned, poScreenCenter };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);

    void SetCaption(const std::string& caption) override;
    void SetClientSize(int width, int height) { SetBounds(Left(), Top(), width, height); }
    void SetBorderStyle(TFormBorderStyle style);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderIcons(unsigned icons);
    void SetPosition(TPosition position) { position_ = position; }
    void SetStayOnTop(bool stayOnTop);
    // Pixels of this colour are see-through on screen (a window mask).
    void SetTransparentColor(bool enabled, TColor color);
    bool TransparentColorEnabled() const { return transparentColor_; }
    TColor TransparentColorValue() const { return transparentColorValue_; }

    void SetVisible(bool visible) override;
    // Runs OnClose; unless it answers caNone the form hides, and the main form
    // ends the program.
    void Close();

    TNotifyEvent OnShow;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnPaint;
    TCloseEvent OnClose;

protected:
    void PaintWindow(TCanvas& canvas) override;
    bool CloseQuery() override;
    void ActivationChanged(bool active) override;
    void UpdateMask();

private:
    void ApplyWindowFlags();

    TFormBorderStyle borderStyle_ = bsSizeable;
    unsigned borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TPosition position_ = poDesigned;
    bool stayOnTop_ = false;
    bool transparentColor_ = false;
    TColor transparentColorValue_ = clFuchsia;
    bool closing_ = false;
};

}  // namespace qor
