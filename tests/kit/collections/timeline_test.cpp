// Timeline: item layout and size, node colours and their transitions under each
// motion mode, model changes, and the item accessibles.

#include "kit/collections/timeline.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QVariantAnimation>

#include "kit/collections/timeline_delegate.h"
#include "kit/core/motion_policy.h"
#include "tests/kit/accessibility/event_recorder.h"
#include "tests/support/qt_wait.h"

using fluent::MotionPolicy;
using fluent::collections::Timeline;
using fluent::collections::TimelineDelegate;
using fluent::collections::TimelineItemLayout;

namespace {

// Stores the status as an int under StatusRole; timestamp and description are set only when
// non-empty, so those roles stay unset otherwise.
QStandardItem* timelineItem(const QString& title, Timeline::Status status, const QString& timestamp = {},
                            const QString& description = {}) {
    auto* item = new QStandardItem(title);
    item->setData(int(status), Timeline::StatusRole);
    if (!timestamp.isEmpty()) item->setData(timestamp, Timeline::TimestampRole);
    if (!description.isEmpty()) item->setData(description, Timeline::DescriptionRole);
    return item;
}

// Saves the global motion mode and restores it on destruction, so a test that changes the
// singleton does not affect later tests.
struct MotionGuard {
    MotionPolicy::Mode saved = MotionPolicy::instance()->mode();
    ~MotionGuard() { MotionPolicy::instance()->setMode(saved); }
};

// The four rows cover every text combination: timestamp and description, timestamp only,
// description only, and title only.
struct TimelineFixture : ::testing::Test {
    Timeline view;
    QStandardItemModel model;

