/*
 * Provides the accessibility interfaces for date and time pickers and their wheel columns.
 * pickerAccessibleFactory picks the interface from the object's type. The button reports expanded
 * state, its open actions and a Controller link to its flyout. Columns act as spin boxes backed by
 * PickerColumnAccessibilityHost. The notify helpers send value and expanded-state events that
 * these interfaces describe.
 */
#include "kit/date_time/picker_accessible.h"

#include <QAccessibleWidget>
#include <QCoreApplication>

#include "kit/accessibility/accessible_events.h"
#include "kit/accessibility/accessible_factory.h"
#include "kit/accessibility/value_accessible_adapter.h"
#include "kit/date_time/date_picker.h"
#include "kit/date_time/date_picker_flyout.h"
#include "kit/date_time/picker_column_accessibility_host.h"
#include "kit/date_time/time_picker.h"
#include "kit/date_time/time_picker_flyout.h"

namespace fluent::date_time::detail {

namespace {

namespace events = accessibility::detail;

// All spoken strings share the "PickerAccessibility" translation context.
QString tr(const char* text) {
    return QCoreApplication::translate("PickerAccessibility", text);
}

// A picker button: a button with a menu whose value is the spoken date.
class PickerRootAccessible : public QAccessibleWidget {
public:
    explicit PickerRootAccessible(QWidget* picker) : QAccessibleWidget(picker, QAccessible::ButtonMenu) {}

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override {
        auto result = QAccessibleWidget::relations(match);
        // Only the Controller relation gets extra work. Other requests return the base result
        // unchanged.
        if (!match.testFlag(QAccessible::Controller) || !widget()) return result;
        const QString flyoutName =
            datePicker() ? QStringLiteral("DatePickerFlyout") : QStringLiteral("TimePickerFlyout");
        // An open popup moves itself into the window's overlay layer, so the
        // picker's own flyout is asked for when it is no longer a descendant.
        QWidget* flyout = widget()->findChild<QWidget*>(flyoutName);
        if (!flyout && datePicker()) flyout = datePicker()->flyout();
        if (!flyout && timePicker()) flyout = timePicker()->flyout();
        if (flyout) {
            if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(flyout))
                result.append({iface, QAccessible::Controller});
        }
        return result;
    }

    QString text(QAccessible::Text kind) const override {
        // An explicitly set name or value takes priority over the generated text.
        const QString base = QAccessibleWidget::text(kind);
        if (!base.isEmpty()) return base;
        if (kind == QAccessible::Name) return datePicker() ? tr("Date picker") : tr("Time picker");
        if (kind == QAccessible::Value)
            return datePicker() ? datePickerValueText(datePicker()) : timePickerValueText(timePicker());
        return base;
    }

    QAccessible::State state() const override {
        QAccessible::State st = QAccessibleWidget::state();
        // Reads the "dropDownOpen" property by name, so renaming that property makes the button
        // always report collapsed.
        const bool open = widget() && widget()->property("dropDownOpen").toBool();
        st.expanded = open;
        st.collapsed = !open;
        st.expandable = true;
        st.hasPopup = true;
        return st;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        // A disabled picker offers no press or show-menu action, and doAction refuses them as
        // well.
        if (widget() && widget()->isEnabled()) {
            for (const QString& name : {pressAction(), showMenuAction()})
                if (!names.contains(name)) names.append(name);
        }
        return names;
    }

    void doAction(const QString& name) override {
        if (widget() && widget()->isEnabled() && (name == pressAction() || name == showMenuAction())) {
            // Calls openPicker by name through the meta-object system, so it must stay invokable
            // under that name.
            QMetaObject::invokeMethod(widget(), "openPicker");
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == pressAction()) return {QStringLiteral("Space"), QStringLiteral("Enter")};
        if (name == showMenuAction()) return {QStringLiteral("Alt+Down"), QStringLiteral("F4")};
        return QAccessibleWidget::keyBindingsForAction(name);
    }

private:
    DatePicker* datePicker() const { return qobject_cast<DatePicker*>(object()); }
    TimePicker* timePicker() const { return qobject_cast<TimePicker*>(object()); }
};

// A wheel column: a spin box whose Down key increases and Up key decreases.
class PickerColumnAccessible : public accessibility::detail::ValueAccessibleAdapter {
public:
    explicit PickerColumnAccessible(PickerColumnAccessibilityHost* host)
        : ValueAccessibleAdapter(host->columnWidget(), QAccessible::SpinBox), m_host(host) {}

