/*
 * Implements ScrollView on top of QScrollArea and keeps all state in ScrollViewPrivate; the public
 * setters change that state and then reapply it to the bars, the floating bar and the content
 * size. Content changes go through setContent, release and adopt. syncContent catches widgets
 * placed or taken directly through QScrollArea and adopts them as Owned, and
 * m_contentChangeInProgress keeps it quiet during the view's own setWidget and takeWidget calls.
 * Wheel, native-gesture and pinch input is checked in event, eventFilter, viewportEvent and
 * wheelEvent, zoom first, so Ctrl+wheel or a pinch goes to zoomAt instead of scrolling, while
 * notched wheels become animated bar moves in smoothWheel.
 */
#include "kit/scrolling/scroll_view.h"

#include <QElapsedTimer>
#include <QGestureEvent>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "kit/core/motion_policy.h"
#include "kit/scrolling/scroll_bar.h"

namespace fluent::scrolling {

namespace {

// Fills the corner between the two bars with nothing, so the canvas shows through.
class TransparentCornerWidget : public QWidget {
public:
    // Auto fill and the system background are off and paintEvent draws nothing, so the corner
    // stays unpainted; mouse events pass to whatever lies beneath.
    explicit TransparentCornerWidget(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("FluentScrollViewTransparentCorner"));
        setAutoFillBackground(false);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {}
};

// Lowest value either zoom bound may take, and the floor for the old factor that zoomAt divides
// by.
constexpr double kMinZoomLimit = 0.01;
// How long after a native zoom step or the end of a zooming gesture zoomGestureActive still
// reports true, so trailing wheel and pinch events neither scroll nor zoom a second time.
constexpr qint64 kNativeZoomQuietMs = 350;

// Rounds half away from zero, e.g. 2.5 gives 3 and -2.5 gives -3.
int nearest(double value) {
    return static_cast<int>(std::lround(value));
}

// Events after which the floating bar's range or geometry may be stale.
bool isLayoutEvent(QEvent::Type type) {
    return type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::LayoutRequest;
}

}  // namespace

// Shared state and helpers for the public methods and event handlers; q is the owning view and
// outlives this object.
class ScrollViewPrivate {
public:
    using ScrollMode = ScrollView::ScrollMode;
    using Visibility = ScrollView::ScrollBarVisibility;

    explicit ScrollViewPrivate(ScrollView* view) : q(view) {}

    ScrollView* const q;
    ScrollMode m_horizontalMode = ScrollMode::Auto;
    ScrollMode m_verticalMode = ScrollMode::Auto;
    Visibility m_horizontalVisibility = Visibility::Auto;
    Visibility m_verticalVisibility = Visibility::Auto;
    ScrollView::ZoomMode m_zoomMode = ScrollView::ZoomMode::Disabled;
    double m_zoomFactor = 1.0;
    double m_minZoomFactor = 0.1;
    double m_maxZoomFactor = 10.0;
    bool m_scrollChaining = false;

    QPropertyAnimation* m_horizontalAnimation = nullptr;
    QPropertyAnimation* m_verticalAnimation = nullptr;
    QPropertyAnimation* m_zoomAnimation = nullptr;
    TransparentCornerWidget* m_corner = nullptr;
    ScrollBar* m_floatingBar = nullptr;

    QPointer<QWidget> m_content;
    // Parent the content had before adoption; release restores it only for Reparented ownership,
    // and the QPointer goes null if that parent is deleted meanwhile.
    QPointer<QObject> m_formerParent;
    WidgetOwnership m_ownership = WidgetOwnership::Owned;
    // Set by dynamic_cast in adopt; null for content without the zoom-aware interface.
    ScrollViewZoomAware* m_zoomAware = nullptr;
    // Content size at zoom 1.0, which applyContentSize scales by m_zoomFactor; empty when there is
    // no content.
    QSizeF m_naturalSize;
    // A negative coordinate means no anchor, and zoomAt then uses the viewport center.
    QPointF m_zoomAnchor{-1, -1};
    // Restarted on each native zoom step and on the end of a gesture that zoomed; read by
    // zoomGestureActive.
    QElapsedTimer m_nativeZoomTimer;
    bool m_nativeGestureActive = false;
    bool m_nativeZoomSeen = false;
    // Set while the view itself calls setWidget or takeWidget, so syncContent does not treat that
    // as an outside change.
    bool m_contentChangeInProgress = false;

    QScrollBar* bar(Qt::Orientation o) const {
        return o == Qt::Horizontal ? q->horizontalScrollBar() : q->verticalScrollBar();
    }
    QPropertyAnimation* animation(Qt::Orientation o) const {
        return o == Qt::Horizontal ? m_horizontalAnimation : m_verticalAnimation;
    }
    // Hidden visibility still allows scrolling; only a Disabled mode or Disabled visibility blocks
    // the axis.
    bool isScrollable(Qt::Orientation o) const {
        const ScrollMode mode = o == Qt::Horizontal ? m_horizontalMode : m_verticalMode;
        const Visibility vis = o == Qt::Horizontal ? m_horizontalVisibility : m_verticalVisibility;
        return mode != ScrollMode::Disabled && vis != Visibility::Disabled;
    }
    // Also needs a non-empty range, e.g. minimum 0 and maximum 0 cannot scroll.
    bool canScroll(Qt::Orientation o) const {
        const QScrollBar* b = bar(o);
        return isScrollable(o) && b->minimum() < b->maximum();
    }
    bool anyAxisCanScroll() const { return canScroll(Qt::Horizontal) || canScroll(Qt::Vertical); }
    void clearZoomAnchor() { m_zoomAnchor = QPointF(-1, -1); }
    // Cancels an animated zoom and drops its anchor so the next zoom uses its own point.
    void stopZoomInput() {
        m_zoomAnimation->stop();
        clearZoomAnchor();
    }

