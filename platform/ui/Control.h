#pragma once
// TComponent, TControl and TGraphicControl: the base of every form and control.
//
// A component is owned by its owner and destroyed with it. A control is shown
// on its parent, a windowed control (TWinControl). Windowless controls
// (TGraphicControl) are painted by their parent into its back buffer and get
// their mouse input and the pointer notifications from it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"

namespace qor {

class TObject {
public:
    virtual ~TObject() = default;
};

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return int(components_.size()); }
    TComponent* Components(int index) const { return components_.at(std::size_t(index)); }

protected:
    // Destroys the owned components, last created first.
    void DestroyComponents();

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
};

class TControl;
class TWinControl;

using TNotifyEvent = std::function<void(TObject* sender)>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };
using TShiftState = unsigned;
using TMouseEvent = std::function<void(TObject*, TMouseButton, TShiftState, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject*, TShiftState, int x, int y)>;

// The notifications a control's Dispatch receives.
enum TMessageId : unsigned {
    CM_ENABLEDCHANGED = 0xB003,
    CM_MOUSEENTER = 0xB013,
    CM_MOUSELEAVE = 0xB014,
};
struct TMessage {
    unsigned Msg = 0;
    std::intptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;
enum TCursor { crDefault, crArrow, crHandPoint, crIBeam, crHourGlass };

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);

    int Left() const { return bounds_.Left; }
    int Top() const { return bounds_.Top; }
    int Width() const { return bounds_.Width(); }
    int Height() const { return bounds_.Height(); }
    TRect BoundsRect() const { return bounds_; }
    TRect ClientRect() const { return {0, 0, Width(), Height()}; }
    virtual void SetBounds(int left, int top, int width, int height);
    void SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
    void SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
    void SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
    void SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible itself and along every parent up to the form.
    bool Showing() const;
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors anchors) { anchors_ = anchors; }

    TColor Color() const;
    virtual void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool value);
    const TFont& Font() const;
    virtual void SetFont(const TFont& font);
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool value);

    const std::string& Caption() const { return caption_; }
    virtual void SetCaption(const std::string& caption);

    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor) { cursor_ = cursor; }

    TNotifyEvent OnClick;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

    // Asks for a repaint later: the area is drawn again from the parent's
    // background up.
    virtual void Invalidate();
    // Paints at once over what is there, without erasing.
    virtual void Repaint();

    // Message entry: CM_MOUSEENTER / CM_MOUSELEAVE reach OnMouseEnter /
    // OnMouseLeave here; controls override to handle more.
    virtual void Dispatch(TMessage& message);
    void Perform(unsigned msg) {
        TMessage m{msg};
        Dispatch(m);
    }

    // The library's mouse hooks, in control coordinates. Click comes on a left
    // release over the control that got the left press.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void Click();

    virtual bool IsWindowed() const { return false; }
    TPoint ClientToParent(TPoint p) const { return {p.X + Left(), p.Y + Top()}; }

protected:
    // A change of what the control looks like through its inherited settings.
    virtual void Changed() { Invalidate(); }
    friend class TWinControl;
    TRect bounds_;

private:
    TWinControl* parent_ = nullptr;
    bool visible_ = true;
    bool enabled_ = true;
    TAlign align_ = alNone;
    TAnchors anchors_ = akLeft | akTop;
    TColor color_ = clBtnFace;
    bool parentColor_ = false;
    TFont font_;
    bool parentFont_ = true;
    std::string caption_;
    TCursor cursor_ = crDefault;
};

// A windowless control: no window of its own; it paints on its parent.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);

    // The canvas on the parent's buffer, at the control's place and cut to its
    // bounds. Drawing outside Paint shows at once.
    TCanvas& Canvas();

    // Called by the parent with Canvas() ready.
    virtual void Paint() {}
    void Repaint() override;

private:
    friend class TWinControl;
    TCanvas canvas_;
    // Set while the parent paints the control: Canvas() keeps the parent's clip.
    bool painting_ = false;
};

}  // namespace qor
