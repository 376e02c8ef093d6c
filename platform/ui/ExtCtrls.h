#pragma once
// Panels and the windowless image, bevel, shape and paint box.

#include "platform/gfx/Bitmap.h"
#include "platform/ui/WinControl.h"

namespace qor {

enum TBevelCut { bvNone, bvLowered, bvRaised };

// Draws a 3D frame inside rect and shrinks rect by its width.
void Frame3D(TCanvas& canvas, TRect& rect, TColor topLeft, TColor bottomRight, int width);

class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* owner);
    void SetBevelOuter(TBevelCut cut);
    void SetBevelInner(TBevelCut cut);

protected:
    void PaintWindow(TCanvas& canvas) override;

private:
    TBevelCut bevelOuter_ = bvRaised;
    TBevelCut bevelInner_ = bvNone;
};

// A picture on a form: drawn at the origin, centred or stretched; with
// Transparent its bottom-left colour (or the set colour) shows the background.
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);
    TBitmap& Picture() { return picture_; }
    const TBitmap& Picture() const { return picture_; }
    void LoadFromFile(const std::string& fileName);
    void SetPicture(const TBitmap& picture);
    void SetTransparent(bool value);
    void SetStretch(bool value);
    void SetCenter(bool value);
    void Paint() override;

private:
    TBitmap picture_;
    bool stretch_ = false;
    bool center_ = false;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* owner);
    void SetShape(TBevelShape shape);
    void SetStyle(TBevelStyle style);
    void Paint() override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

// A rectangle shape with its own pen and brush.
class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* owner);
    TPen Pen;
    TBrush Brush;
    void Paint() override;
};

class TPaintBox : public TGraphicControl {
public:
    explicit TPaintBox(TComponent* owner);
    TNotifyEvent OnPaint;
    void Paint() override;
};

}  // namespace qor
