/*
 * Turns a widget's self-painted items into accessible children. The subclass answers per-index
 * queries, and the adapter creates one childless interface per index on demand, caches it by index
 * and registers it with Qt. Each child looks up its adapter again through Qt on every call, so
 * state, text, rect and actions come from the widget as it is at that moment. Selection is read by
 * polling item states and carried out by pressing the item. The notify functions use the item's
 * child as event target when they can and post through the shared event path.
 */
#include "kit/accessibility/logical_item_accessible_adapter.h"

#include <QAccessibleActionInterface>
#include <QPointer>
#include <QWidget>

#include "kit/accessibility/accessible_events.h"

namespace fluent::accessibility::detail {

namespace {

// The accessible of one item. It holds no pointer to its adapter: the adapter
// is found afresh through the widget, so a child that outlives its widget
// answers as an invalid, invisible nothing.
class LogicalItemAccessibleChild : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    LogicalItemAccessibleChild(QWidget* widget, int index) : m_widget(widget), m_index(index) {}

    QWidget* widget() const { return m_widget.data(); }
    int index() const { return m_index; }

    // Valid only while the widget lives, its Qt interface is a logical-item adapter and the index
    // is below the current item count, so shrinking the item list invalidates the trailing
    // children.
    bool isValid() const override {
        const LogicalItemAccessibleAdapter* a = adapter();
        return a && m_index >= 0 && m_index < a->itemCount();
    }
    // Has no QObject of its own; Qt knows it only by the id that the adapter's cache registered.
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return m_widget ? QAccessible::queryAccessibleInterface(m_widget.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text kind) const override {
        const LogicalItemAccessibleAdapter* a = adapter();
        return a ? a->itemText(m_index, kind) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const LogicalItemAccessibleAdapter* a = adapter();
        return a ? a->itemRect(m_index) : QRect();
    }
    QAccessible::Role role() const override {
        const LogicalItemAccessibleAdapter* a = adapter();
        return a ? a->itemRole(m_index) : QAccessible::NoRole;
    }

