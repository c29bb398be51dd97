/*
 * Gives the navigation widgets their accessible interfaces and registers them through two
 * factories. Breadcrumb, pivot, selector bar and tab view draw their items themselves, so each is
 * exposed as one list whose logical items LogicalItemAccessibleAdapter queries by index for role,
 * text, rect, state and actions. The stepper instead hands its real step buttons out as children,
 * and each button's interface turns back to the stepper's interface for everything it reports.
 * Every query reads the widget again through a checked cast, so once the widget is gone the
 * answers are empty, zero or out of range.
 */
#include "kit/navigation/navigation_accessible.h"

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPointer>

#include "kit/accessibility/accessible_factory.h"
#include "kit/accessibility/logical_item_accessible_adapter.h"
#include "kit/navigation/breadcrumb.h"
#include "kit/navigation/navigation_view.h"
#include "kit/navigation/pivot.h"
#include "kit/navigation/selector_bar.h"
#include "kit/navigation/stack_content_host.h"
#include "kit/navigation/stepper.h"
#include "kit/navigation/stepper_p.h"
#include "kit/navigation/tab_view.h"

namespace fluent::navigation::detail {

using accessibility::detail::LogicalItemAccessibleAdapter;
using accessibility::detail::LogicalItemState;

namespace {

// The translation context for the position text and the tab view strings; the stepper translates
// under its own class name instead.
const char kContext[] = "NavigationSelectionAccessibility";

// An empty accessible name counts as unset, so the visible text is spoken instead.
QString spokenName(const QString& accessibleName, const QString& text) {
    return accessibleName.isEmpty() ? text : accessibleName;
}

// An index outside the items reads as not existing and invisible rather than as a default, enabled
// item.
LogicalItemState outOfRange() {
    LogicalItemState state;
    state.exists = false;
    state.invisible = true;
    return state;
}

// Crumbs are links, and the last one is the current location: it is the only selectable and
// selected crumb, it cannot take focus, and it has no actions.
class BreadcrumbAccessible : public LogicalItemAccessibleAdapter {
public:
    explicit BreadcrumbAccessible(Breadcrumb* widget) : LogicalItemAccessibleAdapter(widget, QAccessible::List) {}

    Breadcrumb* bar() const { return qobject_cast<Breadcrumb*>(widget()); }

    int itemCount() const override { return bar() ? bar()->itemCount() : 0; }
    QAccessible::Role itemRole(int) const override { return QAccessible::Link; }
    QString itemText(int index, QAccessible::Text kind) const override {
        Breadcrumb* b = bar();
        if (!b || index < 0 || index >= b->itemCount()) return {};
        const BreadcrumbItem item = b->item(index);
        if (kind == QAccessible::Name) return spokenName(item.accessibleName, item.text);
        if (kind != QAccessible::Description) return {};
        // With three crumbs, index 2 is last, so its description is "Current location, Item 3 of
        // 3"; index 0 gets just "Item 1 of 3".
        const QString position = itemPositionText(index, b->itemCount());
        if (index == b->itemCount() - 1)
            return QCoreApplication::translate(kContext, "Current location, %1").arg(position);
        return position;
    }
    QRect itemRect(int index) const override {
        Breadcrumb* b = bar();
        return b ? mapToScreen(b->itemRect(index)) : QRect();
    }
    LogicalItemState itemState(int index) const override {
        Breadcrumb* b = bar();
        if (!b || index < 0 || index >= b->itemCount()) return outOfRange();
        const int n = b->itemCount();
        LogicalItemState state;
        state.enabled = b->isEnabled() && b->item(index).enabled;
        // Only crumbs before the last can take focus, and only while enabled.
        state.focusable = state.enabled && index < n - 1;
        state.selectable = index == n - 1;
        state.selected = index == n - 1;
        state.focused = b->hasFocus() && b->focusedItemIndex() == index;
        // An empty rect means the crumb got no room in the current layout.
        state.offscreen = b->itemRect(index).isEmpty();
        return state;
    }
    int focusedItem() const override {
        Breadcrumb* b = bar();
        return b && b->hasFocus() ? b->focusedItemIndex() : -1;
    }
    QStringList itemActionNames(int index) const override {
        Breadcrumb* b = bar();
        // With three crumbs only indexes 0 and 1 reach the base actions; the current location has
        // nothing to press.
        if (!b || index >= b->itemCount() - 1) return {};
        return LogicalItemAccessibleAdapter::itemActionNames(index);
    }
    void doItemAction(int index, const QString& action) override {
        if (Breadcrumb* b = bar(); b && action == pressAction()) b->activateItem(index);
    }
    // Clients cannot change the selection; the last crumb's selected state only reports position.
    bool supportsSelection() const override { return false; }
};

// Pivot and selector bar answer alike; the traits say how each reads its items.
template <typename Widget>
class HeaderStripAccessible : public LogicalItemAccessibleAdapter {
public:
    explicit HeaderStripAccessible(Widget* widget) : LogicalItemAccessibleAdapter(widget, QAccessible::PageTabList) {}

