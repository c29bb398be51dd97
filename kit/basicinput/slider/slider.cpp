/*
 * Paints a QSlider as a rounded track, an accent fill from the minimum to the thumb, a two-ring
 * thumb and hover-only ticks, and maps values to pixels itself so painting and mouse input agree.
 * Hover and press run two property animations of hoverRatio and pressRatio, which set the thumb's
 * colour and inner radius. A left press starts a drag, creates the value tool tip on first use and
 * moves the value to the pointer; moves follow while dragging, and release hides the tip. Both
 * mappings use the same travel: the length minus the thumb and the inset at each end.
 */
#include "kit/basicinput/slider/slider.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cstdlib>

#include "kit/core/motion_policy.h"
#include "kit/textfields/tool_tip.h"

namespace fluent::basicinput {

Slider::Slider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
    setAttribute(Qt::WA_Hover);
    const MotionTokens motion = motionTokens();
    // The animations write through the ratio setters, so each frame repaints; both are children of
    // this slider.
    m_hoverAnimation = new QPropertyAnimation(this, "hoverRatio", this);
    m_pressAnimation = new QPropertyAnimation(this, "pressRatio", this);
    for (QPropertyAnimation* a : {m_hoverAnimation, m_pressAnimation}) {
        a->setDuration(motion.normalDuration);
        a->setEasingCurve(motion.easeOutCubic);
    }
}

Slider::~Slider() {
    delete m_valueToolTip;  // top-level, not a child
}

void Slider::setHandleSize(int size) {
    m_handleSize = size;
    update();
}

void Slider::setTrackHeight(int height) {
    m_trackHeight = height;
    update();
}

void Slider::setHoverRatio(double ratio) {
    m_hoverRatio = ratio;
    update();
}

void Slider::setPressRatio(double ratio) {
    m_pressRatio = ratio;
    update();
}

int Slider::length() const {
    return orientation() == Qt::Horizontal ? width() : height();
}

int Slider::travelStart() const {
    // Thumb centre at the minimum end is half the thumb plus the inset: 12 px with the default 20
    // px thumb.
    return m_handleSize / 2 + kHandleInset;
}

int Slider::span() const {
    // Example: a 160 px slider with a 20 px thumb has 160 − 20 − 4 = 136 px of travel; anything
    // under 1 px becomes 0, so the thumb stays at the start.
    const int s = length() - 2 * (m_handleSize / 2) - 2 * kHandleInset;
    return s < 1 ? 0 : s;
}

bool Slider::upsideDown() const {
    // QSlider's style option folds inverted appearance and, for horizontal sliders, right-to-left
    // layout into this one flag.
    QStyleOptionSlider option;
    initStyleOption(&option);
    return option.upsideDown;
}

int Slider::valueToPixel(int value) const {
    const int lo = minimum();
    const int hi = maximum();
    const bool flipped = upsideDown();
    // An empty range pins the thumb to the start, or to the far end when flipped, and avoids a
    // division by zero.
    if (lo == hi) return travelStart() + (flipped ? span() : 0);
    const qint64 v = std::clamp(value, lo, hi);
    const qint64 range = qint64(hi) - lo;
    const qint64 rel = flipped ? hi - v : v - lo;
    // 64-bit maths keeps span × rel from overflowing on wide int ranges, and adding range / 2
    // rounds to nearest: range 0..10 over 136 px puts value 3 at 12 + (408 + 5) / 10 = 53.
    return travelStart() + int((qint64(span()) * rel + range / 2) / range);
}

int Slider::pixelToValue(int position) const {
    // The travel is recomputed without span's clamp so that a too-short slider returns the
    // minimum; QStyle maps the offset from travelStart back to a value and honours upsideDown.
    const int raw = length() - 2 * (m_handleSize / 2) - 2 * kHandleInset;
    if (raw < 1) return minimum();
    return QStyle::sliderValueFromPosition(minimum(), maximum(), position - travelStart(), raw, upsideDown());
}

