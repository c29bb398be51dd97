/*
 * Gives assistive technology a view of the split view and its handle widgets through one factory.
 * The view's interface lists its panes first and then its handle widgets sorted by handle index,
 * so child index n+k is handle k when there are n panes. Each handle's interface reads its value
 * (the leading pane's size) and bounds live from the view, and writes through resizePanesAtHandle
 * or the handle's moveBy. The notify functions compare those live values with the cached copies
 * kept on each handle to decide which accessibility events to post. notifySplitViewLayoutChanged
 * refreshes those copies without posting value events.
 */
#include "kit/collections/split_view_accessible.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCoreApplication>
#include <algorithm>

#include "kit/accessibility/accessible_events.h"
#include "kit/accessibility/accessible_factory.h"
#include "kit/collections/split_view.h"
#include "kit/collections/split_view_handle.h"

namespace fluent::collections::detail {

namespace {

// Translation context shared by every user-visible string below.
const char kContext[] = "SplitViewAccessibility";

// Finds handle widgets among the view's direct children by dynamic type and sorts them by
// handleIndex, so accessible order follows handle order rather than child creation order; a null
// view gives an empty list.
QList<SplitViewHandle*> splitViewHandles(QObject* splitView) {
    QList<SplitViewHandle*> handles;
    if (!splitView) return handles;
    for (QObject* child : splitView->children())
        if (auto* handle = dynamic_cast<SplitViewHandle*>(child)) handles << handle;
    std::sort(handles.begin(), handles.end(),
              [](const SplitViewHandle* a, const SplitViewHandle* b) { return a->handleIndex() < b->handleIndex(); });
    return handles;
}

// Null when no child handle carries that index, so callers must check before use.
SplitViewHandle* handleWidgetAt(QObject* splitView, int index) {
    for (SplitViewHandle* handle : splitViewHandles(splitView))
        if (handle->handleIndex() == index) return handle;
    return nullptr;
}

// Leading pane size and its bounds; all zero when the handle has no view.
struct HandleValues {
    int position = 0;
    int minimum = 0;
    int maximum = 0;
};

// Values are read fresh from the view on every call; the cached copies on the handle are only for
// change detection in the notify functions.
HandleValues handleValues(const SplitViewHandle* handle) {
    const SplitView* view = handle ? handle->splitView() : nullptr;
    if (!view) return {};
    const int i = handle->handleIndex();
    return {view->handleLeadingPaneSize(i), view->minimumLeadingPaneSize(i), view->maximumLeadingPaneSize(i)};
}

// The name falls back in turn to the widget's accessibleName, then its accessible interface's
// Name, then a one-based "Pane N"; for example, an unnamed pane at index 0 gives "Pane 1".
QString paneAccessibleName(const SplitView* view, int index) {
    QWidget* pane = view ? view->paneWidget(index) : nullptr;
    QString name = pane ? pane->accessibleName() : QString();
    if (name.isEmpty() && pane)
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(pane))
            name = iface->text(QAccessible::Name);
    if (name.isEmpty()) name = QCoreApplication::translate(kContext, "Pane %1").arg(index + 1);
    return name;
}

// Hit-test helper: an interface counts only when it is visible and its rect contains the point;
// out is written only on success.
bool countsAt(QWidget* widget, int x, int y, QAccessibleInterface** out) {
    if (!widget) return false;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (!iface || iface->state().invisible || !iface->rect().contains(x, y)) return false;
    *out = iface;
    return true;
}

class SplitViewAccessible : public QAccessibleWidget {
public:
    // Splitter role.
    explicit SplitViewAccessible(SplitView* view) : QAccessibleWidget(view, QAccessible::Splitter) {}

    SplitView* view() const { return dynamic_cast<SplitView*>(object()); }

    // A focused handle of this view wins; otherwise the pane holding the focus (itself or an
    // ancestor of the focused widget) is reported, not the deeper focused widget.
    QAccessibleInterface* focusChild() const override {
        SplitView* v = view();
        QWidget* focus = QApplication::focusWidget();
        if (!v || !focus) return nullptr;
        if (auto* handle = dynamic_cast<SplitViewHandle*>(focus); handle && handle->splitView() == v)
            return QAccessible::queryAccessibleInterface(handle);
        for (int i = 0; i < v->paneCount(); ++i) {
            QWidget* pane = v->paneWidget(i);
            if (pane && (pane == focus || pane->isAncestorOf(focus)))
                return QAccessible::queryAccessibleInterface(pane);
        }
        return nullptr;
    }

