// Split view: the layout examples, resizing by mouse and keyboard, the grab
// after an orientation change mid-drag, handle widgets, ownership, and the
// splitter and handle accessibles.

#include "kit/collections/split_view.h"

#include <gtest/gtest.h>

#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "kit/collections/split_view_handle.h"
#include "tests/kit/accessibility/event_recorder.h"

using fluent::WidgetOwnership;
using fluent::collections::SplitView;
using fluent::collections::detail::SplitViewHandle;
using fluent::testing::EventRecorder;

namespace {

struct SplitFixture : ::testing::Test {
    // The view is held by unique_ptr so a test can destroy it mid-body with reset() and then
    // inspect what became of its panes.
    std::unique_ptr<SplitView> view = std::make_unique<SplitView>();
    // QPointer entries turn null when a pane widget is deleted, which lets tests observe ownership
    // and handle cleanup.
    QList<QPointer<QWidget>> panes;

    // Each triple is passed to setPaneConstraints as minimum, size and maximum, in that order, as
    // the limits and sizes checked below read them.
    void addPanes(std::initializer_list<std::array<int, 3>> constraints) {
        for (const auto& c : constraints) {
            auto* pane = new QWidget;
            panes << pane;
            const int i = view->addPane(pane);
            view->setPaneConstraints(i, c[0], c[1], c[2]);
        }
    }
    // Every expected number in these tests derives from this 500x300 size and the 8-pixel handles
    // seen in the layout example.
    void SetUp() override {
        view->resize(500, 300);
        view->show();
    }
    // Widths come from paneGeometry in pane order; a hidden pane's geometry is null, so it reads
    // as 0.
    QList<int> widths() const {
        QList<int> w;
        for (int i = 0; i < view->paneCount(); ++i) w << view->paneGeometry(i).width();
        return w;
    }
    // Handle widgets are found among the view's children by handleIndex; nullptr means no widget
    // exists for that index, for example after it was deleted.
    SplitViewHandle* handleWidget(int i) const {
        for (QObject* c : view->children())
            if (auto* h = dynamic_cast<SplitViewHandle*>(c); h && h->handleIndex() == i) return h;
        return nullptr;
    }
    void press(QPoint p) { QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, p); }
    // The move event is built by hand so that it reports the left button as held, which makes it a
    // drag, and it is sent straight to the view.
    void moveTo(QPoint p) {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), view->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(view.get(), &e);
    }
    void release(QPoint p) { QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, p); }
};

TEST_F(SplitFixture, LayoutExamples) {
    // Pane 0 takes 100, its handle 8, so pane 1 starts at 108; 108+150 puts handle 1 at 258 and
    // pane 2 at 266, which fills the remaining 500-266=234.
    addPanes({{{0, 100, 10000}}, {{0, 150, 10000}}, {{0, 100, 10000}}});
    EXPECT_EQ(widths(), QList<int>({100, 150, 234})) << "the last pane fills";
    EXPECT_EQ(view->paneGeometry(1).x(), 108);
    EXPECT_EQ(view->paneGeometry(2).x(), 266);
    EXPECT_EQ(view->handleRect(0), QRect(100, 0, 8, 300));
    EXPECT_EQ(view->handleRect(1), QRect(258, 0, 8, 300));
    EXPECT_EQ(panes[2]->geometry(), QRect(266, 0, 234, 300));

    // Every pane gets minimum 50 and keeps its current size. At width 200 the two handles take 16,
    // leaving 184; panes 2 and 1 shrink to 50 first, so pane 0 gets 184-100=84.
    for (int i = 0; i < 3; ++i) view->setPaneConstraints(i, 50, view->paneSize(i), 10000);
    view->resize(200, 300);
    EXPECT_EQ(widths(), QList<int>({84, 50, 50})) << "overflow is taken from the end backwards";

    view->resize(500, 300);
    // A maximum of 120 caps the fill pane, so it ends at column 385 and the 114 columns after it
    // stay unpainted by any pane.
    view->setPaneConstraints(2, 0, 100, 120);
    EXPECT_EQ(widths(), QList<int>({100, 150, 120})) << "the rest stays empty";
    EXPECT_EQ(view->paneGeometry(2).right(), 266 + 120 - 1);

    QSignalSpy config(view.get(), &SplitView::paneConfigurationChanged);
    QSignalSpy fill(view.get(), &SplitView::fillPaneIndexChanged);
    // Pane 1 now fills: 500-16-100-100=284, while pane 2 goes back to the stored size 100 set just
    // above.
    view->setFillPaneIndex(1);
    EXPECT_EQ(view->fillPaneIndex(), 1);
    EXPECT_EQ(widths(), QList<int>({100, 284, 100})) << "the former fill pane keeps its stored size";
    EXPECT_EQ(config.count(), 1);
    // -1 falls back to the last pane and emits fillPaneIndexChanged again, but no pane's
    // configuration changes.
    view->setFillPaneIndex(-1);
    EXPECT_EQ(view->fillPaneIndex(), 2);
    EXPECT_EQ(config.count(), 1) << "clearing the marks configures no pane";
    EXPECT_EQ(fill.count(), 2);
}

