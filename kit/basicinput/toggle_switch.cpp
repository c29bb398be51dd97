/*
 * Implements an on/off switch that keeps its own hover, press and keyboard-focus flags and paints
 * the track, knob, optional text and focus ring from them in paintEvent. Every state change goes
 * through changeState. It animates the knobPosition property from wherever the knob currently
 * sits, then refreshes the accessible description, notifies accessibility and emits toggled, in
 * that order. A mouse release inside the widget and Space/Return call toggle, which does nothing
 * while disabled; setIsOn is the path for code. All geometry is a multiple of visualScale, and
 * sizeHint reserves room for the wider of the on and off texts.
 */
#include "kit/basicinput/toggle_switch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "kit/accessibility/accessible_events.h"
#include "kit/basicinput/rating_toggle_accessible.h"
#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"

namespace fluent::basicinput {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QWidget(parent) {
    detail::installRatingControlToggleSwitchAccessibleFactory();
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_roleFont.apply(this, *this);
    const MotionTokens motion = motionTokens();
    // The animation writes the knobPosition property, so every frame passes through
    // setKnobPosition and its clamping. Parenting it to the widget ties its lifetime to the
    // widget.
    m_knobAnimation = new QPropertyAnimation(this, "knobPosition", this);
    m_knobAnimation->setDuration(motion.fastDuration);
    m_knobAnimation->setEasingCurve(motion.easeOutCubic);
    // Sets the initial description from the off text, since m_isOn starts false.
    refreshAccessibleText();
}

ToggleSwitch::~ToggleSwitch() = default;

void ToggleSwitch::setIsOn(bool on) {
    // Equal states are skipped, so setting the current value neither restarts the slide nor emits
    // toggled.
    if (on != m_isOn) changeState(on);
}

void ToggleSwitch::toggle() {
    if (isEnabled()) changeState(!m_isOn);
}

void ToggleSwitch::changeState(bool on) {
    m_isOn = on;
    // Starting from the current knobPosition instead of 0 or 1 lets a toggle during a running
    // slide reverse from where the knob is.
    m_knobAnimation->stop();
    m_knobAnimation->setStartValue(m_knobPosition);
    m_knobAnimation->setEndValue(on ? 1.0 : 0.0);
    startAnimation(m_knobAnimation, motionTokens().fastDuration, true);
    refreshAccessibleText();
    update();
    QAccessible::State changes;
    changes.checked = true;
    accessibility::detail::notifyStateChanged(this, changes);
    // toggled comes last, after the state, description and accessibility are updated, so slots see
    // the finished change. Nothing here touches the widget after it, which is what lets
    // mouseReleaseEvent guard against a slot deleting the widget.
    emit toggled(on);
}

void ToggleSwitch::refreshAccessibleText() {
    const QString text = m_isOn ? m_onContent : m_offContent;
    // A description the application set stays.
    const QString current = accessibleDescription();
    // Comparing against m_lastAccessibleText tells this widget's own stale text from a foreign
    // one. m_lastAccessibleText is updated even when nothing is written.
    if (current.isEmpty() || current == m_lastAccessibleText) setAccessibleDescription(text);
    m_lastAccessibleText = text;
}

void ToggleSwitch::setOnContent(const QString& content) {
    if (content == m_onContent) return;
    m_onContent = content;
    refreshAccessibleText();
    // Relayout is needed because sizeHint measures both texts.
    updateGeometry();
    update();
    emit onContentChanged(content);
}

void ToggleSwitch::setOffContent(const QString& content) {
    if (content == m_offContent) return;
    m_offContent = content;
    refreshAccessibleText();
    updateGeometry();
    update();
    emit offContentChanged(content);
}

void ToggleSwitch::setFontRole(Typography::FontRole role) {
    // Any result other than None alters the font, so layout and paint follow; only Changed emits
    // fontRoleChanged.
    const detail::RoleFont::Change change = m_roleFont.setRole(this, *this, role);
    if (change == detail::RoleFont::Change::None) return;
    updateGeometry();
    update();
    if (change == detail::RoleFont::Change::Changed) emit fontRoleChanged();
}

void ToggleSwitch::setVisualScale(double scale) {
    if (!std::isfinite(scale)) return;
    // For example, 12 becomes 10 and 0.2 becomes 0.5. The fuzzy compare then drops values equal to
    // the current scale.
    scale = std::clamp(scale, 0.5, 10.0);
    if (qFuzzyCompare(scale, m_visualScale)) return;
    m_visualScale = scale;
    updateGeometry();
    update();
    emit visualScaleChanged(scale);
}

void ToggleSwitch::setKnobPosition(double position) {
    position = std::isnan(position) ? 0.0 : std::clamp(position, 0.0, 1.0);
    // qFuzzyCompare cannot handle a zero operand, and 0 is an end of the range, so both values are
    // shifted by 1 before comparing.
    if (qFuzzyCompare(position + 1.0, m_knobPosition + 1.0)) return;
    m_knobPosition = position;
    update();
}

QRectF ToggleSwitch::trackRect() const {
    const double s = m_visualScale;
    // In right-to-left layouts the track sits at the right edge: a width of 100 at scale 1 gives x
    // = 60.
    const double x = layoutDirection() == Qt::RightToLeft ? width() - 40 * s : 0.0;
    // The track is centred vertically and floored to a whole pixel: a height of 25 at scale 1
    // gives y = floor(2.5) = 2.
    return QRectF(x, std::floor((height() - 20 * s) * 0.5), 40 * s, 20 * s);
}

QSize ToggleSwitch::minimumSizeHint() const {
    const double s = m_visualScale;
    // Covers the track only, with a height of at least 24: scale 1 gives 40×24 and scale 1.5 gives
    // 60×30.
    return QSize(int(std::ceil(40 * s)), std::max(int(std::ceil(20 * s)), 24));
}

QSize ToggleSwitch::sizeHint() const {
    const QFontMetrics metrics(font());
    // The wider of the two texts is reserved so the widget keeps its size when toggled. The
    // 50×scale term is the track plus the gap before the text, matching the text offset in
    // paintEvent.
    const int text = std::max(metrics.horizontalAdvance(m_onContent), metrics.horizontalAdvance(m_offContent));
    return QSize(int(std::ceil(50 * m_visualScale)) + text, std::max(minimumSizeHint().height(), metrics.height()));
}

void ToggleSwitch::onThemeChanged() {
    m_roleFont.themeChanged(this, *this);
    update();
}

void ToggleSwitch::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_roleFont.fontChanged();
        updateGeometry();
        update();
    } else if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        // Hover and press are cleared on disable because enterEvent and leaveEvent ignore a
        // disabled widget, so a flag set earlier would otherwise stay painted.
        m_hovered = false;
        m_pressed = false;
        update();
    }
}