    void applyBarPolicy(Qt::Orientation o);
    void layoutFloatingBar();
    void applyTheme();

    void syncContent(bool emitSignals);
    void adopt(QWidget* widget, QObject* formerParent, WidgetOwnership ownership, bool emitSignals);
    void setContent(QWidget* widget, WidgetOwnership ownership);
    void release(bool deleteIfOwned, bool restoreParent);
    QSizeF naturalSizeOf(QWidget* widget) const;
    void applyContentSize();

    double clampZoom(double factor) const { return std::clamp(factor, m_minZoomFactor, m_maxZoomFactor); }
    void zoomAt(double requested, QPointF anchor);
    void animateBar(Qt::Orientation o, int target, int duration);
    bool zoomGestureActive() const;

    QPointF toViewport(const QPointF& position, const QWidget* receiver) const;
    bool handleWheelZoom(QWheelEvent* event, const QWidget* receiver);
    bool handleNativeGesture(QNativeGestureEvent* event, const QWidget* receiver);
    bool handleGesture(QGestureEvent* event);
    void smoothWheel(QWheelEvent* event);
};

// Maps mode and visibility onto a Qt bar policy: a non-scrollable axis is disabled, reset to its
// minimum and turned off; Auto shows the bar as needed; Visible keeps the horizontal bar always
// on; Hidden, and Visible on the vertical axis, leave the Qt bar off.
void ScrollViewPrivate::applyBarPolicy(Qt::Orientation o) {
    QScrollBar* b = bar(o);
    const Visibility vis = o == Qt::Horizontal ? m_horizontalVisibility : m_verticalVisibility;
    Qt::ScrollBarPolicy policy = Qt::ScrollBarAlwaysOff;
    if (!isScrollable(o)) {
        b->setEnabled(false);
        b->setValue(b->minimum());
    } else {
        b->setEnabled(true);
        if (vis == Visibility::Auto)
            policy = Qt::ScrollBarAsNeeded;
        else if (vis == Visibility::Visible && o == Qt::Horizontal)
            policy = Qt::ScrollBarAlwaysOn;  // the vertical axis floats its bar over the viewport instead
    }
    if (o == Qt::Horizontal)
        q->setHorizontalScrollBarPolicy(policy);
    else
        q->setVerticalScrollBarPolicy(policy);
}

// Copies range, steps and value from the real vertical bar, then places the floating bar along the
// viewport's right edge at full height; it is shown only for Visible vertical visibility, a mode
// other than Disabled, and a non-empty range.
void ScrollViewPrivate::layoutFloatingBar() {
    if (!m_floatingBar) return;  // still constructing
    const QScrollBar* v = q->verticalScrollBar();
    m_floatingBar->setRange(v->minimum(), v->maximum());
    m_floatingBar->setPageStep(v->pageStep());
    m_floatingBar->setSingleStep(v->singleStep());
    if (m_floatingBar->value() != v->value()) m_floatingBar->setValue(v->value());

    const bool shown = m_verticalMode != ScrollMode::Disabled && m_verticalVisibility == Visibility::Visible &&
                       v->minimum() < v->maximum();
    const QWidget* port = q->viewport();
    const int thickness = m_floatingBar->thickness();
    int x = port->width() - thickness;
    // A viewport narrower than the bar would give a negative x, so x is pinned to 0.
    if (x < 1) x = 0;
    const int height = port->height() < 1 ? 0 : port->height();
    const QRect geometry(x, 0, thickness, height);
    if (m_floatingBar->geometry() != geometry) m_floatingBar->setGeometry(geometry);
    m_floatingBar->setVisible(shown);
    // Raised so it stays above the content widget, which shares the viewport as parent.
    if (shown) m_floatingBar->raise();
}

// Gives the viewport the theme canvas color in every color group so the area around small content
// matches the canvas, while the corner stays unpainted.
void ScrollViewPrivate::applyTheme() {
    QWidget* port = q->viewport();
    QPalette palette = port->palette();
    const QBrush canvas(q->themeColors().bgCanvas);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setBrush(group, QPalette::Window, canvas);
        palette.setBrush(group, QPalette::Base, canvas);
    }
    port->setPalette(palette);
    port->setAutoFillBackground(true);
    if (m_corner) {
        m_corner->setAutoFillBackground(false);
        m_corner->setAttribute(Qt::WA_NoSystemBackground);
        m_corner->update();
    }
    q->update();
    port->update();
}

