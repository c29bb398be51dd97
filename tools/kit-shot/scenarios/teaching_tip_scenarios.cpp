// TeachingTip and CoachMark scenarios: a tip on each side of its target, and a
// coach mark pointing at a button.

#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "kit/basicinput/button.h"
#include "kit/core/motion_policy.h"
#include "kit/dialogs_flyouts/coach_mark.h"
#include "kit/dialogs_flyouts/teaching_tip.h"
#include "kit/textfields/label.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::basicinput::Button;
using fluent::dialogs_flyouts::CoachMark;
using fluent::dialogs_flyouts::TeachingTip;
using fluent::textfields::Label;

namespace {

// Installs the layout on host, which has to have no layout already: a title, a wrapped body, and a
// stretch that pins both to the top.
void fillCard(QWidget* host, const QString& title, const QString& text) {
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(6);
    layout->addWidget(new Label(title));
    auto* body = new Label(text);
    body->setWordWrap(true);
    body->setTextColorRole(2);
    layout->addWidget(body);
    layout->addStretch(1);
}

// The window is fixed at 560 x 340. A 120 x 32 button sits at targetPos, and the tip is parented
// to the same window. Animation is off before the tip opens.
QWidget* tipScenario(TeachingTip::PreferredPlacement placement, const QPoint& targetPos) {
    auto* window = new QWidget;
    window->setFixedSize(560, 340);
    auto* target = new Button(QStringLiteral("Start output"), window);
    target->setGeometry(QRect(targetPos, QSize(120, 32)));
    auto* tip = new TeachingTip(window);
    tip->setAnimationEnabled(false);
    tip->setPreferredPlacement(placement);
    tip->setTarget(target);
    fillCard(tip->contentHost(), QStringLiteral("Start here"),
             QStringLiteral("The virtual camera shows the canvas once the output runs."));
    // The bubble takes its height from the card's layout when the tip opens.
    QTimer::singleShot(0, tip, [tip] { tip->open(); });
    return window;
}

}  // namespace

KIT_SHOT_SCENARIO(teachingTipBottom, "teaching-tip/bottom", "TeachingTip below its target, tail on top") {
    // The target is near the top at y 40, which leaves room for the tip below it.
    return tipScenario(TeachingTip::Bottom, QPoint(220, 40));
}

KIT_SHOT_SCENARIO(teachingTipTop, "teaching-tip/top", "TeachingTip above its target, tail below") {
    // The target is near the bottom, where its bottom edge reaches 312 of 340, so the tip sits
    // above it.
    return tipScenario(TeachingTip::Top, QPoint(220, 280));
}

KIT_SHOT_SCENARIO(teachingTipLeft, "teaching-tip/left-bottom",
                  "TeachingTip left of its target, lined up with its bottom edge") {
    // The target's right edge is at 540 of 560, so the tip goes to the left of it.
    return tipScenario(TeachingTip::LeftBottom, QPoint(420, 230));
}

KIT_SHOT_SCENARIO(teachingTipRight, "teaching-tip/right-top",
                  "TeachingTip right of its target, lined up with its top edge") {
    // The target sits at x 20, near the left edge, so the tip goes to its right.
    return tipScenario(TeachingTip::RightTop, QPoint(20, 40));
}

KIT_SHOT_SCENARIO(teachingTipAuto, "teaching-tip/auto-clamped",
                  "TeachingTip on Auto near the right edge: below, clamped inside the window") {
    // The target's right edge is at 550, 10 short of the window's right edge, so a bubble centred
    // on the button would run past it; per the scenario title, the tip is clamped inside the
    // window.
    return tipScenario(TeachingTip::Auto, QPoint(430, 20));
}

KIT_SHOT_SCENARIO(coachMarkBottom, "coach-mark/bottom", "CoachMark under a button, its beak pointing up") {
    // This sets a process-wide singleton, so it stays in effect for every scenario built after
    // this one in the same process.
    fluent::MotionPolicy::instance()->setMode(fluent::MotionPolicy::Mode::Disabled);
    auto* window = new QWidget;
    window->setFixedSize(520, 320);
    auto* target = new Button(QStringLiteral("Recordings"), window);
    target->setGeometry(60, 30, 120, 32);
    auto* mark = new CoachMark(window);
    mark->setTarget(target);
    mark->setCardSize(QSize(300, 120));
    fillCard(mark->contentHost(), QStringLiteral("New: segmented recording"),
             QStringLiteral("Live sessions are recorded in parts and named by your rules."));
    // Opening is deferred to the event loop in the same way as the teaching tips, once the card's
    // content is in place.
    QTimer::singleShot(0, mark, [mark] { mark->open(); });
    return window;
}