    // Yields null once the widget is gone, which every method below checks first.
    Widget* strip() const { return qobject_cast<Widget*>(widget()); }

    int itemCount() const override { return strip() ? strip()->itemCount() : 0; }
    QAccessible::Role itemRole(int) const override { return QAccessible::PageTab; }
    QString itemText(int index, QAccessible::Text kind) const override {
        Widget* w = strip();
        if (!w || index < 0 || index >= w->itemCount()) return {};
        // The item type follows Widget, and the visibleFlag overload chosen for it decides whether
        // visibility is read at all.
        const auto item = w->item(index);
        if (kind == QAccessible::Name) return spokenName(item.accessibleName, item.text);
        if (kind == QAccessible::Description) return itemPositionText(index, w->itemCount());
        return {};
    }
    QRect itemRect(int index) const override {
        Widget* w = strip();
        return w ? mapToScreen(w->itemRect(index)) : QRect();
    }
    LogicalItemState itemState(int index) const override {
        Widget* w = strip();
        if (!w || index < 0 || index >= w->itemCount()) return outOfRange();
        LogicalItemState state;
        const auto item = w->item(index);
        // A hidden selector item reads as disabled and invisible, and it is offscreen only when it
        // is visible but was given an empty rect, so a hidden item is never also offscreen.
        state.enabled = w->isEnabled() && item.enabled && visibleFlag(item);
        state.selected = index == w->selectedIndex();
        state.focused = w->hasFocus() && index == w->focusedIndex();
        state.invisible = !visibleFlag(item);
        state.offscreen = visibleFlag(item) && w->itemRect(index).isEmpty();
        return state;
    }
    int focusedItem() const override {
        Widget* w = strip();
        return w && w->hasFocus() ? w->focusedIndex() : -1;
    }
    void doItemAction(int index, const QString& action) override {
        if (Widget* w = strip(); w && action == pressAction()) w->activateItem(index);
    }
    // The result is read again after the call, so the return tells whether the selection really
    // ended empty.
    bool clearSelection() override {
        Widget* w = strip();
        if (!w || w->selectedIndex() < 0) return false;
        w->clearSelection();
        return w->selectedIndex() < 0;
    }

private:
    // Pivot items carry no visibility flag, so every pivot item counts as shown.
    static bool visibleFlag(const PivotItem&) { return true; }
    static bool visibleFlag(const SelectorBarItem& item) { return item.visible; }
};

// Tabs plus one trailing logical item for the add button: with three tabs the count is 4 and index
// 3 is the button.
class TabViewAccessible : public LogicalItemAccessibleAdapter {
public:
    explicit TabViewAccessible(TabView* view) : LogicalItemAccessibleAdapter(view, QAccessible::PageTabList) {}

    TabView* view() const { return qobject_cast<TabView*>(widget()); }

    static QString tr(const char* text) { return QCoreApplication::translate(kContext, text); }