// Detects content placed or taken directly through QScrollArea and adopts it, or null, as Owned
// with no former parent; does nothing while the view changes content itself or when nothing
// changed.
void ScrollViewPrivate::syncContent(bool emitSignals) {
    if (m_contentChangeInProgress) return;
    QWidget* placed = q->QScrollArea::widget();
    if (placed == m_content.data()) return;
    adopt(placed, nullptr, WidgetOwnership::Owned, emitSignals);
}

// Records a widget as content: moves the event filter off the old widget, detects the zoom-aware
// interface before sizing, and lets the content receive pinch and touch input. With emitSignals
// false the caller emits the signals.
void ScrollViewPrivate::adopt(QWidget* widget, QObject* formerParent, WidgetOwnership ownership, bool emitSignals) {
    QWidget* previous = m_content.data();
    const WidgetOwnership previousOwnership = m_ownership;
    if (previous && previous != widget) previous->removeEventFilter(q);
    m_content = widget;
    m_formerParent = formerParent;
    m_ownership = ownership;
    m_zoomAware = dynamic_cast<ScrollViewZoomAware*>(widget);
    if (widget) {
        widget->installEventFilter(q);
        widget->grabGesture(Qt::PinchGesture);
        widget->setAttribute(Qt::WA_AcceptTouchEvents);
    }
    m_naturalSize = naturalSizeOf(widget);
    applyContentSize();
    layoutFloatingBar();
    if (!emitSignals) return;
    // A slot on contentWidgetChanged may delete the view; the guard then skips the second emit.
    QPointer<ScrollView> guard(q);
    if (widget != previous) emit q->contentWidgetChanged(widget);
    if (guard && ownership != previousOwnership) emit q->contentOwnershipChanged(ownership);
}

// The same widget only updates its ownership. Otherwise the view refuses itself or an ancestor,
// stops zoom, releases the old content by its ownership, installs the new widget and emits
// contentWidgetChanged once.
void ScrollViewPrivate::setContent(QWidget* widget, WidgetOwnership ownership) {
    // First adopts any widget placed directly, so m_content compares against what QScrollArea
    // really holds.
    syncContent(true);
    if (widget == m_content.data()) {
        if (!widget || ownership == m_ownership) return;
        m_ownership = ownership;
        emit q->contentOwnershipChanged(ownership);
        return;
    }
    if (widget && (widget == q || widget->isAncestorOf(q))) {
        qWarning("ScrollView: a view cannot hold itself or one of its ancestors");
        return;
    }
    // Read before setWidget reparents the widget into the viewport.
    QWidget* formerParent = widget ? widget->parentWidget() : nullptr;
    // Kept because release resets m_ownership to Owned, which would make adopt's own comparison
    // wrong; the signals are emitted here for that reason.
    const WidgetOwnership before = m_ownership;
    stopZoomInput();
    release(true, true);
    if (widget) {
        m_contentChangeInProgress = true;
        q->QScrollArea::setWidget(widget);
        m_contentChangeInProgress = false;
    }
    adopt(widget, formerParent, ownership, false);
    QPointer<ScrollView> guard(q);
    emit q->contentWidgetChanged(widget);
    if (guard && ownership != before) emit q->contentOwnershipChanged(ownership);
}

// Takes the content out of the scroll area and resets every content field before hiding it, then
// deletes it when it is Owned and deleteIfOwned is set, or otherwise reparents it.
void ScrollViewPrivate::release(bool deleteIfOwned, bool restoreParent) {
    syncContent(false);
    QWidget* widget = m_content.data();
    // Still resets the fields, so no stale ownership or size outlives the content.
    if (!widget) {
        m_content = nullptr;
        m_formerParent = nullptr;
        m_zoomAware = nullptr;
        m_ownership = WidgetOwnership::Owned;
        m_naturalSize = QSizeF();
        return;
    }
    widget->removeEventFilter(q);
    const WidgetOwnership ownership = m_ownership;
    // Null when the former parent is gone or is not a widget.
    QWidget* formerParent = qobject_cast<QWidget*>(m_formerParent.data());

    m_contentChangeInProgress = true;
    q->QScrollArea::takeWidget();
    m_contentChangeInProgress = false;
    m_content = nullptr;
    m_zoomAware = nullptr;
    m_naturalSize = QSizeF();
    m_formerParent = nullptr;
    m_ownership = WidgetOwnership::Owned;
    widget->hide();

    if (ownership == WidgetOwnership::Owned && deleteIfOwned) {
        delete widget;
        return;
    }
    // Only Reparented content with restoreParent returns to its former parent; any other case
    // leaves the widget with no parent.
    widget->setParent(restoreParent && ownership == WidgetOwnership::Reparented ? formerParent : nullptr);
}

