/*
 * Tests for Slider's mapping between values and pixel positions, its tick count rules and tick
 * painting, and its handling of pointer, keyboard, wheel and hover input. SliderFixture shows a
 * 0..100 slider 204 px long, so the thumb travels from 12 to 192, a span of 180, and value v sits
 * at 12 + v * 180 / 100 rounded (50 at 102). The table cases build free-standing sliders and only
 * resize them. The interaction cases send press, release, move, key and wheel events to the
 * fixture and read the value, the value tooltip and the animations.
 */
#include "kit/basicinput/slider/slider.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "kit/textfields/tool_tip.h"
#include "tests/kit/basicinput/buttons/widget_probe.h"

using fluent::basicinput::Slider;
using namespace fluent::testing;

namespace {

// A shown 0..100 slider, 204 px long: travel from 12 to 192 (span 180).
struct SliderFixture {
    QWidget window;
    Slider* slider;
    explicit SliderFixture(Qt::Orientation orientation = Qt::Horizontal) {
        window.resize(400, 400);
        slider = new Slider(orientation, &window);
        slider->setRange(0, 100);
        // Orientation decides which side is 204 px long; the other side is 24.
        slider->setGeometry(50, 50, orientation == Qt::Horizontal ? 204 : 24, orientation == Qt::Horizontal ? 24 : 204);
        window.show();
    }
};

}  // namespace

TEST(Slider, ValueToPixelTable) {
    struct Case {
        int minimum, maximum, width;
        Qt::LayoutDirection direction;
        int value, pixel;
    };
    // 33 maps to 12 + 59.4, which rounds to 71; an out-of-range 500 is clamped to the travel end
    // 192; an empty range (5..5) puts every value at the start, which is 192 when right-to-left.
    const Case cases[] = {
        {0, 100, 204, Qt::LeftToRight, 0, 12},   {0, 100, 204, Qt::LeftToRight, 100, 192},
        {0, 100, 204, Qt::LeftToRight, 50, 102}, {0, 100, 204, Qt::LeftToRight, 33, 71},  // 59.4 rounds to 59
        {0, 100, 204, Qt::RightToLeft, 0, 192},  {0, 100, 204, Qt::LeftToRight, 500, 192},
        {5, 5, 204, Qt::LeftToRight, 5, 12},     {5, 5, 204, Qt::RightToLeft, 5, 192},
        {0, 100, 20, Qt::LeftToRight, 70, 12},  // no span: everything at the travel start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1..%2 w%3 v%4").arg(c.minimum).arg(c.maximum).arg(c.width).arg(c.value).toStdString());
        Slider slider;
        slider.setRange(c.minimum, c.maximum);
        slider.resize(c.width, 24);
        slider.setLayoutDirection(c.direction);
        EXPECT_EQ(slider.valueToPixel(c.value), c.pixel);
        // The round trip is skipped for a zero span or an empty range, where a pixel cannot be
        // read back into a distinct value.
        if (c.width > 20 && c.minimum < c.maximum) {
            // Reading back gives the clamped value, since 500 was drawn at 192, the pixel for 100.
            EXPECT_EQ(slider.pixelToValue(c.pixel), std::clamp(c.value, c.minimum, c.maximum));
        }
    }
    Slider narrow;
    narrow.setRange(0, 100);
    narrow.resize(20, 24);
    // With no span, every pixel reads back as the minimum.
    EXPECT_EQ(narrow.pixelToValue(15), 0);

    // Vertical: the minimum at the bottom unless inverted.
    Slider vertical(Qt::Vertical);
    vertical.setRange(0, 100);
    vertical.resize(24, 204);
    // Vertical sliders put the minimum at the bottom (192) unless inverted, which puts it at the
    // top (12).
    EXPECT_EQ(vertical.valueToPixel(0), 192);
    vertical.setInvertedAppearance(true);
    EXPECT_EQ(vertical.valueToPixel(0), 12);
    EXPECT_EQ(Slider().sizeHint(), QSize(160, 24));
    EXPECT_EQ(vertical.sizeHint(), QSize(24, 160));
}

TEST(Slider, TickCountTable) {
    struct Case {
        int minimum, maximum, tickInterval, singleStep, pageStep;
        int count;
    };
    // Row 1 falls back to the single step (10 intervals); in row 2 a single step would give 1000
    // intervals, so the page step of 100 gives 10; row 3 has an interval wider than the range; in
    // row 4, 1000 / 5 = 200 intervals is over the limit and gives 0 instead of falling back; row 5
    // shows that exactly 99 intervals is still drawn.
    const Case cases[] = {
        {0, 10, 0, 1, 10, 10},     // 11 marks
        {0, 1000, 0, 1, 100, 10},  // the page step takes over
        {0, 10, 20, 1, 10, 0},     // interval beyond the range
        {0, 1000, 5, 1, 100, 0},   // more than 99 intervals
        {0, 99, 1, 1, 0, 99},
    };
    for (const Case& c : cases) {
        Slider slider;
        slider.setRange(c.minimum, c.maximum);
        slider.setTickInterval(c.tickInterval);
        slider.setSingleStep(c.singleStep);
        slider.setPageStep(c.pageStep);
        EXPECT_EQ(slider.tickCount(), c.count) << c.maximum << " / " << c.tickInterval;
    }
}

