/*
 * Tests TagOrderList, a wrapping icon-mode list of tag chips, by sending real mouse and key events
 * to its viewport. It covers drags that ask to move a chip to the row it ends at, drops beside the
 * chip itself, outside the viewport or with no callback, Escape cancelling a drag, the remove zone
 * at a chip's right end, Ctrl+arrow and Delete keys, the reorder slide under reduced motion, and
 * height fitting. The fixture only records the moves and removals the list asks for. The list's
 * dynamic properties show how each drag went.
 */
#include "app/window/tag_order_list.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>
#include <memory>
#include <utility>
#include <vector>

#include "naming_test_support.h"
#include "platform/desktop_settings.h"
#include "tests/support/test_env.h"
#include "window_test_support.h"

namespace {

using tovask::materials::TagOrderList;

// Three chips in one row, set up the way the naming editor sets up its list.
struct TagListFixture : ::testing::Test {
    // Lets a test set environment variables, as the motion test does.
    testsupport::TestEnvironment env;
    // Owns the list through Qt parenting, so both go at the end of each test.
    std::unique_ptr<QWidget> host;
    TagOrderList* list = nullptr;
    // Each requested (from, to) pair, in order.
    std::vector<std::pair<int, int>> moves;
    std::vector<int> removals;

    void SetUp() override {
        windowtest::useApplicationTheme();
        host = std::make_unique<QWidget>();
        host->resize(640, 300);
        list = new TagOrderList(host.get());
        // Static movement and NoDragDrop keep Qt's built-in item dragging out, so only the list's
        // own drag handling acts.
        list->setViewMode(QListView::IconMode);
        list->setFlow(QListView::LeftToRight);
        list->setWrapping(true);
        list->setMovement(QListView::Static);
        list->setResizeMode(QListView::Adjust);
        list->setDragDropMode(QAbstractItemView::NoDragDrop);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setSpacing(3);
        list->setWordWrap(false);
        // 600 px is wide enough for the three chips to share one row, which the first test
        // asserts.
        list->setGeometry(0, 0, 600, 48);
        for (const char* field : {"date", "project", "account"}) list->addItem(namingtest::tagItem({{"field", field}}));
        list->moveRequested = [this](int from, int to) { moves.emplace_back(from, to); };
        list->removeRequested = [this](int row) { removals.push_back(row); };
        host->show();
        // Fitted after show; the height test compares later fits against this setup.
        list->fitHeightToContents();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    QWidget* viewport() const { return list->viewport(); }
    QRect chip(int row) const { return list->visualItemRect(list->item(row)); }

    // Presses on a chip's middle, drags past the start distance and releases at `drop`.
    void drag(int row, const QPoint& drop) {
        // 20 px left of the centre keeps the press away from the remove zone near the chip's right
        // end.
        const QPoint start = chip(row).center() - QPoint(20, 0);
        QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, start);
        // The first move goes exactly the start distance, so the drag has begun before the pointer
        // reaches `drop`.
        namingtest::dragTo(viewport(), start + QPoint(0, QApplication::startDragDistance()));
        namingtest::dragTo(viewport(), drop);
        QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, drop);
    }
};

TEST_F(TagListFixture, DropsRequestMovesToTheRowTheChipEndsAt) {
    ASSERT_EQ(chip(0).top(), chip(2).top()) << "the chips must share one row";
    // Four pixels inside chip 2's right edge, so the chip ends at row 2 and the request is (0, 2).
    const QPoint end(chip(2).right() - 4, chip(2).center().y());
    drag(0, end);
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{0, 2}}));
    // One drag started, some moves seen, a MoveAction result, the insertion marker back at -1 and
    // the floating copy hidden.
    EXPECT_EQ(list->property("dragStarted").toInt(), 1);
    EXPECT_GT(list->property("dragMoved").toInt(), 0);
    EXPECT_EQ(list->property("dragResult").toInt(), int(Qt::MoveAction));
    EXPECT_EQ(list->property("tagInsertion").toInt(), -1);
    EXPECT_FALSE(list->findChild<QLabel*>(QStringLiteral("draggedTag"))->isVisible());

    moves.clear();
    // Four pixels inside chip 0's left edge gives (2, 0).
    drag(2, QPoint(chip(0).left() + 4, chip(0).center().y()));
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{2, 0}}));
    // The drop count spans the whole test, so it reads 2 after two drags.
    EXPECT_EQ(list->property("dragDropped").toInt(), 2);
}

TEST_F(TagListFixture, DropsBesideTheChipItselfCountButMoveNothing) {
    // The gap before chip 1 and the gap after it (before chip 2).
    drag(1, QPoint(chip(1).left() + 2, chip(1).center().y()));
    drag(1, QPoint(chip(2).left() + 2, chip(2).center().y()));
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(list->property("dragResult").toInt(), int(Qt::MoveAction));
    EXPECT_EQ(list->property("dragDropped").toInt(), 2);
}

TEST_F(TagListFixture, ReleaseOutsideTheViewportOrWithoutCallbackIsIgnored) {
    // 40 px below the viewport is outside it, so the drop is ignored.
    drag(0, QPoint(chip(2).right() + 10, viewport()->height() + 40));
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(list->property("dragResult").toInt(), int(Qt::IgnoreAction));

    // Without a move callback a drop inside is ignored too, and dragDropped is never set in this
    // fresh fixture.
    list->moveRequested = nullptr;
    drag(0, QPoint(chip(2).right() - 4, chip(2).center().y()));
    EXPECT_EQ(list->property("dragResult").toInt(), int(Qt::IgnoreAction));
    EXPECT_FALSE(list->property("dragDropped").isValid());
}

