/*
 * Gives Qt an accessible object for a windowless control and a host object that merges such
 * children with the host's child widgets. Qt reaches HostFactory for a host; HostAccessible then
 * answers child, hit-test and focus queries through AccessibleOf, which makes a
 * WindowlessAccessible on first need and finds it again by the id kept in Ids. These objects read
 * the control afresh at each query and hold it by bare pointer, so ForgetAccessible has to run
 * before the control is destroyed.
 */
#include "platform/ui/Accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <QWindow>
#include <unordered_map>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/HostWidget.h"
#include "platform/ui/WinControl.h"

namespace qor {

namespace {

// Null when the control has no parent or the parent's widget is no HostWidget. The parent is
// looked up on each call, so callers test the result every time.
HostWidget* HostOf(const TControl* control) {
    const TWinControl* parent = control->Parent();
    return parent ? dynamic_cast<HostWidget*>(parent->Widget()) : nullptr;
}

// One windowless child as assistive technology sees it. It lives as long as
// the control stays on its parent (ForgetAccessible drops it).
class WindowlessAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit WindowlessAccessible(TGraphicControl* control) : control_(control) {}

    bool isValid() const override { return HostOf(control_) != nullptr; }
    // No QObject stands behind a windowless control, so Qt cannot find this interface by object;
    // AccessibleOf registers it by hand instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        HostWidget* host = HostOf(control_);
        return host ? host->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        HostWidget* host = HostOf(control_);
        return host ? QAccessible::queryAccessibleInterface(host) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text type) const override {
        return type == QAccessible::Name ? QString::fromStdString(control_->Caption()) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        HostWidget* host = HostOf(control_);
        if (!host) return {};
        // Left and Top are relative to the host, while Qt expects screen coordinates.
        return {host->mapToGlobal(QPoint(control_->Left(), control_->Top())),
                QSize(control_->Width(), control_->Height())};
    }

    QAccessible::Role role() const override {
        // Being a button outranks the caption: a captioned button is still a Button, and only
        // other controls are told apart by whether they have text.
        if (control_->PressState().Button) return QAccessible::Button;
        return control_->Caption().empty() ? QAccessible::Graphic : QAccessible::StaticText;
    }

    QAccessible::State state() const override {
        const TPressState press = control_->PressState();
        QAccessible::State state;
        state.disabled = !control_->Enabled();
        state.invisible = !control_->Showing();
        state.focusable = control_->TabStop();
        state.focused = control_->Focused();
        state.pressed = press.Pressed;
        state.checkable = press.Checkable;
        state.checked = press.Checked;
        return state;
    }

    // The action interface is a second base class at its own address, so the cast must be made
    // here before the pointer becomes void.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (control_->PressState().Button) names << pressAction();
        if (control_->TabStop()) names << setFocusAction();
        return names;
    }

    void doAction(const QString& name) override {
        // A name counts only if actionNames offers it at this moment. Past this test it is either
        // press or set focus, which the plain else below relies on.
        if (!actionNames().contains(name) || !control_->Enabled() || !control_->Showing()) return;
        // An exception let out of Press goes to the exception box instead of unwinding into Qt.
        if (name == pressAction())
            GuardedCall([this] { control_->Press(); });
        else
            control_->SetFocus();
    }

    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == pressAction() && control_->TabStop()) return {QStringLiteral("Space")};
        return {};
    }

private:
    TGraphicControl* control_;
};

std::unordered_map<const TControl*, QAccessible::Id>& Ids() {
    static std::unordered_map<const TControl*, QAccessible::Id> ids;
    return ids;
}

// Returns the same object for a control as long as its id still resolves, which indexOfChild needs
// because it compares pointers. If Qt no longer knows the id, a new object is made and its id
// replaces the old one. Registering hands ownership to Qt, so nothing here deletes the object
// directly.
QAccessibleInterface* AccessibleOf(TGraphicControl* control) {
    auto& ids = Ids();
    if (auto it = ids.find(control); it != ids.end())
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(it->second)) return known;
    auto* made = new WindowlessAccessible(control);
    ids[control] = QAccessible::registerAccessibleInterface(made);
    return made;
}