    // Handles are tested before panes, so a point inside a handle strip resolves to the grip. Each
    // group is searched from its highest index down.
    QAccessibleInterface* childAt(int x, int y) const override {
        SplitView* v = view();
        if (!v) return nullptr;
        QAccessibleInterface* found = nullptr;
        const QList<SplitViewHandle*> handles = splitViewHandles(v);
        for (auto it = handles.rbegin(); it != handles.rend(); ++it)
            if (countsAt(*it, x, y, &found)) return found;
        for (int i = v->paneCount() - 1; i >= 0; --i)
            if (countsAt(v->paneWidget(i), x, y, &found)) return found;
        return nullptr;
    }

    // Inverse of indexOfChild: below paneCount the index names a pane, above it a handle. For
    // example, with 3 panes index 4 asks for handle 1. A missing handle gives null.
    QAccessibleInterface* child(int index) const override {
        SplitView* v = view();
        if (!v || index < 0) return nullptr;
        const int panes = v->paneCount();
        QWidget* w = index < panes ? v->paneWidget(index) : handleWidgetAt(v, index - panes);
        return w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    }

    // Counts handle widgets that actually exist as children, which is the same set child() can
    // reach.
    int childCount() const override {
        SplitView* v = view();
        return v ? v->paneCount() + int(splitViewHandles(v).size()) : 0;
    }

    // A handle that belongs to another split view is not a child and yields -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        SplitView* v = view();
        if (!v || !child) return -1;
        QObject* object = child->object();
        for (int i = 0; i < v->paneCount(); ++i)
            if (v->paneWidget(i) && v->paneWidget(i) == object) return i;
        if (auto* handle = dynamic_cast<SplitViewHandle*>(object); handle && handle->splitView() == v)
            return v->paneCount() + handle->handleIndex();
        return -1;
    }
};

class SplitViewHandleAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    // Grip role; the value interface is also implemented on this object.
    explicit SplitViewHandleAccessible(SplitViewHandle* handle) : QAccessibleWidget(handle, QAccessible::Grip) {}

    SplitViewHandle* handle() const { return dynamic_cast<SplitViewHandle*>(object()); }

    // Text set explicitly on the widget wins. Otherwise the name joins the two neighbouring panes'
    // names, e.g. "Resize Pane 1 and Pane 2", and the value is the leading pane's size in pixels.
    QString text(QAccessible::Text kind) const override {
        const QString own = QAccessibleWidget::text(kind);
        const SplitViewHandle* h = handle();
        if (!own.isEmpty() || !h || !h->splitView()) return own;
        const SplitView* v = h->splitView();
        if (kind == QAccessible::Name)
            return QCoreApplication::translate(kContext, "Resize %1 and %2")
                .arg(paneAccessibleName(v, v->handleLeadingPane(h->handleIndex())),
                     paneAccessibleName(v, v->handleTrailingPane(h->handleIndex())));
        if (kind == QAccessible::Value)
            return QCoreApplication::translate(kContext, "%1 pixels").arg(handleValues(h).position);
        return {};
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const SplitViewHandle* h = handle();
        // Sizeable and focusable follow the enabled state; focusable also needs a focus policy
        // other than NoFocus.
        s.sizeable = h && h->isEnabled();
        s.focusable = h && h->isEnabled() && h->focusPolicy() != Qt::NoFocus;
        s.focused = h && h->hasFocus();
        return s;
    }

    // The action interface comes from QAccessibleWidget; only the value interface is added here.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // An action is offered only while it can move. For example, minimum 100, position 100, maximum
    // 400 offers only the increase action.
    QStringList actionNames() const override {
        const SplitViewHandle* h = handle();
        if (!h || !h->isEnabled()) return {};
        const HandleValues v = handleValues(h);
        QStringList names;
        if (v.minimum < v.position) names << decreaseAction();
        if (v.position < v.maximum) names << increaseAction();
        return names;
    }

    QString localizedActionName(const QString& name) const override {
        if (name == decreaseAction()) return QCoreApplication::translate(kContext, "Move splitter backward");
        if (name == increaseAction()) return QCoreApplication::translate(kContext, "Move splitter forward");
        return QAccessibleActionInterface::localizedActionName(name);
    }

    QString localizedActionDescription(const QString& name) const override {
        if (name == decreaseAction()) return QCoreApplication::translate(kContext, "Makes the leading pane smaller");
        if (name == increaseAction()) return QCoreApplication::translate(kContext, "Makes the leading pane larger");
        return QAccessibleActionInterface::localizedActionDescription(name);
    }

    // Each action steps 8 pixels, the same as an unshifted arrow key on the handle widget.
    void doAction(const QString& name) override {
        SplitViewHandle* h = handle();
        if (!h || !h->isEnabled()) return;
        if (name == decreaseAction())
            h->moveBy(-8);
        else if (name == increaseAction())
            h->moveBy(8);
    }

    // Keys follow the orientation; the Shift form is the 1-pixel step the handle widget applies.
    QStringList keyBindingsForAction(const QString& name) const override {
        const SplitViewHandle* h = handle();
        if (!h || !h->splitView() || (name != decreaseAction() && name != increaseAction())) return {};
        const bool horizontal = h->splitView()->orientation() == Qt::Horizontal;
        const bool decrease = name == decreaseAction();
        const QString key = horizontal ? (decrease ? QStringLiteral("Left") : QStringLiteral("Right"))
                                       : (decrease ? QStringLiteral("Up") : QStringLiteral("Down"));
        return {key, QStringLiteral("Shift+") + key};
    }

    QVariant currentValue() const override {
        const SplitViewHandle* h = handle();
        return h ? QVariant(handleValues(h).position) : QVariant();
    }
    QVariant maximumValue() const override {
        const SplitViewHandle* h = handle();
        return h ? QVariant(handleValues(h).maximum) : QVariant();
    }
    QVariant minimumValue() const override {
        const SplitViewHandle* h = handle();
        return h ? QVariant(handleValues(h).minimum) : QVariant();
    }
    QVariant minimumStepSize() const override { return handle() ? QVariant(1) : QVariant(); }
    // resizePanesAtHandle clamps, so a value beyond the maximum settles at the maximum.
    void setCurrentValue(const QVariant& value) override {
        SplitViewHandle* h = handle();
        if (h && h->splitView()) h->splitView()->resizePanesAtHandle(h->handleIndex(), value.toInt());
    }
};

}  // namespace

