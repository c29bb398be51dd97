/*
 * Tests StackContentHost: page insertion and refusals, current-index changes and their signals,
 * slide transitions under different motion settings, page deletion during and outside a slide,
 * ownership on destruction, re-theming of pages that were hidden, and painting of the frame
 * surface. HostFixture builds a shown 1000 x 600 host and keeps QPointer handles, so tests can
 * delete pages and see which survive. isBusy and busyChanged show whether a slide is running, and
 * settled() waits for it to finish. transitionGroupForTesting exposes the running animation group
 * and is null when none runs.
 */
#include "kit/navigation/stack_content_host.h"

#include <gtest/gtest.h>

#include <QParallelAnimationGroup>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "tests/kit/navigation/navigation_test_support.h"

using fluent::WidgetOwnership;
using fluent::navigation::StackContentHost;
using Effect = fluent::navigation::StackContentHost::TransitionEffect;
using Mode = fluent::MotionPolicy::Mode;
using namespace fluent::testing;

namespace {

// A shown 1000 x 600 host with `pages` plain pages, page 0 current.
struct HostFixture {
    // Parent of the host, so the host is destroyed with the fixture.
    QWidget window;
    StackContentHost* host;
    // QPointer handles turn null when a page is deleted, which lets tests tell whether a page
    // still exists.
    QList<QPointer<QWidget>> pages;

    explicit HostFixture(int count = 3) {
        window.resize(1000, 600);
        host = new StackContentHost(&window);
        host->setGeometry(0, 0, 1000, 600);
        for (int i = 0; i < count; ++i) {
            auto* page = new QWidget;
            page->setObjectName(QStringLiteral("page%1").arg(i));
            host->insertPage(i, page);
            pages.append(page);
        }
        window.show();
        // The third argument is false, so page 0 becomes current without a slide and each test
        // starts idle.
        host->setCurrentIndex(0, 0, false);
    }

    // Polls isBusy until it turns false, and returns false if five seconds pass first.
    bool settled() {
        return QTest::qWaitFor([&] { return !host->isBusy(); }, 5000);
    }
};

// Collects the bool carried by each busyChanged emission, in order, for example {true, false} for
// one full slide.
QList<bool> busyValues(const QSignalSpy& spy) {
    QList<bool> values;
    for (const QList<QVariant>& args : spy) values.append(args.at(0).toBool());
    return values;
}

}  // namespace

TEST(StackContentHost, InsertRefusalsAndIndexShift) {
    QWidget outer;
    auto* host = new StackContentHost(&outer);
    QSignalSpy indexSpy(host, &StackContentHost::currentIndexChanged);
    auto* page = new QWidget;

    // The position must lie in 0..count, so on an empty host -1 and 1 are refused and only 0 is
    // accepted.
    EXPECT_FALSE(host->insertPage(-1, page));
    EXPECT_FALSE(host->insertPage(1, page));
    EXPECT_TRUE(host->insertPage(0, page));
    // An inserted page is reparented to the host and starts hidden.
    EXPECT_EQ(page->parentWidget(), host);
    EXPECT_TRUE(page->isHidden());
    EXPECT_FALSE(host->insertPage(1, page));  // already inside
    // The host itself and its own parent are refused as pages.
    EXPECT_FALSE(host->insertPage(1, host));
    EXPECT_FALSE(host->insertPage(1, &outer));
    EXPECT_EQ(host->count(), 1);

    // A null page is accepted and displayed through a placeholder, while page(1) still reports
    // null. The placeholder carries the theme manager's current generation.
    EXPECT_TRUE(host->insertPage(1, nullptr));
    QWidget* blank = host->displayedWidget(1);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->objectName(), "StackContentHostBlankPage");
    EXPECT_EQ(host->page(1), nullptr);
    EXPECT_EQ(blank->property("fluentThemedGeneration").toInt(), fluent::FluentThemeManager::generation());

    // The placeholder becomes the current widget, and one currentIndexChanged is emitted.
    host->setCurrentIndex(1, 0, false);
    EXPECT_EQ(host->currentWidget(), blank);
    EXPECT_EQ(indexSpy.count(), 1);

    // Inserting before the current page moves the index without a signal.
    host->setCurrentIndex(0, 0, false);
    indexSpy.clear();
    EXPECT_TRUE(host->insertPage(0, new QWidget));
    EXPECT_EQ(host->currentIndex(), 1);
    EXPECT_EQ(host->currentWidget(), page);
    EXPECT_EQ(indexSpy.count(), 0);
}

