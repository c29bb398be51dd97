/*
 * Tests for Expander, a header button above a clipped content area whose height is animated by a
 * progress value. The height is 44 for the header alone and 44 plus the content's height hint plus
 * one when open, so 100-pixel content gives 145. The tests drive the animation by hand through
 * animationForTesting and applyProgressForTesting. They check that duration follows the distance
 * left, that turning motion off finishes at once but still reports, and how content ownership,
 * destruction, width changes and scroll areas are handled.
 */
#include "kit/layout/expander.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "kit/basicinput/button.h"
#include "kit/core/font_icon.h"
#include "kit/layout/divider.h"
#include "tests/kit/navigation/navigation_test_support.h"

using fluent::MotionPolicy;
using fluent::WidgetOwnership;
using fluent::layout::Expander;
using fluent::testing::MotionMode;

namespace {

// Content measured by its size hint, as the expander measures it.
class Block : public QWidget {
public:
    explicit Block(int height) : m_height(height) {}
    QSize sizeHint() const override { return {100, m_height}; }

private:
    int m_height;
};

// Returns an unparented Block; setContentWidget then takes it with the given ownership.
QWidget* fixedContent(int height) {
    return new Block(height);
}

// Jumps a running animation to its end so the final value applies synchronously; a stopped
// animation is left alone, so calling this after an instant change has no effect.
void finishAnimation(Expander& expander) {
    QVariantAnimation* animation = expander.animationForTesting();
    if (animation->state() == QAbstractAnimation::Running) animation->setCurrentTime(animation->duration());
}

}  // namespace

TEST(Expander, HeightFollowsTheClipAndTheChevronTurns) {
    Expander expander;
    expander.resize(300, expander.height());
    EXPECT_EQ(expander.height(), 44);
    EXPECT_EQ(expander.sizeHint().height(), 44);
    // The internal divider and chevron are found by these object names, which the test relies on.
    auto* divider = expander.findChild<fluent::layout::Divider*>("fluentExpanderDivider");
    auto* chevron = expander.findChild<fluent::FontIcon*>("fluentExpanderChevron");
    ASSERT_TRUE(divider && chevron);

    // With animation off, setExpanded applies the end state synchronously.
    expander.setAnimationEnabled(false);
    expander.setContentWidget(fixedContent(100), WidgetOwnership::Owned);
    // The spy starts after the content is set, so it sees only three heights: 145 on expanding, 95
    // at progress 0.5 and 44 at 0.
    QSignalSpy heights(&expander, &Expander::layoutHeightChanged);
    expander.setExpanded(true);
    EXPECT_EQ(expander.height(), 145);
    EXPECT_EQ(expander.contentWidget()->geometry(), QRect(0, 0, 300, 100));

    expander.applyProgressForTesting(0.5);
    EXPECT_EQ(expander.height(), 95);
    // At half progress the divider is already shown and the chevron has turned 90 degrees; at 0
    // the divider hides again.
    EXPECT_FALSE(divider->isHidden());
    EXPECT_DOUBLE_EQ(chevron->rotation(), 90.0);
    expander.applyProgressForTesting(0.0);
    EXPECT_EQ(expander.height(), 44);
    EXPECT_TRUE(divider->isHidden());
    ASSERT_EQ(heights.count(), 3);
    EXPECT_EQ(heights[0][0].toInt(), 145);
    EXPECT_EQ(heights[2][0].toInt(), 44);
}

TEST(Expander, DurationFollowsTheRemainingDistance) {
    MotionMode motion(MotionPolicy::Mode::Full);
    Expander expander;
    expander.setContentWidget(fixedContent(100), WidgetOwnership::Owned);
    QSignalSpy finished(&expander, &Expander::expansionTransitionFinished);
    expander.setExpanded(true);
    QVariantAnimation* animation = expander.animationForTesting();
    EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
    // Opening from fully closed takes 250 ms with InOutSine easing.
    EXPECT_EQ(animation->duration(), 250);
    EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::InOutSine);
    finishAnimation(expander);
    EXPECT_EQ(expander.height(), 145);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished[0][0].toBool());

    expander.applyProgressForTesting(0.5);
    expander.setExpanded(false);
    // Closing from progress 0.5 takes 200 ms and starts at 0.5, not at 1.
    EXPECT_EQ(animation->duration(), 200);
    EXPECT_DOUBLE_EQ(animation->startValue().toDouble(), 0.5);
    // Reversing mid-way starts from where the height is, not from an end.
    animation->setCurrentTime(100);
    const double midway = expander.progress();
    EXPECT_GT(midway, 0.0);
    EXPECT_LT(midway, 0.5);
    expander.setExpanded(true);
    EXPECT_DOUBLE_EQ(animation->startValue().toDouble(), midway);
    // Duration is 150 ms plus 100 ms times the distance left. Closing from 0.5 gives 150 + 50 =
    // 200. Reopening from a midway value m covers 1 − m, so m = 0.3 gives 150 + 70 = 220 ms.
    EXPECT_EQ(animation->duration(), static_cast<int>(std::round(150 + 100 * (1 - midway))));
    finishAnimation(expander);
    EXPECT_EQ(expander.height(), 145);
}

