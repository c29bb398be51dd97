#pragma once

// A circular progress indicator: an arc with round caps, either growing
// clockwise from 12 o'clock with the value or spinning as a fixed 105 degree
// arc. Nothing of the arc shows until the ring is active. Takes no input.

#include "kit/status_info/progress_indicator.h"

namespace fluent::status_info {

class ProgressRing : public detail::ProgressIndicator {
    Q_OBJECT
public:
    enum class ProgressRingSize { Small = 0, Medium = 1, Large = 2 };
    Q_ENUM(ProgressRingSize)
    enum class ProgressRingStatus { Running = 0, Paused = 1, Error = 2 };
    Q_ENUM(ProgressRingStatus)

private:
    Q_PROPERTY(bool isActive READ isActive WRITE setIsActive NOTIFY isActiveChanged)
    Q_PROPERTY(bool animationEnabled READ animationEnabled WRITE setAnimationEnabled NOTIFY animationEnabledChanged)
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum NOTIFY minimumChanged)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum NOTIFY maximumChanged)
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(ProgressRingSize ringSize READ ringSize WRITE setRingSize NOTIFY ringSizeChanged)
    Q_PROPERTY(double strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)
    Q_PROPERTY(ProgressRingStatus status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(bool backgroundVisible READ backgroundVisible WRITE setBackgroundVisible NOTIFY backgroundVisibleChanged)

public:
    explicit ProgressRing(QWidget* parent = nullptr);
    ~ProgressRing() override;

    bool isActive() const { return m_isActive; }
    void setIsActive(bool active);
    bool animationEnabled() const { return m_animationEnabled; }
    void setAnimationEnabled(bool enabled);
    int minimum() const { return m_minimum; }
    void setMinimum(int minimum);
    int maximum() const { return m_maximum; }
    void setMaximum(int maximum);
    int value() const { return m_value; }
    void setValue(int value);
    ProgressRingSize ringSize() const { return m_ringSize; }
    void setRingSize(ProgressRingSize size);
    double strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(double width);
    ProgressRingStatus status() const { return m_status; }
    void setStatus(ProgressRingStatus status);
    bool backgroundVisible() const { return m_backgroundVisible; }
    void setBackgroundVisible(bool visible);

    struct ArcGeometry {
        QRectF square;     // the circle's bounding square, inset by half the pen
        double pen = 0.0;  // pen width
        int start = 0;     // sixteenths of a degree
        int span = 0;      // sixteenths of a degree, negative is clockwise; 0: no arc
    };
    // What paint draws; an empty square means nothing at all.
    ArcGeometry arcGeometryForTesting() const { return arcGeometry(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

signals:
    void isActiveChanged(bool active);
    void animationEnabledChanged(bool enabled);
    void minimumChanged(int minimum);
    void maximumChanged(int maximum);
    void valueChanged(int value);
    void ringSizeChanged(fluent::status_info::ProgressRing::ProgressRingSize size);
    void strokeWidthChanged(double width);
    void statusChanged(fluent::status_info::ProgressRing::ProgressRingStatus status);
    void backgroundVisibleChanged(bool visible);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyRange(int lo, int hi);
    void refreshColors();
    bool shouldRunAnimation() const override;
    void advancePhase() override;
    QVariant accessibleValue() const override { return m_value; }
    ArcGeometry arcGeometry() const;

    bool m_isActive = false;
    bool m_animationEnabled = true;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_value = 0;
    ProgressRingSize m_ringSize = ProgressRingSize::Medium;
    double m_strokeWidth = 3.0;
    ProgressRingStatus m_status = ProgressRingStatus::Running;
    bool m_backgroundVisible = false;
    QColor m_trackColor;
};

}  // namespace fluent::status_info