// A host: its windowless children first, in paint order, then its child
// widgets as Qt lists them.
class HostAccessible : public QAccessibleWidget {
public:
    explicit HostAccessible(HostWidget* host)
        : QAccessibleWidget(host, host->isWindow() ? QAccessible::Window : QAccessible::Pane), host_(host) {}

    int childCount() const override { return int(Windowless().size()) + QAccessibleWidget::childCount(); }

    // Indexes past the windowless children are shifted down for the base class: with three of
    // them, index 4 is child widget 1.
    QAccessibleInterface* child(int index) const override {
        const std::vector<TGraphicControl*> own = Windowless();
        if (index < 0) return nullptr;
        if (index < int(own.size())) return AccessibleOf(own[std::size_t(index)]);
        return QAccessibleWidget::child(index - int(own.size()));
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<TGraphicControl*> own = Windowless();
        for (std::size_t i = 0; i < own.size(); ++i)
            if (AccessibleOf(own[i]) == child) return int(i);
        // The reverse shift of child; -1 is passed on unshifted, or a stranger would appear to be
        // a valid child.
        const int widgetIndex = QAccessibleWidget::indexOfChild(child);
        return widgetIndex < 0 ? -1 : widgetIndex + int(own.size());
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = host_->mapFromGlobal(QPoint(x, y));
        TControl* under = host_->Control()->ControlAtPos({local.x(), local.y()}, true);
        // A windowed child, or no control at all, is left to the base class, which takes the
        // original screen coordinates rather than the local ones.
        if (under && !under->IsWindowed()) return AccessibleOf(static_cast<TGraphicControl*>(under));
        return QAccessibleWidget::childAt(x, y);
    }

    QAccessibleInterface* focusChild() const override {
        // The host widget holds Qt's focus on behalf of its windowless child, so both conditions
        // are needed before that child is reported.
        if (host_->hasFocus() && host_->FocusedControl()) return AccessibleOf(host_->FocusedControl());
        return QAccessibleWidget::focusChild();
    }

private:
    std::vector<TGraphicControl*> Windowless() const {
        std::vector<TGraphicControl*> own;
        const TWinControl* control = host_->Control();
        // The cast relies on every control that is not windowed being a TGraphicControl.
        for (int i = 0; i < control->ControlCount(); ++i)
            if (!control->Controls(i)->IsWindowed()) own.push_back(static_cast<TGraphicControl*>(control->Controls(i)));
        return own;
    }

    HostWidget* host_;
};

// Null for other objects lets Qt go on to its other factories.
QAccessibleInterface* HostFactory(const QString&, QObject* object) {
    if (auto* host = dynamic_cast<HostWidget*>(object)) return new HostAccessible(host);
    return nullptr;
}

}  // namespace

void InstallAccessibility() {
    // The static's initializer runs once, so repeated calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(HostFactory);
        return true;
    }();
    (void)installed;
}

// Does nothing for a control that was never asked about. The pointer serves only as a key here,
// and the interface is deleted through its id before the entry holding that id goes.
void ForgetAccessible(const TControl* control) {
    auto& ids = Ids();
    auto it = ids.find(control);
    if (it == ids.end()) return;
    QAccessible::deleteAccessibleInterface(it->second);
    ids.erase(it);
}

void NotifyAccessibleFocus(TControl* control) {
    // Without a listener no accessible object is made. Windowed controls are left to Qt, which
    // reports their focus itself.
    if (!QAccessible::isActive() || control->IsWindowed()) return;
    QAccessibleEvent event(AccessibleOf(static_cast<TGraphicControl*>(control)), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

}  // namespace qor