// A zoom-aware content's own valid, non-empty size wins, each side raised to at least 1. Otherwise
// the first non-empty of size, sizeHint and minimumSizeHint is used, also floored at 1x1.
// m_zoomAware must already belong to this widget, as adopt ensures.
QSizeF ScrollViewPrivate::naturalSizeOf(QWidget* widget) const {
    if (!widget) return QSizeF();
    if (m_zoomAware) {
        const QSizeF size = m_zoomAware->naturalContentSize();
        if (size.isValid() && !size.isEmpty()) return QSizeF(std::max(size.width(), 1.0), std::max(size.height(), 1.0));
    }
    QSize size = widget->size();
    if (size.isEmpty()) size = widget->sizeHint();
    if (size.isEmpty()) size = widget->minimumSizeHint();
    return QSizeF(std::max(size.width(), 1), std::max(size.height(), 1));
}

// The view sizes content itself only with widgetResizable off: natural size times zoom, rounded,
// each side at least 1, e.g. 400x300 at 1.5 gives 600x450.
void ScrollViewPrivate::applyContentSize() {
    if (!m_content || !m_naturalSize.isValid() || m_naturalSize.isEmpty() || q->widgetResizable()) return;
    const QSize size(std::max(nearest(m_naturalSize.width() * m_zoomFactor), 1),
                     std::max(nearest(m_naturalSize.height() * m_zoomFactor), 1));
    // onZoomFactorChanged may delete the content; the QPointer catches that before setFixedSize.
    QPointer<QWidget> content = m_content;
    if (m_zoomAware) m_zoomAware->onZoomFactorChanged(m_zoomFactor);
    if (!content) return;
    content->setFixedSize(size);
    content->update();
}

void ScrollViewPrivate::zoomAt(double requested, QPointF anchor) {
    // NaN and infinite requests are ignored.
    if (!std::isfinite(requested)) return;
    const double factor = clampZoom(requested);
    // An unchanged factor after clamping changes no scroll value and emits nothing.
    if (qFuzzyCompare(factor, m_zoomFactor)) return;
    if (anchor.x() < 0 || anchor.y() < 0) anchor = QPointF(q->viewport()->width() * 0.5, q->viewport()->height() * 0.5);
    QScrollBar* h = q->horizontalScrollBar();
    QScrollBar* v = q->verticalScrollBar();
    // Read before applyContentSize changes the ranges, which may clamp the values.
    const int hValue = h->value();
    const int vValue = v->value();
    const double previous = m_zoomFactor;
    m_zoomFactor = factor;
    applyContentSize();
    // Keep the content point under the anchor where it is.
    const double old = std::max(previous, kMinZoomLimit);
    h->setValue(std::clamp(nearest((hValue + anchor.x()) / old * factor - anchor.x()), h->minimum(), h->maximum()));
    v->setValue(std::clamp(nearest((vValue + anchor.y()) / old * factor - anchor.y()), v->minimum(), v->maximum()));
    emit q->zoomFactorChanged();
}

// Restarts the axis animation from the bar's current value; if the bar is already at the target,
// it stays stopped.
void ScrollViewPrivate::animateBar(Qt::Orientation o, int target, int duration) {
    QScrollBar* b = bar(o);
    QPropertyAnimation* a = animation(o);
    a->stop();
    if (target == b->value()) return;
    a->setStartValue(b->value());
    a->setEndValue(target);
    a->setEasingCurve(q->motionTokens().easeOutCubic);
    startAnimation(a, duration, true);
}

// True while a native gesture has produced a zoom step, and for kNativeZoomQuietMs after the last
// step or after such a gesture ends; always false when zoom is disabled.
bool ScrollViewPrivate::zoomGestureActive() const {
    if (m_zoomMode != ScrollView::ZoomMode::Enabled) return false;
    if (m_nativeGestureActive && m_nativeZoomSeen) return true;
    return m_nativeZoomTimer.isValid() && m_nativeZoomTimer.elapsed() < kNativeZoomQuietMs;
}

// Maps a position from the receiver's coordinates to the viewport's through global coordinates; a
// null receiver or the viewport itself needs no mapping.
QPointF ScrollViewPrivate::toViewport(const QPointF& position, const QWidget* receiver) const {
    const QWidget* port = q->viewport();
    if (!receiver || receiver == port) return position;
    return QPointF(port->mapFromGlobal(receiver->mapToGlobal(position)));
}

// Ctrl+wheel zooms by 1.1 per 120 units of vertical delta, using pixelDelta when present, e.g.
// angleDelta.y 240 gives step 2 and a factor times 1.21, while -120 divides by 1.1.
bool ScrollViewPrivate::handleWheelZoom(QWheelEvent* event, const QWidget* receiver) {
    if (m_zoomMode != ScrollView::ZoomMode::Enabled || !(event->modifiers() & Qt::ControlModifier)) return false;
    const double step = (event->pixelDelta().isNull() ? event->angleDelta().y() : event->pixelDelta().y()) / 120.0;
    // A purely horizontal wheel is not consumed, so it can still scroll.
    if (std::abs(step) <= 1e-12) return false;
    // Stops an animated zoom so the two do not fight over zoomFactor.
    stopZoomInput();
    zoomAt(std::pow(1.1, step) * m_zoomFactor, toViewport(event->position(), receiver));
    event->accept();
    return true;
}

