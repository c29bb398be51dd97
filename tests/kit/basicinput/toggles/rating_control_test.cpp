/*
 * Tests for RatingControl: half-star clicks and keys, clearing, read-only mode, limits on the
 * maximum, placeholder and hover colours, the accessible slider interface and the accessibility
 * events it posts. A value of -1 means not rated and reads as "No rating", and the lowest rated
 * value the cases reach is 0.5. makeRating returns a fresh control sized to its hint, so starRect
 * cells line up with the widget. leadingHalf and trailingHalf pick an x one pixel inside the start
 * or end of a star cell, mirrored for right-to-left, so the same case reads the same in both
 * directions. sendKey reports whether the control accepted the key.
 */
#include "kit/basicinput/rating_control.h"

#include <gtest/gtest.h>

#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <climits>

#include "tests/kit/accessibility/event_recorder.h"
#include "tests/kit/basicinput/buttons/widget_probe.h"

using fluent::basicinput::RatingControl;
using fluent::testing::EventRecorder;
using namespace fluent::testing;

namespace {

std::unique_ptr<RatingControl> makeRating() {
    auto rating = std::make_unique<RatingControl>();
    rating->resize(rating->sizeHint());
    return rating;
}

// Press and release at the same point, y 4, which lies inside the star row.
void clickAt(QWidget* w, int x) {
    press(w, QPoint(x, 4));
    release(w, QPoint(x, 4));
}

// A click in the leading half of star index n sets n + 0.5 and one in the trailing half sets n +
// 1, so star 2 gives 2.5 or 3.0.
int leadingHalf(const RatingControl& r, int star) {
    const QRect cell = r.starRect(star);
    return r.layoutDirection() == Qt::RightToLeft ? cell.right() - 1 : cell.left() + 1;
}
int trailingHalf(const RatingControl& r, int star) {
    const QRect cell = r.starRect(star);
    return r.layoutDirection() == Qt::RightToLeft ? cell.left() + 1 : cell.right() - 1;
}

bool sendKey(QWidget* w, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
    return event.isAccepted();
}

}  // namespace

TEST(RatingControl, ClicksSetHalvesAndClearOnTheSameValue) {
    for (bool clearEnabled : {true, false}) {
        SCOPED_TRACE(clearEnabled);
        auto rating = makeRating();
        rating->setIsClearEnabled(clearEnabled);
        clickAt(rating.get(), leadingHalf(*rating, 2));
        EXPECT_DOUBLE_EQ(rating->value(), 2.5);
        clickAt(rating.get(), trailingHalf(*rating, 2));
        EXPECT_DOUBLE_EQ(rating->value(), 3.0);
        clickAt(rating.get(), trailingHalf(*rating, 2));
        // Clicking the value already set clears it to -1 when clearing is enabled and otherwise
        // leaves it.
        EXPECT_DOUBLE_EQ(rating->value(), clearEnabled ? -1.0 : 3.0);
    }
    auto rating = makeRating();
    rating->setValue(2);
    QSignalSpy spy(rating.get(), &RatingControl::valueChanged);
    // Two pixels past the right edge of star 1 lands in the spacing, which changes nothing.
    clickAt(rating.get(), rating->starRect(1).right() + 2);  // the gap between two stars
    EXPECT_EQ(spy.count(), 0);
    rating->resize(rating->width() + 40, rating->height());
    // After widening by 40 px, a click past the last star sets the maximum, 5.
    clickAt(rating.get(), rating->width() - 2);  // past the last star
    EXPECT_DOUBLE_EQ(rating->value(), 5.0);
}

TEST(RatingControl, RightToLeftMeasuresFromTheRight) {
    auto rating = makeRating();
    rating->setLayoutDirection(Qt::RightToLeft);
    // Right-to-left puts star 0 against the right edge.
    EXPECT_EQ(rating->starRect(0).right(), rating->width() - 1);
    clickAt(rating.get(), leadingHalf(*rating, 0));
    EXPECT_DOUBLE_EQ(rating->value(), 0.5);
    // In right-to-left, Left raises the value and Right lowers it.
    EXPECT_TRUE(sendKey(rating.get(), Qt::Key_Left));
    EXPECT_DOUBLE_EQ(rating->value(), 1.0);
    EXPECT_TRUE(sendKey(rating.get(), Qt::Key_Right));
    EXPECT_DOUBLE_EQ(rating->value(), 0.5);
}

