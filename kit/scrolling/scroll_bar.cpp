/*
 * Implements an overlay scroll bar whose painted opacity is driven by a property animation and a
 * single-shot idle timer. Value changes, hover and press call reveal, which fades to full opacity
 * and restarts the idle timer. When the timer fires, fadeOut fades to zero unless the pointer is
 * still over the bar or pressing it. Leave and release call rearmIdle so the fade-out is scheduled
 * again once interaction ends. Painting derives the thumb from the slider's range, page step and
 * position, and scales everything by the current opacity.
 */
#include "kit/scrolling/scroll_bar.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStyleOptionSlider>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "kit/core/motion_policy.h"

namespace fluent::scrolling {

// Delegates with a vertical orientation, so both constructors run setUp exactly once.
ScrollBar::ScrollBar(QWidget* parent) : ScrollBar(Qt::Vertical, parent) {}

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
    setUp();
}

ScrollBar::~ScrollBar() = default;

void ScrollBar::setUp() {
    // Hover and mouse tracking make enter and leave events arrive, and they drive both the track
    // and the fade. The background settings leave the bar see-through, because the whole paint is
    // scaled by the opacity.
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_NoSystemBackground, false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_MouseTracking);
    setContextMenuPolicy(Qt::NoContextMenu);
    ensureFadeObjects();
    // Only a visible bar reacts, so value changes on a hidden bar start no fade or timer.
    connect(this, &QAbstractSlider::valueChanged, this, [this] {
        if (isVisible()) reveal();
    });
}

// Creates each object only if it is missing, so setUp and every reveal can call this safely. The
// animation writes the "opacity" property, which goes through setOpacity. The timer is single-shot
// with twice the normal duration, and its timeout calls fadeOut.
void ScrollBar::ensureFadeObjects() {
    const MotionTokens motion = motionTokens();
    if (!m_fadeAnimation) {
        m_fadeAnimation = new QPropertyAnimation(this, "opacity", this);
        m_fadeAnimation->setDuration(motion.fastDuration);
        m_fadeAnimation->setEasingCurve(motion.easeOutCubic);
        m_fadeAnimation->setStartValue(0.0);
        m_fadeAnimation->setEndValue(1.0);
    }
    if (!m_idleTimer) {
        m_idleTimer = new QTimer(this);
        m_idleTimer->setSingleShot(true);
        m_idleTimer->setInterval(2 * motion.normalDuration);
        connect(m_idleTimer, &QTimer::timeout, this, &ScrollBar::fadeOut);
    }
}

void ScrollBar::setThickness(int thickness) {
    if (thickness == m_thickness) return;
    m_thickness = thickness;
    updateGeometry();
    update();
    emit thicknessChanged();
}

void ScrollBar::setOpacity(double opacity) {
    // NaN is mapped to 0 before clamping, so every stored opacity is a number in 0..1; an equal
    // value skips the repaint.
    const double clamped = std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0);
    if (qFuzzyCompare(clamped, m_opacity)) return;
    m_opacity = clamped;
    update();
}

void ScrollBar::animateTo(double target) {
    m_fadeAnimation->stop();
    // Starting from the current opacity lets a fade reversed halfway carry on from what is on
    // screen instead of jumping.
    m_fadeAnimation->setStartValue(m_opacity);
    m_fadeAnimation->setEndValue(target);
    // The KeepWhenStopped policy asks that the one animation object be kept, since it is reused
    // for every fade.
    startAnimation(m_fadeAnimation, motionTokens().fastDuration, true, QAbstractAnimation::KeepWhenStopped);
}

void ScrollBar::reveal() {
    ensureFadeObjects();
    // Stopping before starting makes each reveal restart the full idle period.
    m_idleTimer->stop();
    animateTo(1.0);
    m_idleTimer->start();
}

void ScrollBar::fadeOut() {
    if (m_hovered || m_pressed) return;  // leave and release arm the timer again
    animateTo(0.0);
}

void ScrollBar::rearmIdle() {
    if (m_hovered || m_pressed || !m_idleTimer) return;
    // The timer is armed only when there is something to fade: the bar is partly visible or a fade
    // is still running. A bar already at zero opacity schedules nothing.
    if (m_opacity > 0.0 || m_fadeAnimation->state() == QAbstractAnimation::Running) m_idleTimer->start();
}

QSize ScrollBar::sizeHint() const {
    QSize hint = QScrollBar::sizeHint();
    // Only the cross-axis extent is replaced by the thickness (7 by default); the length along the
    // axis comes from QScrollBar.
    if (orientation() == Qt::Vertical)
        hint.setWidth(m_thickness);
    else
        hint.setHeight(m_thickness);
    return hint;
}

QSize ScrollBar::minimumSizeHint() const {
    // Equal to the size hint, so a layout cannot make the bar thinner than its thickness.
    return sizeHint();
}