// The key is ignored; objects that are neither a split view nor a handle yield null.
QAccessibleInterface* splitViewAccessibleFactory(const QString&, QObject* object) {
    if (auto* view = dynamic_cast<SplitView*>(object)) return new SplitViewAccessible(view);
    if (auto* handle = dynamic_cast<SplitViewHandle*>(object)) return new SplitViewHandleAccessible(handle);
    return nullptr;
}

void installSplitViewAccessibleFactory() {
    accessibility::detail::installAccessibleFactoryOnce<&splitViewAccessibleFactory>();
}

// Example: cached minimum 100, position 100, maximum 400, and now position 108. The value changed
// and moving backward became possible, so both a value change and ActionChanged are posted. The
// caches are written before either event is posted.
void notifySplitViewHandleChanged(QObject* splitView, int handleIndex) {
    SplitViewHandle* handle = handleWidgetAt(splitView, handleIndex);
    if (!handle) return;
    const HandleValues now = handleValues(handle);
    const bool actionsChanged = (handle->cachedMinimum < handle->cachedPosition) != (now.minimum < now.position) ||
                                (handle->cachedPosition < handle->cachedMaximum) != (now.position < now.maximum);
    const bool valueChanged = now.position != handle->cachedPosition || now.minimum != handle->cachedMinimum ||
                              now.maximum != handle->cachedMaximum;
    handle->cachedPosition = now.position;
    handle->cachedMinimum = now.minimum;
    handle->cachedMaximum = now.maximum;
    if (valueChanged) accessibility::detail::notifyValueChanged(handle, handleValues(handle).position);
    if (actionsChanged) accessibility::detail::notifyAccessibleEvent(handle, QAccessible::ActionChanged);
}

// Runs the per-handle comparison for every existing handle widget.
void notifySplitViewHandlesChanged(QObject* splitView) {
    for (SplitViewHandle* handle : splitViewHandles(splitView))
        notifySplitViewHandleChanged(splitView, handle->handleIndex());
}

// Posts unconditionally and leaves the caches alone, since only the key bindings change, not the
// values.
void notifySplitViewHandleActionsChanged(QObject* splitView) {
    for (SplitViewHandle* handle : splitViewHandles(splitView))
        accessibility::detail::notifyAccessibleEvent(handle, QAccessible::ActionChanged);
}

// After the reorder event the caches are set to the post-layout values, so the next
// notifySplitViewHandleChanged compares against them rather than against stale numbers.
void notifySplitViewLayoutChanged(QObject* splitView) {
    if (!splitView) return;
    accessibility::detail::notifyObjectReorder(splitView);
    for (SplitViewHandle* handle : splitViewHandles(splitView)) {
        const HandleValues now = handleValues(handle);
        handle->cachedPosition = now.position;
        handle->cachedMinimum = now.minimum;
        handle->cachedMaximum = now.maximum;
    }
}

}  // namespace fluent::collections::detail