TEST(Expander, WithoutMotionTheChangeIsImmediateAndStillReported) {
    // The animation is off either through the expander's own flag or through the global motion
    // mode; both cases must behave alike.
    const struct {
        const char* name;
        bool animationEnabled;
        MotionPolicy::Mode mode;
    } cases[] = {{"animation off", false, MotionPolicy::Mode::Full},
                 {"motion disabled", true, MotionPolicy::Mode::Disabled}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MotionMode motion(c.mode);
        Expander expander;
        expander.setAnimationEnabled(c.animationEnabled);
        expander.setContentWidget(fixedContent(100), WidgetOwnership::Owned);
        QSignalSpy started(&expander, &Expander::expansionTransitionStarted);
        QSignalSpy finished(&expander, &Expander::expansionTransitionFinished);
        expander.setExpanded(true);
        // No animation runs, yet the height is final and transitionStarted and transitionFinished
        // each fire once.
        EXPECT_EQ(expander.animationForTesting()->state(), QAbstractAnimation::Stopped);
        EXPECT_EQ(expander.height(), 145);
        EXPECT_EQ(started.count(), 1);
        EXPECT_EQ(finished.count(), 1);
    }
}

TEST(Expander, SwitchingMotionOffMidwayJumpsToTheEnd) {
    MotionMode motion(MotionPolicy::Mode::Full);
    Expander expander;
    expander.setContentWidget(fixedContent(100), WidgetOwnership::Owned);
    QSignalSpy finished(&expander, &Expander::expansionTransitionFinished);
    expander.setExpanded(true);
    expander.animationForTesting()->setCurrentTime(50);
    // Disabling motion during a run finishes it at once: the height jumps to 145 and finished
    // fires.
    MotionPolicy::instance()->setMode(MotionPolicy::Mode::Disabled);
    EXPECT_EQ(expander.height(), 145);
    EXPECT_EQ(finished.count(), 1);
}

TEST(Expander, ContentOwnershipAndRefusals) {
    QWidget parent;
    auto* expander = new Expander(&parent);
    // The expander's own parent and the expander itself are refused as content, so contentWidget
    // stays null.
    EXPECT_FALSE(expander->setContentWidget(&parent, WidgetOwnership::Borrowed));
    EXPECT_FALSE(expander->setContentWidget(expander, WidgetOwnership::Borrowed));
    EXPECT_EQ(expander->contentWidget(), nullptr);

    QWidget origin;
    auto* borrowed = new QLabel("borrowed", &origin);
    QSignalSpy widgetSpy(expander, &Expander::contentWidgetChanged);
    QSignalSpy ownershipSpy(expander, &Expander::contentOwnershipChanged);
    ASSERT_TRUE(expander->setContentWidget(borrowed, WidgetOwnership::Borrowed));
    EXPECT_EQ(widgetSpy.count(), 1);
    EXPECT_EQ(ownershipSpy.count(), 0);  // Borrowed is what "none" had

    // The same widget again with another ownership only reports the ownership.
    ASSERT_TRUE(expander->setContentWidget(borrowed, WidgetOwnership::Reparented));
    EXPECT_EQ(widgetSpy.count(), 1);
    ASSERT_EQ(ownershipSpy.count(), 1);
    EXPECT_EQ(ownershipSpy[0][0].value<WidgetOwnership>(), WidgetOwnership::Reparented);

    // Reparented goes back where it came from; Borrowed is detached and hidden.
    QPointer<QWidget> owned = new QLabel("owned");
    ASSERT_TRUE(expander->setContentWidget(owned, WidgetOwnership::Owned));
    // borrowed now carries Reparented ownership, so replacing it returns it to origin, and it is
    // hidden too.
    EXPECT_EQ(borrowed->parentWidget(), &origin);
    EXPECT_TRUE(borrowed->isHidden());

    auto* second = new QLabel("second");
    ASSERT_TRUE(expander->setContentWidget(second, WidgetOwnership::Borrowed));
    // The Owned content is deleted through deferred deletion, so DeferredDelete events must be
    // sent before the QPointer becomes null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(owned.isNull());

    // Clearing with nullptr ignores the Owned argument and sets ownership to Borrowed; the
    // borrowed second is detached and hidden, so the test deletes it.
    ASSERT_TRUE(expander->setContentWidget(nullptr, WidgetOwnership::Owned));
    EXPECT_EQ(second->parentWidget(), nullptr);
    EXPECT_TRUE(second->isHidden());
    EXPECT_EQ(expander->contentOwnership(), WidgetOwnership::Borrowed);
    delete second;
}

