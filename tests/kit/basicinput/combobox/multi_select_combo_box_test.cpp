// MultiSelectComboBox: who owns the selection model, row lists, the root, the
// popup's search, select-all and list, the trigger's summary, and its accessibles.

#include "kit/basicinput/combobox/multi_select_combo_box.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include "kit/accessibility/accessibility_compat.h"
#include "kit/basicinput/combobox/multi_select_combo_box_parts.h"
#include "kit/basicinput/combobox/multi_select_combo_box_popup.h"
#include "kit/textfields/line_edit.h"
#include "tests/kit/accessibility/event_recorder.h"
#include "tests/support/qt_wait.h"

using fluent::basicinput::MultiSelectComboBox;

namespace {

QStandardItemModel* makeModel(const QStringList& texts, QObject* parent) {
    auto* model = new QStandardItemModel(parent);
    for (const QString& t : texts) model->appendRow(new QStandardItem(t));
    return model;
}

// Sorts the rows because the selection model does not promise any order, so tests can compare
// against an ascending literal list.
QList<int> selectedRows(QItemSelectionModel* s) {
    QList<int> rows;
    for (const QModelIndex& i : s->selectedRows()) rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Puts the box in a shown, active 500x600 window for tests that need a real popup, focus or mouse
// input. The box is a child of the window, so it is destroyed along with the fixture.
struct Shown {
    QWidget window;
    MultiSelectComboBox* box = new MultiSelectComboBox(&window);
    Shown() {
        window.resize(500, 600);
        box->setGeometry(20, 20, 240, 32);
        window.show();
        // Activation is asynchronous, so the constructor waits for it. The wait's result is thrown
        // away, so a timeout does not stop construction.
        window.activateWindow();
        (void)QTest::qWaitFor([this] { return window.isActiveWindow(); });
    }
};

}  // namespace

// With no model set, the box still creates and owns a selection model. Calls to selectAll and
// setSelectedRows have nothing to act on, so they change no count and emit no signal.
TEST(MultiSelectComboBox, FreshBoxShowsThePlaceholderAndIgnoresSelections) {
    MultiSelectComboBox box;
    box.setPlaceholderText(QStringLiteral("Pick tags"));
    EXPECT_EQ(box.trigger()->summaryText(), QStringLiteral("Pick tags"));
    ASSERT_TRUE(box.selectionModel());
    EXPECT_TRUE(box.ownsSelectionModel());
    // The spy is attached before the calls, so a count of zero shows that neither call emitted
    // selectionChanged.
    QSignalSpy changed(&box, &MultiSelectComboBox::selectionChanged);
    box.selectAll();
    box.setSelectedRows({0, 1});
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(box.selectedCount(), 0);
}

// Follows the selection model through its whole life. A model of another item model is refused,
// null is a no-op while the own one is in use, an external one is adopted, its deletion brings
// back an own one, and null replaces an external one. The replaced spy should read 0, 1, 2 and
// then 4.
TEST(MultiSelectComboBox, SelectionModelOwnership) {
    MultiSelectComboBox box;
    QStandardItemModel* model = makeModel({"A", "B", "C"}, &box);
    QStandardItemModel* other = makeModel({"X"}, &box);
    box.setModel(model);
    QPointer<QItemSelectionModel> own = box.selectionModel();
    QSignalSpy replaced(&box, &MultiSelectComboBox::selectionModelChanged);

    QItemSelectionModel foreign(other);
    box.setSelectionModel(&foreign);  // of another model: refused
    box.setSelectionModel(nullptr);   // null while the own one is in use: nothing
    // Neither refused call replaced the own model or emitted selectionModelChanged.
    EXPECT_EQ(box.selectionModel(), own.data());
    EXPECT_EQ(replaced.count(), 0);

    // A shared selection model: the box follows what others select in it.
    auto* shared = new QItemSelectionModel(model);
    box.setSelectionModel(shared);
    EXPECT_EQ(box.selectionModel(), shared);
    EXPECT_FALSE(box.ownsSelectionModel());
    EXPECT_EQ(replaced.count(), 1);
    // Deferred deletions are flushed before the QPointer is checked. So the test expects the
    // replaced own model to be released through deleteLater, not deleted inside setSelectionModel.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(own.isNull());  // the old own one went
    // The selection is made directly on the shared model, not through the box, and the box's
    // selectedTexts still reports it.
    shared->select(model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(box.selectedTexts(), QStringList{"C"});

    // The caller's selection model dies: a fresh own one takes over.
    delete shared;
    // Deleting the external model makes the box install a new own one, counted as the second
    // replacement. The new model starts empty.
    ASSERT_TRUE(box.selectionModel());
    EXPECT_TRUE(box.ownsSelectionModel());
    EXPECT_EQ(replaced.count(), 2);
    EXPECT_EQ(box.selectedCount(), 0);

    // Back to null while an external one is set: a new own one.
    QItemSelectionModel external(model);
    // Adopting the external model and then passing null each emit selectionModelChanged once, so
    // the count goes from 2 to 3 to 4.
    box.setSelectionModel(&external);
    box.setSelectionModel(nullptr);
    EXPECT_TRUE(box.ownsSelectionModel());
    EXPECT_EQ(replaced.count(), 4);
}

TEST(MultiSelectComboBox, DeletingTheModelLeavesAUsableBox) {
    MultiSelectComboBox box;
    // The model has no parent so the test can delete it while the box still points at it.
    auto* model = makeModel({"A", "B"}, nullptr);
    box.setModel(model);
    box.setSelectedRows({0, 1});
    ASSERT_EQ(box.selectedCount(), 2);
    QSignalSpy modelChanged(&box, &MultiSelectComboBox::modelChanged);
    delete model;
    // The box notices the model's destruction and emits modelChanged exactly once, carrying a null
    // model.
    ASSERT_EQ(modelChanged.count(), 1);
    EXPECT_EQ(modelChanged.at(0).at(0).value<QAbstractItemModel*>(), nullptr);
    EXPECT_EQ(box.selectedCount(), 0);
    EXPECT_TRUE(box.selectedTexts().isEmpty());
    ASSERT_TRUE(box.selectionModel());
    // After losing its model the box accepts a new one and selects in it normally.
    box.setModel(makeModel({"Z"}, &box));
    box.selectAll();
    EXPECT_EQ(box.selectedTexts(), QStringList{"Z"});
}

// Shows how setSelectedRows filters its input.
TEST(MultiSelectComboBox, SetSelectedRowsSkipsRepeatsAndUnusableRows) {
    MultiSelectComboBox box;
    QStandardItemModel* model = makeModel({"r0", "r1", "r2", "r3", "r4"}, &box);
    model->item(4)->setEnabled(false);
    box.setModel(model);
    // Worked example for {3, 1, 3, 4, 9, -1}. Row 3 is kept and row 1 is kept. The second 3 is a
    // repeat, row 4 is disabled, 9 is past the last row and -1 is negative, so only rows 1 and 3
    // end up selected.
    box.setSelectedRows({3, 1, 3, 4, 9, -1});
    EXPECT_EQ(selectedRows(box.selectionModel()), (QList<int>{1, 3}));
    EXPECT_EQ(box.selectionModel()->currentIndex().row(), 3);
    EXPECT_EQ(box.selectedTexts(), (QStringList{"r1", "r3"}));
    // selectedText joins the selected texts in ascending row order with U+3001 between them.
    EXPECT_EQ(box.selectedText(), QStringLiteral("r1\u3001r3"));
    // selectAll also skips the disabled row 4, so only rows 0 to 3 are selected.
    box.selectAll();
    EXPECT_EQ(selectedRows(box.selectionModel()), (QList<int>{0, 1, 2, 3}));
}

// Row numbers passed to the box are read under the current root index. The test also checks that a
// model reset invalidates that root.
TEST(MultiSelectComboBox, RootScopesTheChoiceAndDiesWithAReset) {
    MultiSelectComboBox box;
    auto* model = new QStandardItemModel(&box);
    for (const char* group : {"Audio", "Video"}) {
        auto* parent = new QStandardItem(QString::fromLatin1(group));
        for (int i = 0; i < 3; ++i) parent->appendRow(new QStandardItem(QStringLiteral("%1 %2").arg(group).arg(i)));
        model->appendRow(parent);
    }
    box.setModel(model);
    const QModelIndex audio = model->index(0, 0);
    const QModelIndex video = model->index(1, 0);
    // Row 0 is picked under Video. After the root moves to Audio, rows 1 and 2 mean "Audio 1" and
    // "Audio 2".
    box.setRootModelIndex(video);
    box.setSelectedRows({0});
    box.setRootModelIndex(audio);
    box.setSelectedRows({1, 2});
    EXPECT_EQ(box.selectedTexts(), (QStringList{"Audio 1", "Audio 2"}));
    box.clearSelection();  // keeps the rows chosen under Video
    // selectedCount and clearSelection only count and clear rows under the current root, so the
    // Video pick survives.
    EXPECT_EQ(box.selectedCount(), 0);
    EXPECT_TRUE(box.selectionModel()->isRowSelected(0, video));

    QStandardItemModel other;
    other.appendRow(new QStandardItem(QStringLiteral("x")));
    box.setRootModelIndex(other.index(0, 0));  // another model's index: ignored
    // An index from another model leaves the root where it was.
    EXPECT_EQ(box.rootModelIndex(), audio);

    // Records whether the index is valid at the moment the signal arrives, to show that the root
    // is already cleared when rootModelIndexChanged fires during the reset.
    QList<bool> rootValidAtSignal;
    QObject::connect(&box, &MultiSelectComboBox::rootModelIndexChanged, &box,
                     [&](const QModelIndex& i) { rootValidAtSignal << i.isValid(); });
    model->clear();
    EXPECT_FALSE(box.rootModelIndex().isValid());
    // The reset emits the root change exactly once, with an invalid index.
    EXPECT_EQ(rootValidAtSignal, QList<bool>{false});
}

// Covers the popup's search filter and select-all, which only acts on rows the filter shows.
TEST(MultiSelectComboBox, SearchFiltersAndSelectAllTouchesOnlyVisibleRows) {
    Shown s;
    QStandardItemModel* model = makeModel({"Abc", "xyz", "cab"}, s.box);
    s.box->setModel(model);
    s.box->setSearchEnabled(true);
    s.box->open();
    auto* popup = s.box->popup();
    ASSERT_TRUE(popup && popup->isOpen());
    // With search enabled, opening the popup puts focus in the search field.
    EXPECT_TRUE(popup->searchField()->hasFocus());

    QTest::keyClicks(popup->searchField(), QStringLiteral("ab"));
    // "ab" matches "Abc" and "cab" whatever the case and hides "xyz", so two rows remain.
    EXPECT_EQ(popup->list()->model()->rowCount(popup->list()->rootIndex()), 2);
    // Select-all selects only the two visible rows, which makes it Checked for that filtered view.
    popup->selectAllBox()->click();
    EXPECT_EQ(s.box->selectedTexts(), (QStringList{"Abc", "cab"}));
    EXPECT_EQ(popup->selectAllBox()->checkState(), Qt::Checked);

    popup->searchField()->clear();
    EXPECT_EQ(popup->list()->model()->rowCount(popup->list()->rootIndex()), 3);
    // With the filter cleared, index(1, 0) is "xyz" again, and it was never selected.
    EXPECT_FALSE(popup->list()->selectionModel()->isSelected(popup->list()->model()->index(1, 0)));
    // Two of three rows are selected, so the tristate box shows partial.
    EXPECT_EQ(popup->selectAllBox()->checkState(), Qt::PartiallyChecked);
    // A click on the partial state checks everything.
    popup->selectAllBox()->click();
    EXPECT_EQ(s.box->selectedCount(), 3);

    // Rows chosen while hidden by the filter stay chosen.
    QTest::keyClicks(popup->searchField(), QStringLiteral("zzz"));
    // An empty filter result shows "No results". The three rows chosen before stay selected even
    // though none is visible.
    EXPECT_EQ(popup->list()->placeholderText(), QStringLiteral("No results"));
    EXPECT_EQ(s.box->selectedCount(), 3);
}

// The select-all box's tristate follows the selection count: none, some or all.
TEST(MultiSelectComboBox, SelectAllStateFollowsTheRows) {
    Shown s;
    QStandardItemModel* model = makeModel({"A", "B", "C"}, s.box);
    s.box->setModel(model);
    s.box->open();
    auto* all = s.box->popup()->selectAllBox();
    // The signal Qt 6.4 offers (stateChanged) drives the action, as checkStateChanged does from Qt 6.7.
    EXPECT_EQ(all->checkState(), Qt::Unchecked);
    s.box->setSelectedRows({0});
    EXPECT_EQ(all->checkState(), Qt::PartiallyChecked);
    s.box->setSelectedRows({0, 1, 2});
    EXPECT_EQ(all->checkState(), Qt::Checked);
    // Clicking while Checked clears every row.
    all->click();
    EXPECT_EQ(s.box->selectedCount(), 0);

    // When no row can be selected, select-all has nothing to act on and is disabled.
    for (int r = 0; r < 3; ++r) model->item(r)->setSelectable(false);
    EXPECT_FALSE(all->isEnabled());
    // An empty model shows "No options", which is different from the "No results" of an empty
    // filter.
    model->clear();
    EXPECT_EQ(s.box->popup()->list()->placeholderText(), QStringLiteral("No options"));
}

// The popup list is as tall as the maximum number of visible rows times 36 px.
TEST(MultiSelectComboBox, EightRowsShowSixOf36Pixels) {
    Shown s;
    QStringList rows;
    for (int i = 0; i < 8; ++i) rows << QStringLiteral("Row %1").arg(i);
    s.box->setModel(makeModel(rows, s.box));
    s.box->open();
    // Eight rows capped at the default six visible rows give 6 × 36 = 216 px.
    EXPECT_EQ(s.box->popup()->list()->height(), 216);
    // A negative limit is clamped to 1, so the list is one 36 px row tall.
    s.box->setMaximumVisibleItems(-5);
    EXPECT_EQ(s.box->maximumVisibleItems(), 1);
    EXPECT_EQ(s.box->popup()->list()->height(), 36);
}

// Covers keyboard opening, toggling rows from the list and leaving with Tab, then mouse opening
// and what disabling does.
TEST(MultiSelectComboBox, KeysOpenToggleAndLeave) {
    Shown s;
    // A focusable sibling to the right of the box, so Tab has somewhere to move focus.
    auto* after = new QWidget(&s.window);
    after->setFocusPolicy(Qt::StrongFocus);
    after->setGeometry(300, 20, 40, 32);
    after->show();
    s.box->setModel(makeModel({"A", "B", "C"}, s.box));
    s.box->setFocus();
    QSignalSpy open(s.box, &MultiSelectComboBox::isOpenChanged);

    // Alt+Down opens the popup, moves focus into the list and sets the list's
    // keyboard-focus-visible property.
    QTest::keyClick(s.box, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(s.box->isOpen());
    auto* list = s.box->popup()->list();
    EXPECT_TRUE(list->hasFocus());
    EXPECT_TRUE(list->property("fluentKeyboardFocusVisible").toBool());
    // Space toggles the list's current row, here row 0, and the trigger summary updates straight
    // away.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(s.box->selectedTexts(), QStringList{"A"});
    EXPECT_EQ(s.box->trigger()->summaryText(), QStringLiteral("A"));

    // Tab closes the popup and passes focus on to the next widget. isOpenChanged fires once for
    // opening and once for closing.
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_FALSE(s.box->isOpen());
    EXPECT_TRUE(after->hasFocus());
    EXPECT_EQ(open.count(), 2);

    // A click opens without the keyboard focus ring; disabling closes.
    s.box->trigger()->click();
    ASSERT_TRUE(s.box->isOpen());
    // Opening with the mouse leaves the keyboard focus property false.
    EXPECT_FALSE(list->property("fluentKeyboardFocusVisible").toBool());
    // Disabling closes an open popup, and open() on a disabled box does nothing.
    s.box->setEnabled(false);
    EXPECT_FALSE(s.box->isOpen());
    s.box->open();
    EXPECT_FALSE(s.box->isOpen());
}

TEST(MultiSelectComboBox, PressOnTheTriggerOfAnOpenBoxOnlyCloses) {
    Shown s;
    s.box->setModel(makeModel({"A", "B"}, s.box));
    // The click is at (20, 16), inside the 240x32 trigger.
    QTest::mouseClick(s.box->trigger(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 16));
    ASSERT_TRUE(s.box->isOpen());
    QTest::mouseClick(s.box->trigger(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 16));
    EXPECT_FALSE(s.box->isOpen());
    // Pending events are processed so that a reopen queued by the press would show up. The box
    // must stay closed.
    QApplication::processEvents();
    EXPECT_FALSE(s.box->isOpen());
}

// The summary shows the placeholder when nothing is selected and short selections joined together.
// Long selections turn into a count shown as a pill.
TEST(MultiSelectComboBox, TriggerSummaryJoinsCountsOrShowsThePlaceholder) {
    Shown s;
    s.box->setPlaceholderText(QStringLiteral("None"));
    s.box->setModel(makeModel(
        {"A", "B", QStringLiteral("A much longer option text that cannot fit"), QStringLiteral("Another long option")},
        s.box));
    // pill starts true so the test can see that summaryText sets it false.
    bool pill = true;
    EXPECT_EQ(s.box->trigger()->summaryText(&pill), QStringLiteral("None"));
    EXPECT_FALSE(pill);
    s.box->setSelectedRows({0, 1});
    EXPECT_EQ(s.box->trigger()->summaryText(&pill), QStringLiteral("A\u3001B"));
    EXPECT_FALSE(pill);
    s.box->setSelectedRows({2, 3});
    // The two long texts turn into a count, and the pill flag is set.
    EXPECT_EQ(s.box->trigger()->summaryText(&pill), QStringLiteral("2 selected"));
    EXPECT_TRUE(pill);
}

// The box's accessible is a ButtonMenu whose value is the joined selection. Its actions open it or
// toggle it.
TEST(MultiSelectComboBoxAccessible, BoxValueStatesAndActions) {
    Shown s;
    s.box->setModel(makeModel({"A", "B", "C"}, s.box));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(s.box);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->role(), QAccessible::ButtonMenu);
    EXPECT_TRUE(a->text(QAccessible::Value).isEmpty());
    // The recorder is created after the model is set, so it only sees events from the selection
    // change.
    fluent::testing::EventRecorder events;
    s.box->setSelectedRows({0, 1});
    EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("A\u3001B"));
    // A single selection change posts exactly one ValueChanged, carrying the joined text, and one
    // DescriptionChanged.
    ASSERT_EQ(events.ofType(QAccessible::ValueChanged).size(), 1);
    EXPECT_EQ(events.ofType(QAccessible::ValueChanged).first().value->toString(), QStringLiteral("A\u3001B"));
    EXPECT_EQ(events.ofType(QAccessible::DescriptionChanged).size(), 1);

    EXPECT_TRUE(a->state().expandable && a->state().hasPopup && a->state().collapsed);
    // The box has no Controller relation while closed. Once open, it points at the popup list
    // view.
    EXPECT_TRUE(a->relations(QAccessible::Controller).isEmpty());
    QAccessibleActionInterface* actions = a->actionInterface();
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    ASSERT_TRUE(s.box->isOpen());
    EXPECT_TRUE(a->state().expanded);
    // showMenu on an open box leaves it open. press toggles, so here it closes the box.
    actions->doAction(QAccessibleActionInterface::showMenuAction());  // stays open
    EXPECT_TRUE(s.box->isOpen());
    const auto controllers = a->relations(QAccessible::Controller);
    ASSERT_EQ(controllers.size(), 1);
    EXPECT_EQ(controllers.first().first->object(), s.box->popupListView());
    actions->doAction(QAccessibleActionInterface::pressAction());  // toggles
    EXPECT_FALSE(s.box->isOpen());
}

// Covers the accessibles of the select-all check box and of the popup list, whose selection
// interface drives the box's selection.
TEST(MultiSelectComboBoxAccessible, SelectAllAndListItems) {
    Shown s;
    s.box->setModel(makeModel({"A", "B", "C"}, s.box));
    s.box->setSelectedRows({0});
    s.box->open();
    auto* popup = s.box->popup();
    QAccessibleInterface* all = QAccessible::queryAccessibleInterface(popup->selectAllBox());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->role(), QAccessible::CheckBox);
    // One row of three selected makes the accessible check state mixed.
    EXPECT_TRUE(all->state().checkStateMixed);
    all->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(popup->selectAllBox()->checkState(), Qt::Checked);
    // Pressing the mixed select-all checks every row.
    EXPECT_EQ(s.box->selectedCount(), 3);
    s.box->clearSelection();

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(popup->list());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 3);
    // The list's selection interface is reached through the compat helper. Selecting and
    // unselecting child 1 maps to row "B" of the box.
    auto* selection = fluent::accessibility::compat::selectionInterface(list);
    ASSERT_TRUE(selection);
    EXPECT_TRUE(selection->select(list->child(1)));
    EXPECT_EQ(s.box->selectedTexts(), QStringList{"B"});
    EXPECT_TRUE(selection->unselect(list->child(1)));
    EXPECT_EQ(s.box->selectedCount(), 0);
}