TEST(StackContentHost, OutOfRangeIndexShowsNothing) {
    HostFixture f(2);
    QSignalSpy indexSpy(f.host, &StackContentHost::currentIndexChanged);
    f.host->setCurrentIndex(0, -1, true);  // already current: nothing, whatever the direction
    EXPECT_EQ(indexSpy.count(), 0);

    // An index past the end means no page: currentIndex becomes -1, one signal carries -1, and
    // page 0 is hidden.
    f.host->setCurrentIndex(5);
    EXPECT_EQ(f.host->currentIndex(), -1);
    ASSERT_EQ(indexSpy.count(), 1);
    EXPECT_EQ(indexSpy.at(0).at(0).toInt(), -1);
    EXPECT_FALSE(f.pages[0]->isVisible());
    // A negative index while already at -1 changes nothing and emits no second signal.
    f.host->setCurrentIndex(-3);
    EXPECT_EQ(indexSpy.count(), 1);
}

TEST(StackContentHost, SlideOffsets) {
    const struct {
        Effect effect;
        QSize size;
        int direction;
        QPoint expected;
    } cases[] = {
        {Effect::SlideFromLeft, {1000, 600}, 0, {-280, 0}},    {Effect::SlideFromLeft, {1000, 600}, 1, {-280, 0}},
        {Effect::SlideFromLeft, {1000, 600}, -1, {280, 0}},    {Effect::SlideFromBottom, {1000, 600}, 1, {0, 168}},
        {Effect::SlideFromBottom, {1000, 600}, -7, {0, -168}}, {Effect::SlideFromLeft, {1, 600}, 0, {-1, 0}},
        {Effect::SlideFromBottom, {1000, 1}, 0, {0, 1}},       {Effect::SlideFromLeft, {25, 600}, 0, {-7, 0}},
    };
    // The offset is 28 % of the width for horizontal effects or of the height for vertical ones,
    // and at least 1 px: 1000 gives 280, 600 gives 168, 25 gives 7, and 1 gives 1. A negative
    // direction flips the sign. Directions 0 and 1 share the default sign, negative for
    // SlideFromLeft and positive for SlideFromBottom.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " dir " << c.direction);
        EXPECT_EQ(fluent::navigation::stackSlideOffset(c.effect, c.size, c.direction), c.expected);
    }

    // The incoming page really starts there.
    for (const auto& c : {cases[0], cases[2], cases[3]}) {
        HostFixture f(2);
        f.host->setTransitionEffect(c.effect);
        f.host->setCurrentIndex(1, c.direction, true);
        ASSERT_TRUE(f.host->isBusy());
        EXPECT_EQ(f.pages[1]->pos(), c.expected);
    }
}

TEST(StackContentHost, SwitchingUnderFullAndDisabledMotion) {
    for (const Mode mode : {Mode::Full, Mode::Disabled}) {
        SCOPED_TRACE(static_cast<int>(mode));
        MotionMode motion(mode);
        HostFixture f(2);
        QSignalSpy busySpy(f.host, &StackContentHost::busyChanged);
        QSignalSpy indexSpy(f.host, &StackContentHost::currentIndexChanged);
        // In both modes the index and page visibility change at once. Only Full runs a 250 ms
        // group.
        f.host->setCurrentIndex(1, 0, true);
        ASSERT_EQ(indexSpy.count(), 1);
        EXPECT_FALSE(f.pages[0]->isVisible());
        EXPECT_TRUE(f.pages[1]->isVisible());
        if (mode == Mode::Full) {
            EXPECT_TRUE(f.host->isBusy());
            EXPECT_EQ(f.host->transitionGroupForTesting()->totalDuration(), 250);
        }
        ASSERT_TRUE(f.settled());
        // Even under Disabled, busyChanged reports true then false. The page ends at full size,
        // and no group remains.
        EXPECT_EQ(busyValues(busySpy), (QList<bool>{true, false}));
        EXPECT_EQ(f.pages[1]->geometry(), QRect(0, 0, 1000, 600));
        EXPECT_EQ(f.host->transitionGroupForTesting(), nullptr);
    }
}