TEST(Slider, TicksOnlyWhileHoveredAndBelowForBothSides) {
    SliderFixture f;
    f.slider->setRange(0, 10);
    f.slider->setTickPosition(QSlider::TicksBothSides);
    const int x = f.slider->valueToPixel(3);
    const int belowY = 18;  // the track's bottom row is 13; marks run from 17 to 19
    // A 1 px line on a pixel edge covers the two columns beside it.
    const auto markAt = [&](int y) {
        const QImage image = render(f.slider);
        // The alpha threshold of 40 lets an antialiased edge count as a mark.
        return qAlpha(image.pixel(x, y)) > 40 || qAlpha(image.pixel(x - 1, y)) > 40;
    };
    // Ticks stay hidden until the hover ratio rises, even with TicksBothSides set, and
    // TicksBothSides draws only below the track.
    EXPECT_FALSE(markAt(belowY));
    f.slider->setHoverRatio(1.0);
    EXPECT_TRUE(markAt(belowY));
    EXPECT_FALSE(markAt(7));  // nothing above (6 to 8)
    f.slider->setTickPosition(QSlider::TicksAbove);
    EXPECT_TRUE(markAt(7));
}

TEST(Slider, DragMovesAndShowsTheValueBubble) {
    SliderFixture f;
    QSignalSpy moved(f.slider, &QAbstractSlider::sliderMoved);
    // A press at x 102 jumps the thumb straight to value 50 and shows the value bubble.
    press(f.slider, QPoint(102, 12));
    EXPECT_TRUE(f.slider->isSliderDown());
    EXPECT_EQ(f.slider->value(), 50);
    fluent::status_info::ToolTip* tip = f.slider->valueToolTipForTesting();
    ASSERT_TRUE(tip);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->text(), "50");
    // Centred above the thumb.
    const QPoint thumb = f.slider->mapToGlobal(QPoint(102, 12));
    EXPECT_EQ(tip->x(), thumb.x() - tip->width() / 2);
    // The bubble's bottom edge sits 12 + 10 = 22 px above the thumb centre.
    EXPECT_EQ(tip->y(), thumb.y() - 12 - 10 - tip->height());

    // A move with the left button held drags to pixel 192, the travel end, so the value becomes
    // 100.
    QMouseEvent move(QEvent::MouseMove, QPointF(192, 12), QPointF(f.slider->mapToGlobal(QPoint(192, 12))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.slider, &move);
    EXPECT_EQ(f.slider->value(), 100);
    EXPECT_EQ(tip->text(), "100");
    EXPECT_GE(moved.count(), 2);
    release(f.slider, QPoint(192, 12));
    EXPECT_FALSE(f.slider->isSliderDown());
    EXPECT_FALSE(tip->isVisible());
    // On release the press animation heads back to 0.
    EXPECT_EQ(f.slider->pressAnimationForTesting()->endValue().toDouble(), 0.0);

    // Other buttons change nothing and propagate.
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(20, 12), QPointF(), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(f.slider, &right);
    // The right-button press is left unaccepted, so it propagates to the parent.
    EXPECT_FALSE(right.isAccepted());
    EXPECT_EQ(f.slider->value(), 100);
}

TEST(Slider, KeyboardAndWheelStepWithoutTheBubble) {
    SliderFixture f;
    f.slider->setSingleStep(5);
    f.slider->setPageStep(20);
    tapKey(f.slider, Qt::Key_Right);
    EXPECT_EQ(f.slider->value(), 5);
    tapKey(f.slider, Qt::Key_PageUp);
    EXPECT_EQ(f.slider->value(), 25);
    tapKey(f.slider, Qt::Key_End);
    EXPECT_EQ(f.slider->value(), 100);
    QWheelEvent wheel(QPointF(50, 12), QPointF(), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.slider, &wheel);
    // One wheel notch down (delta -120) lowers the value by the single step times
    // wheelScrollLines.
    EXPECT_EQ(f.slider->value(), 100 - 5 * QApplication::wheelScrollLines());
    // Keys and the wheel never create the value bubble.
    EXPECT_EQ(f.slider->valueToolTipForTesting(), nullptr);
}

TEST(Slider, HoverAnimatesAndReleaseOutsideEndsIt) {
    SliderFixture f;
    hover(f.slider, true);
    QPropertyAnimation* hoverAnimation = f.slider->hoverAnimationForTesting();
    EXPECT_EQ(hoverAnimation->endValue().toDouble(), 1.0);
    // Hovering animates toward 1 over 250 ms; leaving during a drag keeps it there.
    EXPECT_EQ(hoverAnimation->duration(), 250);
    press(f.slider, QPoint(50, 12));
    hover(f.slider, false);  // dragging: stays hovered
    EXPECT_EQ(hoverAnimation->endValue().toDouble(), 1.0);
    // Moves the real cursor off the widget so the pointer is outside when the release arrives.
    QCursor::setPos(f.slider->mapToGlobal(QPoint(500, 500)));
    release(f.slider, QPoint(500, 12));
    EXPECT_EQ(hoverAnimation->endValue().toDouble(), 0.0);

    // Writing the metrics repaints without a layout request.
    f.slider->setProperty("handleSize", 30);
    EXPECT_EQ(f.slider->handleSize(), 30);
    // A 30 px handle raises the hinted height from 24 to 34 and leaves the width at 160.
    EXPECT_EQ(f.slider->sizeHint(), QSize(160, 34));
}
