#pragma once

// What the progress bar and the progress ring share: the indeterminate flag,
// the 16 ms animation tick and when it runs, the state colours and the
// accessibility notifications of a state change. Each keeps its value, its
// states and its painting.

#include <QBasicTimer>
#include <QColor>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

namespace fluent::status_info::detail {

class ProgressIndicator : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(bool isIndeterminate READ isIndeterminate WRITE setIsIndeterminate NOTIFY isIndeterminateChanged)
public:
    ~ProgressIndicator() override;

    bool isIndeterminate() const { return m_isIndeterminate; }
    void setIsIndeterminate(bool indeterminate);

    bool isAnimating() const { return m_animationTimer.isActive(); }
    double indeterminatePhaseForTesting() const { return m_indeterminatePhase; }

signals:
    void isIndeterminateChanged(bool indeterminate);

protected:
    ProgressIndicator(QWidget* parent, bool indeterminate);

    virtual bool shouldRunAnimation() const = 0;
    // One tick of the indeterminate animation.
    virtual void advancePhase() = 0;
    // The value accessibility reports while determinate.
    virtual QVariant accessibleValue() const = 0;

    void updateAnimationTimer();
    // After a change of the busy state (active, paused, error): restarts or
    // stops the tick, repaints and tells accessibility.
    void busyStateChanged();
    void refreshStateColors();
    // The fill colour: disabled, error, paused or normal.
    QColor stateColor(bool paused, bool error) const;

    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

    bool m_isIndeterminate;
    QBasicTimer m_animationTimer;
    double m_indeterminatePhase = 0.0;
    int m_cyclePeriodMs = 1;

private:
    void onMotionModeChanged();

    QColor m_fillColor;
    QColor m_pausedColor;
    QColor m_errorColor;
    QColor m_disabledColor;
};

}  // namespace fluent::status_info::detail