    void SetUp() override {
        model.appendRow(timelineItem("Created", Timeline::Success, "09:00", "Stream created"));
        model.appendRow(timelineItem("Live", Timeline::Active, "09:05"));
        model.appendRow(timelineItem("Note", Timeline::Neutral, {}, "Only a description"));
        model.appendRow(timelineItem("Plain", Timeline::Neutral));
        view.setModel(&model);
        view.resize(300, 400);
        view.show();
        // An active, exposed window lets painting and focus behave as on screen. The layout and
        // paint that follow cache node colours for the visible rows before each test.
        QApplication::setActiveWindow(&view);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.doItemsLayout();
        paint();
    }
    QModelIndex row(int r) const { return model.index(r, 0); }
    // Runs the delegate over the visible rows, as a screen update would.
    void paint() { (void)view.viewport()->grab(); }
    // A running colour fade is found by its object name; null means no fade exists.
    QVariantAnimation* transition() const { return view.findChild<QVariantAnimation*>("timelineMarkerTransition"); }
    QAccessibleInterface* item(int r) { return QAccessible::queryAccessibleInterface(&view)->child(r); }
};

TEST_F(TimelineFixture, LayoutPlacesNodeAndTextsPerAlignmentAndDirection) {
    // Traced on a 300x64 row. Leading LTR puts the node at x=20 and the text from 40 to 288.
    // Trailing mirrors this, with the node at 280 and text from 12. Alternate centres the node at
    // 150: even rows take 170..288 and odd rows 12..130. Right-to-left flips the Leading and row-0
    // Alternate layouts.
    const QRectF r(0, 0, 300, 64);
    const struct {
        Timeline::NodeAlignment alignment;
        Qt::LayoutDirection direction;
        int row;
        double nodeX, textLeft, textWidth;
        Qt::Alignment textAlignment;
    } cases[] = {
        {Timeline::Leading, Qt::LeftToRight, 0, 20, 40, 248, Qt::AlignLeft},
        {Timeline::Trailing, Qt::LeftToRight, 0, 280, 12, 248, Qt::AlignRight},
        {Timeline::Alternate, Qt::LeftToRight, 0, 150, 170, 118, Qt::AlignLeft},
        {Timeline::Alternate, Qt::LeftToRight, 1, 150, 12, 118, Qt::AlignRight},
        {Timeline::Leading, Qt::RightToLeft, 0, 280, 12, 248, Qt::AlignRight},
        {Timeline::Alternate, Qt::RightToLeft, 0, 150, 12, 118, Qt::AlignRight},
    };
    for (const auto& c : cases) {
        view.setNodeAlignment(c.alignment);
        view.setLayoutDirection(c.direction);
        const TimelineItemLayout l = TimelineDelegate::itemLayout(&view, r, row(c.row));
        EXPECT_EQ(l.nodeCenterX, c.nodeX) << c.alignment << " " << c.direction << " " << c.row;
        EXPECT_EQ(l.textRect.left(), c.textLeft) << c.alignment << " " << c.direction << " " << c.row;
        EXPECT_EQ(l.textRect.width(), c.textWidth) << c.alignment << " " << c.direction << " " << c.row;
        EXPECT_EQ(l.textRect.top(), 12);
        // AlignAbsolute is always added, so left and right keep their literal meaning under
        // right-to-left.
        EXPECT_EQ(l.textAlignment, c.textAlignment | Qt::AlignAbsolute);
        EXPECT_GE(l.nodeCenterY, 22);
    }
}

TEST_F(TimelineFixture, ItemsAreAtLeast48HighAndHonourTheirSizeHint) {
    QStandardItemModel sizes;
    sizes.appendRow(new QStandardItem());
    auto* tall = new QStandardItem();
    tall->setData(QSize(10, 200), Qt::SizeHintRole);
    sizes.appendRow(tall);
    sizes.appendRow(timelineItem("Title", Timeline::Neutral, "10:00", QString("word ").repeated(60)));
    view.setModel(&sizes);
    QStyleOptionViewItem option;
    QAbstractItemDelegate* delegate = view.itemDelegate();
    // An item with no content gets the 48-pixel minimum, while an explicit SizeHintRole of 200 is
    // used as given.
    EXPECT_EQ(delegate->sizeHint(option, sizes.index(0, 0)).height(), 48);
    EXPECT_EQ(delegate->sizeHint(option, sizes.index(1, 0)).height(), 200);
    EXPECT_GT(delegate->sizeHint(option, sizes.index(2, 0)).height(), 100) << "the description wraps";
    view.resize(60, 400);
    // The width hint stays at 96 even when the view is only 60 wide.
    EXPECT_EQ(delegate->sizeHint(option, sizes.index(0, 0)).width(), 96);
}

TEST_F(TimelineFixture, OutOfRangeStatusAndAlignmentAreIgnored) {
    // Status values outside the enum, above or below it, read back as Neutral.
    model.setData(row(0), 7, Timeline::StatusRole);
    EXPECT_EQ(view.statusOf(row(0)), Timeline::Neutral);
    model.setData(row(0), -1, Timeline::StatusRole);
    EXPECT_EQ(view.statusOf(row(0)), Timeline::Neutral);

    QSignalSpy spy(&view, &Timeline::nodeAlignmentChanged);
    // An alignment outside the enum is rejected without a signal, and setting Leading, the current
    // value, emits nothing either.
    view.setNodeAlignment(Timeline::NodeAlignment(3));
    view.setNodeAlignment(Timeline::Leading);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(view.nodeAlignment(), Timeline::Leading);
}

TEST_F(TimelineFixture, StatusChangeFadesTheNodeByTheMotionPolicy) {
    MotionGuard guard;
    const QColor critical = view.themeColors().systemCritical;
    const struct {
        MotionPolicy::Mode mode;
        int maxDuration;  // -1: no transition, the colour switches at once
    } cases[] = {
        {MotionPolicy::Mode::Full, 250}, {MotionPolicy::Mode::Reduced, 50}, {MotionPolicy::Mode::Disabled, -1}};
    for (const auto& c : cases) {
        MotionPolicy::instance()->setMode(c.mode);
        // Row 3 is reset to Neutral and painted so that a cached colour exists to fade from;
        // Neutral is fully transparent.
        model.setData(row(3), int(Timeline::Neutral), Timeline::StatusRole);
        paint();
        ASSERT_EQ(view.nodeColorFor(row(3)).alpha(), 0) << "a neutral node shows only its outline";
        model.setData(row(3), int(Timeline::Error), Timeline::StatusRole);
        if (c.maxDuration < 0) {
            EXPECT_EVENTUALLY(view.nodeColorFor(row(3)) == critical, 5000);
            continue;
        }
        QVariantAnimation* animation = transition();
        ASSERT_NE(animation, nullptr) << int(c.mode);
        EXPECT_EQ(animation->duration(), c.maxDuration);
        // Straight after the change, the node still shows its old colour until the animation
        // produces its first value.
        EXPECT_NE(view.nodeColorFor(row(3)), critical) << "keeps the old colour until the first value";
        EXPECT_EVENTUALLY(view.nodeColorFor(row(3)) == critical, 5000);
        // The animation object is removed once it finishes.
        EXPECT_EVENTUALLY(transition() == nullptr, 5000);
    }
}

TEST_F(TimelineFixture, NodeSwitchesAtOnceWhenAnimationCannotRun) {
    const QColor caution = view.themeColors().systemCaution;
    // With animation disabled on the view, a status change switches the colour at once and creates
    // no fade.
    view.setAnimationEnabled(false);
    paint();
    model.setData(row(0), int(Timeline::Warning), Timeline::StatusRole);
    EXPECT_EQ(transition(), nullptr);
    EXPECT_EQ(view.nodeColorFor(row(0)), caution);

    view.setAnimationEnabled(true);
    // Re-enabling animation drops the cached colours, and row 1 is not painted again, so there is
    // no colour to fade from and no animation starts.
    EXPECT_EQ(view.cachedNodeCountForTesting(), 0) << "a property change drops the colours";
    model.setData(row(1), int(Timeline::Error), Timeline::StatusRole);
    EXPECT_EQ(transition(), nullptr) << "never painted since: nothing to fade from";
}

TEST_F(TimelineFixture, SecondChangeRestartsFromTheShownColour) {
    MotionGuard guard;
    MotionPolicy::instance()->setMode(MotionPolicy::Mode::Full);
    model.setData(row(3), int(Timeline::Error), Timeline::StatusRole);
    QVariantAnimation* first = transition();
    ASSERT_NE(first, nullptr);
    QPointer<QVariantAnimation> firstGuard(first);
    EXPECT_EVENTUALLY(first->currentTime() > 0, 5000);
    const QColor shown = view.nodeColorFor(row(3));
    // A second change while the first fade runs stops that fade and starts a new one from the
    // colour currently shown. The first animation object is deleted later.
    model.setData(row(3), int(Timeline::Success), Timeline::StatusRole);
    EXPECT_NE(first->state(), QAbstractAnimation::Running);
    QVariantAnimation* second = nullptr;
    for (QVariantAnimation* a : view.findChildren<QVariantAnimation*>("timelineMarkerTransition"))
        if (a != first) second = a;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->startValue().value<QColor>(), shown);
    EXPECT_EQ(second->endValue().value<QColor>(), view.themeColors().systemSuccess);
    EXPECT_EVENTUALLY(firstGuard.isNull(), 5000);
}

