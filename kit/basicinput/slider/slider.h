#pragma once

// The kit's themed slider: a QSlider whose track, filled part, round thumb
// and tick marks are painted from theme tokens, whose thumb reacts to hover
// and press, and which shows its value in a kit tool tip while dragged.
// Value, range, steps, keyboard and wheel are QSlider's own.

#include <QSlider>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

class QPropertyAnimation;

namespace fluent::status_info {
class ToolTip;
}

namespace fluent::basicinput {

class Slider : public QSlider, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(int handleSize READ handleSize WRITE setHandleSize)
    Q_PROPERTY(int trackHeight READ trackHeight WRITE setTrackHeight)
    Q_PROPERTY(double hoverRatio READ hoverRatio WRITE setHoverRatio)
    Q_PROPERTY(double pressRatio READ pressRatio WRITE setPressRatio)
public:
    explicit Slider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
    ~Slider() override;

    int handleSize() const { return m_handleSize; }
    int trackHeight() const { return m_trackHeight; }
    double hoverRatio() const { return m_hoverRatio; }
    double pressRatio() const { return m_pressRatio; }
    // Stored as given; repaint only.
    void setHandleSize(int size);
    void setTrackHeight(int height);
    void setHoverRatio(double ratio);
    void setPressRatio(double ratio);

    // Thumb centre along the orientation for a value, and back.
    int valueToPixel(int value) const;
    int pixelToValue(int position) const;
    // How many tick intervals are drawn (0 when none would be).
    int tickCount() const;
    // Refreshes and places the value bubble while it shows.
    void updateValueToolTip();

    status_info::ToolTip* valueToolTipForTesting() const { return m_valueToolTip; }
    QPropertyAnimation* hoverAnimationForTesting() const { return m_hoverAnimation; }
    QPropertyAnimation* pressAnimationForTesting() const { return m_pressAnimation; }

    QSize sizeHint() const override;
    void onThemeChanged() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int length() const;
    int travelStart() const;
    int span() const;
    bool upsideDown() const;
    int effectiveTickInterval() const;
    void animateRatio(QPropertyAnimation* animation, double target);
    void moveTo(const QPoint& position);

    static constexpr int kHandleInset = 2;
    static constexpr int kPreferredLength = 160;

    int m_handleSize = 20;
    int m_trackHeight = 4;
    double m_hoverRatio = 0.0;
    double m_pressRatio = 0.0;
    bool m_dragging = false;
    QPropertyAnimation* m_hoverAnimation = nullptr;
    QPropertyAnimation* m_pressAnimation = nullptr;
    status_info::ToolTip* m_valueToolTip = nullptr;
};

}  // namespace fluent::basicinput
