/*
 * Tests for the auto-growing TextEdit. Its height follows the line count between the visible-line
 * bounds, at 32 px per line by default. Growth from typing is animated, while metric changes jump
 * straight to the new size. An input method's pre-edit neither shows the placeholder nor resizes
 * the field. Wheel events reach the parent only when there is nothing to scroll or chaining is on,
 * and a theme change keeps a bottom-scrolled field at the bottom. Each test builds a Shown window
 * so the field is laid out and visible, and height checks poll because the new size can arrive
 * through an animation or a queued event.
 */
#include "kit/textfields/text_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>
#include <QWheelEvent>

#include "kit/core/fluent_theme_manager.h"
#include "kit/scrolling/scroll_bar.h"
#include "tests/support/qt_wait.h"

using fluent::textfields::TextEdit;

namespace {

QString lines(int n) {
    QStringList out;
    for (int i = 0; i < n; ++i) out << QStringLiteral("line %1").arg(i + 1);
    return out.join(QLatin1Char('\n'));
}

// Holds a shown 300×300 window with the field at a fixed 240 px width, so wrapping, and therefore
// height, depends only on the text; the window owns the field through the parent pointer.
struct Shown {
    QWidget window;
    TextEdit* field = new TextEdit(&window);
    Shown() {
        field->setFixedWidth(240);
        field->move(10, 10);
        window.resize(300, 300);
        window.show();
    }
};

// Looks the height animation up by object name and returns null when the field has no child with
// that name.
QVariantAnimation* heightAnimation(TextEdit* field) {
    return field->findChild<QVariantAnimation*>(QStringLiteral("fluentTextEditHeightAnimation"));
}

// Sends a wheel event to the field's viewport. An ignored event is what
// Qt hands on to the parent (for the wheel it only does that with real input).
bool wheelPassedOn(Shown& s, int dy) {
    QWidget* viewport = s.field->innerEdit()->viewport();
    const QPointF pos(10, 10);
    QWheelEvent wheel(pos, viewport->mapToGlobal(pos), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    // An accepted event means the viewport scrolled or swallowed it, so the result is true exactly
    // when the field left the event for its parent.
    return !wheel.isAccepted();
}

}  // namespace

// With the default 32 px line, one to four lines give 32, 64, 96 and 128; five and six lines stay
// at 128 and need the scroll bar.
TEST(TextEdit, HeightFollowsTheLinesUpToFourThenTheBarShows) {
    Shown s;
    EXPECT_EQ(s.field->height(), 32);
    const int expected[] = {32, 64, 96, 128, 128, 128};
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        s.field->setPlainText(lines(n));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return s.field->height() == expected[n - 1] && s.field->isScrollBarNeeded() == (n > 4); }));
        EXPECT_EQ(s.field->scrollBar()->isVisible(), n > 4);
    }
    // Scrolling the inner edit to its end must move the kit's own scroll bar as well, so the two
    // are expected to stay in step.
    s.field->innerEdit()->verticalScrollBar()->setValue(s.field->innerEdit()->verticalScrollBar()->maximum());
    EXPECT_GT(s.field->scrollBar()->value(), 0);
    // Shrinking back to four lines must hide the bar and return the inner scroll position to the
    // top.
    s.field->setPlainText(lines(4));
    ASSERT_EVENTUALLY(!s.field->scrollBar()->isVisible(), 5000);
    EXPECT_EQ(s.field->innerEdit()->verticalScrollBar()->value(), 0);
}

TEST(TextEdit, TypingWithFocusAnimatesTheGrowth) {
    Shown s;
    // Real key clicks need the inner edit to hold focus, so the window is activated first and
    // focus is awaited before typing.
    s.window.activateWindow();
    s.field->setFocus();
    ASSERT_EVENTUALLY(s.field->innerEdit()->hasFocus(), 5000);
    QTest::keyClick(s.field->innerEdit(), Qt::Key_A);
    QTest::keyClick(s.field->innerEdit(), Qt::Key_Return);
    QVariantAnimation* anim = heightAnimation(s.field);
    ASSERT_TRUE(anim);
    // One character and then Return make two lines, so the animation's target is 2 × 32 = 64.
    ASSERT_EVENTUALLY(anim->endValue().toInt() == 64, 5000);
    EXPECT_EQ(anim->easingCurve().type(), QEasingCurve::OutCubic);
    ASSERT_EVENTUALLY(s.field->height() == 64, 5000);
}

