/*
 * Supplies accessibility interfaces for the colour picker and three of its painted children, and
 * the change notifications the picker sends. One factory, installed once, gives the picker a
 * colour-chooser interface and chooses a child's interface by the object name buildChildren set.
 * It returns nothing for any other widget. Every interface finds its picker by walking up the
 * parent chain, reading live state and reporting nothing when no picker is found. The hue bar is
 * exposed as a 0–359 degree slider and the spectrum as a chooser with brightness actions; both
 * write through setHue and setSaturationValue.
 */
#include "kit/basicinput/composite/color_picker_accessible.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "kit/accessibility/accessible_events.h"
#include "kit/accessibility/accessible_factory.h"
#include "kit/accessibility/value_accessible_adapter.h"
#include "kit/basicinput/composite/color_picker.h"

namespace fluent::basicinput::detail {

namespace {

constexpr char kContext[] = "ColorPickerAccessibility";

QString translated(const char* text) {
    return QCoreApplication::translate(kContext, text);
}

// Starts at the widget itself, so it finds the picker from the picker or from any descendant.
ColorPicker* pickerAround(QWidget* w) {
    for (; w; w = w->parentWidget()) {
        if (auto* picker = dynamic_cast<ColorPicker*>(w)) return picker;
    }
    return nullptr;
}

QString colorText(const ColorPicker* picker) {
    if (!picker || !picker->color().isValid()) return QString();
    return colorHexText(picker->color(), picker->alphaEnabled());
}

QString spectrumValueText(const ColorPicker* picker) {
    if (!picker) return QString();
    // Rounded percentages: saturation 0.5 and value 0.25 read "Saturation 50%, brightness 25%".
    return translated("Saturation %1%, brightness %2%")
        .arg(std::lround(picker->saturation() * 100))
        .arg(std::lround(picker->value() * 100));
}

int hueDegrees(const ColorPicker* picker) {
    // Maps hue 0..1 onto 0..359, the range the hue bar's keys step by. Hue 0.5 gives lround(179.5)
    // = 180.
    return int(std::lround(picker->hue() * 359));
}

class ColorPickerAccessible : public QAccessibleWidget {
public:
    explicit ColorPickerAccessible(ColorPicker* picker) : QAccessibleWidget(picker, QAccessible::ColorChooser) {}
    QString text(QAccessible::Text kind) const override {
        // Text set on the widget, such as an explicit accessible name, takes precedence. The
        // defaults fill in only an empty name or value.
        const QString base = QAccessibleWidget::text(kind);
        if (!base.isEmpty()) return base;
        if (kind == QAccessible::Name) return translated("Color picker");
        if (kind == QAccessible::Value) return colorText(pickerAround(widget()));
        return base;
    }
};

class HueBarAccessible : public accessibility::detail::ValueAccessibleAdapter {
public:
    explicit HueBarAccessible(QWidget* bar) : ValueAccessibleAdapter(bar, QAccessible::Slider) {}

    QString text(QAccessible::Text kind) const override {
        const QString base = ValueAccessibleAdapter::text(kind);
        if (base.isEmpty() && kind == QAccessible::Name) return translated("Hue");
        return base;
    }
    bool isReadOnly() const override { return false; }
    // Both directions are offered whenever a picker is found and the bar is enabled, because
    // stepping wraps instead of stopping.
    bool canIncrease() const override { return usable(); }
    bool canDecrease() const override { return usable(); }
    void step(int n) override {
        ColorPicker* picker = pickerAround(widget());
        if (!picker) return;
        // A step past either end lands exactly on the opposite end: 359 + 1 gives 0, 0 − 1 gives
        // 359, and 355 + 10 also gives 0.
        int d = hueDegrees(picker) + n;
        if (d < 0) d = 359;
        if (d > 359) d = 0;
        picker->setHue(d / 359.0);
    }
    QString valueText() const override {
        const QVariant v = currentValue();
        return v.isValid() ? translated("%1 degrees").arg(v.toInt()) : QString();
    }
    QVariant currentValue() const override {
        ColorPicker* picker = pickerAround(widget());
        return picker ? QVariant(hueDegrees(picker)) : QVariant();
    }
    void setCurrentValue(const QVariant& value) override {
        ColorPicker* picker = pickerAround(widget());
        // Ignored when the bar is disabled or the value is not an integer. Out-of-range degrees
        // clamp, so 400 sets hue 1.
        if (!picker || !widget()->isEnabled()) return;
        bool ok = false;
        const int degrees = value.toInt(&ok);
        if (!ok) return;
        picker->setHue(std::clamp(degrees, 0, 359) / 359.0);
    }
    QVariant maximumValue() const override { return 359; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    bool usable() const { return pickerAround(widget()) && widget()->isEnabled(); }
};

class SpectrumAccessible : public QAccessibleWidget {
public:
    explicit SpectrumAccessible(QWidget* spectrum) : QAccessibleWidget(spectrum, QAccessible::ColorChooser) {}

