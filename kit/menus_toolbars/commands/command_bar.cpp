/*
 * Implements a horizontal command bar widget. CommandBar forwards its action events to a
 * CommandActionModel and leaves the rest to CommandBarPrivate. The private part builds one
 * presenter or divider per primary action and places the ones that fit. The overflow and the
 * secondary section go to an overflow popup behind the More button, created on first use.
 * structureChanged from the model rebuilds every widget, while presentationChanged refreshes them
 * in place when the action set is unchanged. The private part filters events of the bar, the More
 * button and each presenter to paint the bar, re-run the layout and drive its own arrow-key focus
 * ring. It remembers the current target by action and model index so focus can be put back after
 * each layout.
 */
#include "kit/menus_toolbars/commands/command_bar.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "kit/core/logging_categories.h"
#include "kit/core/painting.h"
#include "kit/layout/divider.h"
#include "kit/menus_toolbars/command_accessible.h"
#include "kit/menus_toolbars/command_action_model.h"
#include "kit/menus_toolbars/command_layout.h"
#include "kit/menus_toolbars/commands/command_bar_overflow_popup.h"
#include "kit/menus_toolbars/commands/command_more_button.h"
#include "kit/menus_toolbars/commands/command_presenter.h"
#include "kit/menus_toolbars/commands/command_widgets.h"

namespace fluent::menus_toolbars {

using detail::CommandActionModel;
using detail::CommandBarOverflowPopup;
using detail::CommandMoreButton;
using detail::CommandPresenter;

namespace {

// Applied as the bar's contents margins on all four sides.
constexpr int kMargin = 4;
constexpr int kCommandHeight = 40;
constexpr int kMoreWidth = 40;
constexpr int kGap = 4;
constexpr int kMinCommandWidth = 40;
constexpr int kSeparatorWidth = 9;
// The bar's fixed height: a 40-pixel command plus two 4-pixel margins.
constexpr int kBarHeight = 48;

// One stop of the bar's focus ring; isMore marks the More button, whose action is null.
struct FocusTarget {
    QPointer<QWidget> widget;
    QPointer<QAction> action;
    bool isMore = false;
};

// True also when the widget is the ancestor itself.
bool isInside(const QWidget* ancestor, const QWidget* widget) {
    return widget && (widget == ancestor || ancestor->isAncestorOf(widget));
}

}  // namespace

// A QObject only so it can filter events; it has no parent and is owned by CommandBar::d.
class CommandBarPrivate : public QObject {
public:
    explicit CommandBarPrivate(CommandBar* bar);
    ~CommandBarPrivate() override;

    void rebuildPresenters();
    void refreshPresentation();
    void recomputeLayout();
    int presenterWidth(QAction* action) const;
    int projectedWidth(const QList<QAction*>& actions, bool withMore) const;
    void applyTheme();
    void ensureOverflowPopup();
    void openOverflow(bool focusFirst);
    void closeOverflow(bool restoreFocus);
    void activateFromOverflow(QAction* action);
    void onMoreClicked();
    void applyBarFont();

    // Keyboard focus.
    QList<FocusTarget> focusTargets() const;
    int indexOfFocusTarget(const QObject* object) const;
    void setCurrentTarget(int index);
    void focusTarget(int index, Qt::FocusReason reason);
    void focusPresenter(QWidget* widget, QAction* action, bool isMore, Qt::FocusReason reason);
    QSet<QAction*> focusableActions(const QList<QAction*>& actions) const;
    bool tryFocusModelIndex(int index, const QSet<QAction*>& allowed);
    void focusNearest(const QSet<QAction*>& allowed, int index, bool allowMore);
    void keepFocusValid(const QList<QAction*>& actions, bool allowMore);
    void restoreFocusAfterLayout(int previousFocusIndex, bool hadFocus);
    void deferredRefocus(quint64 serial, const QPointer<QAction>& action, bool isMore);
    bool handleKey(int index, QKeyEvent* event);
    bool leaveBar(bool forward);
    int modelIndex(QAction* action) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

