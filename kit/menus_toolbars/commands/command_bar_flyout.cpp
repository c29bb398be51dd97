/*
 * Shows a popup card of commands: a primary row of button presenters with a More button, above a
 * scrollable menu that holds the overflowed primary commands and the secondary commands. The
 * private object listens to the action model, to the popup's show and hide signals and to filtered
 * events, and every change goes through refresh. Refresh works out which primaries fit the row,
 * rebuilds the menu rows only when they differ, decides the expanded state, sizes and places the
 * card through layoutSurface, then puts keyboard focus back on the action that held it. Focus
 * roves over an ordered list: the primary row in on-screen left-to-right order, then the menu
 * rows. Tab cycles the whole list and arrows move within one group. A QPointer guard follows each
 * signal emission or action trigger, because a receiver may delete the flyout.
 */
#include "kit/menus_toolbars/commands/command_bar_flyout.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "kit/core/logging_categories.h"
#include "kit/core/painting.h"
#include "kit/core/widget_utils.h"
#include "kit/layout/divider.h"
#include "kit/menus_toolbars/command_accessible.h"
#include "kit/menus_toolbars/command_action_model.h"
#include "kit/menus_toolbars/command_layout.h"
#include "kit/menus_toolbars/commands/command_more_button.h"
#include "kit/menus_toolbars/commands/command_presenter.h"
#include "kit/menus_toolbars/commands/command_widgets.h"
#include "kit/overlay/presentation.h"
#include "kit/scrolling/scroll_view.h"

namespace fluent::menus_toolbars {

using detail::CommandActionModel;
using detail::CommandFocusTarget;
using detail::CommandMenuRow;
using detail::CommandMoreButton;
using detail::CommandPresenter;

namespace {

// Transparent inset around the card, reserved for the popup shadow; the card itself is the widget
// rect shrunk by this margin on every side.
constexpr int kMargin = dialogs_flyouts::Popup::kShadowMargin;
// Inner padding between the card edge and its row, divider and menu.
constexpr int kPadding = 4;
// Smallest card side in pixels; the surface size, the content width and the content height are all
// floored at this.
constexpr int kMinCard = 48;
constexpr int kRowHeight = 40;
// Height of a horizontal divider; it is also the width given to a separator in the primary row.
constexpr int kDividerHeight = 9;
constexpr int kMoreWidth = 40;
constexpr int kSpacing = 4;
// Floor for the expanded menu width, so 180 + 2 * kPadding gives the 188 px default width in
// sizeHint.
constexpr int kMenuMinWidth = 180;
// Pixels kept visible around a menu row that ensureWidgetVisible scrolls into view.
constexpr int kVisibleMargin = 50;

// The reason passed to refresh: Opening applies the show mode's initial expansion, Open keeps the
// current expansion, and Hidden always collapses.
enum RefreshReason { Hidden = 0, Opening = 1, Open = 2 };
// Where focus goes when the popup closes: GiveBack returns it to the widget saved at show time,
// Leave leaves it wherever it already is.
enum CloseFocus { Undecided = 0, GiveBack = 1, Leave = 2 };

// Keeps its viewport see-through across theme changes, which repaint the view.
class CommandBarFlyoutScrollView : public scrolling::ScrollView {
public:
    explicit CommandBarFlyoutScrollView(QWidget* parent) : ScrollView(parent) { clearViewportFill(); }
    ~CommandBarFlyoutScrollView() override = default;

    void onThemeChanged() override {
        ScrollView::onThemeChanged();
        clearViewportFill();
    }

private:
    void clearViewportFill() {
        viewport()->setAutoFillBackground(false);
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
};

// True for the ancestor itself or any widget below it; false for null.
bool isInside(const QWidget* ancestor, const QWidget* widget) {
    return widget && (widget == ancestor || ancestor->isAncestorOf(widget));
}

}  // namespace

// Holds all of the flyout's state and logic; CommandBarFlyout only forwards to it. It is a
// parentless QObject owned by the flyout's unique_ptr, and it acts as the event filter for the
// flyout, the More button and each presenter.
class CommandBarFlyoutPrivate : public QObject {
public:
    // Snapshot of the focused target taken before a rebuild, used to re-find it afterwards: first
    // by action and kind, else by its former index among the visible, enabled targets.
    struct FocusHint {
        QPointer<QAction> target;
        int index = -1;
        // A CommandFocusTarget kind, or 0 when no target holds focus.
        int kind = 0;
        // True when focus was inside the flyout, even if it sat on the flyout itself with no
        // target.
        bool focusInside = false;
    };

    explicit CommandBarFlyoutPrivate(CommandBarFlyout* flyout);
    ~CommandBarFlyoutPrivate() override;

    // Commands and projection.
    void recomputeProjection();
    int projectedPrimaryWidth(const QList<QAction*>& actions) const;
    int primaryCommandWidth(QAction* action) const;
    void rebuildPrimaryPresenters();
    void syncPrimaryPresenters();
    void setMenuRows();
    QList<CommandMenuRow> buildMenuRows() const;
    void refresh(int reason, const FocusHint& hint);
    void refresh(int reason) { refresh(reason, FocusHint{}); }
    int currentReason() const;
    bool requestExpanded(bool expand, bool moveFocus);
    bool applyExpanded(bool expand);
    void activateCommand(QAction* action);
    // Counts an opening popup as showing before it becomes visible, so layout and refreshes done
    // during aboutToShow treat it as live.
    bool isShowing() const { return q->isOpen() || q->isVisible(); }

    // Card layout.
    void layoutSurface(bool reposition);
    void layoutPrimaryRow(const QRect& rect);
    QSize availableSurfaceSize();
    void scheduleHostRelayout();

    // Focus and keys.
    QList<CommandFocusTarget> primaryFocusTargets() const;
    QList<CommandFocusTarget> menuFocusTargets() const;
    QList<CommandFocusTarget> focusTargets() const;
    int indexOfFocusTarget(const QObject* object) const;
    void focusTarget(int index, Qt::FocusReason reason);
    void rememberFocusTarget(int index);
    void focusFirstMenuRow();
    void focusRememberedOrFirst();
    void focusMoreButtonOrFirst();
    bool hasFocusWithin() const;
    FocusHint captureFocusHint() const;
    void restoreFocus(const FocusHint& hint);
    bool handleFilteredEvent(QObject* watched, QEvent* event);
    bool handleKeyPress(QKeyEvent* event);
    void applyTheme();
    void onMoreClicked();
    void decideCloseFocus();
    QWidget* hostWindow() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

