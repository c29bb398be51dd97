/*
 * Paints a plain or rounded rectangle in the current effective colour. It either swallows mouse
 * and wheel events (modal) or passes them on (non-modal). Each setter stores its value and
 * schedules a repaint only when the value really changes.
 */
#include "kit/overlay/overlay_scrim.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <cmath>

namespace fluent::overlay {

OverlayScrim::OverlayScrim(QWidget* parent, const QString& objectName) : QWidget(parent) {
    // With no system background and no autofill, unpainted pixels show what lies underneath, so a
    // scrim that does not dim is fully see-through.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    // Explicitly false because m_modal starts true, and a modal scrim must receive the mouse.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (!objectName.isEmpty()) setObjectName(objectName);
}

void OverlayScrim::setModalAndDim(bool modal, bool dim) {
    m_modal = modal;
    m_dim = dim;
    // A non-modal scrim becomes transparent to the mouse, so Qt delivers clicks to the widgets
    // beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents, !modal);
    update();
}

void OverlayScrim::setProgress(double progress) {
    // For example, 1.7 becomes 1.0 and -0.2 becomes 0.0.
    progress = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    if (std::abs(progress - m_progress) <= 1e-4) return;
    m_progress = progress;
    update();
}

void OverlayScrim::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    update();
}

void OverlayScrim::setCornerRadius(int radius) {
    // Any radius below 1, including a negative one, is stored as 0, which means square corners.
    radius = radius < 1 ? 0 : radius;
    if (radius == m_cornerRadius) return;
    m_cornerRadius = radius;
    update();
}

QColor OverlayScrim::effectiveColor() const {
    if (!m_dim) return {};
    const SmokeSpec smoke = smokeSpec();
    QColor c = m_color.isValid() ? m_color : smoke.color;
    // A custom colour supplies its own alpha as the opacity. For example, alpha 0.4 at progress
    // 0.5 paints with alpha 0.2.
    const double opacity = m_color.isValid() ? m_color.alphaF() : smoke.opacity;
    c.setAlphaF(float(opacity * m_progress));
    return c;
}

void OverlayScrim::paintEvent(QPaintEvent*) {
    const QColor c = effectiveColor();
    // An invalid colour, returned when the scrim is not dim, means nothing is painted.
    if (!c.isValid()) return;
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(c);
    if (m_cornerRadius >= 1) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    } else {
        painter.drawRect(rect());
    }
}

void OverlayScrim::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        QPointer<OverlayScrim> self(this);
        // Accepted up front: if a receiver deletes the scrim, Qt must not carry the
        // press on through the deleted widget to its parent.
        event->accept();
        emit pressed(event->globalPosition().toPoint());
        if (!self) return;
    }
    // Non-left presses, and left presses whose scrim is still alive, are accepted only when modal;
    // an ignored event goes on to the parent.
    event->setAccepted(m_modal);
}

void OverlayScrim::mouseReleaseEvent(QMouseEvent* event) {
    event->setAccepted(m_modal);
}

void OverlayScrim::mouseMoveEvent(QMouseEvent* event) {
    event->setAccepted(m_modal);
}

void OverlayScrim::wheelEvent(QWheelEvent* event) {
    event->setAccepted(m_modal);
}

}  // namespace fluent::overlay