TEST(StackContentHost, SwitchesAtOnceWithoutASlide) {
    // No animation asked, host hidden, host switch off, or no outgoing page.
    for (int variant = 0; variant < 4; ++variant) {
        SCOPED_TRACE(variant);
        HostFixture f(2);
        if (variant == 1) f.window.hide();
        if (variant == 2) f.host->setAnimationEnabled(false);
        // Variant 3 clears the current page first, so there is no outgoing page to slide from.
        if (variant == 3) f.host->setCurrentIndex(-1, 0, false);
        QSignalSpy busySpy(f.host, &StackContentHost::busyChanged);
        // Variant 0 passes false for animation. The others ask for a slide, but their setup
        // prevents it, so busyChanged never fires.
        f.host->setCurrentIndex(1, 0, variant != 0);
        EXPECT_EQ(busySpy.count(), 0);
        EXPECT_EQ(f.pages[1]->geometry(), QRect(0, 0, 1000, 600));
        EXPECT_FALSE(f.pages[1]->isHidden());
    }
}

TEST(StackContentHost, SecondSwitchEndsTheRunningSlideFirst) {
    HostFixture f(3);
    f.host->setCurrentIndex(1, 0, true);
    ASSERT_TRUE(f.host->isBusy());
    QSignalSpy busySpy(f.host, &StackContentHost::busyChanged);
    f.host->setCurrentIndex(2, 0, true);
    // A second switch mid-slide first ends the running slide (false), then starts the new one
    // (true), and hides the page from the first slide.
    EXPECT_EQ(busyValues(busySpy), (QList<bool>{false, true}));
    EXPECT_FALSE(f.pages[1]->isVisible());
    ASSERT_TRUE(f.settled());
    EXPECT_EQ(f.pages[2]->pos(), QPoint(0, 0));

    // Switching the host's animation off ends a slide in place.
    f.host->setCurrentIndex(0, 0, true);
    ASSERT_TRUE(f.host->isBusy());
    f.host->setAnimationEnabled(false);
    EXPECT_FALSE(f.host->isBusy());
    EXPECT_EQ(f.pages[0]->pos(), QPoint(0, 0));
}

TEST(StackContentHost, PageDestroyedDuringItsSlide) {
    HostFixture f(3);
    f.host->setCurrentIndex(1, 0, true);
    ASSERT_TRUE(f.host->isBusy());
    QSignalSpy busySpy(f.host, &StackContentHost::busyChanged);
    QSignalSpy indexSpy(f.host, &StackContentHost::currentIndexChanged);
    // Deleting the incoming page mid-slide stops the slide at once, with a single busy false and
    // no group left.
    delete f.pages[1].data();

    EXPECT_FALSE(f.host->isBusy());
    EXPECT_EQ(busyValues(busySpy), (QList<bool>{false}));
    EXPECT_EQ(f.host->transitionGroupForTesting(), nullptr);
    EXPECT_EQ(f.host->count(), 2);
    // Index 1 now names the page that followed, shown at once.
    EXPECT_EQ(f.host->currentIndex(), 1);
    EXPECT_EQ(indexSpy.count(), 0);
    EXPECT_EQ(f.host->currentWidget(), f.pages[2]);
    EXPECT_TRUE(f.pages[2]->isVisible());
    // Whatever the stopped slide left queued must find nothing to do.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(busySpy.count(), 1);
}

TEST(StackContentHost, DestroyedPagesRepointTheIndex) {
    HostFixture f(3);
    f.host->setCurrentIndex(2, 0, false);
    QSignalSpy indexSpy(f.host, &StackContentHost::currentIndexChanged);

    delete f.pages[0].data();  // before the current page
    // Deleting a page before the current one shifts the index down from 2 to 1, and the change is
    // signalled.
    EXPECT_EQ(f.host->currentIndex(), 1);
    delete f.pages[2].data();  // the last page while current
    // Deleting the current page when it is last moves to the new last page, index 0, and shows it.
    EXPECT_EQ(f.host->currentIndex(), 0);
    EXPECT_EQ(f.host->currentWidget(), f.pages[1]);
    EXPECT_TRUE(f.pages[1]->isVisible());
    delete f.pages[1].data();
    EXPECT_EQ(f.host->currentIndex(), -1);
    EXPECT_EQ(f.host->count(), 0);

    QList<int> indices;
    for (const QList<QVariant>& args : indexSpy) indices.append(args.at(0).toInt());
    // Every deletion emitted one currentIndexChanged: 1, then 0, then -1 for the empty host.
    EXPECT_EQ(indices, (QList<int>{1, 0, -1}));
}