    CommandBarFlyout* q;
    // The action model bound to the flyout; its primary list feeds the row and its secondary list
    // feeds the menu.
    CommandActionModel model;
    CommandBarFlyout::ShowMode showMode = CommandBarFlyout::ShowMode::Standard;
    // Whether the menu part is currently shown; change it only through applyExpanded so that
    // expandedChanged is emitted.
    bool expanded = false;
    bool alwaysExpanded = false;
    QWidget* primaryRow = nullptr;
    layout::Divider* primaryMenuDivider = nullptr;
    CommandMoreButton* moreButton = nullptr;
    CommandBarFlyoutScrollView* scrollView = nullptr;
    QWidget* menuContent = nullptr;
    // One widget per primary action, separators included, whether the action sits in the row or
    // has overflowed; only those in primaryCommands are shown.
    QHash<QAction*, QWidget*> primaryPresenters;
    // The separator state each presenter was built for, so syncPrimaryPresenters can spot an
    // action that turned into or out of a separator.
    QHash<QAction*, bool> primarySeparatorFlags;
    // Primary actions that fit the row, in row order.
    QList<QAction*> primaryCommands;
    // Primary actions that did not fit and appear first in the menu.
    QList<QAction*> overflowCommands;
    QList<QAction*> secondaryCommands;
    QList<CommandMenuRow> menuRows;
    // The widgets for menuRows, in the same order: presenters for commands, dividers for
    // separators.
    QList<QWidget*> menuWidgets;
    // Full widget size including shadow margins, last computed by layoutSurface and returned by
    // sizeHint.
    QSize cachedSizeHint;
    // Widget that had focus at show time, if it lived in the host window; it gets focus back on a
    // GiveBack close.
    QPointer<QWidget> savedFocus;
    // Action and kind of the last focused target; together they pick the roving focus position
    // when focus re-enters the flyout.
    QPointer<QAction> lastFocusAction;
    int lastFocusKind = 0;
    // Decided at the latest in aboutToHide and consumed in closed.
    int closeFocus = Undecided;
    bool hasPrimary = false;
    bool hasMenuContent = false;
    bool moreButtonShown = false;
    // True once the user works the flyout by keyboard, or from the start in Standard mode; focus
    // is moved and restored only while it is set.
    bool keyboardNavigation = false;
    // Cleared by a left press on the More button in Transient mode without keyboard navigation, so
    // that click expands the menu without moving focus into it.
    bool moreClickFocusesMenu = true;
    // Blocks re-entrant refreshes and the resize-driven relayouts caused by refresh's own resize.
    bool refreshing = false;
    // Coalesces host resizes into one queued refresh.
    bool hostRelayoutPending = false;
    bool sizeWarningLogged = false;
    // Counts refresh runs that got past the re-entrancy guard, for tests.
    int refreshCount = 0;
};

// The model is built over the flyout, so the flyout's own action add and remove events drive it
// through actionEvent.
CommandBarFlyoutPrivate::CommandBarFlyoutPrivate(CommandBarFlyout* flyout)
    : QObject(nullptr), q(flyout), model(flyout) {
    q->setObjectName(QStringLiteral("FluentCommandBarFlyout"));
    q->setProperty(detail::kCommandActionPresentationProperty, true);
    detail::setCommandAccessibleRole(q, int(detail::CommandAccessibleRole::Menu));
    q->setAccessibleName(QCoreApplication::translate("fluent::menus_toolbars::CommandBarFlyout", "Command bar flyout"));
    q->setModal(false);
    q->setDim(false);
    q->setClosePolicy(dialogs_flyouts::Popup::ClosePolicy(dialogs_flyouts::Popup::CloseOnPressOutside |
                                                          dialogs_flyouts::Popup::CloseOnEscape));
    q->setPlacement(dialogs_flyouts::Flyout::Auto);
    q->setAnchorOffset(8);
    q->setFont(typographyFont(q->typography(Typography::FontRole::Body)));
    // Lets the private object see the flyout's own focus, resize, direction and font events.
    q->installEventFilter(this);

    primaryRow = new QWidget(q);
    primaryRow->setObjectName(QStringLiteral("FluentCommandBarFlyout.PrimaryRow"));
    primaryRow->setAutoFillBackground(false);
    detail::setCommandAccessibleRole(primaryRow, int(detail::CommandAccessibleRole::PrimaryRow));

    primaryMenuDivider =
        detail::makeCommandDivider(Qt::Horizontal, QStringLiteral("FluentCommandBarFlyout.PrimaryMenuDivider"), q);
    primaryMenuDivider->hide();

    moreButton = new CommandMoreButton(primaryRow);
    moreButton->setObjectName(QStringLiteral("FluentCommandBarFlyout.MoreButton"));
    moreButton->setFixedSize(kMoreWidth, kMoreWidth);
    moreButton->hide();
    // The More button is filtered so that mouse presses on it can be told apart from keyboard use.
    moreButton->installEventFilter(this);
    connect(moreButton, &QAbstractButton::clicked, this, [this] { onMoreClicked(); });

    scrollView = new CommandBarFlyoutScrollView(q);
    scrollView->setObjectName(QStringLiteral("FluentCommandBarFlyout.ScrollView"));
    detail::setUpCommandMenuScrollView(scrollView);
    scrollView->hide();

    // Created without a parent and handed to the scroll view as its content.
    menuContent = new QWidget;
    menuContent->setObjectName(QStringLiteral("FluentCommandBarFlyout.MenuContent"));
    menuContent->setAutoFillBackground(false);
    detail::setCommandAccessibleRole(menuContent, int(detail::CommandAccessibleRole::MenuContent));
    scrollView->setContentWidget(menuContent);

    // A structural change can add or remove actions, so the presenters are rebuilt; the focus hint
    // is captured first, while the old widgets still exist.
    connect(&model, &CommandActionModel::structureChanged, this, [this] {
        const FocusHint hint = captureFocusHint();
        rebuildPrimaryPresenters();
        refresh(currentReason(), hint);
    });
    // A presentation change keeps the same actions, so the presenters are only re-synced, unless
    // syncPrimaryPresenters finds the set changed after all.
    connect(&model, &CommandActionModel::presentationChanged, this, [this] {
        const FocusHint hint = captureFocusHint();
        syncPrimaryPresenters();
        refresh(currentReason(), hint);
    });
    // A focus widget in another presentation window is not saved, so closing never moves focus
    // across windows. Standard mode starts in keyboard navigation; Transient waits for a keyboard
    // event or a non-mouse focus-in.
    connect(q, &dialogs_flyouts::Popup::aboutToShow, this, [this] {
        QWidget* focus = QApplication::focusWidget();
        savedFocus = focus;
        if (focus && overlay::presentationWindow(focus) != hostWindow()) savedFocus = nullptr;
        closeFocus = Undecided;
        moreClickFocusesMenu = true;
        keyboardNavigation = showMode == CommandBarFlyout::ShowMode::Standard;
        refresh(Opening);
    });
    // Now the popup is open, the card is positioned again and a host relayout is queued; focus
    // moves into the flyout only in Standard mode, or once keyboard use has begun.
    connect(q, &dialogs_flyouts::Popup::opened, this, [this] {
        layoutSurface(true);
        scheduleHostRelayout();
        if (showMode == CommandBarFlyout::ShowMode::Standard || keyboardNavigation) {
            keyboardNavigation = true;
            focusRememberedOrFirst();
        }
    });
    // A close that set no mode explicitly returns focus only if keyboard navigation was on and
    // focus was still inside.
    connect(q, &dialogs_flyouts::Popup::aboutToHide, this, [this] {
        if (closeFocus == Undecided) closeFocus = keyboardNavigation && hasFocusWithin() ? GiveBack : Leave;
    });
    // The close state is copied and reset first, so a later open starts clean. If collapsing emits
    // expandedChanged and a receiver deletes the flyout, the lambda stops at once. The saved
    // widget regains focus only if it still exists, is visible and enabled, and is still in the
    // host window.
    connect(q, &dialogs_flyouts::Popup::closed, this, [this] {
        const int mode = closeFocus;
        const QPointer<QWidget> saved = savedFocus;
        keyboardNavigation = false;
        moreClickFocusesMenu = true;
        closeFocus = Undecided;
        savedFocus = nullptr;
        QPointer<CommandBarFlyout> guard(q);
        if (!applyExpanded(false) || !guard) return;
        layoutSurface(false);
        if (mode == GiveBack && saved && saved->isVisible() && saved->isEnabled() &&
            overlay::presentationWindow(saved) == hostWindow())
            saved->setFocus(Qt::PopupFocusReason);
    });

    // Builds the presenters for any actions already present and lays out the collapsed card.
    rebuildPrimaryPresenters();
    refresh(Hidden);
}

// Runs from the flyout's destructor while the widgets still exist, so removing the filters here
// keeps later events from reaching this object once it is gone.
CommandBarFlyoutPrivate::~CommandBarFlyoutPrivate() {
    q->removeEventFilter(this);
    moreButton->removeEventFilter(this);
    for (QWidget* w : std::as_const(primaryPresenters)) w->removeEventFilter(this);
    for (QWidget* w : std::as_const(menuWidgets)) w->removeEventFilter(this);
}

// Presentation window of the flyout's parent; it is null when there is no parent.
QWidget* CommandBarFlyoutPrivate::hostWindow() const {
    return overlay::presentationWindow(q->parentWidget());
}

int CommandBarFlyoutPrivate::currentReason() const {
    return isShowing() ? Open : Hidden;
}

// --- commands and projection ----------------------------------------------

int CommandBarFlyoutPrivate::primaryCommandWidth(QAction* action) const {
    // Returns 0 for an action without a presenter. Separators are 9 px wide and buttons at least
    // 40 px, so an icon-only button is square.
    QWidget* w = primaryPresenters.value(action);
    if (!w) return 0;
    if (action->isSeparator()) return kDividerHeight;
    return std::max(kMoreWidth, w->sizeHint().width());
}

// Width of the given actions laid out in the row with spacing, plus the More button whenever it is
// shown.
int CommandBarFlyoutPrivate::projectedPrimaryWidth(const QList<QAction*>& actions) const {
    return detail::measureCommandRow(actions, moreButtonShown, kMoreWidth, kSpacing,
                                     [this](QAction* a) { return primaryCommandWidth(a); });
}

// Drops every primary widget and builds new ones, so any focus on an old presenter is lost;
// callers capture a FocusHint beforehand. Each widget starts hidden until layoutPrimaryRow shows
// those that fit.
void CommandBarFlyoutPrivate::rebuildPrimaryPresenters() {
    for (QWidget* w : std::as_const(primaryPresenters)) detail::discardCommandWidget(w, this);
    primaryPresenters.clear();
    primarySeparatorFlags.clear();
    for (QAction* action : model.actions(false)) {
        if (!action) continue;
        QWidget* widget = nullptr;
        if (action->isSeparator()) {
            auto* divider = detail::makeCommandDivider(
                Qt::Vertical, QStringLiteral("FluentCommandBarFlyout.PrimarySeparator"), primaryRow);
            widget = divider;
        } else {
            auto* presenter = new CommandPresenter(
                action, CommandPresenter::BarButton, [this](QAction* a) { activateCommand(a); }, primaryRow);
            presenter->setObjectName(QStringLiteral("FluentCommandBarFlyout.PrimaryPresenter"));
            presenter->setLabelCollapsed(false);
            presenter->installEventFilter(this);
            widget = presenter;
        }
        widget->hide();
        primaryPresenters.insert(action, widget);
        primarySeparatorFlags.insert(action, action->isSeparator());
    }
}

// Rebuilds only when the action set or some action's separator state changed; otherwise it updates
// the existing presenters in place and keeps focus on them. Order is not compared, because the row
// order comes from primaryCommands.
void CommandBarFlyoutPrivate::syncPrimaryPresenters() {
    const QList<QAction*> primary = model.actions(false);
    bool same = primary.size() == primaryPresenters.size();
    for (QAction* a : primary) {
        if (!same) break;
        same = primaryPresenters.contains(a) && primarySeparatorFlags.value(a) == a->isSeparator();
    }
    if (!same) {
        rebuildPrimaryPresenters();
        return;
    }
    for (QWidget* w : std::as_const(primaryPresenters)) {
        if (auto* p = qobject_cast<CommandPresenter*>(w)) {
            p->setLabelCollapsed(false);
            p->refreshFromAction();
        }
    }
}

// Splits the presentable primaries into the row and the overflow within the available width, minus
// padding. The More button's width is reserved up front when secondary commands exist, since More
// will show anyway; it is also added when overflow happens. With alwaysExpanded there is no More
// button at all and the menu is always open.
void CommandBarFlyoutPrivate::recomputeProjection() {
    const QList<QAction*> primaryCandidates = detail::presentableCommands(model, false);
    const QList<QAction*> secondaryCandidates = detail::presentableCommands(model, true);
    hasPrimary = detail::hasCommand(detail::filterCommands(primaryCandidates, detail::commandSet(primaryCandidates)));
    const QList<QAction*> secondary =
        detail::filterCommands(secondaryCandidates, detail::commandSet(secondaryCandidates));
    // Example: a 600 px wide host surface gives 592 from availableSurfaceSize, so the layout gets
    // 584 px.
    const int width = availableSurfaceSize().width();

    detail::CommandLayoutSpec spec;
    spec.availableWidth = std::max(width - 2 * kPadding, 0);
    spec.moreButtonWidth = kMoreWidth;
    spec.spacing = kSpacing;
    spec.overflowEnabled = true;
    spec.reserveMoreButton = hasPrimary && detail::hasCommand(secondary) && !alwaysExpanded;
    spec.moreButtonOnOverflow = !alwaysExpanded;
    const detail::CommandLayout layout =
        detail::layoutCommands(primaryCandidates, spec, [this](QAction* a) { return primaryCommandWidth(a); });
    primaryCommands = layout.primary;
    overflowCommands = layout.overflow;
    secondaryCommands = secondary;
    hasMenuContent = detail::hasCommand(overflowCommands) || detail::hasCommand(secondaryCommands);
    // More appears only when there is a row to hold it and something to reveal; without primaries
    // the menu is shown directly.
    moreButtonShown = hasPrimary && hasMenuContent && !alwaysExpanded;
}

// Menu order is the overflowed primaries, then a group separator only when both groups have
// commands, then the secondaries. For example, two overflow commands and one secondary give four
// rows.
QList<CommandMenuRow> CommandBarFlyoutPrivate::buildMenuRows() const {
    QList<CommandMenuRow> rows;
    auto add = [&rows](const QList<QAction*>& list, bool secondary) {
        for (QAction* a : list)
            if (a)
                rows.append(
                    {a, a->isSeparator() ? int(CommandMenuRow::Separator) : int(CommandMenuRow::Command), secondary});
    };
    add(overflowCommands, false);
    if (detail::hasCommand(overflowCommands) && detail::hasCommand(secondaryCommands))
        rows.append({nullptr, CommandMenuRow::GroupSeparator, false});
    add(secondaryCommands, true);
    return rows;
}

// Unchanged rows keep their widgets, so focus on a menu row survives; only their content is
// refreshed from the actions.
void CommandBarFlyoutPrivate::setMenuRows() {
    const QList<CommandMenuRow> rows = buildMenuRows();
    if (rows == menuRows) {
        for (QWidget* w : std::as_const(menuWidgets))
            if (auto* p = qobject_cast<CommandPresenter*>(w)) p->refreshFromAction();
        return;
    }
    for (QWidget* w : std::as_const(menuWidgets)) detail::discardCommandWidget(w, this);
    menuWidgets.clear();
    menuRows = rows;
    for (const CommandMenuRow& row : std::as_const(menuRows)) {
        if (row.kind == CommandMenuRow::Command) {
            auto* presenter = new CommandPresenter(
                row.action, CommandPresenter::MenuRow, [this](QAction* a) { activateCommand(a); }, menuContent);
            presenter->setObjectName(row.secondary ? QStringLiteral("FluentCommandBarFlyout.SecondaryRow")
                                                   : QStringLiteral("FluentCommandBarFlyout.OverflowRow"));
            presenter->installEventFilter(this);
            menuWidgets.append(presenter);
        } else {
            auto* divider = detail::makeCommandDivider(Qt::Horizontal,
                                                       row.kind == CommandMenuRow::GroupSeparator
                                                           ? QStringLiteral("FluentCommandBarFlyout.GroupSeparator")
                                                           : QStringLiteral("FluentCommandBarFlyout.MenuSeparator"),
                                                       menuContent);
            menuWidgets.append(divider);
        }
    }
}

// Runs the whole update in a fixed order: projection, menu rows, expansion, layout, focus. When
// the caller gives no hint, the current focus is captured before any widget changes. If
// applyExpanded reports that the flyout was deleted by an expandedChanged receiver, it returns at
// once.
void CommandBarFlyoutPrivate::refresh(int reason, const FocusHint& givenHint) {
    if (!q || refreshing) return;
    refreshing = true;
    ++refreshCount;
    FocusHint hint = givenHint;
    if (!hint.focusInside && hint.index < 0 && !hint.target) hint = captureFocusHint();
    recomputeProjection();
    setMenuRows();
    bool wanted = false;
    // On Opening the menu starts open for alwaysExpanded, a flyout with no primaries, or Standard
    // mode; while Open it keeps its current state unless forced open. Hidden, or no menu content,
    // always collapses it.
    if (reason != Hidden && hasMenuContent) {
        if (reason == Opening)
            wanted = alwaysExpanded || !hasPrimary || showMode == CommandBarFlyout::ShowMode::Standard;
        else
            wanted = alwaysExpanded || !hasPrimary || expanded;
    }
    if (!applyExpanded(wanted)) return;
    layoutSurface(true);
    restoreFocus(hint);
    refreshing = false;
    // A showing flyout that has no command left closes itself, returning focus only if focus was
    // inside. This runs after the guard is cleared so that the close can take effect.
    if (!hasPrimary && !detail::hasCommand(secondaryCommands) && isShowing()) {
        closeFocus = hasFocusWithin() ? GiveBack : Leave;
        q->close();
    }
}

// Returns false only when an expandedChanged receiver deleted the flyout; every caller must stop
// touching it then. The More button's state is pushed even when nothing changed, since
// moreButtonShown may have changed.
bool CommandBarFlyoutPrivate::applyExpanded(bool expand) {
    if (expand == expanded) {
        detail::setCommandExpandState(moreButton, expanded, moreButtonShown);
        return true;
    }
    expanded = expand;
    detail::setCommandExpandState(moreButton, expanded, moreButtonShown);
    QPointer<CommandBarFlyout> guard(q);
    emit q->expandedChanged(expand);
    return !guard.isNull();
}

// Returns false when the request cannot apply. It refuses while hidden or with an empty menu, and
// refuses to collapse when alwaysExpanded or no primaries exist, since the menu is then all there
// is. The focused target's kind is read before collapsing, because afterwards the menu rows are no
// longer targets. Focus on a now hidden menu row moves to the More button.
bool CommandBarFlyoutPrivate::requestExpanded(bool expand, bool moveFocus) {
    if (!q || !isShowing() || !hasMenuContent) return false;
    if (!expand && (alwaysExpanded || !hasPrimary)) return false;
    if (expand == expanded) return true;
    const int focusIndex = indexOfFocusTarget(QApplication::focusWidget());
    const int noted = focusIndex >= 0 ? focusTargets().at(focusIndex).kind : 0;
    if (!applyExpanded(expand)) return false;
    layoutSurface(true);
    if (expand && moveFocus)
        keyboardNavigation = true;
    else if (noted == CommandFocusTarget::MenuRow && keyboardNavigation)
        focusMoreButtonOrFirst();
    return true;
}

// Disabled or hidden actions are ignored. The action is triggered first; if a handler deletes the
// flyout, nothing more is done, otherwise the flyout closes and gives focus back only if focus was
// inside.
void CommandBarFlyoutPrivate::activateCommand(QAction* action) {
    if (!q || !action || !action->isEnabled() || !action->isVisible()) return;
    QPointer<CommandBarFlyout> guard(q);
    QPointer<QAction> actionGuard(action);
    action->activate(QAction::Trigger);
    if (!guard) return;
    closeFocus = hasFocusWithin() ? GiveBack : Leave;
    q->close();
}

// --- card layout ------------------------------------------------------------

QSize CommandBarFlyoutPrivate::availableSurfaceSize() {
    // Falls back to 640x480 when there is no host or its surface rect is invalid or empty. The
    // result is the surface minus 8 px, floored at 48. For example, a 30x30 surface logs the
    // warning once and still yields 48x48.
    QWidget* host = hostWindow();
    QRect surface = host ? overlaySurfaceRect(host) : QRect(0, 0, 640, 480);
    if (!surface.isValid() || surface.isEmpty()) surface = QRect(0, 0, 640, 480);
    if ((surface.width() < kMinCard || surface.height() < kMinCard) && !sizeWarningLogged) {
        sizeWarningLogged = true;
        qCWarning(lcCommandBar) << "CommandBarFlyout host is smaller than one"
                                << "minimum command target plus card insets"
                                << "surface=" << surface << "minimumExtent=" << kMinCard;
    }
    return {std::max(surface.width() - 8, kMinCard), std::max(surface.height() - 8, kMinCard)};
}

// Computes the card size from content, capped by the surface, resizes the flyout, then places the
// row, the divider and the scroll view inside the card. reposition also moves a showing popup to
// its anchor position, because the size change can shift it.
void CommandBarFlyoutPrivate::layoutSurface(bool reposition) {
    if (!q || !primaryRow || !scrollView || !menuContent) return;
    const QSize available = availableSurfaceSize();
    const bool showRow = detail::hasCommand(primaryCommands) || moreButtonShown;
    const int rowWidth = projectedPrimaryWidth(primaryCommands);
    int menuWidth = 0;
    QList<CommandPresenter*> menuPresenters;
    for (QWidget* w : std::as_const(menuWidgets))
        if (auto* p = qobject_cast<CommandPresenter*>(w)) menuPresenters.append(p);
    // The menu is measured only while expanded, so a collapsed card is as wide as its row alone.
    if (expanded && !menuPresenters.isEmpty()) {
        menuWidth = kMenuMinWidth;
        for (CommandPresenter* p : std::as_const(menuPresenters)) {
            p->refreshFromAction();
            menuWidth = std::max(menuWidth, p->sizeHint().width());
        }
    }
    const int w = std::max(rowWidth, menuWidth);
    // Example: a 120 px row and a 180 px menu give w = 180 and a content width of 188, capped by
    // the available width. An empty card (w = 0) takes 48.
    const int contentWidth = std::min(w < 1 ? kMinCard : w + 2 * kPadding, available.width());
    int menuHeight = 0;
    // Each command row adds 40 and each divider 9. For example, three commands and one separator
    // give 129, and with the row and its divider the content height is 40 + 9 + 129 + 8 = 186.
    if (expanded)
        for (QWidget* widget : std::as_const(menuWidgets))
            menuHeight += qobject_cast<CommandPresenter*>(widget) ? kRowHeight : kDividerHeight;
    const int rowHeight = showRow ? kRowHeight : 0;
    const bool dividerShown = showRow && expanded && menuHeight > 0;
    const int dividerHeight = dividerShown ? kDividerHeight : 0;
    const int contentHeight =
        std::min(std::max(rowHeight + dividerHeight + menuHeight + 2 * kPadding, kMinCard), available.height());
    cachedSizeHint = QSize(contentWidth + 2 * kMargin, contentHeight + 2 * kMargin);
    if (q->size() != cachedSizeHint) q->resize(cachedSizeHint);

    const QRect inner =
        q->rect().adjusted(kMargin + kPadding, kMargin + kPadding, -kMargin - kPadding, -kMargin - kPadding);
    if (showRow) {
        primaryRow->setGeometry(inner.left(), inner.top(), inner.width(), kRowHeight);
        primaryRow->show();
        layoutPrimaryRow(primaryRow->rect());
    } else {
        primaryRow->hide();
        for (QWidget* widget : std::as_const(primaryPresenters)) widget->hide();
        moreButton->hide();
    }
    if (dividerShown) {
        primaryMenuDivider->setGeometry(inner.left(), inner.top() + rowHeight, inner.width(), kDividerHeight);
        primaryMenuDivider->show();
    } else {
        primaryMenuDivider->hide();
    }
    // Whatever height is left below the row and divider goes to the scroll view, so a capped card
    // scrolls its menu.
    const int remaining = inner.height() - rowHeight - dividerHeight;
    if (expanded && menuHeight > 0 && remaining > 0) {
        scrollView->setGeometry(inner.left(), inner.top() + rowHeight + dividerHeight, inner.width(), remaining);
        scrollView->show();
        int rowW = scrollView->viewport()->width();
        const int barWidth = std::max(scrollView->verticalScrollBar()->sizeHint().width(), 24);
        // A viewport width that is invalid, or narrower than the inner width by more than a
        // scrollbar's width, is taken as not yet laid out, and the full inner width is used.
        if (rowW < 1 || rowW > inner.width() || inner.width() - rowW > barWidth) rowW = inner.width();
        menuContent->setFixedSize(rowW, menuHeight);
        menuContent->setLayoutDirection(q->layoutDirection());
        int y = 0;
        for (QWidget* widget : std::as_const(menuWidgets)) {
            const int h = qobject_cast<CommandPresenter*>(widget) ? kRowHeight : kDividerHeight;
            widget->setLayoutDirection(q->layoutDirection());
            widget->setGeometry(0, y, rowW, h);
            widget->show();
            widget->update();
            y += h;
        }
        menuContent->update();
        scrollView->viewport()->update();
    } else {
        scrollView->hide();
        for (QWidget* widget : std::as_const(menuWidgets)) widget->hide();
    }
    detail::setCommandExpandState(moreButton, expanded, moreButtonShown);
    if (reposition && isShowing()) {
        q->move(q->computePosition());
        q->raise();
    }
}

// Lays the row out from the leading edge: left to right normally, and from the right edge leftward
// in right-to-left. The More button goes after the last command. For example, in a 200 px
// right-to-left row with commands of 40 and 60, they land at x = 160 and 96, and More at 52.
void CommandBarFlyoutPrivate::layoutPrimaryRow(const QRect& rect) {
    for (auto it = primaryPresenters.cbegin(); it != primaryPresenters.cend(); ++it)
        if (!primaryCommands.contains(it.key())) it.value()->hide();
    // Always 0 for the 40 px row that layoutSurface gives; it centres the buttons if the row is
    // ever taller.
    const int y = (rect.height() - kRowHeight) / 2;
    const bool rtl = q->layoutDirection() == Qt::RightToLeft;
    int x = rtl ? rect.right() + 1 : rect.left();
    for (QAction* a : std::as_const(primaryCommands)) {
        QWidget* widget = primaryPresenters.value(a);
        if (!widget) continue;
        const int width = primaryCommandWidth(a);
        if (rtl) {
            widget->setGeometry(x - width, y, width, kRowHeight);
            x -= width + kSpacing;
        } else {
            widget->setGeometry(x, y, width, kRowHeight);
            x += width + kSpacing;
        }
        widget->show();
    }
    if (rtl) x -= kMoreWidth;
    if (moreButtonShown) moreButton->setGeometry(x, y, kMoreWidth, kMoreWidth);
    moreButton->setVisible(moreButtonShown);
}

// Queued with a zero timer, so a burst of host resizes causes one refresh after the event loop
// turns.
void CommandBarFlyoutPrivate::scheduleHostRelayout() {
    if (hostRelayoutPending || !q) return;
    hostRelayoutPending = true;
    QTimer::singleShot(0, this, [this] {
        hostRelayoutPending = false;
        if (isShowing()) refresh(Open);
    });
}

// --- focus ------------------------------------------------------------------

QList<CommandFocusTarget> CommandBarFlyoutPrivate::primaryFocusTargets() const {
    QList<CommandFocusTarget> targets;
    const bool rtl = q->layoutDirection() == Qt::RightToLeft;
    const bool more = moreButtonShown && moreButton->isVisibleTo(q);
    if (rtl && more) targets.append({moreButton, nullptr, CommandFocusTarget::MoreButton});
    QList<CommandFocusTarget> commands;
    for (QAction* a : primaryCommands) {
        QWidget* w = primaryPresenters.value(a);
        if (!a || a->isSeparator() || !w || !w->isVisibleTo(q) || !a->isVisible() || !a->isEnabled()) continue;
        commands.append({w, a, CommandFocusTarget::PrimaryCommand});
    }
    if (rtl) std::reverse(commands.begin(), commands.end());
    targets.append(commands);
    if (!rtl && more) targets.append({moreButton, nullptr, CommandFocusTarget::MoreButton});
    return targets;
}

// Empty while collapsed, so keyboard movement never reaches hidden menu rows.
QList<CommandFocusTarget> CommandBarFlyoutPrivate::menuFocusTargets() const {
    QList<CommandFocusTarget> targets;
    if (!expanded || !scrollView->isVisibleTo(q)) return targets;
    for (QWidget* w : menuWidgets) {
        auto* p = qobject_cast<CommandPresenter*>(w);
        if (p && p->isVisibleTo(q) && p->isEnabled() && p->action())
            targets.append({p, p->action(), CommandFocusTarget::MenuRow});
    }
    return targets;
}

QList<CommandFocusTarget> CommandBarFlyoutPrivate::focusTargets() const {
    return primaryFocusTargets() + menuFocusTargets();
}

int CommandBarFlyoutPrivate::indexOfFocusTarget(const QObject* object) const {
    if (!object) return -1;
    const QList<CommandFocusTarget> targets = focusTargets();
    for (int i = 0; i < targets.size(); ++i)
        if (targets[i].widget && targets[i].widget == object) return i;
    return -1;
}

// Stores action and kind, not index or widget, so the remembered position survives presenter
// rebuilds.
void CommandBarFlyoutPrivate::rememberFocusTarget(int index) {
    const QList<CommandFocusTarget> targets = focusTargets();
    if (index < 0 || index >= targets.size()) return;
    lastFocusAction = targets[index].action;
    lastFocusKind = targets[index].kind;
}

void CommandBarFlyoutPrivate::focusTarget(int index, Qt::FocusReason reason) {
    const QList<CommandFocusTarget> targets = focusTargets();
    if (index < 0 || index >= targets.size()) return;
    rememberFocusTarget(index);
    QWidget* w = targets[index].widget;
    if (!w) return;
    w->setFocus(reason);
    if (targets[index].kind == CommandFocusTarget::MenuRow)
        scrollView->ensureWidgetVisible(w, kVisibleMargin, kVisibleMargin);
}

// With no targets the flyout itself takes focus, keeping focus inside the popup.
void CommandBarFlyoutPrivate::focusRememberedOrFirst() {
    const QList<CommandFocusTarget> targets = focusTargets();
    if (targets.isEmpty()) {
        q->setFocus(Qt::PopupFocusReason);
        return;
    }
    for (int i = 0; i < targets.size(); ++i) {
        if (lastFocusAction && targets[i].action == lastFocusAction && targets[i].kind == lastFocusKind) {
            focusTarget(i, Qt::PopupFocusReason);
            return;
        }
    }
    focusTarget(0, Qt::PopupFocusReason);
}

// Falls back to the remembered or first target when the menu has no focusable row.
void CommandBarFlyoutPrivate::focusFirstMenuRow() {
    const QList<CommandFocusTarget> targets = focusTargets();
    for (int i = 0; i < targets.size(); ++i) {
        if (targets[i].kind == CommandFocusTarget::MenuRow) {
            focusTarget(i, Qt::PopupFocusReason);
            return;
        }
    }
    focusRememberedOrFirst();
}

void CommandBarFlyoutPrivate::focusMoreButtonOrFirst() {
    const QList<CommandFocusTarget> targets = focusTargets();
    for (int i = 0; i < targets.size(); ++i) {
        if (targets[i].kind == CommandFocusTarget::MoreButton) {
            focusTarget(i, Qt::OtherFocusReason);
            return;
        }
    }
    if (!targets.isEmpty())
        focusTarget(0, Qt::OtherFocusReason);
    else
        q->setFocus(Qt::OtherFocusReason);
}

bool CommandBarFlyoutPrivate::hasFocusWithin() const {
    return isInside(q, QApplication::focusWidget());
}

// Builds candidates in the same order as focusTargets but filters only on widget visibility and
// enabled state, and counts only those. The index therefore lines up with focusTargets, so
// restoreFocus can use it as a position fallback. Focus on the flyout itself yields focusInside
// with no index.
CommandBarFlyoutPrivate::FocusHint CommandBarFlyoutPrivate::captureFocusHint() const {
    FocusHint hint;
    QWidget* focus = QApplication::focusWidget();
    if (!isInside(q, focus)) return hint;
    hint.focusInside = true;
    if (focus == q) return hint;
    struct Candidate {
        QWidget* widget;
        QAction* action;
        int kind;
    };
    QList<Candidate> candidates;
    const bool rtl = q->layoutDirection() == Qt::RightToLeft;
    if (rtl && moreButtonShown) candidates.append({moreButton, nullptr, CommandFocusTarget::MoreButton});
    QList<Candidate> commands;
    for (QAction* a : primaryCommands)
        if (auto* p = qobject_cast<CommandPresenter*>(primaryPresenters.value(a)))
            commands.append({p, a, CommandFocusTarget::PrimaryCommand});
    if (rtl) std::reverse(commands.begin(), commands.end());
    candidates.append(commands);
    if (!rtl && moreButtonShown) candidates.append({moreButton, nullptr, CommandFocusTarget::MoreButton});
    if (expanded)
        for (QWidget* w : menuWidgets)
            if (auto* p = qobject_cast<CommandPresenter*>(w))
                candidates.append({p, p->action(), CommandFocusTarget::MenuRow});
    int counted = 0;
    for (const Candidate& c : std::as_const(candidates)) {
        if (!c.widget->isVisibleTo(q) || !c.widget->isEnabled()) continue;
        if (c.widget == focus) {
            hint.index = counted;
            hint.kind = c.kind;
            hint.target = c.action;
            break;
        }
        ++counted;
    }
    return hint;
}

// Restores only during keyboard navigation. It first looks for the same action and kind, or any
// More button. Otherwise it falls back to the old position, clamped: focus on the fifth of five
// targets whose action was removed lands on the new fourth target.
void CommandBarFlyoutPrivate::restoreFocus(const FocusHint& hint) {
    if (!hint.focusInside || !keyboardNavigation) return;
    const QList<CommandFocusTarget> targets = focusTargets();
    if (targets.isEmpty()) {
        q->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (int i = 0; i < targets.size(); ++i) {
        const bool match = hint.kind == CommandFocusTarget::MoreButton
                               ? targets[i].kind == CommandFocusTarget::MoreButton
                               : hint.target && targets[i].action == hint.target && targets[i].kind == hint.kind;
        if (match) {
            focusTarget(i, Qt::OtherFocusReason);
            return;
        }
    }
    focusTarget(std::clamp(hint.index, 0, int(targets.size()) - 1), Qt::OtherFocusReason);
}

// The click toggles the menu. Opening from a click focuses the first menu row unless a Transient
// mouse press cleared moreClickFocusesMenu; the flag is re-armed on every click.
void CommandBarFlyoutPrivate::onMoreClicked() {
    if (!isShowing()) return;
    const bool was = expanded;
    const bool move = moreClickFocusesMenu;
    moreClickFocusesMenu = true;
    if (requestExpanded(!was, move) && !was && move) {
        keyboardNavigation = true;
        focusFirstMenuRow();
    }
}

// Handles events arriving through the flyout's own eventFilter, and only while the flyout is
// showing. Each case returns false so the event still goes on, except key presses that the
// navigation consumes.
bool CommandBarFlyoutPrivate::handleFilteredEvent(QObject* watched, QEvent* event) {
    if (!q || !event || !isShowing()) return false;
    switch (event->type()) {
        case QEvent::Resize:
            if (watched && watched == hostWindow()) scheduleHostRelayout();
            return false;
        case QEvent::FocusIn: {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!keyboardNavigation && isInside(q, widget)) {
                const bool mouse = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
                // In Transient mode a mouse click inside does not start keyboard navigation; any
                // other focus entry does.
                if (!(showMode == CommandBarFlyout::ShowMode::Transient && mouse)) keyboardNavigation = true;
            }
            return false;
        }
        case QEvent::MouseButtonPress: {
            const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            const QRect card = q->rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
            // A press outside the card, shadow margin excluded, leaves focus where the user
            // clicked when the popup closes.
            if (!card.contains(q->mapFromGlobal(global))) closeFocus = Leave;
            return false;
        }
        case QEvent::KeyPress:
            if (!hasFocusWithin()) return false;
            keyboardNavigation = true;
            return handleKeyPress(static_cast<QKeyEvent*>(event));
        default:
            return false;
    }
}

// Escape closes and gives focus back. Tab and Backtab wrap over all targets, starting from target
// 0 when focus is on none. Enter, Return and Space click a focused button.
bool CommandBarFlyoutPrivate::handleKeyPress(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        closeFocus = GiveBack;
        event->accept();
        q->close();
        return true;
    }
    const QList<CommandFocusTarget> targets = focusTargets();
    if (targets.isEmpty()) return false;
    QWidget* focus = QApplication::focusWidget();
    int current = 0;
    for (int i = 0; i < targets.size(); ++i)
        if (targets[i].widget == focus) current = i;
    const int count = int(targets.size());
    auto consume = [event] {
        event->accept();
        return true;
    };
    const bool backtab = key == Qt::Key_Backtab || (key == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier));
    if (backtab) {
        focusTarget((current - 1 + count) % count, Qt::TabFocusReason);
        return consume();
    }
    if (key == Qt::Key_Tab) {
        focusTarget((current + 1) % count, Qt::TabFocusReason);
        return consume();
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        if (auto* button = qobject_cast<QAbstractButton*>(targets[current].widget.data())) {
            event->accept();
            button->click();
            return true;
        }
        return false;
    }