    CommandBar* q;
    CommandActionModel model;
    CommandBar::LabelPosition labelPosition = CommandBar::LabelPosition::Right;
    bool dynamicOverflowEnabled = true;
    bool backgroundVisible = true;
    CommandMoreButton* moreButton = nullptr;
    // One widget per primary model action, a divider for separators, including actions that are
    // currently overflowed or unpresentable.
    QHash<QAction*, QWidget*> presenters;
    // What each widget was built as, so refreshPresentation can tell when an action switched
    // between separator and command.
    QHash<QAction*, bool> builtAsSeparator;
    // The primary part of the last layout; every other presenter is hidden.
    QList<QAction*> inBarActions;
    QList<QAction*> overflowedActions;
    QList<QAction*> secondaryActions;
    QPointer<CommandBarOverflowPopup> overflowPopup;
    // Last focused target, kept as action and model index so a nearby target can be found after
    // the action leaves the bar.
    QPointer<QAction> currentAction;
    int currentActionIndex = -1;
    bool currentIsMore = false;
    // Set through the popup's third callback; the next More click is then consumed instead of
    // toggling the popup.
    bool swallowNextMoreClick = false;
    // Cleared by a left mouse press on More so a click opens the popup without focusing its first
    // entry; reset after each click.
    bool keyboardOpen = true;
    // Raised while widgets are rebuilt or laid out, so the focus moves made there do not overwrite
    // the remembered target.
    bool suppressFocusTracking = false;
    // Re-entrancy guard for recomputeLayout.
    bool inLayout = false;
    bool narrowWarningIssued = false;
    // Bumped by each layout's focus restore; a deferred refocus acts only if its serial is still
    // the newest.
    quint64 focusSerial = 0;
};

CommandBarPrivate::CommandBarPrivate(CommandBar* bar) : QObject(nullptr), q(bar), model(bar) {
    q->setObjectName(QStringLiteral("FluentCommandBar"));
    // Tagged right after construction so its accessible uses the toolbar role.
    detail::setCommandAccessibleRole(q, int(detail::CommandAccessibleRole::Toolbar));
    q->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    q->setFocusPolicy(Qt::StrongFocus);
    q->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    applyBarFont();
    q->installEventFilter(this);

    moreButton = new CommandMoreButton(q);
    moreButton->setObjectName(QStringLiteral("FluentCommandBar.MoreButton"));
    moreButton->setFixedSize(kMoreWidth, kMoreWidth);
    // Hidden until a layout finds something to overflow or a secondary command.
    moreButton->hide();
    moreButton->installEventFilter(this);
    QObject::connect(moreButton, &QAbstractButton::clicked, q, [this] { onMoreClicked(); });
    // Starts closed and not expandable.
    moreButton->setOverflowState(false, false);

    // Connected before the first rebuild, so model changes from then on reach the bar.
    QObject::connect(&model, &CommandActionModel::structureChanged, q, [this] { rebuildPresenters(); });
    QObject::connect(&model, &CommandActionModel::presentationChanged, q, [this] { refreshPresentation(); });
    rebuildPresenters();
}

// Filters are removed from every watched widget; the popup is deleted only if it still exists.
CommandBarPrivate::~CommandBarPrivate() {
    q->removeEventFilter(this);
    if (moreButton) moreButton->removeEventFilter(this);
    for (QWidget* w : std::as_const(presenters)) w->removeEventFilter(this);
    delete overflowPopup.data();
}

void CommandBarPrivate::applyBarFont() {
    q->setFont(typographyFont(q->typography(Typography::FontRole::Body)));
}

// Focus is moved off a presenter that is no longer allowed before the old widgets are discarded;
// all widgets are rebuilt hidden, and recomputeLayout shows the ones that fit.
void CommandBarPrivate::rebuildPresenters() {
    const bool savedSuppress = suppressFocusTracking;
    suppressFocusTracking = true;
    keepFocusValid(inBarActions, moreButton && moreButton->isVisible());
    for (QWidget* w : std::as_const(presenters)) detail::discardCommandWidget(w, this);
    presenters.clear();
    builtAsSeparator.clear();
    for (QAction* action : model.actions(false)) {
        if (!action) continue;
        QWidget* widget = nullptr;
        if (action->isSeparator()) {
            auto* divider =
                detail::makeCommandDivider(Qt::Vertical, QStringLiteral("FluentCommandBar.PrimarySeparator"), q);
            widget = divider;
            builtAsSeparator.insert(action, true);
        } else {
            auto* presenter = new CommandPresenter(
                action, CommandPresenter::BarButton,
                [](QAction* a) {
                    if (a && a->isEnabled() && a->isVisible()) a->activate(QAction::Trigger);
                },
                q);
            presenter->setObjectName(QStringLiteral("FluentCommandBar.PrimaryPresenter"));
            presenter->setLabelCollapsed(labelPosition == CommandBar::LabelPosition::Collapsed);
            presenter->installEventFilter(this);
            widget = presenter;
            builtAsSeparator.insert(action, false);
        }
        widget->hide();
        presenters.insert(action, widget);
    }
    recomputeLayout();
    q->updateGeometry();
    q->update();
    suppressFocusTracking = savedSuppress;
}

// In-place refresh only when the model has the same number of primary actions, each with a widget
// of the same kind; an action turned into a separator, for example, forces a full rebuild.
void CommandBarPrivate::refreshPresentation() {
    const QList<QAction*> primary = model.actions(false);
    bool light = primary.size() == presenters.size();
    for (QAction* a : primary) {
        if (!light) break;
        light = a && presenters.contains(a) && builtAsSeparator.value(a) == a->isSeparator();
    }
    if (!light) {
        rebuildPresenters();
        return;
    }
    const bool savedSuppress = suppressFocusTracking;
    suppressFocusTracking = true;
    keepFocusValid(inBarActions, moreButton && moreButton->isVisible());
    for (QWidget* w : std::as_const(presenters)) {
        if (auto* p = qobject_cast<CommandPresenter*>(w)) {
            p->setLabelCollapsed(labelPosition == CommandBar::LabelPosition::Collapsed);
            p->refreshFromAction();
        }
    }
    recomputeLayout();
    q->updateGeometry();
    q->update();
    suppressFocusTracking = savedSuppress;
}

// A missing widget measures 0 and so takes no width and no gap; a separator is 9 wide; a command
// is at least 40, e.g. a size hint of 28 gives 40.
int CommandBarPrivate::presenterWidth(QAction* action) const {
    QWidget* w = presenters.value(action);
    if (!w) return 0;
    if (action->isSeparator()) return kSeparatorWidth;
    return std::max(kMinCommandWidth, w->sizeHint().width());
}

int CommandBarPrivate::projectedWidth(const QList<QAction*>& actions, bool withMore) const {
    return detail::measureCommandRow(actions, withMore, kMoreWidth, kGap,
                                     [this](QAction* a) { return presenterWidth(a); });
}

// Returns at once when re-entered, for instance through a popup close triggered from inside the
// layout.
void CommandBarPrivate::recomputeLayout() {
    if (inLayout) return;
    const bool savedSuppress = suppressFocusTracking;
    suppressFocusTracking = true;
    inLayout = true;

    // Notes which ring position held focus and whether focus was on the bar or one of its targets,
    // before anything moves.
    const QList<FocusTarget> before = focusTargets();
    QWidget* focus = QApplication::focusWidget();
    int previousFocusIndex = -1;
    for (int i = 0; i < before.size(); ++i)
        if (before[i].widget == focus) previousFocusIndex = i;
    const bool hadFocus = focus && (focus == q || previousFocusIndex >= 0);

    const QList<QAction*> primary = detail::presentableCommands(model, false);
    // Secondary is passed through its own command set only to tidy its separators (leading,
    // trailing and repeated ones).
    const QList<QAction*> secondary = detail::filterCommands(
        detail::presentableCommands(model, true), detail::commandSet(detail::presentableCommands(model, true)));
    // contentsRect already excludes the 4-pixel margins; a negative width is treated as 0.
    const int available = std::max(0, q->contentsRect().width());

    detail::CommandLayoutSpec spec;
    spec.availableWidth = available;
    spec.moreButtonWidth = kMoreWidth;
    spec.spacing = kGap;
    spec.overflowEnabled = dynamicOverflowEnabled;
    // The More width is reserved from the start when secondary has commands, since More will be
    // shown anyway.
    spec.reserveMoreButton = detail::hasCommand(secondary);
    spec.moreButtonOnOverflow = true;
    const detail::CommandLayout split =
        detail::layoutCommands(primary, spec, [this](QAction* a) { return presenterWidth(a); });

    const bool showMore = detail::hasCommand(split.overflow) || detail::hasCommand(secondary);
    // Focus is moved before the widgets it might sit on are hidden.
    keepFocusValid(split.primary, showMore);

    inBarActions = split.primary;
    secondaryActions = secondary;
    const bool overflowChanged = split.overflow != overflowedActions;
    overflowedActions = split.overflow;

    for (auto it = presenters.cbegin(); it != presenters.cend(); ++it)
        if (!inBarActions.contains(it.key())) it.value()->hide();

    const QRect area = q->contentsRect();
    // Centred vertically; at the fixed 48 height the contents are 40 tall, so y equals the
    // contents top.
    const int y = area.top() + (area.height() - kCommandHeight) / 2;
    const bool rtl = q->layoutDirection() == Qt::RightToLeft;
    // Right to left, x starts one past the right edge and moves left: contents 4..203 start x at
    // 204, a 60-wide presenter lands at 144..203, and the next x is 140.
    int x = rtl ? area.right() + 1 : area.left();
    for (QAction* a : std::as_const(inBarActions)) {
        QWidget* w = presenters.value(a);
        if (!w) continue;
        const int width = presenterWidth(a);
        if (rtl) {
            x -= width;
            w->setGeometry(x, y, width, kCommandHeight);
            w->show();
            x -= kGap;
        } else {
            w->setGeometry(x, y, width, kCommandHeight);
            w->show();
            x += width + kGap;
        }
    }
    // x already includes the gap after the last presenter, so More sits right after it, or to its
    // left when right to left.
    if (showMore) moreButton->setGeometry(rtl ? x - kMoreWidth : x, y, kMoreWidth, kMoreWidth);
    moreButton->setVisible(showMore);
    // The expandable flag tracks whether More is shown.
    moreButton->setOverflowState(overflowPopup && overflowPopup->isOpen(), showMore);

    // The narrow-geometry warning is issued at most once per bar.
    if (showMore && available < kMoreWidth && !narrowWarningIssued) {
        narrowWarningIssued = true;
        qCWarning(lcCommandBar) << "CommandBar geometry is narrower than its"
                                << "minimum More target"
                                << "availableWidth=" << available << "minimumWidth=" << kMoreWidth;
    }

    if (overflowPopup) {
        if (showMore) overflowPopup->setSections(overflowedActions, secondaryActions);
        // Closes the popup without restoring focus when More is gone or the popup has no command
        // entry left.
        if ((!showMore || !overflowPopup->hasCommandEntry()) && overflowPopup->isOpen()) {
            overflowPopup->setRestoreFocusOnClose(false);
            overflowPopup->close();
        }
    }

    // Runs after the popup may have closed, so the chosen target reflects the final layout.
    restoreFocusAfterLayout(previousFocusIndex, hadFocus);
    inLayout = false;
    suppressFocusTracking = savedSuppress;
    // Emitted last, after the guard flags are reset, so a handler calling back into the bar gets a
    // normal layout.
    if (overflowChanged) emit q->overflowedPrimaryActionsChanged();
}

// Also used by the property setters; ends in refreshPresentation, which may rebuild and always
// re-lays out.
void CommandBarPrivate::applyTheme() {
    applyBarFont();
    moreButton->basicinput::Button::onThemeChanged();
    for (QWidget* w : std::as_const(presenters)) {
        if (auto* p = qobject_cast<CommandPresenter*>(w))
            p->onThemeChanged();
        else
            w->update();
    }
    if (overflowPopup) overflowPopup->dialogs_flyouts::Popup::onThemeChanged();
    refreshPresentation();
}

// A swallowed click only clears the flag; an open popup closes and puts focus back; otherwise the
// popup opens, focusing its first entry unless a mouse press cleared keyboardOpen.
void CommandBarPrivate::onMoreClicked() {
    if (swallowNextMoreClick) {
        swallowNextMoreClick = false;
        keyboardOpen = true;
        return;
    }
    if (overflowPopup && overflowPopup->isOpen()) {
        overflowPopup->setRestoreFocusOnClose(true);
        overflowPopup->close();
        keyboardOpen = true;
        return;
    }
    openOverflow(keyboardOpen);
    keyboardOpen = true;
}

void CommandBarPrivate::openOverflow(bool focusFirst) {
    // The layout is recomputed first so the overflow lists are current; nothing opens when More is
    // hidden, there is nothing to show, or the bar is invisible.
    recomputeLayout();
    if (!moreButton || !moreButton->isVisible()) return;
    if (!detail::hasCommand(overflowedActions) && !detail::hasCommand(secondaryActions)) return;
    if (!q->isVisible()) return;
    ensureOverflowPopup();
    overflowPopup->setSections(overflowedActions, secondaryActions);
    if (overflowPopup->hasCommandEntry()) overflowPopup->openWith(focusFirst);
}

// Created on first use with three callbacks: activate a command, put focus back on More after a
// close that asks for it, and swallow the next More click.
void CommandBarPrivate::ensureOverflowPopup() {
    if (overflowPopup) return;
    overflowPopup = new CommandBarOverflowPopup(
        q, moreButton, [this](QAction* a) { activateFromOverflow(a); },
        [this](bool restore) {
            if (restore && moreButton && moreButton->isVisible())
                focusTarget(indexOfFocusTarget(moreButton), Qt::PopupFocusReason);
        },
        [this] { swallowNextMoreClick = true; });
    // Mirrors the popup's open state onto More and re-emits it as the bar's own signal.
    QObject::connect(overflowPopup.data(), &dialogs_flyouts::Popup::isOpenChanged, q, [this](bool open) {
        moreButton->setOverflowState(open, moreButton->isVisible());
        emit q->overflowOpenChanged(open);
    });
    overflowPopup->setSections(overflowedActions, secondaryActions);
}

void CommandBarPrivate::closeOverflow(bool restoreFocus) {
    if (!overflowPopup || !overflowPopup->isOpen()) return;
    overflowPopup->setRestoreFocusOnClose(restoreFocus);
    overflowPopup->close();
}

// The guards cover a triggered action deleting the bar or the popup; focus goes back on close only
// if nothing has focus or focus is still inside the popup, so a command that moved focus elsewhere
// keeps it.
void CommandBarPrivate::activateFromOverflow(QAction* action) {
    if (!action || !action->isEnabled() || !action->isVisible()) return;
    QPointer<CommandBar> bar(q);
    QPointer<QAction> guard(action);
    QPointer<CommandBarOverflowPopup> popup(overflowPopup);
    action->activate(QAction::Trigger);
    if (!bar || !popup) return;
    QWidget* focus = QApplication::focusWidget();
    popup->setRestoreFocusOnClose(!focus || isInside(popup, focus));
    popup->close();
}

// --- keyboard focus -------------------------------------------------------

QList<FocusTarget> CommandBarPrivate::focusTargets() const {
    // Targets in visual order: right to left, More comes first and the commands are reversed;
    // separators, hidden and disabled commands are skipped.
    QList<FocusTarget> targets;
    const bool rtl = q->layoutDirection() == Qt::RightToLeft;
    // isVisibleTo(q) lets the list be built while the bar itself is hidden.
    const bool more = moreButton && moreButton->isVisibleTo(q);
    if (rtl && more) targets.append({moreButton, nullptr, true});
    QList<FocusTarget> commands;
    for (QAction* a : inBarActions) {
        QWidget* w = presenters.value(a);
        if (!w || a->isSeparator() || !w->isVisibleTo(q) || !a->isEnabled()) continue;
        commands.append({w, a, false});
    }
    if (rtl) std::reverse(commands.begin(), commands.end());
    targets.append(commands);
    if (!rtl && more) targets.append({moreButton, nullptr, true});
    return targets;
}

int CommandBarPrivate::indexOfFocusTarget(const QObject* object) const {
    const QList<FocusTarget> targets = focusTargets();
    for (int i = 0; i < targets.size(); ++i)
        if (targets[i].widget == object) return i;
    return -1;
}

// Index in the full primary list, separators and unpresentable actions included, so it stays
// meaningful after the action leaves the bar.
int CommandBarPrivate::modelIndex(QAction* action) const {
    return action ? int(model.actions(false).indexOf(action)) : -1;
}

// Updates the remembered target only; focus itself does not move.
void CommandBarPrivate::setCurrentTarget(int index) {
    const QList<FocusTarget> targets = focusTargets();
    if (index < 0 || index >= targets.size()) return;
    currentAction = targets[index].action;
    currentIsMore = targets[index].isMore;
    currentActionIndex = modelIndex(targets[index].action);
}

void CommandBarPrivate::focusTarget(int index, Qt::FocusReason reason) {
    const QList<FocusTarget> targets = focusTargets();
    if (index < 0 || index >= targets.size()) return;
    setCurrentTarget(index);
    if (targets[index].widget) targets[index].widget->setFocus(reason);
}

void CommandBarPrivate::focusPresenter(QWidget* widget, QAction* action, bool isMore, Qt::FocusReason reason) {
    if (!widget) return;
    currentAction = action;
    currentIsMore = isMore;
    currentActionIndex = modelIndex(action);
    widget->setFocus(reason);
}

// Allowed targets are commands of the given list that are still primary, visible, enabled and
// presentable.
QSet<QAction*> CommandBarPrivate::focusableActions(const QList<QAction*>& actions) const {
    const QList<QAction*> primary = model.actions(false);
    QSet<QAction*> out;
    for (QAction* a : actions)
        if (a && primary.contains(a) && !a->isSeparator() && a->isVisible() && a->isEnabled() && model.isPresentable(a))
            out.insert(a);
    return out;
}

bool CommandBarPrivate::tryFocusModelIndex(int index, const QSet<QAction*>& allowed) {
    const QList<QAction*> primary = model.actions(false);
    if (index < 0 || index >= primary.size()) return false;
    QAction* a = primary.at(index);
    QWidget* w = presenters.value(a);
    if (!w || !allowed.contains(a)) return false;
    focusPresenter(w, a, false, Qt::OtherFocusReason);
    return true;
}

// Searches outward from the index: 3, then 2, 4, then 1, 5 and so on; a negative index means the
// remembered one. It falls back to More (shown if needed) and then the bar itself.
void CommandBarPrivate::focusNearest(const QSet<QAction*>& allowed, int index, bool allowMore) {
    if (index < 0) index = currentActionIndex;
    const int count = int(model.actions(false).size());
    if (tryFocusModelIndex(index, allowed)) return;
    for (int i = 1; i <= count; ++i)
        if (tryFocusModelIndex(index - i, allowed) || tryFocusModelIndex(index + i, allowed)) return;
    if (allowMore && moreButton) {
        moreButton->show();
        currentAction = nullptr;
        currentIsMore = true;
        currentActionIndex = -1;
        moreButton->setFocus(Qt::OtherFocusReason);
        return;
    }
    q->setFocus(Qt::OtherFocusReason);
}

// Focus outside the bar's widgets is left alone. Focus on a More that will not be shown moves to
// the last allowed command, or else to the bar.
void CommandBarPrivate::keepFocusValid(const QList<QAction*>& actions, bool allowMore) {
    const QSet<QAction*> allowed = focusableActions(actions);
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return;
    if (focus == moreButton) {
        if (allowMore) return;
        for (int i = int(model.actions(false).size()) - 1; i >= 0; --i)
            if (tryFocusModelIndex(i, allowed)) return;
        q->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A presenter that stays allowed keeps focus; otherwise the nearest allowed command by model
    // index takes it.
    for (auto it = presenters.cbegin(); it != presenters.cend(); ++it) {
        if (it.value() != focus) continue;
        if (allowed.contains(it.key())) return;
        focusNearest(allowed, modelIndex(it.key()), allowMore);
        return;
    }
}

// Preference order: the same More or action, then the nearest neighbour by model index, then More
// if any target was remembered, and otherwise the previous position clamped (5 with 3 targets
// gives 2).
void CommandBarPrivate::restoreFocusAfterLayout(int previousFocusIndex, bool hadFocus) {
    const quint64 serial = ++focusSerial;
    const QList<FocusTarget> targets = focusTargets();
    if (targets.isEmpty()) {
        currentAction = nullptr;
        currentIsMore = false;
        currentActionIndex = -1;
        if (hadFocus) q->setFocus(Qt::OtherFocusReason);
        return;
    }
    int keep = -1;
    auto findMore = [&targets] {
        for (int i = 0; i < targets.size(); ++i)
            if (targets[i].isMore) return i;
        return -1;
    };
    auto findAction = [&targets](QAction* a) {
        for (int i = 0; i < targets.size(); ++i)
            if (a && targets[i].action == a) return i;
        return -1;
    };
    if (currentIsMore)
        keep = findMore();
    else if (currentAction)
        keep = findAction(currentAction);
    if (keep < 0 && !currentIsMore) {
        const QList<QAction*> primary = model.actions(false);
        const int n = currentAction ? modelIndex(currentAction) : currentActionIndex;
        if (n >= 0) {
            for (int i = 1; i < primary.size() && keep < 0; ++i) {
                if (n - i >= 0) keep = findAction(primary.at(n - i));
                if (keep < 0 && n + i < primary.size()) keep = findAction(primary.at(n + i));
            }
        }
    }
    if (keep < 0) {
        const int more = findMore();
        if ((currentIsMore || currentAction || currentActionIndex >= 0 || previousFocusIndex >= 0) && more >= 0)
            keep = more;
        else
            keep = previousFocusIndex < 0 ? 0 : std::min(previousFocusIndex, int(targets.size()) - 1);
    }
    const FocusTarget kept = targets.at(keep);
    currentAction = kept.action;
    currentIsMore = kept.isMore;
    currentActionIndex = modelIndex(kept.action);
    // When the bar did not hold focus, only the bookkeeping is updated.
    if (!hadFocus) return;
    setCurrentTarget(keep);
    if (kept.widget) kept.widget->setFocus(Qt::OtherFocusReason);
    QPointer<QAction> action = kept.action;
    const bool isMore = kept.isMore;
    // Focus is set again on the next turn, since later events in this turn may still move it.
    QTimer::singleShot(0, q, [this, serial, action, isMore] { deferredRefocus(serial, action, isMore); });
}

// Skipped when a newer layout ran, the popup is open, or focus has gone to a widget outside the
// ring.
void CommandBarPrivate::deferredRefocus(quint64 serial, const QPointer<QAction>& action, bool isMore) {
    if (focusSerial != serial) return;
    if (overflowPopup && overflowPopup->isOpen()) return;
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != q && indexOfFocusTarget(focus) < 0) return;
    const QList<FocusTarget> targets = focusTargets();
    for (int i = 0; i < targets.size(); ++i) {
        if ((isMore && targets[i].isMore) || (!isMore && action && targets[i].action == action)) {
            focusTarget(i, Qt::OtherFocusReason);
            return;
        }
    }
}

// Walks the focus chain past the bar's own widgets to the next visible, enabled widget that takes
// tab focus; it gives up when the chain ends or returns to the bar.
bool CommandBarPrivate::leaveBar(bool forward) {
    if (!QApplication::focusWidget()) return false;
    QWidget* w = q;
    for (;;) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == q) return false;
        if (isInside(q, w)) continue;
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

// Left and Right step through the visual ring and stop at its ends; Space, Return and Enter click
// the focused button; Tab and Backtab leave the bar.
bool CommandBarPrivate::handleKey(int index, QKeyEvent* event) {
    const QList<FocusTarget> targets = focusTargets();
    if (index < 0 || index >= targets.size()) return false;
    const FocusTarget& target = targets[index];
    bool handled = false;
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (auto* button = qobject_cast<QAbstractButton*>(target.widget.data())) {
                button->click();
                handled = true;
            }
            break;
        case Qt::Key_Tab:
            handled = leaveBar(!(event->modifiers() & Qt::ShiftModifier));
            break;
        case Qt::Key_Backtab:
            handled = leaveBar(false);
            break;
        case Qt::Key_Home:
            focusTarget(0, Qt::OtherFocusReason);
            handled = true;
            break;
        case Qt::Key_End:
            focusTarget(int(targets.size()) - 1, Qt::OtherFocusReason);
            handled = true;
            break;
        case Qt::Key_Left:
            focusTarget(std::max(0, index - 1), Qt::OtherFocusReason);
            handled = true;
            break;
        case Qt::Key_Right:
            focusTarget(std::min(int(targets.size()) - 1, index + 1), Qt::OtherFocusReason);
            handled = true;
            break;
        case Qt::Key_Down:
            if (target.isMore) openOverflow(true);
            // Consumed on commands too: the button base would move the focus itself.
            handled = true;
            break;
        // Up is consumed so focus does not leave the ring vertically.
        case Qt::Key_Up:
            handled = true;
            break;
        default:
            break;
    }
    if (handled) event->accept();
    return handled;
}

