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

// Key codes as the old library numbered them; letters and digits are their
// upper-case characters.
enum TVirtualKey : unsigned {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_F1 = 0x70,
    VK_F12 = 0x7B,
};
// A key handler sets key to 0 when it used the key.
using TKeyEvent = std::function<void(TObject* sender, unsigned& key, TShiftState shift)>;

// How a control that works as a button stands, for assistive technology.
struct TPressState {
    bool Button = false;     // pressing it does something
    bool Pressed = false;    // held down at this moment
    bool Checkable = false;  // it latches down
    bool Checked = false;    // latched down now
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
    // Keys the focused control left unused, offered to it and then to each
    // parent up to the form.
    TKeyEvent OnKeyDown;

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
    // A press that does not come from the mouse: a key on the focused control
    // or the press action of assistive technology. The library's click by
    // default; a control that clicks from its own mouse release says so here.
    virtual void Press() { Click(); }
    // A key while the control or a child of it has the keyboard focus; key
    // becomes 0 when used. By default OnKeyDown.
    virtual void KeyDown(unsigned& key, TShiftState shift);
    // What assistive technology is told about the control as a button. By
    // default a control is a button when clicking it does something.
    virtual TPressState PressState() const { return {bool(OnClick)}; }

    virtual bool IsWindowed() const { return false; }
    TPoint ClientToParent(TPoint p) const { return {p.X + Left(), p.Y + Top()}; }

protected:
    // A change of what the control looks like through its inherited settings.
    virtual void Changed() { Invalidate(); }
    // The parent's host keeps its keyboard focus and what assistive
    // technology sees in step with the control.
    void TellHost();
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

    // A program makes a windowless control reachable by Tab with this; its
    // parent then takes the keyboard for it and draws the focus mark over it.
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool value);
    // Tab-stop, visible along its parents and enabled.
    bool CanFocus() const;
    bool Focused() const;
    void SetFocus();
    // Space and Return press a focused control.
    void KeyDown(unsigned& key, TShiftState shift) override;

private:
    friend class TWinControl;
    bool tabStop_ = false;
    TCanvas canvas_;
    // Set while the parent paints the control: Canvas() keeps the parent's clip.
    bool painting_ = false;
};

}  // namespace qor