int Slider::effectiveTickInterval() const {
    // An explicit tick interval wins. Otherwise a range of 100 or more single steps ticks by page
    // step: 0..200 with step 1 and page 10 ticks every 10. A zero single step counts as 1, so the
    // divisions never divide by zero.
    if (QSlider::tickInterval() > 0) return QSlider::tickInterval();
    const int single = std::max(singleStep(), 1);
    if ((qint64(maximum()) - minimum()) / single >= 100 && pageStep() > 0) return pageStep();
    return single;
}

int Slider::tickCount() const {
    const qint64 count = (qint64(maximum()) - minimum()) / effectiveTickInterval();
    // No intervals, or more than 99, draws no ticks; 0..200 ticking every 10 gives 20 intervals
    // and 21 marks.
    return count >= 1 && count <= 99 ? int(count) : 0;
}

QSize Slider::sizeHint() const {
    // Thickness fits the larger of thumb and track plus the inset on both sides, 20 + 4 = 24 px by
    // default, with 160 px along the orientation.
    const int thickness = std::max(m_handleSize, m_trackHeight) + 2 * kHandleInset;
    return orientation() == Qt::Horizontal ? QSize(kPreferredLength, thickness) : QSize(thickness, kPreferredLength);
}

void Slider::onThemeChanged() {
    update();
}

void Slider::animateRatio(QPropertyAnimation* animation, double target) {
    animation->stop();
    animation->setStartValue(QVariant());  // from wherever the ratio is now
    animation->setEndValue(target);
    startAnimation(animation, motionTokens().normalDuration, true);
}

void Slider::updateValueToolTip() {
    // Only a tip that exists and is visible is refreshed, so outside a drag this does nothing.
    if (!m_valueToolTip || !m_valueToolTip->isVisible()) return;
    m_valueToolTip->setText(QString::number(value()));
    const bool horizontal = orientation() == Qt::Horizontal;
    const QPoint anchor =
        horizontal ? QPoint(valueToPixel(value()), height() / 2) : QPoint(width() / 2, valueToPixel(value()));
    const QPoint g = mapToGlobal(anchor);
    const int gap = spacingTokens().spacing17;
    const int tw = m_valueToolTip->width();
    const int th = m_valueToolTip->height();
    // Horizontal sliders put the tip centred above the thumb, clear of its edge by spacing17;
    // vertical sliders put it to the right, centred on the thumb.
    if (horizontal)
        m_valueToolTip->move(g.x() - tw / 2, g.y() - gap - m_handleSize / 2 - th);
    else
        m_valueToolTip->move(g.x() + gap + m_handleSize / 2, g.y() - th / 2);
}

void Slider::moveTo(const QPoint& position) {
    // Only the slider position is set here; triggerAction(SliderMove) then runs QAbstractSlider's
    // move action so the value follows it.
    setSliderPosition(pixelToValue(orientation() == Qt::Horizontal ? position.x() : position.y()));
    updateValueToolTip();
    triggerAction(QAbstractSlider::SliderMove);
    update();
}

void Slider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // The drag flag gates mouseMoveEvent and keeps leaveEvent from fading the hover while the
    // pointer is outside mid-drag.
    m_dragging = true;
    setSliderDown(true);
    animateRatio(m_pressAnimation, 1.0);
    // The tip is created on the first press and then reused; the destructor deletes it.
    if (!m_valueToolTip) m_valueToolTip = new status_info::ToolTip;
    m_valueToolTip->setText(QString::number(value()));
    // Shown before updateValueToolTip, which skips a hidden tip and reads the tip's size to place
    // it.
    m_valueToolTip->show();
    updateValueToolTip();
    m_valueToolTip->raise();
    moveTo(event->position().toPoint());
}

void Slider::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) {
        event->ignore();
        return;
    }
    event->accept();
    moveTo(event->position().toPoint());
}

void Slider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    m_dragging = false;
    setSliderDown(false);
    animateRatio(m_pressAnimation, 0.0);
    // A drag that ends outside got no hover fade from leaveEvent, so the fade-out happens here.
    if (!rect().contains(mapFromGlobal(QCursor::pos()))) animateRatio(m_hoverAnimation, 0.0);
    if (m_valueToolTip) m_valueToolTip->hide();
    triggerAction(QAbstractSlider::SliderMove);
    update();
}