TEST_F(SplitFixture, SizeHintsAndHandleSetters) {
    EXPECT_EQ(view->sizeHint(), QSize(560, 320));
    addPanes({{{0, 100, 10000}}, {{0, 150, 10000}}});
    // With every pane hidden there are no handles and no geometry, and the width hint drops to 0.
    for (auto& p : panes) p->hide();
    EXPECT_EQ(view->handleCount(), 0);
    EXPECT_TRUE(view->paneGeometry(0).isNull());
    EXPECT_EQ(view->sizeHint(), QSize(0, 320));
    panes[0]->show();
    panes[1]->show();

    // The visual thickness is clamped to the handle width, 8 here; shrinking the width to its
    // floor of 1 pulls the thickness down without emitting its signal.
    view->setHandleVisualThickness(20);
    EXPECT_EQ(view->handleVisualThickness(), 8);
    QSignalSpy thickness(view.get(), &SplitView::handleVisualThicknessChanged);
    view->setHandleWidth(0);
    EXPECT_EQ(view->handleWidth(), 1);
    EXPECT_EQ(view->handleVisualThickness(), 1);
    EXPECT_EQ(thickness.count(), 0);
    EXPECT_EQ(view->handleRect(0), QRect(100, 0, 1, 300));
}

TEST_F(SplitFixture, ResizePanesAtHandleKeepsTheSumAndRefusesNoOps) {
    addPanes({{{50, 200, 300}}, {{40, 100, 1000}}, {{0, 100, 10000}}});
    QSignalSpy sizes(view.get(), &SplitView::paneSizeChanged);
    // 200 is already pane 0's size, so nothing moves; index 5 has no handle, and a disabled view
    // refuses. None of these calls may emit paneSizeChanged.
    EXPECT_FALSE(view->resizePanesAtHandle(0, 200)) << "nothing moves";
    EXPECT_FALSE(view->resizePanesAtHandle(5, 10));
    view->setEnabled(false);
    EXPECT_FALSE(view->resizePanesAtHandle(0, 100));
    view->setEnabled(true);
    EXPECT_EQ(sizes.count(), 0);
    EXPECT_EQ(view->minimumLeadingPaneSize(0), 50);
    // The pair sums to 300 and pane 1 needs at least 40, so pane 0 can reach 260, below its own
    // maximum of 300.
    EXPECT_EQ(view->maximumLeadingPaneSize(0), 260);
    // 999 is clamped to 260; both panes of the pair change, hence two signals.
    EXPECT_TRUE(view->resizePanesAtHandle(0, 999));
    EXPECT_EQ(widths().mid(0, 2), QList<int>({260, 40}));
    EXPECT_EQ(sizes.count(), 2);
}