    int itemCount() const override { return view() ? view()->tabCount() + 1 : 0; }
    QAccessible::Role itemRole(int index) const override {
        TabView* v = view();
        return v && index == v->tabCount() ? QAccessible::PushButton : QAccessible::PageTab;
    }
    QString itemText(int index, QAccessible::Text kind) const override {
        TabView* v = view();
        // The bound is inclusive so the add-button index, equal to tabCount, passes.
        if (!v || index < 0 || index > v->tabCount()) return {};
        const bool addItem = index == v->tabCount();
        if (kind == QAccessible::Name) {
            if (addItem) return tr("Add tab");
            const TabItem tab = v->tabAt(index);
            return spokenName(tab.accessibleName, tab.text);
        }
        if (kind == QAccessible::Description && !addItem) return itemPositionText(index, v->tabCount());
        return {};
    }
    QRect itemRect(int index) const override {
        TabView* v = view();
        if (!v) return {};
        return mapToScreen(index == v->tabCount() ? v->addTabButtonRect() : v->tabRect(index));
    }
    LogicalItemState itemState(int index) const override {
        TabView* v = view();
        if (!v || index < 0 || index > v->tabCount()) return outOfRange();
        TabStrip* strip = v->tabStrip();
        // Focus counts only while the tab strip itself holds it; the default part matches neither
        // a tab nor the add button.
        const TabStripPart focus = strip && strip->hasFocus() ? strip->focusedPart() : TabStripPart{};
        LogicalItemState state;
        if (index == v->tabCount()) {
            state.enabled = v->isEnabled();
            state.selectable = false;
            state.focused = focus.kind == TabStripPartKind::AddButton;
            // A hidden add button stays in the item count but reads as invisible, and it counts as
            // offscreen only when visible with an empty rect.
            state.invisible = !v->addTabButtonVisible();
            state.offscreen = v->addTabButtonVisible() && v->addTabButtonRect().isEmpty();
            return state;
        }
        state.enabled = v->isEnabled() && v->tabAt(index).enabled;
        state.selected = index == v->selectedIndex();
        state.focused = focus == TabStripPart{TabStripPartKind::Tab, index};
        state.offscreen = v->tabRect(index).isEmpty();
        return state;
    }
    int focusedItem() const override {
        TabView* v = view();
        TabStrip* strip = v ? v->tabStrip() : nullptr;
        if (!strip || !strip->hasFocus()) return -1;
        const TabStripPart focus = strip->focusedPart();
        if (focus.kind == TabStripPartKind::Tab) return focus.index;
        if (focus.kind == TabStripPartKind::AddButton) return v->tabCount();
        return -1;
    }
    QStringList itemActionNames(int index) const override {
        TabView* v = view();
        if (!v) return {};
        if (index == v->tabCount())
            return v->isEnabled() && v->addTabButtonVisible() ? QStringList{pressAction()} : QStringList();
        QStringList names = LogicalItemAccessibleAdapter::itemActionNames(index);
        // An index outside the tabs gets only the base actions, without close or move.
        if (index < 0 || index >= v->tabCount()) return names;
        if (v->isTabClosable(index)) names << tr("Close tab");
        const bool reorder = v->isEnabled() && v->tabReorderEnabled();
        // Moves are offered only toward a neighbour: with three tabs, tab 0 can only move forward
        // and tab 2 only backward.
        if (reorder && index > 0) names << tr("Move tab backward");
        if (reorder && index < v->tabCount() - 1) names << tr("Move tab forward");
        return names;
    }
    QStringList itemKeyBindings(int index, const QString& action) const override {
        TabView* v = view();
        if (!v || !v->keyboardAcceleratorsEnabled()) return {};
        // The add-button check runs first, so a press on it reports Ctrl+T even when its index is
        // 8 or less.
        if (index == v->tabCount() && action == pressAction()) return {QStringLiteral("Ctrl+T")};
        // Ctrl+W is bound only to closing the selected tab; closing any other tab has no binding.
        if (index == v->selectedIndex() && action == tr("Close tab")) return {QStringLiteral("Ctrl+W")};
        // Press on indexes 0 to 8 maps to Ctrl+1 through Ctrl+9, e.g. index 2 gives Ctrl+3.
        if (action == pressAction() && index >= 0 && index <= 8) return {QStringLiteral("Ctrl+%1").arg(index + 1)};
        return {};
    }
    void doItemAction(int index, const QString& action) override {
        TabView* v = view();
        if (!v) return;
        if (index == v->tabCount()) {
            // Pressing the add button only emits addTabRequested; creating the tab is left to
            // whoever handles the signal.
            if (action == pressAction() && v->isEnabled() && v->addTabButtonVisible()) emit v->addTabRequested();
            return;
        }
        if (index < 0 || index >= v->tabCount()) return;
        if (action == pressAction())
            v->setSelectedIndex(index);
        else if (action == tr("Close tab") && v->isTabClosable(index))
            emit v->tabCloseRequested(index);
        else if (action == tr("Move tab backward"))
            v->moveTab(index, index - 1);
        else if (action == tr("Move tab forward"))
            v->moveTab(index, index + 1);
    }
    // Clears through setSelectedIndex(-1) and reports whether the view really ended with no
    // selection.
    bool clearSelection() override {
        TabView* v = view();
        if (!v || v->selectedIndex() < 0) return false;
        v->setSelectedIndex(-1);
        return v->selectedIndex() < 0;
    }
};

// The navigation view and the content host are plain panes with no logical items; returning null
// for any other object lets Qt look elsewhere.
QAccessibleInterface* navigationAccessibleFactory(const QString&, QObject* object) {
    if (auto* view = qobject_cast<NavigationView*>(object)) return new QAccessibleWidget(view, QAccessible::Pane);
    if (auto* host = qobject_cast<StackContentHost*>(object)) return new QAccessibleWidget(host, QAccessible::Pane);
    if (auto* breadcrumb = dynamic_cast<Breadcrumb*>(object)) return new BreadcrumbAccessible(breadcrumb);
    if (auto* pivot = dynamic_cast<Pivot*>(object)) return new HeaderStripAccessible<Pivot>(pivot);
    if (auto* bar = dynamic_cast<SelectorBar*>(object)) return new HeaderStripAccessible<SelectorBar>(bar);
    if (auto* view = dynamic_cast<TabView*>(object)) return new TabViewAccessible(view);
    return nullptr;
}

// --- Stepper ---------------------------------------------------------------

class StepperAccessible : public LogicalItemAccessibleAdapter {
public:
    // Unlike the other adapters, the items here are real step button widgets, handed out as
    // children.
    explicit StepperAccessible(Stepper* stepper) : LogicalItemAccessibleAdapter(stepper, QAccessible::PageTabList) {}