    // Moves within the primary row or within the menu, by the focused widget's group.
    const QList<CommandFocusTarget> primary = primaryFocusTargets();
    const QList<CommandFocusTarget> menu = menuFocusTargets();
    auto indexIn = [focus](const QList<CommandFocusTarget>& list) {
        for (int i = 0; i < list.size(); ++i)
            if (list[i].widget && list[i].widget == focus) return i;
        return -1;
    };
    auto focusEntry = [this](const CommandFocusTarget& entry, Qt::FocusReason reason) {
        focusTarget(indexOfFocusTarget(entry.widget), reason);
    };
    const int inPrimary = indexIn(primary);
    if (inPrimary >= 0) {
        const CommandFocusTarget& here = primary[inPrimary];
        switch (key) {
            case Qt::Key_Home:
                focusEntry(primary.first(), Qt::OtherFocusReason);
                return consume();
            case Qt::Key_End:
                focusEntry(primary.last(), Qt::OtherFocusReason);
                return consume();
            case Qt::Key_Left:
                focusEntry(primary[std::max(0, inPrimary - 1)], Qt::OtherFocusReason);
                return consume();
            case Qt::Key_Right:
                focusEntry(primary[std::min(int(primary.size()) - 1, inPrimary + 1)], Qt::OtherFocusReason);
                return consume();
            case Qt::Key_Down:
                if (here.kind == CommandFocusTarget::MoreButton) {
                    // Expanding emits expandedChanged, which may delete the flyout, so the guard
                    // is checked before focusing.
                    QPointer<CommandBarFlyout> guard(q);
                    if (!expanded && !requestExpanded(true, true)) return false;
                    if (guard && expanded) focusFirstMenuRow();
                    return consume();
                }
                if (!expanded) return false;
                focusFirstMenuRow();
                return consume();
            default:
                return false;
        }
    }
    const int inMenu = indexIn(menu);
    if (inMenu >= 0) {
        const int n = int(menu.size());
        switch (key) {
            case Qt::Key_Home:
                focusEntry(menu.first(), Qt::OtherFocusReason);
                return consume();
            case Qt::Key_End:
                focusEntry(menu.last(), Qt::OtherFocusReason);
                return consume();
            case Qt::Key_Up:
                focusEntry(menu[(inMenu - 1 + n) % n], Qt::OtherFocusReason);
                return consume();
            case Qt::Key_Down:
                focusEntry(menu[(inMenu + 1) % n], Qt::OtherFocusReason);
                return consume();
            default:
                return false;
        }
    }
    return false;
}