TEST_F(SplitFixture, MouseDragStaysWithinBothPanesBounds) {
    addPanes({{{50, 200, 300}}, {{40, 100, 1000}}, {{0, 100, 10000}}});
    const QRect h = view->handleRect(0);
    // The handle spans columns 200 to 207, so column 208 already belongs to pane 1 and starts no
    // drag.
    press(QPoint(h.right() + 1, 150));
    EXPECT_FALSE(view->isResizing()) << "one pixel outside";
    QSignalSpy resizing(view.get(), &SplitView::resizingChanged);
    press(QPoint(h.right(), 150));
    EXPECT_TRUE(view->isResizing()) << "last pixel column";
    EXPECT_EQ(resizing.count(), 1);
    EXPECT_EQ(QWidget::mouseGrabber(), view.get());

    QSignalSpy sizes(view.get(), &SplitView::paneSizeChanged);
    struct Step {
        int dx;
        int leading;
    };
    // The press offset of 7 inside the handle is kept. At -500 and +500 the leading size clamps to
    // 50 and 260; moving to 187 gives 187-7=180. Each step changes both panes, which accounts for
    // six signals.
    for (const Step& s : {Step{-500, 50}, Step{500, 260}, Step{-20, 180}}) {
        moveTo(QPoint(h.right() + s.dx, 150));
        EXPECT_EQ(view->paneSize(0), s.leading) << s.dx;
        EXPECT_EQ(view->paneSize(1), 300 - s.leading) << s.dx;
    }
    EXPECT_EQ(sizes.count(), 6);
    sizes.clear();
    // Only y differs from the last position, so no size changes and nothing is reported.
    moveTo(QPoint(h.right() - 20, 10));
    EXPECT_EQ(sizes.count(), 0) << "only changed panes are reported";
    release(QPoint(h.right() - 20, 10));
    EXPECT_FALSE(view->isResizing());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(view->activeHandleForTesting(), -1);
}

TEST_F(SplitFixture, OrientationChangeMidDragEndsTheResizeAndReleasesTheGrab) {
    addPanes({{{0, 100, 10000}}, {{0, 100, 10000}}});
    press(view->handleRect(0).center());
    ASSERT_EQ(QWidget::mouseGrabber(), view.get());
    QSignalSpy resizing(view.get(), &SplitView::resizingChanged);
    // Switching orientation while dragging must end the resize with one resizingChanged and drop
    // the mouse grab; the handle then becomes a horizontal 8-pixel strip at y 100.
    view->setOrientation(Qt::Vertical);
    EXPECT_FALSE(view->isResizing());
    EXPECT_EQ(resizing.count(), 1);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(view->handleRect(0), QRect(0, 100, 500, 8));
}

TEST_F(SplitFixture, KeyboardOnAFocusedHandle) {
    addPanes({{{20, 200, 10000}}, {{0, 100, 10000}}, {{0, 100, 10000}}});
    SplitViewHandle* handle = handleWidget(0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->geometry(), view->handleRect(0));
    // The handle widget ignores the mouse, so presses on it reach the view's own drag code, while
    // it still takes focus and keys.
    EXPECT_TRUE(handle->testAttribute(Qt::WA_TransparentForMouseEvents));
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int leading;
        bool accepted;
    };
    // Shift+Right steps by 1 (200 to 201) and a bare arrow by 8 (209, then back to 201). Up and
    // Down do not fit a horizontal split and are left unaccepted, and Home jumps to the minimum of
    // 20.
    for (const Case& c : {Case{Qt::Key_Right, Qt::ShiftModifier, 201, true}, Case{Qt::Key_Right, {}, 209, true},
                          Case{Qt::Key_Left, {}, 201, true}, Case{Qt::Key_Up, {}, 201, false},
                          Case{Qt::Key_Down, {}, 201, false}, Case{Qt::Key_Home, {}, 20, true}}) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.modifiers);
        // A QKeyEvent starts out accepted, so it is reset to false here; otherwise the accepted
        // check could not tell a handled key from an ignored one.
        e.setAccepted(false);
        QApplication::sendEvent(handle, &e);
        EXPECT_EQ(view->paneSize(0), c.leading) << c.key;
        EXPECT_EQ(e.isAccepted(), c.accepted) << c.key;
    }
}