// Begin resets the gesture flags; End starts the quiet period only if the gesture zoomed; Zoom
// multiplies the factor by value + 1 clamped to [0.25, 4], e.g. value 0.05 gives times 1.05;
// SmartZoom jumps, animated, to the lesser of 2 and the maximum for a positive value, else to 1.
bool ScrollViewPrivate::handleNativeGesture(QNativeGestureEvent* event, const QWidget* receiver) {
    if (m_zoomMode != ScrollView::ZoomMode::Enabled) return false;
    switch (event->gestureType()) {
        case Qt::BeginNativeGesture:
            stopZoomInput();
            m_nativeGestureActive = true;
            m_nativeZoomSeen = false;
            break;
        case Qt::EndNativeGesture:
            if (m_nativeZoomSeen) m_nativeZoomTimer.start();
            m_nativeGestureActive = false;
            m_nativeZoomSeen = false;
            break;
        case Qt::ZoomNativeGesture:
            m_nativeZoomTimer.start();
            m_nativeGestureActive = true;
            m_nativeZoomSeen = true;
            zoomAt(std::clamp(event->value() + 1.0, 0.25, 4.0) * m_zoomFactor, toViewport(event->position(), receiver));
            break;
        case Qt::SmartZoomNativeGesture:
            if (!zoomGestureActive()) q->zoomTo(event->value() > 0 ? std::min(m_maxZoomFactor, 2.0) : 1.0, true);
            break;
        // Other gesture types are not consumed and reach the normal handlers.
        default:
            return false;
    }
    event->accept();
    return true;
}

// While zoom is enabled every pinch event is consumed, but it is applied only when no native zoom
// is active, so a platform sending both does not zoom twice. Each event applies scaleFactor
// divided by lastScaleFactor, e.g. 1.2 after 1.1 multiplies by about 1.09; with no positive last
// value, scaleFactor itself.
bool ScrollViewPrivate::handleGesture(QGestureEvent* event) {
    if (m_zoomMode != ScrollView::ZoomMode::Enabled) return false;
    auto* pinch = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture));
    if (!pinch) return false;
    if (!zoomGestureActive()) {
        if (pinch->state() == Qt::GestureStarted) stopZoomInput();
        if (pinch->state() != Qt::GestureFinished && pinch->state() != Qt::GestureCanceled &&
            (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)) {
            const double last = pinch->lastScaleFactor();
            const double step = last > 0 ? pinch->scaleFactor() / last : pinch->scaleFactor();
            // The center point is mapped from global coordinates into the viewport for the anchor.
            zoomAt(step * m_zoomFactor, QPointF(q->viewport()->mapFromGlobal(pinch->centerPoint())));
        }
    }
    // Both the gesture and the event are accepted so the pinch does not propagate to the parent.
    event->accept(pinch);
    event->accept();
    return true;
}

// The larger delta picks the axis, and a tie goes to vertical. The event starts ignored, so paths
// that never accept it leave it to the parent.
void ScrollViewPrivate::smoothWheel(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    const Qt::Orientation o = std::abs(delta.x()) > std::abs(delta.y()) ? Qt::Horizontal : Qt::Vertical;
    event->ignore();
    if (!isScrollable(o)) {
        // Without chaining, the event is swallowed while the other axis could scroll, keeping it
        // from the parent.
        if (!m_scrollChaining && anyAxisCanScroll()) event->accept();
        return;
    }
    QScrollBar* b = bar(o);
    const int old = b->value();
    // Let the bar work out the step (lines, page modifiers) without showing the jump.
    {
        // Blocking signals keeps the trial move from emitting scrollPositionChanged or moving the
        // floating bar; the old value is put back just as quietly.
        const QSignalBlocker blocker(b);
        QCoreApplication::sendEvent(b, event);
    }
    const int moved = b->value();
    {
        const QSignalBlocker blocker(b);
        b->setValue(old);
    }
    if (moved == old) {
        // Without chaining, a bar at its end still accepts the event when either axis can scroll.
        if (!m_scrollChaining) event->setAccepted(anyAxisCanScroll());
        return;  // with chaining, a bar at its end leaves the event to the parent
    }
    QPropertyAnimation* a = animation(o);
    const bool running = a->state() == QAbstractAnimation::Running;
    // Clamped because the range may have shrunk since the animation started.
    const int runningTarget = running ? std::clamp(a->endValue().toInt(), b->minimum(), b->maximum()) : old;
    int base = old;
    // E.g. an animation heading to 220 with the bar at 150 and a notch worth +120 gives base 220
    // and target 340; a notch the other way starts again from the current value.
    if (running && (runningTarget - old) * (moved - old) > 0) base = runningTarget;  // notches accumulate
    const int target = std::clamp(base + (moved - old), b->minimum(), b->maximum());
    // A target equal to the running target leaves that animation alone instead of restarting its
    // timing.
    if (target != old && !(running && target == runningTarget)) animateBar(o, target, q->motionTokens().fastDuration);
    event->accept();
}

