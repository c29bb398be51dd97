/*
 * Declares the stepper's inner widgets: a scroll view for the row, a track that holds the step
 * buttons in order and paints the connectors between them, and the button for one step. Each
 * StepButton keeps its own copy of its item's fields, plus its step number, orientation and
 * animation switch, alongside one QVariantAnimation and from and to values for its progress and
 * colours.
 */
#pragma once

// The stepper's inner widgets, shared by the stepper and its accessibles.

#include <QPointer>
#include <QVariantAnimation>

#include "kit/basicinput/button.h"
#include "kit/navigation/stepper.h"
#include "kit/scrolling/scroll_view.h"

namespace fluent::textfields {
class Label;
}

namespace fluent::navigation::detail {

inline constexpr int kStepWidth = 112;
inline constexpr int kTrackHeight = 100;
inline constexpr int kStepHintHeight = 104;
inline constexpr int kVerticalStepHeight = 64;
inline constexpr int kStepCircle = 32;
inline constexpr int kConnectorGap = 22;
inline constexpr int kMinimumContentWidth = 96;

class StepScrollView : public scrolling::ScrollView {
public:
    explicit StepScrollView(QWidget* parent);
    void onThemeChanged() override;
};

class StepButton;

class StepTrack : public QWidget {
public:
    explicit StepTrack(Stepper* owner) : m_owner(owner) {}
    ~StepTrack() override;

    Stepper* owner() const { return m_owner; }
    QList<StepButton*> buttons;

    // The connector segment between buttons i and i + 1, null when too close.
    QLineF connector(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Stepper* m_owner;
};

class StepButton : public basicinput::Button {
public:
    StepButton(Stepper* owner, QWidget* parent);

    // A QPointer, so a button that outlives its stepper sees null here instead of a dangling
    // pointer.
    QPointer<Stepper> owner;
    QString title;
    QString description;
    QString auxiliaryText;
    int state = Stepper::Pending;
    bool available = true;
    QVariant data;
    QString accessibleName;
    int stepNumber = 1;
    int orientation = Qt::Horizontal;
    bool animationEnabled = true;
    textfields::Label* titleLabel = nullptr;
    textfields::Label* descriptionLabel = nullptr;
    QVariantAnimation appearanceAnimation;
    double checkedProgress = 0.0;
    double completedProgress = 0.0;
    // Start and end values for the checked and completed progress, paired with the current values
    // above.
    double checkedFrom = 0.0, checkedTo = 0.0, completedFrom = 0.0, completedTo = 0.0;
    QColor fillColor, foregroundColor;
    QColor fillFrom, fillTo, foregroundFrom, foregroundTo;

    // The 32 px circle in button coordinates.
    QRect circleRect() const;
    void applyAppearance(bool animate);
    void layoutLabels();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onProgress(double t);
};

}  // namespace fluent::navigation::detail
