/*
 * Implements the base that the bar and the ring share: the indeterminate flag, the QBasicTimer
 * tick, the cycle period and the four state colours. Every event that can change
 * shouldRunAnimation re-syncs the timer: indeterminate changes, busy-state changes, motion-mode
 * changes, showing, hiding and enable changes. Each tick calls the subclass's advancePhase and
 * repaints. Subclasses call refreshStateColors before stateColor returns theme colours.
 */
#include "kit/status_info/progress_indicator.h"

#include <QEvent>
#include <QTimerEvent>

#include "kit/accessibility/accessible_events.h"
#include "kit/core/motion_policy.h"
#include "kit/core/theme_tokens.h"
#include "kit/status_info/progress_accessible.h"
#include "kit/status_info/progress_animation.h"

namespace fluent::status_info::detail {

ProgressIndicator::ProgressIndicator(QWidget* parent, bool indeterminate)
    : QWidget(parent), m_isIndeterminate(indeterminate) {
    // Each construction asks for the factory, so it is in place before accessibility queries any
    // indicator.
    installProgressAccessibleFactory();
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A change of the global motion mode can start or stop the tick without any property change
    // here.
    connect(MotionPolicy::instance(), &MotionPolicy::modeChanged, this, &ProgressIndicator::onMotionModeChanged);
}

ProgressIndicator::~ProgressIndicator() {
    m_animationTimer.stop();
}

void ProgressIndicator::setIsIndeterminate(bool indeterminate) {
    if (m_isIndeterminate == indeterminate) return;
    m_isIndeterminate = indeterminate;
    updateAnimationTimer();
    update();
    // Switching modes can change both busy and animated. The value goes out empty while
    // indeterminate, which matches the accessible currentValue.
    notifyProgressStates(this, false, true, true);
    accessibility::detail::notifyValueChanged(this, indeterminate ? QVariant() : accessibleValue());
    accessibility::detail::notifyAccessibleEvent(this, QAccessible::DescriptionChanged);
    emit isIndeterminateChanged(indeterminate);
}

void ProgressIndicator::busyStateChanged() {
    updateAnimationTimer();
    update();
    notifyProgressStates(this, false, true, true);
    accessibility::detail::notifyAccessibleEvent(this, QAccessible::DescriptionChanged);
}

void ProgressIndicator::refreshStateColors() {
    const ThemeColors& colors = themeColors();
    m_fillColor = colors.accentDefault;
    m_pausedColor = colors.systemCaution;
    m_errorColor = colors.systemCritical;
    m_disabledColor = colors.accentDisabled;
}

QColor ProgressIndicator::stateColor(bool paused, bool error) const {
    // Disabled overrides error and paused.
    if (!isEnabled()) return m_disabledColor;
    if (error) return m_errorColor;
    if (paused) return m_pausedColor;
    return m_fillColor;
}

void ProgressIndicator::updateAnimationTimer() {
    syncProgressTimer(m_animationTimer, shouldRunAnimation(), this, m_cyclePeriodMs, motionTokens());
}

void ProgressIndicator::onMotionModeChanged() {
    const bool wasRunning = m_animationTimer.isActive();
    updateAnimationTimer();
    update();
    // Animated is announced only when the timer really switched on or off.
    if (wasRunning != m_animationTimer.isActive()) notifyProgressStates(this, false, false, true);
}

void ProgressIndicator::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_animationTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // A tick that arrives after the run conditions stopped holding stops the timer instead of
    // advancing the phase.
    if (!shouldRunAnimation()) {
        m_animationTimer.stop();
        return;
    }
    advancePhase();
    update();
}

void ProgressIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateAnimationTimer();
}

void ProgressIndicator::hideEvent(QHideEvent* event) {
    // A hidden widget never ticks; showEvent re-syncs the timer when the widget is shown again.
    m_animationTimer.stop();
    QWidget::hideEvent(event);
}

void ProgressIndicator::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::EnabledChange) return;
    updateAnimationTimer();
    update();
    // Enabling or disabling affects disabled, busy and animated at once, so all three are named.
    notifyProgressStates(this, true, true, true);
}

}  // namespace fluent::status_info::detail