// Re-themes every existing child widget, then re-syncs and refreshes, since new fonts and metrics
// change the sizes and so the layout.
void CommandBarFlyoutPrivate::applyTheme() {
    if (!q) return;
    q->setFont(typographyFont(q->typography(Typography::FontRole::Body)));
    moreButton->basicinput::Button::onThemeChanged();
    primaryMenuDivider->onThemeChanged();
    auto themeOne = [](QWidget* w) {
        if (auto* p = qobject_cast<CommandPresenter*>(w))
            p->onThemeChanged();
        else if (auto* divider = qobject_cast<layout::Divider*>(w))
            divider->onThemeChanged();
    };
    for (QWidget* w : std::as_const(primaryPresenters)) themeOne(w);
    for (QWidget* w : std::as_const(menuWidgets)) themeOne(w);
    syncPrimaryPresenters();
    refresh(currentReason());
}

// On the flyout itself, focus-in is forwarded to the remembered or first target, making the flyout
// one roving focus stop. In Transient mode a mouse focus-in is left alone. Resizes and font or
// direction changes are ignored while refresh runs, since refresh lays out itself.
bool CommandBarFlyoutPrivate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == q) {
        switch (event->type()) {
            case QEvent::FocusIn:
                if (!keyboardNavigation) {
                    const bool mouse = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
                    if (showMode == CommandBarFlyout::ShowMode::Transient && mouse) return false;
                    keyboardNavigation = true;
                }
                focusRememberedOrFirst();
                return false;
            case QEvent::Resize:
                if (!refreshing) layoutSurface(false);
                return false;
            case QEvent::LayoutDirectionChange:
            case QEvent::FontChange:
                if (!refreshing) {
                    syncPrimaryPresenters();
                    refresh(currentReason());
                }
                return false;
            default:
                return false;
        }
    }
    // For the More button and the presenters, focus-in updates the remembered target. A left press
    // moves focus to the pressed target only under keyboard navigation, or on the More button in
    // Standard mode, where it also starts it. In Transient mode without keyboard navigation, a
    // press on More only stops the following click from focusing the menu.
    const int index = indexOfFocusTarget(watched);
    if (index < 0) return false;
    if (event->type() == QEvent::FocusIn) {
        rememberFocusTarget(index);
    } else if (event->type() == QEvent::MouseButtonPress &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const bool onMore = watched == moreButton;
        if (onMore && showMode == CommandBarFlyout::ShowMode::Transient) {
            if (keyboardNavigation)
                focusTarget(index, Qt::MouseFocusReason);
            else
                moreClickFocusesMenu = false;
        } else if (keyboardNavigation) {
            focusTarget(index, Qt::MouseFocusReason);
        } else if (onMore) {
            keyboardNavigation = true;
            focusTarget(index, Qt::MouseFocusReason);
        }
    }
    return false;
}