void Slider::enterEvent(QEnterEvent* event) {
    animateRatio(m_hoverAnimation, 1.0);
    QWidget::enterEvent(event);
}

void Slider::leaveEvent(QEvent* event) {
    if (!m_dragging) animateRatio(m_hoverAnimation, 0.0);
    QWidget::leaveEvent(event);
}

void Slider::paintEvent(QPaintEvent*) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const ThemeColors& c = themeColors();
    const bool disabled = testAttribute(Qt::WA_Disabled);
    const bool horizontal = option.orientation == Qt::Horizontal;
    const int hh = m_handleSize / 2;
    const int s0 = travelStart();
    const double trackRadius = m_trackHeight * 0.5;

    // The track runs between the thumb centres at minimum and maximum, so its ends sit under the
    // thumb at either extreme.
    const QRect track =
        horizontal ? QRect(s0, height() / 2 - m_trackHeight / 2, width() - 2 * kHandleInset - 2 * hh, m_trackHeight)
                   : QRect(width() / 2 - m_trackHeight / 2, s0, m_trackHeight, height() - 2 * kHandleInset - 2 * hh);
    p.setPen(Qt::NoPen);
    p.setBrush(disabled ? c.controlDisabled : c.controlAltSecondary);
    p.drawRoundedRect(track, trackRadius, trackRadius);

    // The fill runs from the minimum's pixel to the thumb, so with upsideDown it grows from the
    // far end; min and abs keep the rectangle positive either way.
    const int thumb = valueToPixel(option.sliderPosition);
    const int start = valueToPixel(option.minimum);
    const QPointF centre = horizontal ? QPointF(thumb, height() / 2) : QPointF(width() / 2, thumb);
    const QRectF filled = horizontal
                              ? QRectF(std::min(start, thumb), track.top(), std::abs(thumb - start), m_trackHeight)
                              : QRectF(track.left(), std::min(start, thumb), m_trackHeight, std::abs(thumb - start));
    // Nothing is filled while the thumb sits on the minimum.
    if ((horizontal ? filled.width() : filled.height()) > 0) {
        p.setBrush(disabled ? c.accentDisabled : c.accentDefault);
        p.drawRoundedRect(filled, trackRadius, trackRadius);
    }

    const double outer = m_handleSize * 0.5;
    p.setPen(QPen(disabled ? c.strokeDivider : c.strokeStrong, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(c.bgSolid);
    p.drawEllipse(centre, outer, outer);
    // For the inner dot colour, disabled comes first, then a press past halfway, then a hover past
    // halfway.
    QColor inner = c.accentDefault;
    if (disabled)
        inner = c.textDisabled;
    else if (m_pressRatio > 0.5)
        inner = c.accentTertiary;
    else if (m_hoverRatio > 0.5)
        inner = c.accentSecondary;
    // The inner radius grows from 45% of the outer radius at rest to 70% fully hovered: 4.5 to 7
    // px with a 20 px thumb.
    const double innerRadius = (m_hoverRatio * 0.25 + 0.45) * outer;
    p.setPen(Qt::NoPen);
    p.setBrush(inner);
    p.drawEllipse(centre, innerRadius, innerRadius);

    // Ticks show only while hovered, and only on horizontal sliders.
    if (!horizontal || option.tickPosition == QSlider::NoTicks || m_hoverRatio <= 0.1) return;
    // Wide ranges return 0 here and draw no ticks.
    const int count = tickCount();
    if (count == 0) return;
    const int interval = effectiveTickInterval();
    p.setPen(QPen(c.textSecondary, 1));
    const bool above = option.tickPosition == QSlider::TicksAbove;
    // i runs up to count inclusive, so both ends get a 2 px mark; the 64-bit sum keeps minimum + i
    // × interval from overflowing before the cast.
    for (int i = 0; i <= count; ++i) {
        const int x = valueToPixel(int(qint64(minimum()) + qint64(i) * interval));
        if (above)
            p.drawLine(QPointF(x, track.top() - 4), QPointF(x, track.top() - 2));
        else
            p.drawLine(QPointF(x, track.bottom() + 4), QPointF(x, track.bottom() + 6));
    }
}

}  // namespace fluent::basicinput