    QString text(QAccessible::Text kind) const override {
        const QString result = ValueAccessibleAdapter::text(kind);
        if (kind == QAccessible::Name && result.isEmpty() && m_host) return m_host->columnAccessibleName();
        return result;
    }
    bool isReadOnly() const override { return false; }
    // Stepping is allowed only when the widget is enabled and the host reports that a step of one
    // is possible.
    bool canIncrease() const override { return usable() && m_host->columnCanStep(1); }
    bool canDecrease() const override { return usable() && m_host->columnCanStep(-1); }
    void step(int steps) override {
        if (m_host) m_host->columnStepBy(steps);
    }
    QString valueText() const override { return m_host ? m_host->columnValueText() : QString(); }
    QVariant currentValue() const override { return m_host ? m_host->columnCurrentValue() : QVariant(); }
    void setCurrentValue(const QVariant& value) override {
        if (m_host && widget() && widget()->isEnabled()) m_host->setColumnCurrentValue(value);
    }
    QVariant maximumValue() const override { return m_host ? m_host->columnMaximumValue() : QVariant(); }
    QVariant minimumValue() const override { return m_host ? m_host->columnMinimumValue() : QVariant(); }
    QVariant minimumStepSize() const override { return m_host ? m_host->columnMinimumStepSize() : QVariant(); }
    QStringList keyBindingsForAction(const QString& name) const override {
        // Matches the wheel's direction: Down moves to the next, larger item.
        if (name == increaseAction()) return {QStringLiteral("Down")};
        if (name == decreaseAction()) return {QStringLiteral("Up")};
        return ValueAccessibleAdapter::keyBindingsForAction(name);
    }

private:
    bool usable() const { return m_host && widget() && widget()->isEnabled(); }

    PickerColumnAccessibilityHost* m_host;
};

}  // namespace

QAccessibleInterface* pickerAccessibleFactory(const QString&, QObject* object) {
    // Date pickers are checked first, then time pickers, then column hosts. Any other object gets
    // nullptr.
    if (auto* picker = dynamic_cast<DatePicker*>(object)) return new PickerRootAccessible(picker);
    if (auto* picker = dynamic_cast<TimePicker*>(object)) return new PickerRootAccessible(picker);
    if (auto* host = dynamic_cast<PickerColumnAccessibilityHost*>(object)) return new PickerColumnAccessible(host);
    return nullptr;
}

void installPickerAccessibleFactory() {
    events::installAccessibleFactoryOnce<&pickerAccessibleFactory>();
}

QString datePickerValueText(const DatePicker* picker) {
    if (!picker || !picker->selectedDate().isValid()) return tr("No date selected");
    QStringList parts;
    // Joins the visible cells in Month, Day, Year order with spaces, for example "March 5 2026"
    // with the default formats.
    for (DatePicker::DateField field : picker->visibleFields()) parts.append(picker->fieldText(field));
    return parts.join(u' ');
}

QString timePickerValueText(const TimePicker* picker) {
    if (!picker || !picker->selectedTime().isValid()) return tr("No time selected");
    QStringList parts{picker->fieldText(TimePicker::TimeField::Hour), picker->fieldText(TimePicker::TimeField::Minute)};
    // The period cell is spoken only on a twelve-hour clock.
    if (picker->clockIdentifier() == TimePicker::ClockIdentifier::TwelveHourClock)
        parts.append(picker->fieldText(TimePicker::TimeField::Period));
    return parts.join(u' ');
}

void notifyPickerValueChanged(QObject* picker) {
    if (!picker) return;
    QString text;
    // For an object that is neither picker, the event is still sent, with empty text.
    if (auto* date = qobject_cast<DatePicker*>(picker))
        text = datePickerValueText(date);
    else if (auto* time = qobject_cast<TimePicker*>(picker))
        text = timePickerValueText(time);
    events::notifyValueChanged(picker, QVariant(text));
}

void notifyPickerExpandedChanged(QObject* picker) {
    if (!picker) return;
    events::notifyExpandedStateChanged(picker);
    // Also sends ActionChanged, since the actions offered depend on whether the flyout is open.
    events::notifyAccessibleEvent(picker, QAccessible::ActionChanged);
}

void notifyPickerColumnValueChanged(QWidget* column) {
    // A widget that is not a column host gets no event.
    auto* host = dynamic_cast<PickerColumnAccessibilityHost*>(column);
    if (!host) return;
    events::notifyValueChanged(column, host->columnCurrentValue());
}

}  // namespace fluent::date_time::detail