// --- CommandBarFlyout -------------------------------------------------------

CommandBarFlyout::CommandBarFlyout(QWidget* parent)
    : Flyout(parent), d(std::make_unique<CommandBarFlyoutPrivate>(this)) {
    // Standard mode is the default, and it takes focus on open.
    setFocusOnOpen(true);
}

// Destroys the private object before QWidget deletes the children, so its destructor can still
// remove its filters from live widgets. Overrides check d because events may arrive after this.
CommandBarFlyout::~CommandBarFlyout() {
    d.reset();
}

CommandBarFlyout::ShowMode CommandBarFlyout::showMode() const {
    return d->showMode;
}

void CommandBarFlyout::setShowMode(ShowMode mode) {
    if (d->showMode == mode) return;
    d->showMode = mode;
    // Only Standard mode takes focus when the popup opens; Transient leaves focus with the host
    // until the user engages.
    setFocusOnOpen(mode == ShowMode::Standard);
    emit showModeChanged(mode);
}

bool CommandBarFlyout::expanded() const {
    return d->expanded;
}

// Goes through requestExpanded, so it is ignored while the flyout is hidden or has no menu, and
// collapse is refused when forbidden.
void CommandBarFlyout::setExpanded(bool expanded) {
    d->requestExpanded(expanded, true);
}

