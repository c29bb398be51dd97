#pragma once

// The smoke layer under a modal overlay: a child of the host window that dims
// what lies below and takes (or lets through) the mouse.

#include <QColor>
#include <QPoint>
#include <QWidget>

#include "kit/core/fluent_element.h"

namespace fluent::overlay {

class OverlayScrim : public QWidget, public FluentElement {
    Q_OBJECT
    Q_PROPERTY(double progress READ progress WRITE setProgress)
public:
    explicit OverlayScrim(QWidget* parent = nullptr, const QString& objectName = QString());

    bool isModal() const { return m_modal; }
    bool isDim() const { return m_dim; }
    // A non-modal scrim is transparent for mouse events; only a dim one paints.
    void setModalAndDim(bool modal, bool dim);

    double progress() const { return m_progress; }
    // Clamped to 0..1 (NaN gives 0); ignored when within 1e-4 of the stored value.
    void setProgress(double progress);

    QColor color() const { return m_color; }
    // Invalid: the theme's smoke.
    void setColor(const QColor& color);

    int cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(int radius);

    // The colour the scrim fills with now (alpha includes progress); invalid when it paints nothing.
    QColor effectiveColor() const;

    void onThemeChanged() override { update(); }

signals:
    void pressed(QPoint globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool m_modal = true;
    bool m_dim = true;
    double m_progress = 1.0;
    QColor m_color;
    int m_cornerRadius = 0;
};

}  // namespace fluent::overlay
