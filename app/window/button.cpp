/*
 * Draws the application's push buttons, with the object name deciding everything. Setting a name
 * picks the kit style through applyStyleForName. At paint time, "navButton" and "primary" buttons
 * are painted here with colours looked up by interaction state, and any other name falls back to
 * the kit's painting. Sidebar text is placed by contentRect, and paintEvent reuses that rectangle
 * for its text.
 */
#include "app/window/button.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace tovask::ui {

namespace {

const QString kNavButtonName = QStringLiteral("navButton");
const QString kPrimaryName = QStringLiteral("primary");

// Colours for one state of a button painted here; bar asks for the 3 px accent strip at the left
// edge and is set only for the current sidebar page.
struct StateColours {
    QColor fill;
    QColor text;
    QColor stroke;  // transparent: none
    bool bar = false;
};

// The sidebar: quiet at rest, a lighter plate under the pointer, and the
// current page in white on the tinted plate with the accent bar at the left.
StateColours navColours(fluent::basicinput::Button::InteractionState state, bool active) {
    using B = fluent::basicinput::Button;
    // Disabled is tested before active, so a disabled current page loses its plate and its bar.
    if (state == B::Disabled) return {Qt::transparent, QColor(0x6E, 0x6E, 0x77), Qt::transparent};
    if (active) return {QColor(0x32, 0x17, 0x1F), QColor(0xFF, 0xFF, 0xFF), Qt::transparent, true};
    if (state == B::Hover || state == B::Pressed) return {QColor(0x1B, 0x1B, 0x20), QColor(0xF7, 0xF7, 0xF8), Qt::transparent};
    return {Qt::transparent, QColor(0xA9, 0xA9, 0xB2), Qt::transparent};
}

// Fill and stroke are equal in every enabled state, so the 1 px outline stands apart from the fill
// only when disabled; default covers rest and any state not listed.
StateColours primaryColours(fluent::basicinput::Button::InteractionState state) {
    using B = fluent::basicinput::Button;
    switch (state) {
    case B::Disabled:
        return {QColor(0x34, 0x1B, 0x22), QColor(0x80, 0x61, 0x6A), QColor(0x49, 0x21, 0x2C)};
    case B::Pressed:
        return {QColor(0xD9, 0x1F, 0x45), Qt::white, QColor(0xD9, 0x1F, 0x45)};
    case B::Hover:
        return {QColor(0xFF, 0x47, 0x6A), Qt::white, QColor(0xFF, 0x47, 0x6A)};
    default:
        return {QColor(0xFF, 0x2D, 0x55), Qt::white, QColor(0xFF, 0x2D, 0x55)};
    }
}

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
    // Only later renames reach applyStyleForName, so the style follows whatever name the caller
    // sets after construction.
    connect(this, &QObject::objectNameChanged, this, [this](const QString& name) { applyStyleForName(this, name); });
}

QRectF Button::contentRect(const QRectF& inner) const {
    if (objectName() != kNavButtonName) return fluent::basicinput::Button::contentRect(inner);
    const QFontMetrics metrics(font());
    const QString label = text();
    // Text with a line break is measured as a block, whose width is that of its widest line; a
    // single line is measured by its advance.
    const qreal width =
        label.contains(QLatin1Char('\n')) ? metrics.size(0, label).width() : metrics.horizontalAdvance(label);
    return QRectF(inner.left() + 15, inner.top(), width, inner.height());
}

void Button::paintEvent(QPaintEvent* event) {
    const bool nav = objectName() == kNavButtonName;
    if (!nav && objectName() != kPrimaryName) return fluent::basicinput::Button::paintEvent(event);
    const InteractionState state = fluent::basicinput::effectiveButtonState(this, interactionState());
    const StateColours colours = nav ? navColours(state, property("active").toBool()) : primaryColours(state);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole(rect());
    if (nav) {
        painter.fillRect(whole, colours.fill);
        if (colours.bar) painter.fillRect(QRectF(0, 0, 3, height()), QColor(0xFF, 0x2D, 0x55));
    } else {
        // Inset by half a pixel so the 1 px antialiased stroke lies inside the widget instead of
        // being half clipped at its edges.
        const QPainterPath shape = fluent::basicinput::buttonShapePath(whole.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadii());
        painter.setPen(QPen(colours.stroke, 1.0));
        painter.setBrush(colours.fill);
        painter.drawPath(shape);
    }
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(colours.text);
    // For sidebar buttons this is the rectangle starting 15 px in; for primary buttons it is the
    // kit's own content rectangle, with the text centred.
    const QRectF content = contentRect(whole);
    const int alignment = nav ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    painter.drawText(content, alignment, text());
}

}  // namespace tovask::ui