bool CommandBarFlyout::alwaysExpanded() const {
    return d->alwaysExpanded;
}

void CommandBarFlyout::setAlwaysExpanded(bool expanded) {
    if (d->alwaysExpanded == expanded) return;
    d->alwaysExpanded = expanded;
    QPointer<CommandBarFlyout> guard(this);
    // The refresh is skipped if a receiver of the signal deleted the flyout.
    emit alwaysExpandedChanged(expanded);
    if (guard) d->refresh(d->currentReason());
}

QSize CommandBarFlyout::sizeHint() const {
    if (d && d->cachedSizeHint.isValid()) return d->cachedSizeHint;
    // Used before the first layout: a 188 px wide card (the menu floor plus padding) of minimum
    // height, plus shadow margins.
    return {188 + 2 * kMargin, kMinCard + 2 * kMargin};
}

QSize CommandBarFlyout::minimumSizeHint() const {
    return {kMinCard + 2 * kMargin, kMinCard + 2 * kMargin};
}

void CommandBarFlyout::onThemeChanged() {
    Flyout::onThemeChanged();
    if (d) d->applyTheme();
}

bool CommandBarFlyout::eventFilter(QObject* watched, QEvent* event) {
    // Events consumed by the keyboard navigation stop here; the rest go on to Flyout's own
    // filtering.
    if (d && d->handleFilteredEvent(watched, event)) return true;
    return Flyout::eventFilter(watched, event);
}

