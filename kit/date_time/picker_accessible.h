#pragma once

// Accessibles of the date and time pickers (a button with a menu whose value is
// the spoken date) and of their wheel columns (spin boxes), and the
// notifications the pickers and flyouts post.

class QAccessibleInterface;
class QObject;
class QString;
class QWidget;

namespace fluent::date_time {
class DatePicker;
class TimePicker;
}  // namespace fluent::date_time

namespace fluent::date_time::detail {

QAccessibleInterface* pickerAccessibleFactory(const QString& key, QObject* object);
void installPickerAccessibleFactory();

// "No date selected", or the visible cells' texts joined by spaces.
QString datePickerValueText(const DatePicker* picker);
// "No time selected", or hour, minute (and period on the twelve-hour clock) joined by spaces.
QString timePickerValueText(const TimePicker* picker);

void notifyPickerValueChanged(QObject* picker);
void notifyPickerExpandedChanged(QObject* picker);
void notifyPickerColumnValueChanged(QWidget* column);

}  // namespace fluent::date_time::detail