    Stepper* stepper() const { return qobject_cast<Stepper*>(widget()); }

    QAccessibleInterface* child(int index) const override {
        Stepper* s = stepper();
        if (!s || index < 0 || index >= s->itemCount()) return nullptr;
        // Qt's interface for the button comes from stepperAccessibleFactory, which makes a
        // StepButtonAccessible for it.
        return QAccessible::queryAccessibleInterface(s->stepButton(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        Stepper* s = stepper();
        // A child is matched back to its index through the button object it wraps.
        return s && child ? s->indexOfStepButton(child->object()) : -1;
    }

    int itemCount() const override { return stepper() ? stepper()->itemCount() : 0; }
    QAccessible::Role itemRole(int) const override { return QAccessible::PageTab; }
    QString itemText(int index, QAccessible::Text kind) const override {
        Stepper* s = stepper();
        if (!s) return {};
        const StepperItem item = s->item(index);
        if (kind == QAccessible::Name) return spokenName(item.accessibleName, item.title);
        if (kind != QAccessible::Description) return {};
        const char* context = Stepper::staticMetaObject.className();
        QString status = item.state == Stepper::Completed ? QCoreApplication::translate(context, "Completed")
                         : item.state == Stepper::Error   ? QCoreApplication::translate(context, "Error")
                                                          : QCoreApplication::translate(context, "Pending");
        // The status gains parts in order, e.g. a completed current step reads "Completed, Current
        // step".
        if (index == s->currentIndex())
            status += QStringLiteral(", ") + QCoreApplication::translate(context, "Current step");
        if (!item.enabled) status += QStringLiteral(", ") + QCoreApplication::translate(context, "Unavailable");
        const QString position =
            QCoreApplication::translate(context, "Step %1 of %2").arg(index + 1).arg(s->itemCount());
        // For the second of four steps, completed and current, with the description "Enter
        // details", this gives "Enter details; Completed, Current step; Step 2 of 4".
        return QStringList{item.description, status, position}.join(QStringLiteral("; "));
    }
    QRect itemRect(int index) const override {
        Stepper* s = stepper();
        QWidget* button = s ? s->stepButton(index) : nullptr;
        if (!button) return {};
        // The button's top-left is mapped into the stepper's coordinates, then the rect is taken
        // to the screen.
        return mapToScreen(QRect(button->mapTo(s, QPoint(0, 0)), button->size()));
    }
    LogicalItemState itemState(int index) const override {
        Stepper* s = stepper();
        if (!s || index < 0 || index >= s->itemCount()) return outOfRange();
        QWidget* button = s->stepButton(index);
        LogicalItemState state;
        state.enabled = s->isEnabled() && s->item(index).enabled;
        state.focusable = state.enabled;
        state.selected = index == s->currentIndex();
        state.focused = button->hasFocus();
        // Visibility follows the whole stepper, not the single button.
        state.invisible = !s->isVisible();
        QWidget* viewport = s->viewport();
        const QRect viewportOnScreen(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
        // A step whose screen rect misses the viewport's, such as one scrolled out of view, reads
        // as offscreen.
        state.offscreen = !itemRect(index).intersects(viewportOnScreen);
        return state;
    }
    int focusedItem() const override {
        Stepper* s = stepper();
        // No focused index is kept, so the buttons are scanned for the one with focus.
        for (int i = 0; s && i < s->itemCount(); ++i)
            if (s->stepButton(i)->hasFocus()) return i;
        return -1;
    }
    QStringList itemActionNames(int index) const override {
        Stepper* s = stepper();
        // A disabled step offers no actions, not even focus.
        if (!s || index < 0 || index >= s->itemCount() || !s->item(index).enabled) return {};
        return {pressAction(), setFocusAction()};
    }
    void doItemAction(int index, const QString& action) override {
        Stepper* s = stepper();
        if (!s || index < 0 || index >= s->itemCount() || !s->item(index).enabled) return;
        auto* button = static_cast<QAbstractButton*>(s->stepButton(index));
        if (action == pressAction())
            button->click();
        else if (action == setFocusAction())
            button->setFocus(Qt::OtherFocusReason);
    }
    bool setItemSelected(int index, bool select) override {
        Stepper* s = stepper();
        // Only selecting is supported, and only for an enabled step in range; deselecting always
        // returns false.
        if (!select || !s || index < 0 || index >= s->itemCount() || !s->item(index).enabled) return false;
        // Pressing runs the button's click handlers, so the stepper is guarded and checked
        // afterwards before its current index is read.
        QPointer<Stepper> alive(s);
        doItemAction(index, pressAction());
        // True only if the stepper survived and the pressed step became current.
        return alive && alive->currentIndex() == index;
    }
};

// A leaf with no children of its own; its text, state and actions all come from the owning
// stepper's interface at this button's index.
class StepButtonAccessible : public QAccessibleWidget {
public:
    explicit StepButtonAccessible(StepButton* button) : QAccessibleWidget(button, QAccessible::PageTab) {}

    StepperAccessible* stepperInterface() const {
        auto* button = static_cast<StepButton*>(widget());
        if (!button || !button->owner) return nullptr;
        // If the owner's interface is not a StepperAccessible, the button has no parent and no
        // index.
        return dynamic_cast<StepperAccessible*>(QAccessible::queryAccessibleInterface(button->owner.data()));
    }
    int index() const {
        const StepperAccessible* p = stepperInterface();
        // The index comes from asking the stepper which child this button is, and is -1 when no
        // stepper is found.
        return p ? p->indexOfChild(this) : -1;
    }

    QAccessibleInterface* parent() const override { return stepperInterface(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        const StepperAccessible* p = stepperInterface();
        return p ? p->itemText(index(), kind) : QString();
    }
    QAccessible::State state() const override {
        QAccessible::State st;
        const StepperAccessible* p = stepperInterface();
        const int k = index();
        // A button without a stepper or a valid index reads as invisible and invalid.
        if (!p || k < 0 || k >= p->itemCount()) {
            st.invisible = true;
            st.invalid = true;
            return st;
        }
        const LogicalItemState item = p->itemState(k);
        st.disabled = !item.enabled;
        st.selected = item.selected;
        // Focusable and selectable also require enabled, matching the stepper's view of the step.
        st.focusable = item.focusable && item.enabled;
        st.focused = item.focused;
        st.invisible = item.invisible;
        st.offscreen = item.offscreen;
        st.selectable = item.selectable && item.enabled;
        return st;
    }
    QStringList actionNames() const override {
        const StepperAccessible* p = stepperInterface();
        return p ? p->itemActionNames(index()) : QStringList();
    }
    void doAction(const QString& name) override {
        if (StepperAccessible* p = stepperInterface()) p->doItemAction(index(), name);
    }
    // Step buttons report no key bindings for any action.
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Kept apart from the navigation factory, so it is installed by its own function.
QAccessibleInterface* stepperAccessibleFactory(const QString&, QObject* object) {
    if (auto* stepper = qobject_cast<Stepper*>(object)) return new StepperAccessible(stepper);
    if (auto* button = dynamic_cast<StepButton*>(object)) return new StepButtonAccessible(button);
    return nullptr;
}

}  // namespace

// Positions are one-based: index 0 of 5 items reads "Item 1 of 5".
QString itemPositionText(int index, int count) {
    return QCoreApplication::translate(kContext, "Item %1 of %2").arg(index + 1).arg(count);
}

// The two factories are installed separately, so one widget family can be registered without the
// other.
void installNavigationAccessibleFactory() {
    accessibility::detail::installAccessibleFactoryOnce<&navigationAccessibleFactory>();
}

void installStepperAccessibleFactory() {
    accessibility::detail::installAccessibleFactoryOnce<&stepperAccessibleFactory>();
}

}  // namespace fluent::navigation::detail