void CommandBarFlyout::actionEvent(QActionEvent* event) {
    QWidget::actionEvent(event);
    if (!d) return;
    // A removed action is dropped from the row, overflow and secondary lists at once, so none of
    // them keeps pointing to it before the next refresh rebuilds them.
    d->model.handleActionEvent(event);
    if (event->type() == QEvent::ActionRemoved) {
        d->primaryCommands.removeAll(event->action());
        d->overflowCommands.removeAll(event->action());
        d->secondaryCommands.removeAll(event->action());
    }
}

QList<QAction*> CommandBarFlyout::primaryCommandsForTesting() const {
    return d->primaryCommands;
}
QList<QAction*> CommandBarFlyout::overflowCommandsForTesting() const {
    return d->overflowCommands;
}
QList<QWidget*> CommandBarFlyout::menuWidgetsForTesting() const {
    return d->menuWidgets;
}
QWidget* CommandBarFlyout::primaryWidgetForTesting(QAction* action) const {
    return d->primaryPresenters.value(action);
}
QWidget* CommandBarFlyout::moreButtonForTesting() const {
    return d->moreButton;
}
detail::CommandActionModel& CommandBarFlyout::modelForTesting() {
    return d->model;
}

int CommandBarFlyout::refreshCountForTesting() const {
    return d->refreshCount;
}

}  // namespace fluent::menus_toolbars