TEST_F(TagListFixture, EscapeCancelsADragAndTheReleaseDoesNothing) {
    const QPoint start = chip(0).center() - QPoint(20, 0);
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, start);
    // No release yet: the drag is live with source row 0 and the insertion marker at 2.
    namingtest::dragTo(viewport(), QPoint(chip(2).left() + 4, chip(2).center().y()));
    EXPECT_EQ(list->sourceRowForTesting(), 0);
    EXPECT_EQ(list->property("tagInsertion").toInt(), 2);
    // Escape clears the marker to -1, and the later release asks for no move.
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_EQ(list->property("tagInsertion").toInt(), -1);
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(chip(2).right() - 4, chip(2).center().y()));
    EXPECT_TRUE(moves.empty());
}

TEST_F(TagListFixture, RemoveZoneRemovesAtOnceOrSelectsWithoutCallback) {
    // Eight pixels inside chip 1's right edge is in its remove zone.
    const QPoint zone(chip(1).right() - 8, chip(1).center().y());
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, zone);
    namingtest::dragTo(viewport(), zone + QPoint(-40, 0));
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, zone + QPoint(-40, 0));
    EXPECT_EQ(removals, std::vector<int>{1});
    // The press removed the chip at once; the 40 px move never started a drag.
    EXPECT_FALSE(list->property("dragStarted").isValid());

    // With no remove callback a click in the zone only selects the chip.
    list->removeRequested = nullptr;
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, zone);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(removals.size(), 1u);
}

TEST_F(TagListFixture, KeysMoveAndRemoveTheCurrentChip) {
    struct Case {
        int current;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::pair<int, int>> moves;
        std::vector<int> removals;
        int currentAfter;
    };
    // Current rows stay put because the list only asks; the callbacks here move nothing.
    // Ctrl+arrow at either end asks nothing.
    const Case cases[] = {
        {1, Qt::Key_Right, Qt::ControlModifier, {{1, 2}}, {}, 1},
        {1, Qt::Key_Left, Qt::ControlModifier, {{1, 0}}, {}, 1},
        {0, Qt::Key_Left, Qt::ControlModifier, {}, {}, 0},
        {2, Qt::Key_Right, Qt::ControlModifier, {}, {}, 2},
        {2, Qt::Key_Delete, Qt::NoModifier, {}, {2}, 2},
        // Not Ctrl alone: the standard handling moves the current row.
        {1, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, {}, {}, 0},
    };
    for (const Case& c : cases) {
        moves.clear();
        removals.clear();
        list->setCurrentRow(c.current);
        QTest::keyClick(list, c.key, c.modifiers);
        EXPECT_EQ(moves, c.moves) << c.current << " key " << c.key;
        EXPECT_EQ(removals, c.removals) << c.current << " key " << c.key;
        EXPECT_EQ(list->currentRow(), c.currentAfter) << c.current << " key " << c.key;
    }
}

TEST_F(TagListFixture, ReorderSlidesUnlessMotionIsReduced) {
    struct Case {
        QVariant reduceMotion;
        bool systemAnimation;
        bool slides;
    };
    // With reduceMotion unset the system setting decides; set to true it stops the slide even with
    // system animation on, and set to false it slides even with it off.
    const Case cases[] = {
        {QVariant(), true, true},
        {QVariant(), false, false},
        {true, true, false},
        {false, false, true},
    };
    for (const Case& c : cases) {
#ifdef _WIN32
        // There the system's own setting is read: only the cases of its present value can run.
        if (c.systemAnimation != platform::clientAreaAnimationEnabled()) continue;
#endif
        // Unset when system animation should read as on, "0" when it should read as off.
        env.setEnv("VANTREL_CLIENT_AREA_ANIMATION",
                   c.systemAnimation ? std::optional<std::string>() : std::optional<std::string>("0"));
        list->setProperty("reduceMotion", c.reduceMotion);
        // Positions before the move, chip 0 taken out and put back at row 2, then a slide from the
        // old positions.
        const QHash<QListWidgetItem*, QPoint> before = list->capturePositions();
        list->insertItem(2, list->takeItem(0));
        list->animateFromPositions(before);
        EXPECT_EQ(list->reorderAnimationForTesting()->state() == QAbstractAnimation::Running, c.slides)
            << c.reduceMotion.toString().toStdString() << " " << c.systemAnimation;
        if (c.slides) {
            // A move in the middle of the slide starts from where the chips are drawn.
            const QHash<QListWidgetItem*, QPoint> mid = list->capturePositions();
            EXPECT_EQ(mid.value(list->item(2)), before.value(list->item(2)));
            EXPECT_NE(list->reorderAnimationForTesting()->state(), QAbstractAnimation::Running);
        }
    }
}

TEST_F(TagListFixture, HeightFitsTheChipsWithinItsBounds) {
    list->fitHeightToContents();
    // At least 48 px, else chip 2's bottom plus 3 px spacing plus 5 px; a bottom at 30 gives 38,
    // so 48.
    EXPECT_EQ(list->height(), std::max(48, chip(2).bottom() + 3 + 5));
    for (int i = 0; i < 30; ++i) list->addItem(namingtest::tagItem({{"field", "text"}, {"text", "很长的一段文字"}}));
    list->fitHeightToContents();
    // Thirty long chips wrap into many rows, and the height stops at 240.
    EXPECT_EQ(list->height(), 240);
    list->clear();
    list->fitHeightToContents();
    // An empty list falls back to the 48 px minimum.
    EXPECT_EQ(list->height(), 48);
}

}  // namespace