TEST(RatingControl, KeyTable) {
    struct Case {
        double start;
        bool clearEnabled;
        int key;
        double expected;
    };
    // Up, Right and End raise the value and Down, Left and Home lower it, in half steps; at 0.5,
    // Down and Home clear to -1 only when clearing is enabled and otherwise stop at 0.5; a key at
    // either limit is still accepted.
    const Case cases[] = {
        {-1, true, Qt::Key_Up, 0.5}, {0.5, true, Qt::Key_Down, -1}, {0.5, false, Qt::Key_Down, 0.5},
        {3, true, Qt::Key_Home, -1}, {3, false, Qt::Key_Home, 0.5}, {1, true, Qt::Key_End, 5},
        {5, true, Qt::Key_Right, 5}, {2, true, Qt::Key_Left, 1.5},  {-1, true, Qt::Key_Down, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 key %2").arg(c.start).arg(c.key).toStdString());
        auto rating = makeRating();
        rating->setIsClearEnabled(c.clearEnabled);
        rating->setValue(c.start);
        EXPECT_TRUE(sendKey(rating.get(), c.key));
        EXPECT_DOUBLE_EQ(rating->value(), c.expected);
        // Each handled key turns on the keyboard focus indicator.
        EXPECT_TRUE(rating->hasKeyboardFocus());
    }
    auto rating = makeRating();
    // Space is not handled, so it is left unaccepted.
    EXPECT_FALSE(sendKey(rating.get(), Qt::Key_Space));
}

TEST(RatingControl, ReadOnlyIgnoresInputAndShowsNoPreview) {
    auto rating = makeRating();
    rating->setValue(2);
    rating->setIsReadOnly(true);
    // Read-only shows the arrow cursor and ignores clicks, keys and hover previews.
    EXPECT_EQ(rating->cursor().shape(), Qt::ArrowCursor);
    clickAt(rating.get(), trailingHalf(*rating, 4));
    EXPECT_FALSE(sendKey(rating.get(), Qt::Key_End));
    QMouseEvent move(QEvent::MouseMove, QPointF(trailingHalf(*rating, 4), 4), QPointF(), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(rating.get(), &move);
    EXPECT_DOUBLE_EQ(rating->hoverValue(), -1);
    EXPECT_DOUBLE_EQ(rating->value(), 2.0);
}

TEST(RatingControl, MaxRatingCutsSilently) {
    RatingControl rating;
    rating.setValue(4.5);
    rating.setPlaceholderValue(4);
    QSignalSpy value(&rating, &RatingControl::valueChanged);
    rating.setMaxRating(3);
    EXPECT_DOUBLE_EQ(rating.value(), 3.0);
    EXPECT_DOUBLE_EQ(rating.placeholderValue(), 3.0);
    // Lowering the maximum trims value 4.5 to 3 and placeholder 4 to 3 without emitting
    // valueChanged.
    EXPECT_EQ(value.count(), 0);
    rating.setMaxRating(0);
    // A maximum of 0 becomes 1, and a negative value becomes -1.
    EXPECT_EQ(rating.maxRating(), 1);
    rating.setValue(-7);
    EXPECT_DOUBLE_EQ(rating.value(), -1.0);
}

// A huge maximum is held to 100 stars: the width stays a sane positive figure
// and painting walks 100 cells, not 2^31.
TEST(RatingControl, MaxRatingIsHeldToAHundred) {
    RatingControl rating;
    QSignalSpy changed(&rating, &RatingControl::maxRatingChanged);
    // INT_MAX and 101 are both held to 100, and asking for 100 again changes nothing, so
    // maxRatingChanged fires once, for the move from the default of 5.
    for (int asked : {INT_MAX, 101, 100}) {
        SCOPED_TRACE(asked);
        rating.setMaxRating(asked);
        ASSERT_EQ(rating.maxRating(), 100);
    }
    EXPECT_EQ(changed.count(), 1);
    rating.setValue(1e9);
    EXPECT_DOUBLE_EQ(rating.value(), 100.0);
    const QSize hint = rating.sizeHint();
    EXPECT_GT(hint.width(), 100 * rating.cellSize().width());
    // The width is more than 100 bare cells and at most 100 cells each with spacing, plus two
    // spacings.
    EXPECT_LT(hint.width(), 100 * (rating.cellSize().width() + rating.itemSpacing()) + 2 * rating.itemSpacing() + 1);
    rating.resize(hint);
    QImage image(hint, QImage::Format_ARGB32_Premultiplied);
    // Returning from render is the check.
    rating.render(&image);  // returns: 100 stars
}

TEST(RatingControl, PlaceholderAndPreviewColours) {
    auto rating = makeRating();
    rating->setPlaceholderValue(3);
    const fluent::ThemeColors& c = rating->themeColors();
    const QPoint centre = rating->starRect(1).center();
    // With no value set, a star under the placeholder of 3 (index 1) is painted in accentDisabled,
    // within a tolerance of 4.
    EXPECT_TRUE(near(render(rating.get()).pixel(centre), composite({c.accentDisabled}), 4));
    hover(rating.get(), true);
    QMouseEvent move(QEvent::MouseMove, QPointF(trailingHalf(*rating, 3), 4), QPointF(), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(rating.get(), &move);
    // Hovering the trailing half of star 3 previews 4.0, and that star is painted in
    // accentSecondary.
    EXPECT_DOUBLE_EQ(rating->hoverValue(), 4.0);
    EXPECT_TRUE(near(render(rating.get()).pixel(rating->starRect(3).center()), composite({c.accentSecondary}), 4));
}

TEST(RatingControl, AccessibleSliderInHalfStars) {
    auto rating = makeRating();
    rating->setCaption("Average of 120 reviews");
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(rating.get());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->role(), QAccessible::Slider);
    EXPECT_EQ(a->text(QAccessible::Value), "No rating");
    // The caption becomes the accessible description; unrated reads as value 0.0.
    EXPECT_EQ(a->text(QAccessible::Description), "Average of 120 reviews");
    QAccessibleValueInterface* v = a->valueInterface();
    ASSERT_TRUE(v);
    EXPECT_DOUBLE_EQ(v->currentValue().toDouble(), 0.0);
    QAccessibleActionInterface* actions = a->actionInterface();
    const QString increase = QAccessibleActionInterface::increaseAction();
    const QString decrease = QAccessibleActionInterface::decreaseAction();

    // Increase from unrated sets the first half star.
    actions->doAction(increase);
    EXPECT_DOUBLE_EQ(rating->value(), 0.5);
    // Decrease at 0.5 clears, or is not offered without clearing.
    EXPECT_TRUE(actions->actionNames().contains(decrease));
    actions->doAction(decrease);
    EXPECT_DOUBLE_EQ(rating->value(), -1.0);
    rating->setIsClearEnabled(false);
    rating->setValue(0.5);
    // At 0.5, decrease is offered only when it can clear; at 5, increase is not offered.
    EXPECT_FALSE(actions->actionNames().contains(decrease));
    rating->setValue(1);
    actions->doAction(decrease);
    EXPECT_DOUBLE_EQ(rating->value(), 0.5);

    rating->setValue(3.5);
    EXPECT_EQ(a->text(QAccessible::Value), "3.5 of 5");
    rating->setValue(5);
    EXPECT_FALSE(actions->actionNames().contains(increase));

    struct Request {
        QVariant value;
        bool clearEnabled;
        double expected;
    };
    // 0 clears when clearing is enabled and otherwise gives 0.5; 7 is held to 5; -3 gives 0.5; the
    // non-numeric "lots" leaves the 0.5 set by the row before, so it is not read as 0.
    for (const Request& r : {Request{0, true, -1}, Request{0, false, 0.5}, Request{7, true, 5}, Request{-3, false, 0.5},
                             Request{QStringLiteral("lots"), true, 0.5}}) {
        rating->setIsClearEnabled(r.clearEnabled);
        v->setCurrentValue(r.value);
        EXPECT_DOUBLE_EQ(rating->value(), r.expected) << r.value.toString().toStdString();
    }

    rating->setIsReadOnly(true);
    // Read-only flips readOnly and editable and withdraws both actions.
    EXPECT_TRUE(a->state().readOnly);
    EXPECT_FALSE(a->state().editable);
    EXPECT_FALSE(actions->actionNames().contains(increase));
    EXPECT_FALSE(actions->actionNames().contains(decrease));
}

TEST(RatingControl, PostsValueStateAndDescriptionEvents) {
    RatingControl rating;
    QAccessible::queryAccessibleInterface(&rating);
    EventRecorder recorder;
    rating.setValue(2.5);
    rating.setValue(-1);
    rating.setMaxRating(7);
    rating.setIsReadOnly(true);
    rating.setCaption("Stars");
    const QList<RecordedEvent> values = recorder.ofType(QAccessible::ValueChanged);
    // Five changes produce three value events, and the first two carry 2.5 and then 0 for unrated.
    ASSERT_EQ(values.size(), 3);
    EXPECT_DOUBLE_EQ(values.at(0).value->toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(values.at(1).value->toDouble(), 0.0);  // not rated reads as 0
    const QList<RecordedEvent> states = recorder.ofType(QAccessible::StateChanged);
    ASSERT_EQ(states.size(), 1);
    EXPECT_TRUE(states.at(0).changes->readOnly);
    // One StateChanged marks both readOnly and editable as changed.
    EXPECT_TRUE(states.at(0).changes->editable);
    EXPECT_EQ(recorder.ofType(QAccessible::DescriptionChanged).size(), 1);
}