// Both bars are replaced before the corner and floating bar are made. The floating bar is a
// viewport child, and it and the real vertical bar copy each other's value; the equality checks
// stop that from looping.
ScrollView::ScrollView(QWidget* parent) : QScrollArea(parent), d(std::make_unique<ScrollViewPrivate>(this)) {
    setFrameShape(QFrame::NoFrame);
    // With widgetResizable off, the content keeps its own size, so applyContentSize can scale it.
    setWidgetResizable(false);
    setAutoFillBackground(false);

    setHorizontalScrollBar(new ScrollBar(Qt::Horizontal));
    setVerticalScrollBar(new ScrollBar(Qt::Vertical));

    d->m_corner = new TransparentCornerWidget(this);
    setCornerWidget(d->m_corner);

    auto* floating = new ScrollBar(Qt::Vertical, viewport());
    floating->setObjectName(QStringLiteral("fluentScrollViewFloatingVerticalBar"));
    floating->hide();
    d->m_floatingBar = floating;

    QScrollBar* vertical = verticalScrollBar();
    connect(vertical, &QScrollBar::rangeChanged, this, [this] { d->layoutFloatingBar(); });
    connect(vertical, &QScrollBar::valueChanged, this, [this](int value) {
        if (d->m_floatingBar->value() != value) d->m_floatingBar->setValue(value);
    });
    connect(floating, &QScrollBar::valueChanged, this, [this](int value) {
        if (verticalScrollBar()->value() != value) verticalScrollBar()->setValue(value);
    });

    // Pinch is grabbed on the view and the viewport, and both are filtered, so zoom is handled
    // whichever widget gets the input.
    grabGesture(Qt::PinchGesture);
    viewport()->grabGesture(Qt::PinchGesture);
    installEventFilter(this);
    viewport()->installEventFilter(this);

    const MotionTokens motion = motionTokens();
    // The scroll animations drive the bars' value property; the zoom animation drives zoomFactor,
    // which goes through setZoomFactor and zoomAt with the pending anchor.
    d->m_horizontalAnimation = new QPropertyAnimation(horizontalScrollBar(), "value", this);
    d->m_verticalAnimation = new QPropertyAnimation(vertical, "value", this);
    d->m_zoomAnimation = new QPropertyAnimation(this, "zoomFactor", this);
    for (QPropertyAnimation* a : {d->m_horizontalAnimation, d->m_verticalAnimation, d->m_zoomAnimation})
        a->setEasingCurve(motion.easeOutCubic);
    // Drops the anchor zoomTo set, so later zooms choose their own.
    connect(d->m_zoomAnimation, &QPropertyAnimation::finished, this, [this] { d->clearZoomAnchor(); });

    const auto emitPosition = [this] {
        emit scrollPositionChanged(horizontalScrollBar()->value(), verticalScrollBar()->value());
    };
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, emitPosition);
    connect(vertical, &QScrollBar::valueChanged, this, emitPosition);

    // Applies the initial Auto policies and theme once everything above exists.
    d->applyBarPolicy(Qt::Horizontal);
    d->applyBarPolicy(Qt::Vertical);
    d->layoutFloatingBar();
    d->applyTheme();
}

// Releases the content by its ownership while the view is still whole, so Reparented content goes
// back to its former parent instead of being destroyed with the viewport.
ScrollView::~ScrollView() {
    d->release(true, true);
}

ScrollView::ScrollMode ScrollView::horizontalScrollMode() const {
    return d->m_horizontalMode;
}
ScrollView::ScrollMode ScrollView::verticalScrollMode() const {
    return d->m_verticalMode;
}
ScrollView::ScrollBarVisibility ScrollView::horizontalScrollBarVisibility() const {
    return d->m_horizontalVisibility;
}
ScrollView::ScrollBarVisibility ScrollView::verticalScrollBarVisibility() const {
    return d->m_verticalVisibility;
}
ScrollView::ZoomMode ScrollView::zoomMode() const {
    return d->m_zoomMode;
}
double ScrollView::zoomFactor() const {
    return d->m_zoomFactor;
}
double ScrollView::minZoomFactor() const {
    return d->m_minZoomFactor;
}
double ScrollView::maxZoomFactor() const {
    return d->m_maxZoomFactor;
}
bool ScrollView::scrollChainingEnabled() const {
    return d->m_scrollChaining;
}

// Syncs first so a widget set directly through QScrollArea is reported, which may emit signals
// even from this const getter.
QWidget* ScrollView::contentWidget() const {
    d->syncContent(true);
    return d->m_content.data();
}

WidgetOwnership ScrollView::contentOwnership() const {
    d->syncContent(true);
    return d->m_ownership;
}

void ScrollView::setHorizontalScrollMode(ScrollMode mode) {
    if (mode == d->m_horizontalMode) return;
    d->m_horizontalMode = mode;
    d->applyBarPolicy(Qt::Horizontal);
    emit horizontalScrollModeChanged();
}

// The vertical axis also relays out the floating bar, whose visibility depends on the mode.
void ScrollView::setVerticalScrollMode(ScrollMode mode) {
    if (mode == d->m_verticalMode) return;
    d->m_verticalMode = mode;
    d->applyBarPolicy(Qt::Vertical);
    d->layoutFloatingBar();
    emit verticalScrollModeChanged();
}