bool CommandBarPrivate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == q) {
        switch (event->type()) {
            // Returning true skips the widget's own paint; only the background fill is drawn, and
            // only when enabled.
            case QEvent::Paint: {
                QPainter painter(q);
                if (backgroundVisible) painter.fillRect(q->rect(), q->themeColors().bgCanvas);
                return true;
            }
            case QEvent::Resize:
            case QEvent::Show:
                recomputeLayout();
                return false;
            case QEvent::LayoutDirectionChange:
            case QEvent::FontChange:
                refreshPresentation();
                return false;
            // A key press on the bar itself jumps into the ring: End picks the last target, any
            // other key the first.
            case QEvent::KeyPress: {
                const QList<FocusTarget> targets = focusTargets();
                if (targets.isEmpty()) return false;
                const int index = static_cast<QKeyEvent*>(event)->key() == Qt::Key_End ? int(targets.size()) - 1 : 0;
                setCurrentTarget(index);
                if (targets[index].widget) targets[index].widget->setFocus(Qt::OtherFocusReason);
                event->accept();
                return true;
            }
            // When the bar itself takes focus, it is passed on to the remembered target, or to the
            // first target if that is gone.
            case QEvent::FocusIn: {
                if (suppressFocusTracking) return false;
                const QList<FocusTarget> targets = focusTargets();
                if (targets.isEmpty()) return false;
                int index = 0;
                for (int i = 0; i < targets.size(); ++i) {
                    if ((currentIsMore && targets[i].isMore) ||
                        (!currentIsMore && currentAction && targets[i].action == currentAction)) {
                        index = i;
                        break;
                    }
                }
                focusTarget(index, static_cast<QFocusEvent*>(event)->reason());
                return false;
            }
            default:
                return false;
        }
    }
    // A left press on More marks the next click as a mouse open; a release while swallowing clears
    // the flag one turn later.
    if (watched == moreButton) {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            keyboardOpen = false;
        else if (event->type() == QEvent::MouseButtonRelease && swallowNextMoreClick)
            QTimer::singleShot(0, q, [this] { swallowNextMoreClick = false; });
    }
    const QEvent::Type type = event->type();
    // The rest applies only to presses, keys and focus on widgets of the ring.
    if (type != QEvent::MouseButtonPress && type != QEvent::KeyPress && type != QEvent::FocusIn) return false;
    const int index = indexOfFocusTarget(watched);
    if (index < 0) return false;
    if (type == QEvent::FocusIn) {
        if (!suppressFocusTracking) setCurrentTarget(index);
        return false;
    }
    if (type == QEvent::MouseButtonPress) {
        // A left press focuses the target with the mouse reason; the event still goes on to the
        // widget.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) focusTarget(index, Qt::MouseFocusReason);
        return false;
    }
    return handleKey(index, static_cast<QKeyEvent*>(event));
}