void ToggleSwitch::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Clicking gives focus but clears m_keyboardFocus, so no focus ring is drawn after a mouse
    // press.
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    m_pressed = true;
    m_keyboardFocus = false;
    update();
    event->accept();
}

void ToggleSwitch::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressed || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    QPointer<ToggleSwitch> guard(this);
    // The switch toggles only when the button is released inside the widget, so dragging out
    // before releasing cancels. toggle emits toggled, whose slots may delete this widget; the
    // QPointer then becomes null and the method returns without touching members.
    if (rect().contains(event->position().toPoint())) toggle();
    if (!guard) return;
    update();
    event->accept();
}

void ToggleSwitch::keyPressEvent(QKeyEvent* event) {
    // Any key press, even one passed on, marks focus as keyboard-driven, so the ring appears at
    // the first key after a click.
    m_keyboardFocus = true;
    update();
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) {
        toggle();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ToggleSwitch::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    m_keyboardFocus = detail::keyboardFocusAfter(event->reason(), m_keyboardFocus);
    update();
}

void ToggleSwitch::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void ToggleSwitch::enterEvent(QEnterEvent* event) {
    if (isEnabled()) {
        m_hovered = true;
        update();
    }
    QWidget::enterEvent(event);
}

void ToggleSwitch::leaveEvent(QEvent* event) {
    if (isEnabled()) {
        m_hovered = false;
        update();
    }
    QWidget::leaveEvent(event);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const ThemeColors& c = themeColors();
    const double s = m_visualScale;
    const bool enabled = isEnabled();

    // State colours are chosen in priority order disabled, pressed, hovered, rest, and each state
    // picks the accent set when on.
    QColor fill;
    QColor border;
    if (!enabled) {
        fill = m_isOn ? c.accentDisabled : c.controlDisabled;
        border = m_isOn ? c.accentDisabled : c.textDisabled;
    } else if (m_pressed) {
        fill = m_isOn ? c.accentTertiary : c.controlTertiary;
        border = m_isOn ? c.accentTertiary : c.strokeStrong;
    } else if (m_hovered) {
        fill = m_isOn ? c.accentSecondary : c.controlAltTertiary;
        border = m_isOn ? c.accentSecondary : c.strokeStrong;
    } else {
        fill = m_isOn ? c.accentDefault : c.controlAltSecondary;
        border = m_isOn ? c.accentDefault : c.strokeStrong;
    }

    const QRectF track = trackRect();
    // The pen width is the scale but never below one pixel. Insetting the path by half of it keeps
    // the stroke inside trackRect, and a radius of 10×scale, half the track height, makes the ends
    // round.
    const double w = std::max(s, 1.0);
    QPainterPath path;
    path.addRoundedRect(track.adjusted(w / 2, w / 2, -w / 2, -w / 2), 10 * s, 10 * s);
    p.fillPath(path, fill);
    p.strokePath(path, QPen(border, w));

    // Before scaling, the knob is 12 at rest, 14 under the pointer and 17×14 while pressed; a
    // disabled switch always gets the rest size.
    QSizeF knob(12, 12);
    if (enabled && m_pressed)
        knob = QSizeF(17, 14);
    else if (enabled && m_hovered)
        knob = QSizeF(14, 14);
    knob *= s;
    // The inset comes from the knob width, so the pressed knob gets closer to the ends. At scale 1
    // on a 40-wide track at x 0, rest gives inset 4 and travel from 4 to 24, and pressed gives
    // inset 1.5 and travel from 1.5 to 21.5.
    const double inset = (track.height() - knob.width()) / 2;
    // Mirroring the position in right-to-left makes 0 the right end, so off stays at the track's
    // leading edge.
    const double position = layoutDirection() == Qt::RightToLeft ? 1.0 - m_knobPosition : m_knobPosition;
    const double from = track.left() + inset;
    const double to = track.right() - inset - knob.width();
    const QRectF knobRect(from + (to - from) * position, track.center().y() - knob.height() / 2, knob.width(),
                          knob.height());
    p.setPen(Qt::NoPen);
    p.setBrush(!enabled ? c.textDisabled : (m_isOn ? c.textOnAccent : c.textSecondary));
    const double knobRadius = std::min(knob.width(), knob.height()) / 2;
    p.drawRoundedRect(knobRect, knobRadius, knobRadius);

    const QString text = m_isOn ? m_onContent : m_offContent;
    if (!text.isEmpty()) {
        const QFontMetrics metrics(font());
        const int left = int(std::ceil(50 * s));
        const int textHeight = std::max(metrics.height(), int(std::ceil(track.height())));
        // The text box starts 50×scale from the left, is at least as tall as the track and is
        // centred vertically. visualRect and visualAlignment mirror it for right-to-left.
        const QRect logical(left, (height() - textHeight) / 2, width() - left, textHeight);
        p.setFont(font());
        p.setPen(enabled ? c.textPrimary : c.textDisabled);
        p.drawText(QStyle::visualRect(layoutDirection(), rect(), logical),
                   int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter)), text);
    }

    if (enabled && hasFocus() && m_keyboardFocus) {
        // The shared ring, with its pen scaled like the track's border.
        const double inner = 1.5 * s;
        const QRectF ring = track.adjusted(inner, inner, -inner, -inner);
        // paintFocusRing uses its own pen width, so the painter is scaled by the border width w.
        // The ring rectangle and the 9×scale radius are divided by w so they land back in widget
        // coordinates.
        p.scale(w, w);
        paintFocusRing(&p, QRectF(ring.topLeft() / w, ring.size() / w), 9 * s / w, c);
    }
}

}  // namespace fluent::basicinput