void ScrollView::setHorizontalScrollBarVisibility(ScrollBarVisibility visibility) {
    if (visibility == d->m_horizontalVisibility) return;
    d->m_horizontalVisibility = visibility;
    d->applyBarPolicy(Qt::Horizontal);
    emit horizontalScrollBarVisibilityChanged();
}

void ScrollView::setVerticalScrollBarVisibility(ScrollBarVisibility visibility) {
    if (visibility == d->m_verticalVisibility) return;
    d->m_verticalVisibility = visibility;
    d->applyBarPolicy(Qt::Vertical);
    d->layoutFloatingBar();
    emit verticalScrollBarVisibilityChanged();
}

// Only gates the zoom input handlers; the current factor stays as it is.
void ScrollView::setZoomMode(ZoomMode mode) {
    if (mode == d->m_zoomMode) return;
    d->m_zoomMode = mode;
    emit zoomModeChanged();
}

void ScrollView::setScrollChainingEnabled(bool enabled) {
    if (enabled == d->m_scrollChaining) return;
    d->m_scrollChaining = enabled;
    emit scrollChainingEnabledChanged();
}

// Uses the pending anchor from an animated zoomTo; with none, zoomAt falls back to the viewport
// center.
void ScrollView::setZoomFactor(double factor) {
    d->zoomAt(factor, d->m_zoomAnchor);
}

void ScrollView::setMaxZoomFactor(double factor) {
    if (!std::isfinite(factor)) return;
    factor = std::max(factor, kMinZoomLimit);
    if (qFuzzyCompare(factor, d->m_maxZoomFactor)) return;
    QPointer<ScrollView> guard(this);
    d->m_maxZoomFactor = factor;
    if (factor < d->m_minZoomFactor) {
        d->m_minZoomFactor = factor;
        emit minZoomFactorChanged();
        // A slot on the signal may delete the view, so nothing after it runs then.
        if (!guard) return;
    }
    emit maxZoomFactorChanged();
    if (guard) setZoomFactor(d->m_zoomFactor);
}

// Mirrors setMaxZoomFactor: raising the minimum above the maximum lifts the maximum too, and the
// current factor is clamped again.
void ScrollView::setMinZoomFactor(double factor) {
    if (!std::isfinite(factor)) return;
    factor = std::max(factor, kMinZoomLimit);
    if (qFuzzyCompare(factor, d->m_minZoomFactor)) return;
    QPointer<ScrollView> guard(this);
    d->m_minZoomFactor = factor;
    if (factor > d->m_maxZoomFactor) {
        d->m_maxZoomFactor = factor;
        emit maxZoomFactorChanged();
        if (!guard) return;
    }
    emit minZoomFactorChanged();
    if (guard) setZoomFactor(d->m_zoomFactor);
}

void ScrollView::setContentWidget(QWidget* widget) {
    d->setContent(widget, WidgetOwnership::Owned);
}

void ScrollView::setContentWidget(QWidget* widget, WidgetOwnership ownership) {
    d->setContent(widget, ownership);
}

// Each axis clamps to its range, and an axis that is not scrollable keeps its current value. A
// jump first stops both animations so they cannot overwrite it.
void ScrollView::scrollTo(int x, int y, bool animated) {
    const auto target = [this](Qt::Orientation o, int wanted) {
        const QScrollBar* b = d->bar(o);
        return d->isScrollable(o) ? std::clamp(wanted, b->minimum(), b->maximum()) : b->value();
    };
    const int tx = target(Qt::Horizontal, x);
    const int ty = target(Qt::Vertical, y);
    if (!animated) {
        d->m_horizontalAnimation->stop();
        d->m_verticalAnimation->stop();
        horizontalScrollBar()->setValue(tx);
        verticalScrollBar()->setValue(ty);
        return;
    }
    const int duration = motionTokens().normalDuration;
    d->animateBar(Qt::Horizontal, tx, duration);
    d->animateBar(Qt::Vertical, ty, duration);
}

// Relative to the bars' current values, not to the target of a running animation.
void ScrollView::scrollBy(int dx, int dy, bool animated) {
    scrollTo(horizontalScrollBar()->value() + dx, verticalScrollBar()->value() + dy, animated);
}

// A jump clears any anchor so it zooms about the viewport center. Animated zooms are checked and
// clamped here, because the end value must be final, and they anchor on the viewport center taken
// at the start.
void ScrollView::zoomTo(double factor, bool animated) {
    if (!animated) {
        d->stopZoomInput();
        d->zoomAt(factor, QPointF(-1, -1));
        return;
    }
    if (!std::isfinite(factor)) return;
    factor = d->clampZoom(factor);
    if (qFuzzyCompare(factor, d->m_zoomFactor)) return;
    d->m_zoomAnimation->stop();
    d->m_zoomAnchor = QPointF(viewport()->width() * 0.5, viewport()->height() * 0.5);
    d->m_zoomAnimation->setStartValue(d->m_zoomFactor);
    d->m_zoomAnimation->setEndValue(factor);
    d->m_zoomAnimation->setEasingCurve(motionTokens().easeOutCubic);
    startAnimation(d->m_zoomAnimation, motionTokens().normalDuration, true);
}

