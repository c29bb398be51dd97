/*
 * Provides one accessibility factory for two widgets. Toggle switches appear as checkable check
 * boxes with a toggle action, and rating controls as sliders that move in half stars. The factory
 * tests the object with dynamic_cast and returns null for anything else, letting Qt ask other
 * factories. installRatingControlToggleSwitchAccessibleFactory registers it through
 * installAccessibleFactoryOnce. Each interface fetches its widget again with qobject_cast on every
 * call, and treats a missing widget as unchecked, read-only or without value.
 */
#include "kit/basicinput/rating_toggle_accessible.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "kit/accessibility/accessible_factory.h"
#include "kit/accessibility/value_accessible_adapter.h"
#include "kit/basicinput/rating_control.h"
#include "kit/basicinput/toggle_switch.h"

namespace fluent::basicinput::detail {

namespace {

class ToggleSwitchAccessible : public QAccessibleWidget {
public:
    explicit ToggleSwitchAccessible(ToggleSwitch* toggle) : QAccessibleWidget(toggle, QAccessible::CheckBox) {}

    QAccessible::State state() const override {
        QAccessible::State st = QAccessibleWidget::state();
        st.checkable = true;
        const ToggleSwitch* t = toggle();
        // Checked mirrors isOn and is false if the widget is gone.
        st.checked = t && t->isOn();
        return st;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        const ToggleSwitch* t = toggle();
        // The toggle action is offered only while the switch is enabled, and never twice if the
        // base list already has it.
        if (t && t->isEnabled() && !names.contains(toggleAction())) names << toggleAction();
        return names;
    }

    void doAction(const QString& name) override {
        ToggleSwitch* t = toggle();
        if (name == toggleAction() && t && t->isEnabled()) {
            t->setIsOn(!t->isOn());
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    QStringList keyBindingsForAction(const QString& name) const override {
        // Space is reported as the key for the toggle action.
        if (name == toggleAction()) return {QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(name);
    }

private:
    ToggleSwitch* toggle() const { return qobject_cast<ToggleSwitch*>(widget()); }
};

// A slider moving in half stars; its value text reads as a fraction of the maximum.
class RatingControlAccessible : public accessibility::detail::ValueAccessibleAdapter {
public:
    explicit RatingControlAccessible(RatingControl* rating) : ValueAccessibleAdapter(rating, QAccessible::Slider) {}

    QString text(QAccessible::Text kind) const override {
        const QString text = ValueAccessibleAdapter::text(kind);
        const RatingControl* r = rating();
        // An empty description falls back to the caption.
        if (kind == QAccessible::Description && text.isEmpty() && r) return r->caption();
        return text;
    }

    bool isReadOnly() const override {
        const RatingControl* r = rating();
        return !r || r->isReadOnly();
    }
    // Unrated counts as 0, so an unrated control can always be increased.
    bool canIncrease() const override { return usable() && rated() < rating()->maxRating(); }
    bool canDecrease() const override {
        const double v = rated();
        // Example: at 0.5 with clearing disabled this is false, since half a star is then the
        // floor.
        return usable() && v > 0 && (v > 0.5 || rating()->isClearEnabled());
    }
    // Only the sign of steps is used; any count moves by one half star. At 0.5, a decrease clears
    // to -1 if allowed and otherwise does nothing.
    void step(int steps) override {
        if (!usable()) return;
        RatingControl* r = rating();
        const double v = rated();
        if (steps > 0) {
            r->setValue(std::min(v + 0.5, double(r->maxRating())));
        } else if (v > 0.5) {
            r->setValue(v - 0.5);
        } else if (r->isClearEnabled()) {
            r->setValue(-1);
        }
    }
    QString valueText() const override {
        const RatingControl* r = rating();
        // Reads as e.g. "3.5 of 5"; the 'g' format prints 3 as "3", not "3.0".
        if (r && r->value() >= 0)
            return QCoreApplication::translate("BasicValueAccessibility", "%1 of %2")
                .arg(QString::number(r->value(), 'g', 12))
                .arg(r->maxRating());
        return QCoreApplication::translate("BasicValueAccessibility", "No rating");
    }

    QVariant currentValue() const override { return rating() ? QVariant(rated()) : QVariant(); }
    void setCurrentValue(const QVariant& value) override {
        if (!usable()) return;
        bool ok = false;
        double x = value.toDouble(&ok);
        if (!ok || !std::isfinite(x)) return;
        RatingControl* r = rating();
        // Held between 0 and maxRating, e.g. 7 becomes 5 with the default maximum.
        x = std::max(std::min(x, double(r->maxRating())), 0.0);
        // Through here a rating is either cleared or at least half a star.
        if (x == 0) x = r->isClearEnabled() ? -1.0 : 0.5;
        r->setValue(x);
    }
    QVariant maximumValue() const override {
        const RatingControl* r = rating();
        return r ? QVariant(r->maxRating()) : QVariant();
    }
    // 0 is reported as the minimum because unrated is presented as 0 through rated().
    QVariant minimumValue() const override { return QVariant(0.0); }
    QVariant minimumStepSize() const override { return QVariant(0.5); }

private:
    RatingControl* rating() const { return qobject_cast<RatingControl*>(widget()); }
    bool usable() const {
        const RatingControl* r = rating();
        return r && r->isEnabled() && !r->isReadOnly();
    }
    // The value with "not rated" as 0.
    double rated() const {
        const RatingControl* r = rating();
        return r ? std::max(r->value(), 0.0) : 0.0;
    }
};

}  // namespace

QAccessibleInterface* ratingControlToggleSwitchAccessibleFactory(const QString&, QObject* object) {
    // Switches are tried first; an object that is neither type gets null.
    if (auto* toggle = dynamic_cast<ToggleSwitch*>(object)) return new ToggleSwitchAccessible(toggle);
    if (auto* rating = dynamic_cast<RatingControl*>(object)) return new RatingControlAccessible(rating);
    return nullptr;
}

void installRatingControlToggleSwitchAccessibleFactory() {
    accessibility::detail::installAccessibleFactoryOnce<&ratingControlToggleSwitchAccessibleFactory>();
}

}  // namespace fluent::basicinput::detail