// --- CommandBar -----------------------------------------------------------

CommandBar::CommandBar(QWidget* parent) : QWidget(parent), d(std::make_unique<CommandBarPrivate>(this)) {}

// The private part is destroyed first, while the bar is still a complete QWidget its destructor
// can unhook filters from.
CommandBar::~CommandBar() {
    d.reset();
}

CommandBar::LabelPosition CommandBar::labelPosition() const {
    return d->labelPosition;
}

// applyTheme pushes the new label collapse to the presenters and re-lays out the bar.
void CommandBar::setLabelPosition(LabelPosition position) {
    if (d->labelPosition == position) return;
    d->labelPosition = position;
    d->applyTheme();
    emit labelPositionChanged(position);
}

bool CommandBar::dynamicOverflowEnabled() const {
    return d->dynamicOverflowEnabled;
}

// Goes through applyTheme so the layout is recomputed with the new overflow setting.
void CommandBar::setDynamicOverflowEnabled(bool enabled) {
    if (d->dynamicOverflowEnabled == enabled) return;
    d->dynamicOverflowEnabled = enabled;
    d->applyTheme();
    emit dynamicOverflowEnabledChanged(enabled);
}

bool CommandBar::overflowOpen() const {
    return d->overflowPopup && d->overflowPopup->isOpen();
}