TEST_F(TimelineFixture, ScrollingOutForgetsNodesAndModelChangesAreAnnounced) {
    // Thirty extra rows overflow the 400-pixel view, so only the painted, visible rows have cached
    // colours.
    for (int i = 0; i < 30; ++i) model.appendRow(timelineItem(QString("More %1").arg(i), Timeline::Success));
    view.doItemsLayout();
    paint();
    const int visible = view.cachedNodeCountForTesting();
    EXPECT_GT(visible, 0);
    EXPECT_LT(visible, model.rowCount());
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    // After row 0 scrolls out of view, asking for its colour again still yields its Success
    // colour.
    EXPECT_EQ(view.nodeColorFor(row(0)), view.themeColors().systemSuccess) << "recomputed when asked again";

    fluent::testing::EventRecorder recorder;
    // Inserting a row clears every cached colour and announces one ObjectReorder on the view,
    // while a data change announces one VisibleDataChanged.
    model.insertRow(0, timelineItem("First", Timeline::Neutral));
    EXPECT_EQ(view.cachedNodeCountForTesting(), 0);
    const auto reorders = recorder.ofType(QAccessible::ObjectReorder);
    ASSERT_EQ(reorders.size(), 1);
    EXPECT_EQ(reorders.first().object, &view);
    recorder.clear();
    model.setData(model.index(0, 0), "Renamed");
    EXPECT_EQ(recorder.ofType(QAccessible::VisibleDataChanged).size(), 1);
}

