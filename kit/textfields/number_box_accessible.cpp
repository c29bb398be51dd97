/*
 * Gives a NumberBox a screen-reader interface that is both a value (current value, range, step,
 * increase and decrease) and an editable text. The factory returns this interface for any
 * NumberBox and nullptr for any other object. installNumberBoxAccessibleFactory registers that
 * factory through installAccessibleFactoryOnce. The box is held in a QPointer, so each query
 * checks it first. A destroyed box, or a value that is not finite, gives an empty QVariant,
 * "Invalid value" or a refusal. Writes are allowed only when usable(), which defers to the
 * adapter's writable().
 */
#include "kit/textfields/number_box_accessible.h"

#include <QCoreApplication>
#include <QPointer>
#include <cmath>

#include "kit/accessibility/accessible_factory.h"
#include "kit/accessibility/value_accessible_adapter.h"
#include "kit/textfields/line_edit_text_accessible.h"
#include "kit/textfields/number_box.h"

namespace fluent::textfields::detail {

namespace {

// Both bases wrap the same box. interface_cast decides which base answers each interface request.
class NumberBoxAccessible : public accessibility::detail::ValueAccessibleAdapter, public LineEditTextAccessible {
public:
    explicit NumberBoxAccessible(NumberBox* box)
        : ValueAccessibleAdapter(box, QAccessible::SpinBox), LineEditTextAccessible(box), m_box(box) {}

    // QAccessibleInterface
    QString text(QAccessible::Text kind) const override {
        // The adapter's name is used when set. Otherwise an unlabeled box announces its header.
        if (kind == QAccessible::Name) {
            const QString name = ValueAccessibleAdapter::text(kind);
            if (name.isEmpty() && m_box) return m_box->header();
            return name;
        }
        // Value is routed through valueText, so readers hear the box's displayed text rather than
        // the raw double, or "Invalid value" when it is not finite.
        if (kind == QAccessible::Value) return valueText();
        return ValueAccessibleAdapter::text(kind);
    }

    // A written value goes into the box as text, the same way typed text would, rather than being
    // converted to a number here. Other kinds, or a box that is not writable, fall back to
    // QAccessibleObject.
    void setText(QAccessible::Text kind, const QString& text) override {
        if (kind == QAccessible::Value && usable()) {
            m_box->setText(text);
            return;
        }
        QAccessibleObject::setText(kind, text);
    }

    // The text and editable-text interfaces come from the LineEditTextAccessible subobject. The
    // static_cast yields that subobject's address. All other interface types go to the value
    // adapter.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
        return ValueAccessibleAdapter::interface_cast(type);
    }

    // Value adapter
    bool isReadOnly() const override { return !m_box || m_box->isReadOnly(); }
    // NaN or an infinite value reports as invalid.
    bool isInvalid() const override { return !m_box || !std::isfinite(m_box->value()); }
    // Increasing is possible when the box wraps, when the value is not finite (step() then picks a
    // base), when the maximum is unbounded, or when the value is below the maximum. For example,
    // value 10 with maximum 10 and no wrapping gives false.
    bool canIncrease() const override {
        if (!usable()) return false;
        const double v = m_box->value();
        return m_box->wraps() || !std::isfinite(v) || !std::isfinite(m_box->maximum()) || m_box->maximum() > v;
    }
    // Mirrors canIncrease against the minimum.
    bool canDecrease() const override {
        if (!usable()) return false;
        const double v = m_box->value();
        return m_box->wraps() || !std::isfinite(v) || !std::isfinite(m_box->minimum()) || v > m_box->minimum();
    }
    // A wrapping box steps through stepBy, so its own wrap logic applies. Otherwise a non-finite
    // value is first replaced by 0 if the range holds 0, else by the bound nearest zero. For
    // example, range [5, 20], value NaN, smallChange 1 and one step give setValue(6).
    void step(int steps) override {
        if (!usable()) return;
        if (m_box->wraps()) {
            m_box->stepBy(steps * m_box->smallChange());
            return;
        }
        double base = m_box->value();
        if (!std::isfinite(base)) {
            const double lo = m_box->minimum();
            const double hi = m_box->maximum();
            if (lo <= 0 && 0 <= hi)
                base = 0;
            else if (lo > 0)
                base = lo;
            else
                base = hi;
        }
        m_box->setValue(base + steps * m_box->smallChange());
    }
    QString valueText() const override {
        if (m_box && std::isfinite(m_box->value())) return m_box->text();
        return QCoreApplication::translate("NumberBoxAccessibility", "Invalid value");
    }

    // QAccessibleValueInterface
    QVariant currentValue() const override {
        if (m_box && std::isfinite(m_box->value())) return QVariant(m_box->value());
        return QVariant();
    }
    // Text that is not numeric, or a non-finite number, is ignored silently.
    void setCurrentValue(const QVariant& value) override {
        if (!usable()) return;
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (ok && std::isfinite(v)) m_box->setValue(v);
    }
    // An infinite bound is reported as no bound.
    QVariant maximumValue() const override {
        if (m_box && std::isfinite(m_box->maximum())) return QVariant(m_box->maximum());
        return QVariant();
    }
    QVariant minimumValue() const override {
        if (m_box && std::isfinite(m_box->minimum())) return QVariant(m_box->minimum());
        return QVariant();
    }
    QVariant minimumStepSize() const override { return m_box ? QVariant(m_box->smallChange()) : QVariant(); }

private:
    bool usable() const { return writable(); }

    // Turns null when the box is destroyed, which every accessor checks.
    QPointer<NumberBox> m_box;
};

// Returns nullptr for objects that are not NumberBox, so other factories can handle them.
QAccessibleInterface* numberBoxAccessibleFactory(const QString&, QObject* object) {
    if (auto* box = dynamic_cast<NumberBox*>(object)) return new NumberBoxAccessible(box);
    return nullptr;
}

}  // namespace

void installNumberBoxAccessibleFactory() {
    accessibility::detail::installAccessibleFactoryOnce<&numberBoxAccessibleFactory>();
}

}  // namespace fluent::textfields::detail
