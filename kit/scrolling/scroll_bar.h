#pragma once

// The kit's overlay scroll bar: transparent at rest, fades in when the value
// changes or the pointer enters or presses it, fades out after a short idle
// time. Draws a pill-shaped thumb, and a pill-shaped track while hovered or pressed.

#include <QMargins>
#include <QScrollBar>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

class QPropertyAnimation;
class QTimer;

namespace fluent::scrolling {

class ScrollBar : public QScrollBar, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(int thickness READ thickness WRITE setThickness NOTIFY thicknessChanged)
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)
public:
    explicit ScrollBar(QWidget* parent = nullptr);
    ScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~ScrollBar() override;

    int thickness() const { return m_thickness; }
    double opacity() const { return m_opacity; }
    int minimumThumbLength() const { return m_minimumThumbLength; }
    // Inset of the thumb's lane inside the track (left, top, right, bottom).
    QMargins thumbInsets() const { return m_thumbInsets; }
    bool isHovered() const { return m_hovered; }
    bool isPressed() const { return m_pressed; }

    void setThickness(int thickness);
    // Clamped to 0..1; written by the fade animation.
    void setOpacity(double opacity);

    QPropertyAnimation* fadeAnimation() const { return m_fadeAnimation; }
    QTimer* idleTimer() const { return m_idleTimer; }

    // The thumb in widget coordinates for the current value and geometry.
    QRectF thumbRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

signals:
    void thicknessChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setUp();
    void ensureFadeObjects();
    void reveal();
    void fadeOut();
    void animateTo(double target);
    // After hover or press ends, the bar fades out again after the idle time.
    void rearmIdle();
    bool canReveal() const { return isEnabled() && minimum() < maximum(); }

    int m_thickness = 7;
    int m_minimumThumbLength = 16;
    QMargins m_thumbInsets{1, 1, 1, 1};
    bool m_hovered = false;
    bool m_pressed = false;
    double m_opacity = 0.0;
    QPropertyAnimation* m_fadeAnimation = nullptr;
    QTimer* m_idleTimer = nullptr;
};

}  // namespace fluent::scrolling