    QString text(QAccessible::Text kind) const override {
        const QString base = QAccessibleWidget::text(kind);
        if (!base.isEmpty()) return base;
        if (kind == QAccessible::Name) return translated("Saturation and brightness");
        if (kind == QAccessible::Value) return spectrumValueText(pickerAround(widget()));
        return base;
    }
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        ColorPicker* picker = pickerAround(widget());
        if (!picker || !widget()->isEnabled()) return names;
        // Each action is offered only while it can move the value: increase while value is below
        // 1, decrease while it is above 0. Each action moves value by 0.01 and leaves saturation
        // unchanged.
        if (picker->value() < 1 && !names.contains(increaseAction())) names << increaseAction();
        if (picker->value() > 0 && !names.contains(decreaseAction())) names << decreaseAction();
        return names;
    }
    void doAction(const QString& name) override {
        ColorPicker* picker = pickerAround(widget());
        if (picker && widget()->isEnabled()) {
            if (name == increaseAction()) {
                picker->setSaturationValue(picker->saturation(), std::min(1.0, picker->value() + 0.01));
                return;
            }
            if (name == decreaseAction()) {
                picker->setSaturationValue(picker->saturation(), std::max(0.0, picker->value() - 0.01));
                return;
            }
        }
        // Other actions, and these two when disabled or without a picker, fall back to the default
        // handling.
        QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        // These match the Up and Down keys that ColorSpectrumWidget handles.
        if (name == increaseAction()) return {QStringLiteral("Up")};
        if (name == decreaseAction()) return {QStringLiteral("Down")};
        return QAccessibleWidget::keyBindingsForAction(name);
    }
};

class PreviewAccessible : public QAccessibleWidget {
public:
    explicit PreviewAccessible(QWidget* pane) : QAccessibleWidget(pane, QAccessible::Graphic) {}
    QString text(QAccessible::Text kind) const override {
        const QString base = QAccessibleWidget::text(kind);
        if (!base.isEmpty()) return base;
        if (kind == QAccessible::Name) return translated("Selected color");
        if (kind == QAccessible::Value) return colorText(pickerAround(widget()));
        return base;
    }
};

QAccessibleInterface* colorPickerAccessibleFactory(const QString&, QObject* object) {
    // The picker itself is matched first. A child qualifies only if it lies inside a picker and
    // has one of the known object names. Returning nullptr leaves every other widget to other
    // factories or the default interface.
    if (auto* picker = dynamic_cast<ColorPicker*>(object)) return new ColorPickerAccessible(picker);
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !pickerAround(widget)) return nullptr;
    const QString name = widget->objectName();
    if (name == QLatin1String("ColorPicker.HueBar")) return new HueBarAccessible(widget);
    if (name == QLatin1String("ColorPicker.Spectrum")) return new SpectrumAccessible(widget);
    if (name == QLatin1String("ColorPicker.PreviewPane")) return new PreviewAccessible(widget);
    return nullptr;
}

}  // namespace

void installColorPickerAccessibleFactory() {
    accessibility::detail::installAccessibleFactoryOnce<&colorPickerAccessibleFactory>();
}

void notifyColorPickerValueChanged(QObject* object) {
    if (!object) return;
    // An object that is not a picker yields an empty value text from colorText.
    auto* picker = dynamic_cast<ColorPicker*>(object);
    const QString text = colorText(picker);
    // The guard skips the preview notification if the object was destroyed while the first
    // notification ran. The preview pane receives the same hex text as the picker.
    QPointer<QObject> guard(object);
    accessibility::detail::notifyValueChanged(object, QVariant(text));
    if (!guard) return;
    if (QWidget* pane = object->findChild<QWidget*>(QStringLiteral("ColorPicker.PreviewPane")))
        accessibility::detail::notifyValueChanged(pane, QVariant(text));
}

void notifyHueBarValueChanged(QWidget* hueBar) {
    if (!hueBar) return;
    ColorPicker* picker = pickerAround(hueBar);
    // Sends the hue in degrees, or an invalid variant when no picker is found.
    accessibility::detail::notifyValueChanged(hueBar, picker ? QVariant(hueDegrees(picker)) : QVariant());
}

void notifySpectrumValueChanged(QWidget* spectrum) {
    if (!spectrum) return;
    accessibility::detail::notifyValueChanged(spectrum, QVariant(spectrumValueText(pickerAround(spectrum))));
}

}  // namespace fluent::basicinput::detail