TEST(Expander, DestroyedContentLeavesItClosedButExpanded) {
    Expander expander;
    expander.setAnimationEnabled(false);
    auto* content = fixedContent(60);
    expander.setContentWidget(content, WidgetOwnership::Owned);
    expander.setExpanded(true);
    EXPECT_EQ(expander.height(), 105);
    QSignalSpy widgetSpy(&expander, &Expander::contentWidgetChanged);
    QSignalSpy ownershipSpy(&expander, &Expander::contentOwnershipChanged);
    // Deleting the content collapses the height to 44 but keeps isExpanded true, emitting one
    // contentWidgetChanged and one contentOwnershipChanged.
    delete content;
    EXPECT_EQ(expander.height(), 44);
    EXPECT_TRUE(expander.isExpanded());
    EXPECT_EQ(widgetSpy.count(), 1);
    EXPECT_EQ(ownershipSpy.count(), 1);
}

TEST(Expander, WidthChangesReMeasureHeightForWidthContent) {
    Expander expander;
    expander.setAnimationEnabled(false);
    auto* label = new QLabel(QString("word ").repeated(60));
    label->setWordWrap(true);
    expander.setContentWidget(label, WidgetOwnership::Owned);
    expander.resize(600, expander.height());
    expander.show();
    expander.setExpanded(true);
    const int wide = expander.height();
    expander.resize(200, expander.height());
    // Narrowing from 600 to 200 makes the wrapped text taller, and the resize alone remeasures:
    // the height equals heightForClip of the label's heightForWidth at 200.
    EXPECT_GT(expander.height(), wide);
    EXPECT_EQ(expander.height(), Expander::heightForClip(label->heightForWidth(200)));
}

TEST(Expander, OpeningInAScrollAreaKeepsTheHeaderInPlace) {
    MotionMode motion(MotionPolicy::Mode::Full);
    QScrollArea area;
    area.resize(320, 300);
    area.setWidgetResizable(true);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto addBlocks = [column] {
        for (int i = 0; i < 6; ++i) {
            QWidget* block = fixedContent(80);
            // A fixed vertical policy keeps each block at 80 pixels, so the column does not
            // stretch them.
            block->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            column->addWidget(block);
        }
    };
    addBlocks();
    auto* expander = new Expander;
    expander->setContentWidget(fixedContent(200), WidgetOwnership::Owned);
    column->addWidget(expander);
    addBlocks();
    area.setWidget(page);
    area.show();
    area.verticalScrollBar()->setValue(400);
    // Processing events lets the layout and scroll position settle before the header's viewport
    // position is recorded.
    QCoreApplication::processEvents();
    const int before = expander->headerButton()->mapTo(area.viewport(), QPoint()).y();

    expander->setExpanded(true);
    QVariantAnimation* animation = expander->animationForTesting();
    // At 60, 120 and 250 ms the header keeps the y it had before opening, while the content grows
    // to 200 and the expander ends at 245.
    for (int ms : {60, 120, 250}) {
        animation->setCurrentTime(ms);
        EXPECT_EQ(expander->headerButton()->mapTo(area.viewport(), QPoint()).y(), before) << ms;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(expander->height(), 245);
    EXPECT_EQ(expander->headerButton()->mapTo(area.viewport(), QPoint()).y(), before);
}