    QAccessible::State state() const override {
        QAccessible::State st;
        const LogicalItemAccessibleAdapter* a = adapter();
        // An orphaned child or an out-of-range index reports only invalid and invisible.
        if (!a || m_index < 0 || m_index >= a->itemCount()) {
            st.invalid = true;
            st.invisible = true;
            return st;
        }
        const LogicalItemState item = a->itemState(m_index);
        st.invalid = !item.exists;
        st.disabled = !item.enabled;
        // Focusable and selectable are masked by enabled, so a disabled item offers neither.
        st.focusable = item.focusable && item.enabled;
        st.selectable = item.selectable && item.enabled;
        st.selected = item.selected;
        st.focused = item.focused;
        st.readOnly = item.readOnly;
        st.hasPopup = item.hasPopup;
        st.linked = item.linked;
        // A hidden or destroyed widget makes every item invisible, even when the subclass calls
        // the item visible.
        st.invisible = item.invisible || !m_widget || !m_widget->isVisible();
        // The subclass's offscreen flag wins; otherwise a visible item whose rect is empty, for
        // example 0 px wide after clipping, counts as offscreen.
        if (item.offscreen)
            st.offscreen = true;
        else if (!st.invisible)
            st.offscreen = a->itemRect(m_index).isEmpty();
        return st;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override {
        const LogicalItemAccessibleAdapter* a = adapter();
        return a ? a->itemActionNames(m_index) : QStringList();
    }
    void doAction(const QString& name) override {
        if (LogicalItemAccessibleAdapter* a = adapter()) a->doItemAction(m_index, name);
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        const LogicalItemAccessibleAdapter* a = adapter();
        return a ? a->itemKeyBindings(m_index, name) : QStringList();
    }

private:
    // Looked up on each call rather than stored. If Qt's interface for the widget was replaced by
    // one that is not an adapter, the child answers with empty values.
    LogicalItemAccessibleAdapter* adapter() const {
        if (!m_widget) return nullptr;
        return dynamic_cast<LogicalItemAccessibleAdapter*>(QAccessible::queryAccessibleInterface(m_widget.data()));
    }

    QPointer<QWidget> m_widget;
    int m_index;
};

// The event's target: the item's child, else the adapter, else the widget's plain interface.
QAccessibleInterface* itemEventTarget(QObject* widget, int index) {
    if (!widget) return nullptr;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    // The adapter's child() returns null for -1 or an out-of-range index, which falls back to the
    // adapter itself; a widget whose interface is not an adapter gets that plain interface.
    if (auto* adapter = dynamic_cast<LogicalItemAccessibleAdapter*>(iface)) {
        if (QAccessibleInterface* item = adapter->child(index)) return item;
    }
    return iface;
}

}  // namespace

LogicalItemAccessibleAdapter::LogicalItemAccessibleAdapter(QWidget* widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role), compat::SelectionInterface() {}

LogicalItemAccessibleAdapter::~LogicalItemAccessibleAdapter() = default;

QAccessibleInterface* LogicalItemAccessibleAdapter::focusChild() const {
    // The default focusedItem of -1 makes child() return null, which reports no focused item.
    return child(focusedItem());
}

QAccessibleInterface* LogicalItemAccessibleAdapter::childAt(int x, int y) const {
    const QPoint point(x, y);
    // Walks from the highest index down, so where rects overlap the highest index wins the hit;
    // invisible items are skipped.
    for (int i = childCount() - 1; i >= 0; --i) {
        QAccessibleInterface* item = child(i);
        if (!item || item->state().invisible) continue;
        if (item->rect().contains(point)) return item;
    }
    return nullptr;
}

QAccessibleInterface* LogicalItemAccessibleAdapter::child(int index) const {
    QWidget* w = widget();
    // The range check also covers a negative itemCount, which childCount clamps to 0.
    if (!w || index < 0 || index >= childCount()) return nullptr;
    // Reusing the cached interface gives Qt one id per index; find has already dropped a stale
    // entry, which is then replaced below.
    if (QAccessibleInterface* known = m_children.find(index)) return known;
    // Ownership passes to Qt at registration; the cache deletes the interface when it is cleared
    // or when the adapter is destroyed.
    return m_children.insert(index, new LogicalItemAccessibleChild(w, index));
}

int LogicalItemAccessibleAdapter::childCount() const {
    return qMax(0, itemCount());
}

int LogicalItemAccessibleAdapter::indexOfChild(const QAccessibleInterface* child) const {
    const auto* item = dynamic_cast<const LogicalItemAccessibleChild*>(child);
    // Accepts only children created for this same widget; a child of another adapter, or of
    // another interface type, yields -1.
    if (!item || !item->widget() || item->widget() != widget()) return -1;
    return item->index();
}

void* LogicalItemAccessibleAdapter::interface_cast(QAccessible::InterfaceType type) {
    if (type == compat::SelectionInterfaceType) {
        // Returning null when selection is unsupported hides the selection interface from Qt
        // entirely.
        return supportsSelection() ? static_cast<compat::SelectionInterface*>(this) : nullptr;
    }
    return QAccessibleWidget::interface_cast(type);
}

QStringList LogicalItemAccessibleAdapter::itemActionNames(int index) const {
    const LogicalItemState item = itemState(index);
    // Only an existing, enabled, focusable item exposes the press action.
    if (item.exists && item.enabled && item.focusable) return {pressAction()};
    return {};
}

QStringList LogicalItemAccessibleAdapter::itemKeyBindings(int, const QString&) const {
    return {};
}

bool LogicalItemAccessibleAdapter::setItemSelected(int index, bool selected) {
    // Unselecting returns false without acting. Selecting presses the item and then reads its
    // state back, so a press that does not select the item reports false.
    if (!selected) return false;
    const LogicalItemState before = itemState(index);
    if (!before.exists || !before.enabled || !before.selectable) return false;
    doItemAction(index, pressAction());
    return itemState(index).selected;
}

int LogicalItemAccessibleAdapter::selectedItemCount() const {
    if (childCount() < 1) return 0;
    int count = 0;
    for (int i = 0; i < childCount(); ++i) {
        if (itemState(i).selected) ++count;
    }
    return count;
}

QList<QAccessibleInterface*> LogicalItemAccessibleAdapter::selectedItems() const {
    QList<QAccessibleInterface*> items;
    for (int i = 0; i < childCount(); ++i) {
        if (!itemState(i).selected) continue;
        // A selected index that child() refuses, for example after the widget is gone, is left
        // out, so the list can be shorter than selectedItemCount.
        if (QAccessibleInterface* item = child(i)) items.append(item);
    }
    return items;
}

bool LogicalItemAccessibleAdapter::isSelected(QAccessibleInterface* childItem) const {
    const int index = indexOfChild(childItem);
    return index >= 0 && itemState(index).selected;
}

bool LogicalItemAccessibleAdapter::select(QAccessibleInterface* childItem) {
    const int index = indexOfChild(childItem);
    return index >= 0 && setItemSelected(index, true);
}

bool LogicalItemAccessibleAdapter::unselect(QAccessibleInterface* childItem) {
    const int index = indexOfChild(childItem);
    return index >= 0 && setItemSelected(index, false);
}

bool LogicalItemAccessibleAdapter::selectAll() {
    // Select-all is reported as unsupported.
    return false;
}

bool LogicalItemAccessibleAdapter::clear() {
    // Delegates to the subclass's clearSelection, whose default does nothing and returns false.
    return clearSelection();
}

QRect LogicalItemAccessibleAdapter::mapToScreen(const QRect& rect) const {
    QWidget* w = widget();
    // An empty rect maps to a null rect rather than to a point on screen; a non-empty one keeps
    // its size and only its position is mapped.
    if (!w || rect.isEmpty()) return QRect();
    return QRect(w->mapToGlobal(rect.topLeft()), rect.size());
}

QAccessibleInterface* notifyLogicalItemFocused(QObject* widget, int index) {
    QAccessibleInterface* target = itemEventTarget(widget, index);
    if (!target) return nullptr;
    // The event is built on the interface rather than on an object, so an item child without a
    // QObject can be its source.
    QAccessibleEvent event(target, QAccessible::Focus);
    postAccessibleEvent(&event);
    return target;
}

void notifyLogicalItemSelected(QObject* widget, int index) {
    QAccessibleInterface* target = itemEventTarget(widget, index);
    if (!target) return;
    QAccessibleEvent event(target, QAccessible::Selection);
    postAccessibleEvent(&event);
}

void notifyLogicalItemStateChanged(QObject* widget, int index) {
    QAccessibleInterface* target = itemEventTarget(widget, index);
    if (!target) return;
    // The caller names no particular flag, so one event marks a broad set of flags as changed.
    QAccessible::State changes;
    changes.disabled = true;
    changes.selected = true;
    changes.focusable = true;
    changes.focused = true;
    changes.readOnly = true;
    changes.invisible = true;
    changes.offscreen = true;
    changes.selectable = true;
    changes.hasPopup = true;
    QAccessibleStateChangeEvent event(target, changes);
    postAccessibleEvent(&event);
}

}  // namespace fluent::accessibility::detail
