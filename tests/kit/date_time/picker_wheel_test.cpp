/*
 * Tests for the wheel machinery shared by the date and time pickers: the wrapping and alignment
 * helpers, PickerWheelPanel's layout of columns and footer buttons, and PickerWheelColumn's hit
 * testing, mouse and key routing, wheel accumulation and hover fade. NumberColumn subclasses the
 * column and logs each step, accept and cancel request instead of acting on it, so each test
 * checks which requests the base class makes. The wheel test replaces the column's clock with a
 * counter it advances by hand, so the gaps between events are exact.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <climits>

#include "kit/basicinput/button.h"
#include "kit/date_time/picker_shared.h"
#include "kit/date_time/picker_wheel_column.h"
#include "kit/date_time/picker_wheel_panel.h"
#include "tests/support/qt_wait.h"

using fluent::date_time::detail::PickerWheelColumn;
using fluent::date_time::detail::PickerWheelPanel;
namespace detail = fluent::date_time::detail;

namespace {

// A column over the numbers 0..9 that records what it was asked to do.
class NumberColumn : public PickerWheelColumn {
public:
    explicit NumberColumn(int width = 80) : PickerWheelColumn(width) { publishStyleProperties(); }

    // Steps are allowed only while value + delta stays within 0..9. isItemEnabled reuses this, so
    // rows beyond the digits count as disabled.
    bool canStep(int delta) const override { return value + delta >= 0 && value + delta <= 9; }
    // The value never changes here; the log of deltas is what the tests compare.
    void stepBy(int delta) override { steps.append(delta); }
    void acceptSelection() override { ++accepted; }
    void cancelSelection() override { ++cancelled; }
    QString itemText(int offset) const override { return QString::number(value + offset); }
    bool isItemSelectable(int) const override { return true; }
    bool isItemEnabled(int offset) const override { return canStep(offset); }
    Qt::Alignment textAlignment() const override { return Qt::AlignHCenter; }
    bool isFirstVisibleColumn() const override { return true; }
    bool isLastVisibleColumn() const override { return false; }
    QString columnAccessibleName() const override { return "Number"; }
    QString columnValueText() const override { return QString::number(value); }
    QVariant columnCurrentValue() const override { return value; }
    QVariant columnMinimumValue() const override { return 0; }
    QVariant columnMaximumValue() const override { return 9; }
    QVariant columnMinimumStepSize() const override { return 1; }
    void setColumnCurrentValue(const QVariant& v) override { value = v.toInt(); }

    int value = 5;
    QList<int> steps;
    int accepted = 0;
    int cancelled = 0;
};

QFont smallFont() {
    QFont font;
    font.setPixelSize(12);
    return font;
}

TEST(PickerShared, WrapIntoRange) {
    const struct {
        int value, min, max, expected;
    } cases[] = {{0, 1, 12, 12},     {13, 1, 12, 1},      {-1, 0, 23, 23},
                 {5, 3, 2, 3},       {7, 0, 59, 7},       {-61, 0, 59, 59},
                 {INT_MAX, 0, 9, 7}, {INT_MIN, 1, 12, 4}, {0, INT_MIN, INT_MAX, INT_MIN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.min << ".." << c.max);
        EXPECT_EQ(detail::wrapIntoRange(c.value, c.min, c.max), c.expected);
    }
    // pickerHorizontalAlignment keeps AlignHCenter over AlignRight and ignores vertical flags.
    // When no horizontal flag is given, it falls back to its second argument.
    EXPECT_EQ(detail::pickerHorizontalAlignment(Qt::AlignRight | Qt::AlignHCenter, Qt::AlignLeft), Qt::AlignHCenter);
    EXPECT_EQ(detail::pickerHorizontalAlignment(Qt::AlignRight | Qt::AlignTop, Qt::AlignLeft), Qt::AlignRight);
    EXPECT_EQ(detail::pickerHorizontalAlignment(Qt::AlignTop, Qt::AlignRight), Qt::AlignRight);
}

TEST(PickerWheel, Geometry) {
    PickerWheelPanel panel("DatePickerFlyoutPanel", 296);
    auto* a = new NumberColumn(100);
    auto* b = new NumberColumn(100);
    auto* c = new NumberColumn(100);
    panel.setColumns({a, b, c});
    EXPECT_EQ(a->parentWidget(), &panel);
    panel.configureColumns(smallFont(), {}, {});
    ASSERT_LE(QFontMetrics(smallFont()).height(), 28);
    // A 12-pixel font keeps the text within 28 pixels, so rows are 40 high. The column's height of
    // 328 is a 24-pixel strip, seven rows of 40 and another 24-pixel strip. The panel adds 8
    // above, then 4, a 33-pixel footer and 4 more, giving 377. Its width of 302 is three columns
    // of 100 plus two 1-pixel gaps. The selected row is the fourth, centred at 8 + 24 + 3 × 40 +
    // 20 = 172.
    EXPECT_EQ(a->rowHeight(), 40);
    EXPECT_EQ(a->sizeHint(), QSize(100, 328));
    EXPECT_EQ(panel.sizeHint(), QSize(302, 377));
    EXPECT_EQ(panel.selectedRowCenterY(), 172);
    EXPECT_EQ(panel.property("selectedRowCenterY").toInt(), 172);
    EXPECT_EQ(a->property("selectedRowHeight").toInt(), 40);
    EXPECT_EQ(a->property("selectedRowLeftInset").toInt(), 4);

    panel.resize(296, 377);
    panel.show();
    // At 296 wide, the 294 pixels left after the two gaps split evenly, so the middle column
    // starts at 98 + 1 = 99.
    EXPECT_EQ(panel.columnWidths(), QList<int>({98, 98, 98}));
    EXPECT_EQ(b->geometry(), QRect(99, 8, 98, 328));
    // Explicit widths are used as given: 60 + 100 + 140 plus the gaps fills 302.
    panel.configureColumns(smallFont(), {}, {60, 100, 140});
    panel.resize(302, 377);
    EXPECT_EQ(panel.columnWidths(), QList<int>({60, 100, 140}));
    // The visibility list hides b and leaves c, which it does not mention, visible. The requested
    // width of 30 for a comes out as 48.
    panel.configureColumns(smallFont(), {true, false}, {30});
    EXPECT_EQ(a->preferredWidth(), 48);
    EXPECT_TRUE(b->isHidden());
    EXPECT_EQ(panel.visibleColumns(), QList<PickerWheelColumn*>({a, c}));
    EXPECT_EQ(panel.firstVisibleColumn(), a);

    bool accepted = false, dismissed = false;
    panel.createFooterButtons(
        "DatePickerConfirmButton", "DatePickerCancelButton", [&] { accepted = true; }, [&] { dismissed = true; });
    // The buttons share the footer row at y 340: 4 + 145 + 4 + 145 + 4 = 302. Each click runs its
    // callback.
    EXPECT_EQ(panel.acceptButton()->geometry(), QRect(4, 340, 145, 33));
    EXPECT_EQ(panel.dismissButton()->geometry(), QRect(153, 340, 145, 33));
    panel.acceptButton()->click();
    panel.dismissButton()->click();
    EXPECT_TRUE(accepted && dismissed);
    panel.setFooterAccessibleNames("Confirm date", "Cancel");
    EXPECT_EQ(panel.acceptButton()->accessibleName(), "Confirm date");
}

TEST(PickerWheel, MouseAndKeys) {
    NumberColumn column;
    column.setFont(smallFont());
    column.resize(column.sizeHint());
    column.show();
    // The hit test: top strip, rows by offset, bottom strip.
    EXPECT_EQ(column.hitTest({5, 3}), (PickerWheelColumn::Hit{PickerWheelColumn::PreviousButton, -1}));
    EXPECT_EQ(column.hitTest({5, 24 + 3 * 40 + 5}), (PickerWheelColumn::Hit{PickerWheelColumn::Row, 0}));
    EXPECT_EQ(column.hitTest({5, 24 + 5 * 40}), (PickerWheelColumn::Hit{PickerWheelColumn::Row, 2}));
    EXPECT_EQ(column.hitTest({5, 327}), (PickerWheelColumn::Hit{PickerWheelColumn::NextButton, 1}));

    // A click on the selected row makes no step, a click on row +2 steps by 2, a click on the top
    // strip steps by -1, and a right click is ignored, giving {2, -1}.
    QTest::mouseClick(&column, Qt::LeftButton, {}, QPoint(5, 24 + 3 * 40 + 5));
    QTest::mouseClick(&column, Qt::LeftButton, {}, QPoint(5, 24 + 5 * 40 + 5));
    QTest::mouseClick(&column, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(&column, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(column.steps, QList<int>({2, -1}));

    column.steps.clear();
    // Up and Down step by one, PageUp and PageDown by five, and Left makes no step.
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Left})
        QTest::keyClick(&column, key);
    EXPECT_EQ(column.steps, QList<int>({-1, 1, -5, 5}));
    // Return and Enter both accept, and Escape cancels.
    QTest::keyClick(&column, Qt::Key_Return);
    QTest::keyClick(&column, Qt::Key_Enter);
    QTest::keyClick(&column, Qt::Key_Escape);
    EXPECT_EQ(column.accepted, 2);
    EXPECT_EQ(column.cancelled, 1);
}

TEST(PickerWheel, WheelGestures) {
    NumberColumn column;
    column.resize(80, 328);
    qint64 now = 1000;
    column.setWheelClockForTesting([&] { return now; });
    const auto wheel = [&](QPoint pixel, QPoint angle) {
        QWheelEvent event(QPointF(10, 100), QPointF(10, 100), pixel, angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&column, &event);
    };
    // Two 60-pixel scrolls 50 ms apart add up to a single step back, -1, for a positive y delta.
    wheel({0, 60}, {});
    now += 50;
    wheel({0, 60}, {});
    EXPECT_EQ(column.steps, QList<int>({-1}));

    column.steps.clear();
    // Spaced 200 ms apart, the same two scrolls make no step.
    now += 1000;
    wheel({0, 60}, {});
    now += 200;
    wheel({0, 60}, {});
    EXPECT_TRUE(column.steps.isEmpty());

    now += 1000;
    // An angle delta of 240, two standard notches of 120, yields a single step, not two.
    wheel({}, {0, 240});
    EXPECT_EQ(column.steps, QList<int>({-1}));

    column.steps.clear();
    now += 1000;
    // +100 and -100 sent 10 ms apart cancel out. A further -20 then produces one forward step.
    wheel({}, {0, 100});
    now += 10;
    wheel({}, {0, -100});
    EXPECT_TRUE(column.steps.isEmpty());
    now += 10;
    wheel({}, {0, -20});
    EXPECT_EQ(column.steps, QList<int>({1}));
}

TEST(PickerWheel, HoverFadesTheStripsOnce) {
    NumberColumn column;
    column.resize(80, 328);
    // Hovering starts a fade of the navigation strips toward opacity 1.
    column.setColumnHovered(true);
    QVariantAnimation* fade = column.opacityAnimationForTesting();
    EXPECT_EQ(fade->endValue().toDouble(), 1.0);
    EXPECT_TRUE(column.property("columnHovered").toBool());
    const int startedAt = fade->currentTime();
    // A mouse move inside the already hovered column leaves the running fade alone: its start
    // value stays 0 and its time does not go back.
    QTest::mouseMove(&column, QPoint(10, 100));
    EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
    EXPECT_GE(fade->currentTime(), startedAt);
    EXPECT_EQ(fade->startValue().toDouble(), 0.0);
    ASSERT_EVENTUALLY(qFuzzyCompare(column.navButtonOpacity(), 1.0), 5000);
    // Leaving hover fades the strips back to 0.
    column.setColumnHovered(false);
    ASSERT_EVENTUALLY(qFuzzyIsNull(column.navButtonOpacity()), 5000);
}

}  // namespace