TEST(StackContentHost, ReleasesPagesByOwnershipOnDestruction) {
    QWidget keeper;
    auto* gone = new QWidget;
    QPointer<QWidget> borrowed = new QWidget(&keeper);
    QPointer<QWidget> reparented = new QWidget(&keeper);
    QPointer<QWidget> orphaned = new QWidget(gone);  // its previous parent dies first
    QPointer<QWidget> owned = new QWidget(&keeper);
    QPointer<QWidget> blank;
    {
        // Each ownership mode is released differently when the host dies. Borrowed pages end with
        // no parent, and Reparented pages return to their previous parent, or to none if that
        // parent is gone. Owned pages and the placeholder are deleted.
        StackContentHost host;
        ASSERT_TRUE(host.insertPage(0, borrowed, WidgetOwnership::Borrowed));
        ASSERT_TRUE(host.insertPage(1, reparented, WidgetOwnership::Reparented));
        ASSERT_TRUE(host.insertPage(2, orphaned, WidgetOwnership::Reparented));
        ASSERT_TRUE(host.insertPage(3, owned, WidgetOwnership::Owned));
        ASSERT_TRUE(host.insertPage(4, nullptr));
        blank = host.displayedWidget(4);
        // Deleting the previous parent while the host still lives leaves orphaned with no parent
        // to return to.
        delete gone;
        EXPECT_EQ(host.count(), 5);
    }
    ASSERT_TRUE(borrowed);
    EXPECT_EQ(borrowed->parent(), nullptr);
    ASSERT_TRUE(reparented);
    EXPECT_EQ(reparented->parent(), &keeper);
    ASSERT_TRUE(orphaned);
    EXPECT_EQ(orphaned->parent(), nullptr);
    EXPECT_FALSE(owned);
    EXPECT_FALSE(blank);
    // The two surviving widgets without a parent are deleted by hand, while keeper deletes
    // reparented.
    delete borrowed.data();
    delete orphaned.data();
}

TEST(StackContentHost, HiddenPageIsReThemedOnceWhenItAppears) {
    HostFixture f(0);
    auto* page = new ThemeCounter;
    // The counting child sits under a plain QWidget, so re-theming must reach two levels down.
    auto* child = new ThemeCounter(new QWidget(page));  // a kit widget two levels down
    f.host->insertPage(0, page);
    f.host->insertPage(1, new QWidget);
    f.host->setCurrentIndex(1, 0, false);
    // Counters are reset after setup so that only the theme switch below is counted.
    page->refreshes = child->refreshes = 0;

    // The theme changes to Dark while page 0 is hidden.
    ThemeSwitch dark(fluent::Theme::Dark);
    // The manager re-themes hidden widgets in later batches; the host must not wait for them.
    const int batched = page->refreshes;
    f.host->setCurrentIndex(0, 0, false);
    // Showing page 0 re-themes it exactly once more, reaches the child, and stamps the current
    // generation.
    EXPECT_EQ(page->refreshes, batched + 1);
    EXPECT_GE(child->refreshes, 1);
    EXPECT_EQ(page->property("fluentThemedGeneration").toInt(), fluent::FluentThemeManager::generation());

    // Hiding and showing again under the same generation must not re-theme.
    const int afterCommit = page->refreshes;
    f.host->setCurrentIndex(1, 0, false);
    f.host->setCurrentIndex(0, 0, false);
    EXPECT_EQ(page->refreshes, afterCommit);
}

TEST(StackContentHost, PaintsTheFrameSurface) {
    StackContentHost host;
    host.resize(80, 60);
    const QColor under(255, 0, 0);
    // Renders into an image pre-filled with red, so pixels the host leaves unpainted stay red.
    auto render = [&] {
        QImage image(host.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(under);
        host.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    // Without a surface: the theme's layer colour.
    EXPECT_EQ(render().pixelColor(40, 30), host.themeColors().bgLayer);

    // An 8 px radius rounds only the top-left corner: (0,0) keeps the red fill, while the other
    // corner at (79,0) is painted green.
    host.setFrameSurface(QColor(0, 128, 0), 8.0, QColor());
    EXPECT_EQ(host.frameCornerRadius(), 8.0);
    const QImage framed = render();
    EXPECT_EQ(framed.pixelColor(40, 30), QColor(0, 128, 0));
    EXPECT_EQ(framed.pixelColor(0, 0), under);               // outside the top-left arc
    EXPECT_EQ(framed.pixelColor(79, 0), QColor(0, 128, 0));  // other corners square

    // A negative radius is clamped to 0, so the top-left corner becomes square and (0,0) is
    // painted.
    host.setFrameSurface(QColor(0, 128, 0), -3.0, QColor());
    EXPECT_EQ(host.frameCornerRadius(), 0.0);
    EXPECT_EQ(render().pixelColor(0, 0), QColor(0, 128, 0));
}