TEST_F(SplitFixture, HidingAPaneRemovesAHandleWidget) {
    addPanes({{{0, 100, 10000}}, {{0, 100, 10000}}, {{0, 100, 10000}}});
    QPointer<SplitViewHandle> last = handleWidget(1);
    ASSERT_FALSE(last.isNull());
    // With pane 0 hidden only panes 1 and 2 remain, so there is one handle. It sits after pane 1
    // at x 100, and the widget for the former second handle is deleted.
    panes[0]->hide();
    EXPECT_EQ(view->handleCount(), 1);
    EXPECT_TRUE(last.isNull()) << "the last handle widget is deleted";
    ASSERT_NE(handleWidget(0), nullptr);
    EXPECT_EQ(handleWidget(0)->geometry(), QRect(100, 0, 8, 300)) << "the remaining one moves";
    EXPECT_EQ(view->handleLeadingPane(0), 1);
}

TEST_F(SplitFixture, PanesAreLetGoByTheirOwnership) {
    QWidget formerParent;
    QPointer<QWidget> owned = new QWidget;
    QPointer<QWidget> reparented = new QWidget(&formerParent);
    QPointer<QWidget> borrowed = new QWidget;
    view->addPane(owned, WidgetOwnership::Owned);
    view->addPane(reparented, WidgetOwnership::Reparented);
    view->addPane(borrowed, WidgetOwnership::Borrowed);
    // Adding a widget that is already a pane is refused with -1.
    EXPECT_EQ(view->addPane(owned), -1);
    QPointer<QWidget> gone = new QWidget;
    // Four panes are added; once this one is deleted only three are counted, which gives two
    // handles.
    view->addPane(gone);
    delete gone.data();
    EXPECT_EQ(view->handleCount(), 2) << "a destroyed pane counts as hidden";

    // Destroying the view deletes the owned pane, gives the reparented one back to its former
    // parent and leaves the borrowed one parentless and alive.
    view.reset();
    EXPECT_TRUE(owned.isNull());
    ASSERT_FALSE(reparented.isNull());
    EXPECT_EQ(reparented->parentWidget(), &formerParent);
    ASSERT_FALSE(borrowed.isNull());
    EXPECT_EQ(borrowed->parentWidget(), nullptr);
    // Nothing owns the borrowed pane any more, so the test frees it itself.
    delete borrowed.data();
}

// --- accessibles ------------------------------------------------------------------

