#pragma once

// Common base of the accessibles of widgets that paint their items themselves
// (breadcrumbs, pivots, tab strips, pips, annotated scroll bars, ...): the
// subclass describes its items, the adapter turns them into one accessible
// child per item, a selection interface, hit testing and focus reporting.

#include <QAccessibleWidget>

#include "kit/accessibility/accessibility_compat.h"
#include "kit/accessibility/accessible_child_cache.h"

namespace fluent::accessibility::detail {

// What one item looks like right now.
struct LogicalItemState {
    bool exists = true;  // false for an index out of range
    bool enabled = true;
    bool focusable = true;
    bool selectable = true;
    bool selected = false;
    bool focused = false;
    bool invisible = false;
    bool offscreen = false;  // scrolled or clipped out of view
    bool readOnly = false;
    bool hasPopup = false;
    bool linked = false;
};

class LogicalItemAccessibleAdapter : public QAccessibleWidget, public compat::SelectionInterface {
public:
    LogicalItemAccessibleAdapter(QWidget* widget, QAccessible::Role role);
    ~LogicalItemAccessibleAdapter() override;

    QAccessibleInterface* focusChild() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // Item description; indices may be out of range for role, text and rect.
    virtual int itemCount() const = 0;
    virtual QAccessible::Role itemRole(int index) const = 0;
    virtual QString itemText(int index, QAccessible::Text kind) const = 0;
    virtual QRect itemRect(int index) const = 0;  // screen coordinates; see mapToScreen
    virtual LogicalItemState itemState(int index) const = 0;
    virtual int focusedItem() const { return -1; }
    virtual QStringList itemActionNames(int index) const;
    virtual QStringList itemKeyBindings(int index, const QString& action) const;
    virtual void doItemAction(int index, const QString& action) = 0;
    virtual bool setItemSelected(int index, bool selected);
    virtual bool clearSelection() { return false; }
    virtual bool supportsSelection() const { return true; }

    int selectedItemCount() const override;
    QList<QAccessibleInterface*> selectedItems() const override;
    bool isSelected(QAccessibleInterface* childItem) const override;
    bool select(QAccessibleInterface* childItem) override;
    bool unselect(QAccessibleInterface* childItem) override;
    bool selectAll() override;
    bool clear() override;

protected:
    // A rectangle in widget coordinates moved to screen coordinates.
    QRect mapToScreen(const QRect& rect) const;

private:
    mutable AccessibleChildCache m_children;
};

// Item notifications. Each goes to the item's own accessible when the widget's
// accessible is a logical-item adapter and the index names an item, to the
// adapter when it does not (index -1 means the whole widget), and to the
// widget's plain interface otherwise. Focused returns the interface it posted on.
QAccessibleInterface* notifyLogicalItemFocused(QObject* widget, int index);
void notifyLogicalItemSelected(QObject* widget, int index);
void notifyLogicalItemStateChanged(QObject* widget, int index);

}  // namespace fluent::accessibility::detail
