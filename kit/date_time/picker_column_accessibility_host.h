#pragma once

// How the picker accessibles read and drive one wheel column.

#include <QString>
#include <QVariant>

class QWidget;

namespace fluent::date_time::detail {

class PickerColumnAccessibilityHost {
public:
    virtual ~PickerColumnAccessibilityHost() = default;

    virtual QWidget* columnWidget() = 0;
    virtual QString columnAccessibleName() const = 0;
    virtual QString columnValueText() const = 0;
    // An int; invalid when there is no value.
    virtual QVariant columnCurrentValue() const = 0;
    virtual QVariant columnMinimumValue() const = 0;
    virtual QVariant columnMaximumValue() const = 0;
    virtual QVariant columnMinimumStepSize() const = 0;
    virtual bool columnCanStep(int delta) const = 0;
    virtual void columnStepBy(int delta) = 0;
    virtual void setColumnCurrentValue(const QVariant& value) = 0;
};

}  // namespace fluent::date_time::detail
