#pragma once

// The pips pager for assistive technology: a page-tab list whose children are
// one page tab per page, then a previous-page and a next-page button.

#include "kit/accessibility/logical_item_accessible_adapter.h"

namespace fluent::scrolling {
class PipsPager;
}

namespace fluent::scrolling::detail {

class PipsPagerAccessible : public accessibility::detail::LogicalItemAccessibleAdapter {
public:
    explicit PipsPagerAccessible(PipsPager* pager);

    int itemCount() const override;
    QAccessible::Role itemRole(int index) const override;
    QString itemText(int index, QAccessible::Text kind) const override;
    QRect itemRect(int index) const override;
    accessibility::detail::LogicalItemState itemState(int index) const override;
    int focusedItem() const override;
    void doItemAction(int index, const QString& action) override;

private:
    PipsPager* pager() const;
};

QAccessibleInterface* pipsPagerAccessibleFactory(const QString& key, QObject* object);
// Installs the factory once per process; the pager's constructor calls it.
void installPipsPagerAccessibleFactory();

}  // namespace fluent::scrolling::detail