// Opening focuses the popup's first entry; closing puts focus back on More.
void CommandBar::setOverflowOpen(bool open) {
    if (open)
        d->openOverflow(true);
    else
        d->closeOverflow(true);
}

bool CommandBar::backgroundVisible() const {
    return d->backgroundVisible;
}

void CommandBar::setBackgroundVisible(bool visible) {
    if (d->backgroundVisible == visible) return;
    d->backgroundVisible = visible;
    update();
    emit backgroundVisibleChanged(visible);
}

// The width of every presentable primary command, plus More if secondary has commands, plus
// margins: 60 and 80 with More give 188, and 196 with margins; no command gives width 0.
QSize CommandBar::sizeHint() const {
    const QList<QAction*> primaryAll = detail::presentableCommands(d->model, false);
    const QList<QAction*> secondaryAll = detail::presentableCommands(d->model, true);
    const QList<QAction*> primary = detail::filterCommands(primaryAll, detail::commandSet(primaryAll));
    const bool withMore = detail::hasCommand(secondaryAll);
    const int w = d->projectedWidth(primary, withMore);
    return w < 1 ? QSize(0, kBarHeight) : QSize(w + 2 * kMargin, kBarHeight);
}

// With dynamic overflow the minimum is 48 wide, the 40-pixel More plus both margins.
QSize CommandBar::minimumSizeHint() const {
    const QList<QAction*> primary = detail::presentableCommands(d->model, false);
    const QList<QAction*> secondary = detail::presentableCommands(d->model, true);
    if (!detail::hasCommand(primary) && !detail::hasCommand(secondary)) return {0, kBarHeight};
    if (d->dynamicOverflowEnabled) return {kBarHeight, kBarHeight};
    return sizeHint();
}

void CommandBar::onThemeChanged() {
    d->applyTheme();
}

void CommandBar::actionEvent(QActionEvent* event) {
    // The base handler runs first, as the model expects.
    QWidget::actionEvent(event);
    d->model.handleActionEvent(event);
}

QList<QAction*> CommandBar::inBarActionsForTesting() const {
    return d->inBarActions;
}
QList<QAction*> CommandBar::overflowedActionsForTesting() const {
    return d->overflowedActions;
}
QList<QAction*> CommandBar::secondaryActionsForTesting() const {
    return d->secondaryActions;
}
QWidget* CommandBar::presenterForTesting(QAction* action) const {
    return d->presenters.value(action);
}
QWidget* CommandBar::moreButtonForTesting() const {
    return d->moreButton;
}
QWidget* CommandBar::overflowPopupForTesting() const {
    return d->overflowPopup;
}
detail::CommandActionModel& CommandBar::modelForTesting() {
    return d->model;
}

}  // namespace fluent::menus_toolbars
