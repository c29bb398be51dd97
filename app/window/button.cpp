#include "app/window/button.h"

#include <QFontMetrics>

namespace tovask::ui {

namespace {

const QString kNavButtonName = QStringLiteral("navButton");

// Callers only name a button; the kit style follows. Other names keep the style they have.
void applyStyleForName(fluent::basicinput::Button* button, const QString& name) {
    using Style = fluent::basicinput::Button;
    if (name == QLatin1String("primary") || name == QLatin1String("saveNaming"))
        button->setFluentStyle(Style::Accent);
    else if (name == kNavButtonName || name == QLatin1String("namingAdvancedToggle"))
        button->setFluentStyle(Style::Subtle);
}

}  // namespace

Button::Button(const QString& text, QWidget* parent) : fluent::basicinput::Button(text, parent) {
    setMinimumHeight(40);
    connect(this, &QObject::objectNameChanged, this, [this](const QString& name) { applyStyleForName(this, name); });
}

QRectF Button::contentRect(const QRectF& inner) const {
    if (objectName() != kNavButtonName) return fluent::basicinput::Button::contentRect(inner);
    const QFontMetrics metrics(font());
    const QString label = text();
    const qreal width =
        label.contains(QLatin1Char('\n')) ? metrics.size(0, label).width() : metrics.horizontalAdvance(label);
    return QRectF(inner.left() + 15, inner.top(), width, inner.height());
}

}  // namespace tovask::ui
