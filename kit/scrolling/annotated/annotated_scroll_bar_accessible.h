#pragma once

// The annotated scroll bar for assistive technology: a scroll bar with a
// value, increase and decrease actions, and one link child per label (a label
// dropped from the layout keeps its child, offscreen).

#include <QAccessibleValueInterface>

#include "kit/accessibility/logical_item_accessible_adapter.h"

class QWidget;

namespace fluent::scrolling {
class AnnotatedScrollBar;
}

namespace fluent::scrolling::detail {

class AnnotatedScrollBarAccessible : public accessibility::detail::LogicalItemAccessibleAdapter,
                                     public QAccessibleValueInterface {
public:
    explicit AnnotatedScrollBarAccessible(AnnotatedScrollBar* bar);

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    int itemCount() const override;
    QAccessible::Role itemRole(int index) const override;
    QString itemText(int index, QAccessible::Text kind) const override;
    QRect itemRect(int index) const override;
    accessibility::detail::LogicalItemState itemState(int index) const override;
    QStringList itemActionNames(int index) const override;
    void doItemAction(int index, const QString& action) override;
    bool supportsSelection() const override { return false; }

    QStringList actionNames() const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    AnnotatedScrollBar* bar() const;
    bool inRange(int index) const;
};

QAccessibleInterface* annotatedScrollBarAccessibleFactory(const QString& key, QObject* object);
// Installs the factory once per process; the bar's constructor calls it.
void installAnnotatedScrollBarAccessibleFactory();
// The range changed, so the increase and decrease actions may have.
void notifyAnnotatedScrollBarActionsChanged(QWidget* bar);
// A value change carrying the bar's current value.
void notifyAnnotatedScrollBarValueChanged(QWidget* bar);

}  // namespace fluent::scrolling::detail
