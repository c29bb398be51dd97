#pragma once

// The timeline for assistive technology: a list of its items, each read as its
// title with its timestamp, description and status, offering only focus.

#include "kit/accessibility/logical_item_accessible_adapter.h"

namespace fluent::collections {

class Timeline;

class TimelineAccessible : public accessibility::detail::LogicalItemAccessibleAdapter {
public:
    explicit TimelineAccessible(Timeline* view);

    int itemCount() const override;
    QAccessible::Role itemRole(int index) const override;
    QString itemText(int index, QAccessible::Text kind) const override;
    QRect itemRect(int index) const override;
    accessibility::detail::LogicalItemState itemState(int index) const override;
    int focusedItem() const override;
    QStringList itemActionNames(int index) const override;
    void doItemAction(int index, const QString& action) override;
    bool clearSelection() override { return false; }
    bool supportsSelection() const override { return false; }

private:
    Timeline* view() const;
    QModelIndex indexForItem(int i) const;
};

namespace detail {
QAccessibleInterface* timelineAccessibleFactory(const QString& key, QObject* object);
// Once per process; the Timeline's constructor calls it.
void installTimelineAccessibleFactory();
}  // namespace detail

}  // namespace fluent::collections