TEST_F(SplitFixture, AccessibleChildrenNamesAndValues) {
    auto* a = new QLabel(QStringLiteral("Sources"));
    auto* b = new QWidget;
    view->addPane(a);
    view->addPane(b);
    view->setPaneConstraints(0, 0, 240, 10000);
    QAccessibleInterface* splitter = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->role(), QAccessible::Splitter);
    // Two panes come first and the single grip follows at index 2.
    ASSERT_EQ(splitter->childCount(), 3);
    QAccessibleInterface* grip = splitter->child(2);
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip->role(), QAccessible::Grip);
    EXPECT_EQ(splitter->indexOfChild(grip), 2);
    EXPECT_EQ(splitter->child(0)->object(), a);
    // The grip's name uses the label's text for pane a and falls back to a numbered name for b
    // until b has an accessible name.
    EXPECT_EQ(grip->text(QAccessible::Name), "Resize Sources and Pane 2");
    b->setAccessibleName(QStringLiteral("Preview"));
    EXPECT_EQ(grip->text(QAccessible::Name), "Resize Sources and Preview");
    EXPECT_EQ(grip->valueInterface()->currentValue(), QVariant(240));
    EXPECT_EQ(grip->text(QAccessible::Value), "240 pixels");
    // At the handle's center, hit testing must return the grip, not a neighbouring pane.
    EXPECT_EQ(splitter->childAt(view->mapToGlobal(view->handleRect(0).center()).x(),
                                view->mapToGlobal(view->handleRect(0).center()).y()),
              grip)
        << "handles win over panes";

    QAccessibleActionInterface* actions = grip->actionInterface();
    const QString dec = QAccessibleActionInterface::decreaseAction();
    const QString inc = QAccessibleActionInterface::increaseAction();
    EXPECT_EQ(actions->actionNames(), QStringList({dec, inc}));
    // Decrease moves by 8: 240 becomes 232, and pane 1 takes 500-8-232=260.
    actions->doAction(dec);
    EXPECT_EQ(view->paneGeometry(0).width(), 232);
    EXPECT_EQ(view->paneGeometry(1).width(), 500 - 8 - 232);
    // At value 0 decreasing is impossible, so only increase is offered; its key bindings follow
    // the orientation.
    grip->valueInterface()->setCurrentValue(0);
    EXPECT_EQ(actions->actionNames(), QStringList({inc})) << "at the minimum only forward";
    EXPECT_EQ(actions->keyBindingsForAction(inc), QStringList({"Right", "Shift+Right"}));
    view->setOrientation(Qt::Vertical);
    EXPECT_EQ(actions->keyBindingsForAction(inc), QStringList({"Down", "Shift+Down"}));
    EXPECT_EQ(actions->localizedActionName(dec), "Move splitter backward");

    SplitViewHandle* handle = handleWidget(0);
    // A disabled handle offers no actions and is neither sizeable nor focusable, yet
    // setCurrentValue still resizes. Height is measured now that the view is vertical.
    handle->setEnabled(false);
    EXPECT_TRUE(actions->actionNames().isEmpty());
    EXPECT_FALSE(grip->state().sizeable);
    EXPECT_FALSE(grip->state().focusable);
    grip->valueInterface()->setCurrentValue(50);
    EXPECT_EQ(view->paneGeometry(0).height(), 50) << "a disabled handle still takes a value";
    handle->setEnabled(true);
    // Disabling the whole view blocks the value setter, so the height stays 50.
    view->setEnabled(false);
    grip->valueInterface()->setCurrentValue(80);
    EXPECT_EQ(view->paneGeometry(0).height(), 50) << "a disabled view refuses";
}

TEST_F(SplitFixture, AccessibleEventsForHandles) {
    addPanes({{{0, 100, 300}}, {{0, 100, 10000}}, {{0, 100, 10000}}});
    EventRecorder recorder;
    // The orientation change must first emit one ActionChanged per handle (two here), then value
    // changes.
    view->setOrientation(Qt::Vertical);
    QList<QAccessible::Event> types;
    for (const auto& e : recorder.events()) types << e.type;
    ASSERT_GE(types.size(), 2);
    EXPECT_EQ(types[0], QAccessible::ActionChanged);
    EXPECT_EQ(types[1], QAccessible::ActionChanged) << "one per handle, before any value change";
    EXPECT_FALSE(recorder.ofType(QAccessible::ValueChanged).isEmpty());

    view->setOrientation(Qt::Horizontal);
    recorder.clear();
    // Handle 0 divides panes 0 and 1, which sum to 200, so its maximum stays 200. Handle 1 borders
    // the fill pane, which grows by 200, so only its maximum changes, while its value stays pane
    // 1's size of 100.
    view->resize(500 + 200, 300);
    const auto values = recorder.ofType(QAccessible::ValueChanged);
    ASSERT_EQ(values.size(), 1) << "only the second handle's maximum changed";
    EXPECT_EQ(*values[0].value, QVariant(100)) << "the unchanged position";
    EXPECT_TRUE(recorder.ofType(QAccessible::ActionChanged).isEmpty());

    recorder.clear();
    // Hiding a pane removes a grip, reported as one ObjectReorder on the view itself.
    panes[0]->hide();
    ASSERT_EQ(recorder.events().size(), 1);
    EXPECT_EQ(recorder.events()[0].type, QAccessible::ObjectReorder);
    EXPECT_EQ(recorder.events()[0].object, view.get());
}

}  // namespace
