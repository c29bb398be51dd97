#pragma once

// Wheel scrolling with an elastic edge for the kit's collection views. Inside
// the range the wheel scrolls; at an end a notched wheel gives a short bounce
// and touchpad (phased or pixel) input pulls a rubber band with growing
// resistance that springs back when the input stops. Knows nothing of the
// view: the view hands it hooks and reads offset() when it lays out.

#include <QObject>
#include <QPointer>
#include <cmath>
#include <cstdint>
#include <functional>

class QScrollBar;
class QTimer;
class QVariantAnimation;
class QWheelEvent;
class QWidget;

namespace fluent::scrolling {

class OverscrollController : public QObject {
    Q_OBJECT
public:
    struct Callbacks {
        // The bar of the axis the view scrolls along.
        std::function<QScrollBar*()> scrollBar;
        // Moves that bar by round(delta) towards its minimum; true when the value changed.
        std::function<bool(double delta)> scrollBy;
        // Repaint after the offset changed.
        std::function<void()> refresh;
        // The view's own wheel handling.
        std::function<void(QWheelEvent*)> baseWheelEvent;
        // The view scrolls horizontally.
        std::function<bool()> isHorizontal;
    };
    // Milliseconds on a monotonic clock.
    using Clock = std::function<qint64()>;

    static constexpr double kMaxBand = 100.0;
    static constexpr int kNotchWindowMs = 120;
    static constexpr int kKickSettleMs = 16;
    static constexpr int kBandSettleMs = 120;
    static constexpr int kSettleDurationMs = 250;

    OverscrollController(QWidget* viewport, double wheelStep, Callbacks callbacks, QObject* parent = nullptr);
    ~OverscrollController() override;

    // The whole wheel behaviour; returns the event's accepted flag (ignored
    // events propagate to the parent).
    bool handleWheel(QWheelEvent* event);
    // Back to rest without animation.
    void reset();

    // Rubber-band displacement along the axis: positive beyond the start,
    // negative beyond the end. The view shifts its content by round(offset()).
    double offset() const { return m_offset; }
    bool overscrollEnabled() const { return m_overscrollEnabled; }
    bool scrollChainingEnabled() const { return m_scrollChainingEnabled; }
    void setOverscrollEnabled(bool enabled);
    void setScrollChainingEnabled(bool enabled);

    QVariantAnimation* settleAnimation() const { return m_settleAnimation; }
    QTimer* settleTimer() const { return m_settleTimer; }
    // Tests replace the clock that times notches; an empty one restores the default.
    void setClock(Clock clock);

private:
    static bool none(double value) { return std::abs(value) <= 1e-12; }
    void settle();
    void doRefresh();
    void clearGesture();
    void clearKick();
    bool settleRunning() const;
    QScrollBar* bar() const;

    QPointer<QWidget> m_viewport;
    double m_wheelStep;
    Callbacks m_callbacks;
    Clock m_clock;
    double m_offset = 0.0;
    bool m_overscrollEnabled = true;
    bool m_scrollChainingEnabled = false;
    QVariantAnimation* m_settleAnimation = nullptr;
    QTimer* m_settleTimer = nullptr;
    qint64 m_lastNotchTime = 0;
    bool m_hasLastNotch = false;
    int m_lastNotchDirection = 0;
    std::int8_t m_kickDirection = 0;
    bool m_kickActive = false;
};

}  // namespace fluent::scrolling
