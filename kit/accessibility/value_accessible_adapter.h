#pragma once

// Common base of every kit accessible whose widget shows a value that a user
// can step up and down (number box, hue bar, rating, picker columns, progress).

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

namespace fluent::accessibility::detail {

class ValueAccessibleAdapter : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    ValueAccessibleAdapter(QWidget* widget, QAccessible::Role role);
    ~ValueAccessibleAdapter() override;

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    virtual bool isReadOnly() const = 0;
    virtual bool isBusy() const { return false; }
    virtual bool isAnimated() const { return false; }
    virtual bool isInvalid() const { return false; }
    virtual bool isEditable() const { return !isReadOnly(); }
    virtual bool canIncrease() const { return false; }
    virtual bool canDecrease() const { return false; }
    // Called with +1 or -1 only; what a step is belongs to the subclass.
    virtual void step(int steps) { (void)steps; }
    virtual QString valueText() const { return currentValue().toString(); }
};

}  // namespace fluent::accessibility::detail