TEST(TextEdit, MetricChangesJumpAndKeepTheLineBoundsOrdered) {
    Shown s;
    QSignalSpy metrics(s.field, &TextEdit::layoutMetricsChanged);
    // A line height of 40 resizes the empty field at once to 40 with no running animation; the
    // zero that follows is refused, leaving 40 and only the one signal from this call.
    s.field->setLineHeight(40);
    EXPECT_EQ(s.field->height(), 40);
    EXPECT_NE(heightAnimation(s.field)->state(), QAbstractAnimation::Running);
    s.field->setLineHeight(0);
    EXPECT_EQ(s.field->lineHeight(), 40);
    EXPECT_EQ(metrics.count(), 1);

    // The bounds stay ordered by pulling the other bound along: a max of 2 below the min of 3
    // lowers the min to 2, and a min of 6 above the max of 2 raises the max to 6, so the empty
    // field becomes 6 × 40 = 240 tall.
    s.field->setMinVisibleLines(3);
    s.field->setMaxVisibleLines(2);
    EXPECT_EQ(s.field->minVisibleLines(), 2);
    EXPECT_EQ(s.field->maxVisibleLines(), 2);
    s.field->setMinVisibleLines(6);
    EXPECT_EQ(s.field->minVisibleLines(), 6);
    EXPECT_EQ(s.field->maxVisibleLines(), 6);
    EXPECT_EQ(s.field->height(), 6 * 40);
}

TEST(TextEdit, CompositionHidesThePlaceholderAndHoldsTheHeight) {
    Shown s;
    QWidget* viewport = s.field->innerEdit()->viewport();
    // The viewport grabs before and after setting a placeholder must differ, which shows the
    // placeholder is painted; the bare image is then the reference for a hidden placeholder.
    const QImage bare = viewport->grab().toImage();
    s.field->setPlaceholderText(QStringLiteral("Describe the change"));
    const QImage withPlaceholder = viewport->grab().toImage();
    ASSERT_NE(bare, withPlaceholder);

    // An (invisible) pre-edit string hides the placeholder.
    QInputMethodEvent blank(QStringLiteral(" "), {});
    // A pre-edit of one space paints nothing itself, so a viewport equal to the bare grab shows
    // the placeholder was suppressed while composing.
    QApplication::sendEvent(s.field->innerEdit(), &blank);
    EXPECT_TRUE(s.field->innerEdit()->isComposing());
    EXPECT_EQ(viewport->grab().toImage(), bare);

    // One long enough to wrap: the height waits for the commit.
    const QString word = QString(60, QLatin1Char('m'));
    QInputMethodEvent preedit(word, {});
    QApplication::sendEvent(s.field->innerEdit(), &preedit);
    QApplication::processEvents();
    EXPECT_EQ(s.field->height(), 32);

    QInputMethodEvent commit;
    commit.setCommitString(word);
    QApplication::sendEvent(s.field->innerEdit(), &commit);
    EXPECT_FALSE(s.field->innerEdit()->isComposing());
    // A second field given the same text directly supplies the wrapped height to expect, without
    // hard-coding font metrics.
    Shown reference;
    reference.field->setPlainText(word);
    ASSERT_EVENTUALLY(reference.field->height() > 32, 5000);
    ASSERT_EVENTUALLY(s.field->height() == reference.field->height(), 5000);
}

TEST(TextEdit, WheelPastTheEndsChainsOnlyWhenAsked) {
    struct Row {
        int lineCount;
        bool chaining;
        int dy;  // > 0 scrolls up
        bool passedOn;
    };
    // Eight lines exceed the four visible ones, so the field can scroll down but not up from the
    // top; two lines fit, so no wheel direction can scroll.
    const Row rows[] = {
        {2, false, -120, true},   // nothing to scroll: the parent gets it
        {8, false, 120, false},   // at the top, wheel up: swallowed
        {8, true, 120, true},     // ... passed on
        {8, false, -120, false},  // scrolls
    };
    for (const Row& row : rows) {
        // Packs the row into one number for the failure trace; for example, 8 lines with chaining
        // on and dy 120 gives 8000 + 100 + 120 = 8220.
        SCOPED_TRACE(row.lineCount * 1000 + row.chaining * 100 + row.dy);
        Shown s;
        s.field->setScrollChainingEnabled(row.chaining);
        s.field->setPlainText(lines(row.lineCount));
        // Waits until the height reaches min(lines, 4) × 32, so the scroll range is settled before
        // the wheel event is sent.
        ASSERT_EVENTUALLY(s.field->height() == std::min(row.lineCount, 4) * 32, 5000);
        EXPECT_EQ(wheelPassedOn(s, row.dy), row.passedOn);
    }
}

TEST(TextEdit, ThemeChangeKeepsABottomScrolledFieldAtTheBottom) {
    Shown s;
    s.field->setPlainText(lines(10));
    ASSERT_EVENTUALLY(s.field->isScrollBarNeeded(), 5000);
    QScrollBar* bar = s.field->innerEdit()->verticalScrollBar();
    // The bar is scrolled to its end before the theme change; afterwards it must still sit at the
    // maximum, and the maximum must be positive so the check cannot pass on an empty range.
    bar->setValue(bar->maximum());
    s.field->onThemeChanged();
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_GT(bar->maximum(), 0);
}
