#include "kit/overlay/overlay_scrim.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <cmath>

namespace fluent::overlay {

OverlayScrim::OverlayScrim(QWidget* parent, const QString& objectName) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (!objectName.isEmpty()) setObjectName(objectName);
}

void OverlayScrim::setModalAndDim(bool modal, bool dim) {
    modal_ = modal;
    dim_ = dim;
    setAttribute(Qt::WA_TransparentForMouseEvents, !modal);
    update();
}

void OverlayScrim::setProgress(double progress) {
    progress = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    if (std::abs(progress - progress_) <= 1e-4) return;
    progress_ = progress;
    update();
}

void OverlayScrim::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void OverlayScrim::setCornerRadius(int radius) {
    radius = radius < 1 ? 0 : radius;
    if (radius == cornerRadius_) return;
    cornerRadius_ = radius;
    update();
}

QColor OverlayScrim::effectiveColor() const {
    if (!dim_) return {};
    const SmokeSpec smoke = smokeSpec();
    QColor c = color_.isValid() ? color_ : smoke.color;
    const double opacity = color_.isValid() ? color_.alphaF() : smoke.opacity;
    c.setAlphaF(float(opacity * progress_));
    return c;
}

void OverlayScrim::paintEvent(QPaintEvent*) {
    const QColor c = effectiveColor();
    if (!c.isValid()) return;
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(c);
    if (cornerRadius_ >= 1) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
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
    event->setAccepted(modal_);
}

void OverlayScrim::mouseReleaseEvent(QMouseEvent* event) {
    event->setAccepted(modal_);
}

void OverlayScrim::mouseMoveEvent(QMouseEvent* event) {
    event->setAccepted(modal_);
}

void OverlayScrim::wheelEvent(QWheelEvent* event) {
    event->setAccepted(modal_);
}

}  // namespace fluent::overlay