TEST_F(TimelineFixture, ItemsReadTitleAndComposedDescription) {
    auto* explicitEmpty = timelineItem("Explicit", Timeline::Active, "11:00");
    explicitEmpty->setData(QString(), Qt::AccessibleDescriptionRole);
    explicitEmpty->setData("Spoken title", Qt::AccessibleTextRole);
    model.appendRow(explicitEmpty);
    const struct {
        int row;
        QString name, description;
    } cases[] = {
        {0, "Created", "09:00; Stream created; Success"},
        {1, "Live", "09:05; Active"},
        {2, "Note", "Only a description"},
        {3, "Plain", ""},
        {4, "Spoken title", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(item(c.row)->text(QAccessible::Name), c.name);
        EXPECT_EQ(item(c.row)->text(QAccessible::Description), c.description) << c.row;
        EXPECT_EQ(item(c.row)->role(), QAccessible::ListItem);
    }
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->childCount(), 5);
    // The list exposes no selection interface.
    EXPECT_EQ(list->interface_cast(fluent::accessibility::compat::SelectionInterfaceType), nullptr);
}

TEST_F(TimelineFixture, FocusActionAndStatesOfItems) {
    model.item(2)->setEnabled(false);
    const QString focus = QAccessibleActionInterface::setFocusAction();
    EXPECT_TRUE(item(2)->state().disabled);
    // A disabled item offers no actions, and requesting focus on it leaves the current index
    // unchanged.
    EXPECT_TRUE(item(2)->actionInterface()->actionNames().isEmpty());
    view.setCurrentIndex(row(0));
    item(2)->actionInterface()->doAction(focus);
    EXPECT_EQ(view.currentIndex(), row(0));

    view.selectionModel()->select(row(1), QItemSelectionModel::Select);
    // Selecting a row in the selection model does not make its accessible item selectable or
    // selected.
    EXPECT_FALSE(item(1)->state().selectable);
    EXPECT_FALSE(item(1)->state().selected);
    EXPECT_EQ(item(1)->actionInterface()->actionNames(), QStringList{focus});
    // The focus action makes the row current, gives the view focus, and makes the item the list's
    // focus child.
    item(1)->actionInterface()->doAction(focus);
    EXPECT_EQ(view.currentIndex(), row(1));
    EXPECT_TRUE(view.hasFocus());
    EXPECT_TRUE(item(1)->state().focused);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&view)->focusChild(), item(1));

    view.setEnabled(false);
    EXPECT_TRUE(item(1)->state().disabled);
    view.setEnabled(true);

    for (int i = 0; i < 30; ++i) model.appendRow(timelineItem(QString("More %1").arg(i), Timeline::Success));
    view.doItemsLayout();
    // With 30 more rows, row 30 lies below the viewport and reports offscreen. Hiding the view
    // marks even row 0 invisible and offscreen.
    EXPECT_FALSE(item(0)->state().offscreen);
    EXPECT_TRUE(item(30)->state().offscreen);
    view.hide();
    EXPECT_TRUE(item(0)->state().invisible);
    EXPECT_TRUE(item(0)->state().offscreen);
}

}  // namespace