// Zero and negative multipliers are ignored.
void ScrollView::zoomBy(double factorMultiplier, bool animated) {
    if (factorMultiplier > 0) zoomTo(factorMultiplier * d->m_zoomFactor, animated);
}

void ScrollView::resetZoom(bool animated) {
    zoomTo(1.0, animated);
}

void ScrollView::onThemeChanged() {
    d->applyTheme();
}

QPropertyAnimation* ScrollView::horizontalScrollAnimationForTesting() const {
    return d->m_horizontalAnimation;
}
QPropertyAnimation* ScrollView::verticalScrollAnimationForTesting() const {
    return d->m_verticalAnimation;
}
QPropertyAnimation* ScrollView::zoomAnimationForTesting() const {
    return d->m_zoomAnimation;
}
ScrollBar* ScrollView::floatingVerticalBarForTesting() const {
    return d->m_floatingBar;
}
QSizeF ScrollView::naturalContentSizeForTesting() const {
    return d->m_naturalSize;
}

// Syncs content before and after base handling to catch direct setWidget or takeWidget calls. Any
// step may delete the view, hence the guard checks. Native and pinch gestures on the view are
// tried for zoom before QScrollArea sees them.
bool ScrollView::event(QEvent* event) {
    QPointer<ScrollView> guard(this);
    d->syncContent(true);
    if (!guard) return true;
    if (event->type() == QEvent::NativeGesture &&
        d->handleNativeGesture(static_cast<QNativeGestureEvent*>(event), this))
        return true;
    if (event->type() == QEvent::Gesture && d->handleGesture(static_cast<QGestureEvent*>(event))) return true;
    const bool result = QScrollArea::event(event);
    if (!guard) return result;
    d->syncContent(true);
    // Layout events may change the vertical range or viewport size that the floating bar follows.
    if (guard && isLayoutEvent(event->type())) d->layoutFloatingBar();
    return result;
}

// Sees events of the view, the viewport and the content. Zoom handling runs first and gets the
// watched widget as receiver so positions map into the viewport.
bool ScrollView::eventFilter(QObject* watched, QEvent* event) {
    QPointer<ScrollView> guard(this);
    d->syncContent(true);
    if (!guard) return true;
    const bool ours = watched == this || watched == viewport() || (d->m_content && watched == d->m_content.data());
    if (ours) {
        const auto* receiver = static_cast<QWidget*>(watched);
        switch (event->type()) {
            case QEvent::Wheel: {
                auto* wheel = static_cast<QWheelEvent*>(event);
                if (d->handleWheelZoom(wheel, receiver)) return true;
                if (d->zoomGestureActive()) {
                    wheel->accept();  // a trackpad pinch also sends wheel events; they must not scroll
                    return true;
                }
                break;
            }
            case QEvent::NativeGesture:
                if (d->handleNativeGesture(static_cast<QNativeGestureEvent*>(event), receiver)) return true;
                break;
            case QEvent::Gesture:
                if (d->handleGesture(static_cast<QGestureEvent*>(event))) return true;
                break;
            default:
                break;
        }
    }
    const bool result = QScrollArea::eventFilter(watched, event);
    if (!guard) return result;
    // Layout changes in the viewport or content may change the bar ranges.
    if ((watched == viewport() || (d->m_content && watched == d->m_content.data())) && isLayoutEvent(event->type()))
        d->layoutFloatingBar();
    return result;
}

// Zoom input aimed at the viewport is handled here with viewport coordinates. Anything else goes
// to QScrollArea, then the floating bar is relaid out after layout events.
bool ScrollView::viewportEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::Wheel:
            if (d->handleWheelZoom(static_cast<QWheelEvent*>(event), viewport())) return true;
            break;
        case QEvent::NativeGesture:
            if (d->handleNativeGesture(static_cast<QNativeGestureEvent*>(event), viewport())) return true;
            break;
        case QEvent::Gesture:
            if (d->handleGesture(static_cast<QGestureEvent*>(event))) return true;
            break;
        default:
            break;
    }
    QPointer<ScrollView> guard(this);
    const bool result = QScrollArea::viewportEvent(event);
    if (guard && isLayoutEvent(event->type())) d->layoutFloatingBar();
    return result;
}

// Zoom first, then wheel input is swallowed during a native zoom, then notched wheels with no
// phase and no pixel delta are animated through smoothWheel. Trackpad and pixel scrolling stops
// both animations and scrolls directly.
void ScrollView::wheelEvent(QWheelEvent* event) {
    if (d->handleWheelZoom(event, this)) return;
    if (d->zoomGestureActive()) {
        event->accept();
        return;
    }
    if (event->phase() == Qt::NoScrollPhase && event->pixelDelta().isNull() && !event->angleDelta().isNull()) {
        d->smoothWheel(event);
        return;
    }
    d->m_horizontalAnimation->stop();
    d->m_verticalAnimation->stop();
    QScrollArea::wheelEvent(event);
    // Without chaining, an event left unaccepted at a range end is still accepted while either
    // axis can scroll, so the parent does not scroll.
    if (!d->m_scrollChaining && !event->isAccepted() && d->anyAxisCanScroll()) event->accept();
}

}  // namespace fluent::scrolling