void ScrollBar::onThemeChanged() {
    update();
}

void ScrollBar::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    // A disabled bar, or one whose minimum equals its maximum, keeps its state but does not fade
    // in on hover or press.
    if (canReveal()) reveal();
    QScrollBar::enterEvent(event);
}

void ScrollBar::leaveEvent(QEvent* event) {
    m_hovered = false;
    rearmIdle();
    update();
    QScrollBar::leaveEvent(event);
}

void ScrollBar::mousePressEvent(QMouseEvent* event) {
    m_pressed = true;
    if (canReveal()) reveal();
    QScrollBar::mousePressEvent(event);
}

void ScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    m_pressed = false;
    rearmIdle();
    update();
    QScrollBar::mouseReleaseEvent(event);
}

void ScrollBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
}

QRectF ScrollBar::thumbRect() const {
    // The track is inset half a pixel for antialiased edges, and the lane another inset (1 on each
    // side) inside it. A vertical bar 100 high gives a 99 track and a 97 lane.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QRectF lane =
        track.adjusted(m_thumbInsets.left(), m_thumbInsets.top(), -m_thumbInsets.right(), -m_thumbInsets.bottom());
    const bool vertical = orientation() == Qt::Vertical;
    const double along = vertical ? lane.height() : lane.width();
    if (along <= 0) return QRectF();

    QStyleOptionSlider option;
    initStyleOption(&option);
    const double range = double(option.maximum) - double(option.minimum);
    // A page step below 1 counts as 1, so the thumb ratio never has a zero numerator.
    const double page = std::max(pageStep(), 1);
    // The thumb covers page/(page+range) of the lane. With range 0..100, page 10 and lane 97 that
    // is about 8.8, which the next line raises to the 16 minimum; with no range it fills the lane.
    double thumb = range > 0 ? page * along / (page + range) : along;
    // The minimum length is itself capped at the lane, so a lane shorter than 16 gives a thumb
    // exactly as long as the lane.
    thumb = std::max(std::min(thumb, along), std::min(double(m_minimumThumbLength), along));
    const double travel = std::max(along - thumb, 0.0);
    double fraction = range > 0 ? std::clamp((option.sliderPosition - option.minimum) / range, 0.0, 1.0) : 0.0;
    const bool mirrored = !vertical && option.direction == Qt::RightToLeft;
    // A right-to-left horizontal bar and an upside-down bar each reverse the direction; when both
    // apply they cancel out. Value 50 of 0..100 gives fraction 0.5, an offset of 40.5 over the 81
    // of travel.
    if (option.upsideDown != mirrored) fraction = 1.0 - fraction;
    const double offset = travel * fraction;
    if (vertical) return QRectF(lane.left(), lane.top() + offset, lane.width(), thumb);
    return QRectF(lane.left() + offset, lane.top(), thumb, lane.height());
}

void ScrollBar::paintEvent(QPaintEvent*) {
    const ThemeColors& c = themeColors();
    const bool dark = isDarkTheme();
    const bool vertical = orientation() == Qt::Vertical;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling every stroke by the opacity makes the whole bar disappear at 0 without any separate
    // hide logic.
    p.setOpacity(m_opacity);

    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor trackColor = c.subtleSecondary;
    const double trackAlpha = dark ? 0.18 : 0.20;
    // The track's alpha is capped at 0.18 on dark and 0.20 on light, and the track is drawn only
    // while hovered or pressed.
    if (trackColor.alphaF() > trackAlpha) trackColor.setAlphaF(trackAlpha);
    p.setPen(Qt::NoPen);
    if ((m_hovered || m_pressed) && trackColor.isValid() && trackColor.alpha() > 0) {
        // Half the cross-axis size as the corner radius gives a pill shape; the thumb below uses
        // the same rule.
        const double radius = (vertical ? track.width() : track.height()) / 2;
        p.setBrush(trackColor);
        p.drawRoundedRect(track, radius, radius);
    }

    const QRectF thumb = thumbRect();
    // A null thumb means the lane has no length, so only the track, if any, is drawn.
    if (thumb.isNull()) return;
    QColor rest = c.textTertiary;
    // Both thumb colours get a minimum alpha, raised for the active state, so a faint theme colour
    // still gives a visible thumb.
    rest.setAlphaF(std::max(rest.alphaF(), dark ? 0.42f : 0.38f));
    QColor active = c.textSecondary;
    active.setAlphaF(std::max(active.alphaF(), dark ? 0.70f : 0.62f));
    p.setBrush(m_hovered || m_pressed ? active : rest);
    const double radius = (vertical ? thumb.width() : thumb.height()) / 2;
    p.drawRoundedRect(thumb, radius, radius);
}

}  // namespace fluent::scrolling
