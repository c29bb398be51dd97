/*
 * Shows the overflowed and secondary actions as a flat column of full-width rows, with dividers,
 * in a scroll view under the More button. setSections turns the two action lists into Section
 * entries and rebuilds the CommandPresenter and divider rows only when the entry list changed.
 * Across that rebuild it keeps the keyboard focus on the same action, or else on the same index.
 * relayout sizes the card from the rows and the presentation window's surface and stacks the rows,
 * while computePosition places the card below or above the More button. The event filter drives
 * keyboard navigation and sets m_restoreFocusOnClose, which the closed handler hands to onClosed.
 */
#include "kit/menus_toolbars/commands/command_bar_overflow_popup.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <algorithm>

#include "kit/core/widget_utils.h"
#include "kit/layout/divider.h"
#include "kit/menus_toolbars/command_accessible.h"
#include "kit/menus_toolbars/commands/command_presenter.h"
#include "kit/menus_toolbars/commands/command_widgets.h"
#include "kit/overlay/presentation.h"
#include "kit/scrolling/scroll_view.h"

namespace fluent::menus_toolbars::detail {

namespace {

// Shadow margin on every side of the card. The widget is this much larger than the visible
// surface, so positions and hit tests subtract it.
constexpr int kMargin = dialogs_flyouts::Popup::kShadowMargin;
// relayout sums these heights to size the content and forces each row to exactly its height: 40
// for a command and 9 for any divider.
constexpr int kRowHeight = 40;
constexpr int kDividerHeight = 9;
// Lower bound for the card's content width, even when every row hints narrower.
constexpr int kMinRowWidth = 180;
// Gap between the card's edge and the scroll view on each side.
constexpr int kInnerMargin = 4;
// Least distance from the surface's edges when the card is clamped into it.
constexpr int kEdgeDistance = 4;
// Margin given to the scroll view when bringing a focused row into view.
constexpr int kVisibleMargin = 50;

// Flattens both lists in order. Null actions are skipped, separator actions become Separator
// entries, and an action-less GroupSeparator goes between the lists only when each list holds at
// least one non-separator action. Example: overflowed {Cut, sep} and secondary {sep} give Cut,
// Separator, Separator, with no group divider, since secondary has no command.
QList<CommandBarOverflowPopup::Section> buildSections(const QList<QAction*>& overflowed,
                                                      const QList<QAction*>& secondary) {
    QList<CommandBarOverflowPopup::Section> out;
    auto add = [&out](const QList<QAction*>& list) {
        for (QAction* a : list)
            if (a)
                out.append(
                    {a, a->isSeparator() ? CommandBarOverflowPopup::Separator : CommandBarOverflowPopup::Command});
    };
    auto hasCommand = [](const QList<QAction*>& list) {
        return std::any_of(list.begin(), list.end(), [](QAction* a) { return a && !a->isSeparator(); });
    };
    add(overflowed);
    if (hasCommand(overflowed) && hasCommand(secondary)) out.append({nullptr, CommandBarOverflowPopup::GroupSeparator});
    add(secondary);
    return out;
}

// Compares kind and action pointer position by position. An action deleted meanwhile reads as
// null, so it matches only another null at the same place.
bool sameSections(const QList<CommandBarOverflowPopup::Section>& a, const QList<CommandBarOverflowPopup::Section>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].action.data() != b[i].action.data()) return false;
    return true;
}

// True for the ancestor itself or any of its descendants, false for null.
bool isInside(const QWidget* ancestor, const QWidget* widget) {
    return widget && (widget == ancestor || ancestor->isAncestorOf(widget));
}

}  // namespace

// Parented to the bar. activate runs when a row is clicked. onClosed receives whether focus should
// be handed back. onAnchorPressed runs when a press outside the card lands on the More button.
CommandBarOverflowPopup::CommandBarOverflowPopup(QWidget* bar, QWidget* moreButton,
                                                 std::function<void(QAction*)> activate,
                                                 std::function<void(bool)> onClosed,
                                                 std::function<void()> onAnchorPressed)
    : Flyout(bar),
      m_bar(bar),
      m_moreButton(moreButton),
      m_activate(std::move(activate)),
      m_onClosed(std::move(onClosed)),
      m_onAnchorPressed(std::move(onAnchorPressed)) {
    setObjectName(QStringLiteral("FluentCommandBar.OverflowPopup"));
    setProperty(kCommandActionPresentationProperty, true);
    setCommandAccessibleRole(this, int(CommandAccessibleRole::Menu));
    setAccessibleName(QCoreApplication::translate("fluent::dialogs_flyouts::Flyout", "More commands"));
    setAnimationEnabled(false);
    setModal(false);
    setDim(false);
    // Non-modal and undimmed. A press outside the card or Escape closes it, and it sits 4 pixels
    // off the More button.
    setClosePolicy(ClosePolicy(CloseOnPressOutside | CloseOnEscape));
    setPlacement(Bottom);
    setAnchorOffset(4);
    setAnchor(moreButton);

    m_scrollView = new scrolling::ScrollView(this);
    m_scrollView->setObjectName(QStringLiteral("FluentCommandBar.OverflowScrollView"));
    detail::setUpCommandMenuScrollView(m_scrollView);

    // The content widget has no layout: relayout places each row by hand at a running y.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("FluentCommandBar.OverflowContent"));
    setCommandAccessibleRole(m_content, int(CommandAccessibleRole::MenuContent));
    m_content->setAutoFillBackground(false);
    m_scrollView->setContentWidget(m_content);

    // Lays out on open, then once more after queued events have run, unless the popup has closed
    // by then.
    connect(this, &Popup::opened, this, [this] {
        relayout();
        QTimer::singleShot(0, this, [this] {
            if (isOpen() || isVisible()) relayout();
        });
    });
    // Strips every action syncActions carried, then reads and resets the restore flag before
    // onClosed, so the next close starts from false.
    connect(this, &Popup::closed, this, [this] {
        for (QAction* a : actions()) removeAction(a);
        const bool restore = m_restoreFocusOnClose;
        m_restoreFocusOnClose = false;
        if (m_onClosed) m_onClosed(restore);
    });
}

CommandBarOverflowPopup::~CommandBarOverflowPopup() = default;

// Separators alone do not count. openWith will not open without a Command entry.
bool CommandBarOverflowPopup::hasCommandEntry() const {
    return std::any_of(m_sections.begin(), m_sections.end(), [](const Section& s) { return s.kind == Command; });
}

void CommandBarOverflowPopup::setSections(const QList<QAction*>& overflowed, const QList<QAction*>& secondary) {
    // Records the focused row's action and its index among the focusable rows before the rows may
    // be replaced, so focusAction can put the focus back afterwards.
    QWidget* focused = focusedRow();
    const QList<QWidget*> focusable = focusableRows();
    QAction* focusedAction = nullptr;
    if (auto* p = qobject_cast<CommandPresenter*>(focused)) focusedAction = p->action();
    const int focusedIndex = focused ? int(focusable.indexOf(focused)) : -1;

    const QList<Section> sections = buildSections(overflowed, secondary);
    // Same entries in the same order: the existing rows stay and only refresh their text, state
    // and icon.
    if (sameSections(sections, m_sections)) {
        for (QWidget* row : std::as_const(m_rows))
            if (auto* p = qobject_cast<CommandPresenter*>(row)) p->refreshFromAction();
        relayout();
    } else {
        // Old rows are hidden at once but deleted later, so a row whose click led here still
        // exists while its handler finishes.
        for (QWidget* row : std::as_const(m_rows)) {
            row->hide();
            row->deleteLater();
        }
        m_rows.clear();
        m_sections = sections;
        for (const Section& s : std::as_const(m_sections)) {
            QWidget* row = nullptr;
            if (s.kind == Command) {
                // The callback holds a QPointer, so a click that arrives after the popup is
                // destroyed calls nothing.
                QPointer<CommandBarOverflowPopup> self(this);
                row = new CommandPresenter(
                    s.action, CommandPresenter::MenuRow,
                    [self](QAction* a) {
                        if (self && self->m_activate) self->m_activate(a);
                    },
                    m_content);
                row->setObjectName(QStringLiteral("FluentCommandBar.OverflowRow"));
            } else {
                auto* divider = detail::makeCommandDivider(
                    Qt::Horizontal,
                    s.kind == Separator ? QStringLiteral("FluentCommandBar.OverflowSeparator")
                                        : QStringLiteral("FluentCommandBar.OverflowGroupSeparator"),
                    m_content);
                row = divider;
            }
            m_rows.append(row);
        }
        relayout();
    }
    // Refocuses the row of the same action, or the old index clamped to the new rows. Nothing
    // happens unless the popup is showing and holds the focus.
    focusAction(focusedAction, focusedIndex);
    // Actions are carried only while the popup is shown; the closed handler strips them again.
    if (isOpen() || isVisible()) syncActions();
}

// Card width is the widest presenter hint, at least 180. Card height is 40 per command and 9 per
// divider. Each gets 4 of inner margin per side and is capped at the surface size less 8, but
// never below 40, and the shadow margin is added last. Example: three commands and one divider
// give total 129 and a surface height of 137 when the window allows it.
void CommandBarOverflowPopup::relayout() {
    if (!m_scrollView || !m_content) return;
    setLayoutDirection(m_bar ? m_bar->layoutDirection() : Qt::LeftToRight);
    int widest = kMinRowWidth;
    int total = 0;
    for (QWidget* row : std::as_const(m_rows)) {
        if (auto* p = qobject_cast<CommandPresenter*>(row)) {
            p->setLayoutDirection(layoutDirection());
            // Refreshed before measuring, so the width hint reflects the action's current text and
            // shortcut.
            p->refreshFromAction();
            widest = std::max(widest, p->sizeHint().width());
            total += kRowHeight;
        } else {
            total += kDividerHeight;
        }
    }
    QWidget* window = m_moreButton ? overlay::presentationWindow(m_moreButton) : nullptr;
    // With no presentation window the area is the content plus 8 per side, so the caps below leave
    // the content size unchanged.
    const QRect available = window ? overlaySurfaceRect(window) : QRect(0, 0, widest + 2 * 8, total + 2 * 8);
    const QSize surface(std::min(widest + 2 * kInnerMargin, std::max(available.width() - 8, 40)),
                        std::min(total + 2 * kInnerMargin, std::max(available.height() - 8, 40)));
    resize(surface + QSize(2 * kMargin, 2 * kMargin));
    m_scrollView->setGeometry(rect().adjusted(kMargin + kInnerMargin, kMargin + kInnerMargin, -kMargin - kInnerMargin,
                                              -kMargin - kInnerMargin));

    // Content width follows the viewport so rows leave room for a vertical scroll bar. A viewport
    // width that is zero, wider than the view, or narrower by more than the scroll bar width (at
    // least 24) is replaced by the view's width. Example: view 200, viewport 188, bar hint 12
    // keeps 188.
    int contentWidth = std::max(0, m_scrollView->viewport()->width());
    const int barWidth = std::max(24, m_scrollView->verticalScrollBar()->sizeHint().width());
    if (contentWidth < 1 || contentWidth > m_scrollView->width() || m_scrollView->width() - contentWidth > barWidth)
        contentWidth = m_scrollView->width();
    // Content height is exactly the summed rows, so scrolling happens only when the card was
    // capped below them.
    m_content->setFixedSize(contentWidth, total);
    int y = 0;
    for (QWidget* row : std::as_const(m_rows)) {
        const int h = qobject_cast<CommandPresenter*>(row) ? kRowHeight : kDividerHeight;
        row->setGeometry(0, y, contentWidth, h);
        row->show();
        row->update();
        y += h;
    }
    m_content->update();
    m_scrollView->viewport()->update();
    // Only a showing popup is moved and raised; a closed one just takes its new size.
    if (isOpen() || isVisible()) {
        move(computePosition());
        raise();
    }
}

// Aligns the card's trailing edge with the More button's: its right edge in left-to-right, its
// left edge in right-to-left. The card goes below the button by the anchor offset. Example: a
// button spanning x 260 to 299 and a card 200 wide give x 100 in left-to-right.
QPoint CommandBarOverflowPopup::computePosition() {
    QWidget* window = m_moreButton ? overlay::presentationWindow(m_moreButton) : nullptr;
    if (!window) return Flyout::computePosition();
    const QRect anchor = overlay::presentationRect(m_moreButton);
    const QRect surface = overlaySurfaceRect(window);
    const QSize content = contentSize();
    int x = layoutDirection() == Qt::RightToLeft ? anchor.left() : anchor.right() + 1 - content.width();
    int y = anchor.bottom() + 1 + anchorOffset();
    const int below = surface.bottom() - anchor.bottom();
    const int above = anchor.top() - surface.top();
    // Flips above only when the space below is too small and the space above is larger. Example:
    // 100 below, 300 above and a card 150 high open above.
    if (below < content.height() + anchorOffset() && above > below)
        y = anchor.top() - content.height() - anchorOffset();
    // Clamps the card about 4 pixels inside each edge of the surface. When the card is larger than
    // the surface, it is pinned to the top-left limit.
    if (!surface.isEmpty()) {
        const int minX = surface.left() + kEdgeDistance;
        const int maxX = surface.right() - 3 - content.width();
        const int minY = surface.top() + kEdgeDistance;
        const int maxY = surface.bottom() - 3 - content.height();
        x = maxX < minX ? minX : std::clamp(x, minX, maxX);
        y = maxY < minY ? minY : std::clamp(y, minY, maxY);
    }
    // Converts the card's corner to the widget's corner by stepping back over the shadow margin.
    return {x - kMargin, y - kMargin};
}

void CommandBarOverflowPopup::openWith(bool focusFirst) {
    // Opens only with a command entry and a More button.
    if (!hasCommandEntry() || !m_moreButton) return;
    syncActions();
    setAnchor(m_moreButton);
    setFocusOnOpen(focusFirst);
    QPointer<CommandBarOverflowPopup> self(this);
    // self is checked after showAt, so no member is touched if the popup was destroyed during it.
    showAt(m_moreButton);
    if (!self || !focusFirst) return;
    // With focusFirst, the first focusable row takes the focus and is scrolled into view. The
    // popup itself takes it when no row can.
    const QList<QWidget*> rows = focusableRows();
    if (rows.isEmpty()) {
        setFocus(Qt::PopupFocusReason);
        return;
    }
    rows.first()->setFocus(Qt::PopupFocusReason);
    ensureVisible(rows.first());
}

// Makes the carried actions match the Command entries' live actions. Any other action is removed
// first, then missing ones are appended in section order, and actions already present keep their
// place.
void CommandBarOverflowPopup::syncActions() {
    QSet<QAction*> listed;
    for (const Section& s : std::as_const(m_sections))
        if (s.kind == Command && s.action) listed.insert(s.action);
    for (QAction* a : actions())
        if (!listed.contains(a)) removeAction(a);
    const QList<QAction*> carried = actions();
    for (const Section& s : std::as_const(m_sections))
        if (s.kind == Command && s.action && !carried.contains(s.action)) addAction(s.action);
}

// Presenters only, so dividers never take focus. A row must be visible relative to the popup and
// enabled, and rows come in display order.
QList<QWidget*> CommandBarOverflowPopup::focusableRows() const {
    QList<QWidget*> out;
    for (QWidget* row : m_rows)
        if (qobject_cast<CommandPresenter*>(row) && row->isVisibleTo(const_cast<CommandBarOverflowPopup*>(this)) &&
            row->isEnabled())
            out.append(row);
    return out;
}

// Null when the application focus is on anything other than one of these rows.
QWidget* CommandBarOverflowPopup::focusedRow() const {
    QWidget* focus = QApplication::focusWidget();
    return focus && focusableRows().contains(focus) ? focus : nullptr;
}

void CommandBarOverflowPopup::ensureVisible(QWidget* row) {
    if (m_scrollView && row) m_scrollView->ensureWidgetVisible(row, kVisibleMargin, kVisibleMargin);
}

void CommandBarOverflowPopup::focusRow(int index) {
    const QList<QWidget*> rows = focusableRows();
    if (rows.isEmpty()) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    // The index is clamped, so -1 gives the first row and any larger index the last. With no
    // focusable row, the popup itself takes the focus.
    QWidget* row = rows.at(std::clamp(index, 0, int(rows.size()) - 1));
    row->setFocus(Qt::OtherFocusReason);
    ensureVisible(row);
}

void CommandBarOverflowPopup::moveFocus(int step) {
    const QList<QWidget*> rows = focusableRows();
    if (rows.isEmpty()) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    const int count = int(rows.size());
    QWidget* focused = focusedRow();
    // Wraps around. With nothing focused, step 1 starts from -1 to reach the first row and step -1
    // starts from count to reach the last. Example: four rows, focus at 0, step -1 gives (0 - 1 +
    // 4) % 4 = 3.
    int current = focused ? int(rows.indexOf(focused)) : (step > 0 ? -1 : count);
    focusRow((current + step + count) % count);
}

bool CommandBarOverflowPopup::focusInside() const {
    return isInside(this, QApplication::focusWidget());
}

void CommandBarOverflowPopup::focusAction(QAction* action, int fallbackIndex) {
    // Acts only while the popup is showing and the focus is already inside it, so a background
    // rebuild never steals the focus.
    if (!(isOpen() || isVisible()) || !focusInside()) return;
    const QList<QWidget*> rows = focusableRows();
    if (rows.isEmpty()) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    if (action) {
        for (int i = 0; i < rows.size(); ++i) {
            auto* p = qobject_cast<CommandPresenter*>(rows.at(i));
            if (p && p->action() == action) {
                focusRow(i);
                return;
            }
        }
    }
    focusRow(fallbackIndex);
}

bool CommandBarOverflowPopup::eventFilter(QObject* watched, QEvent* event) {
    // Keys count only while the focus is inside the popup. Activation keys click the focused row,
    // Home, End, Up and Down move the focus, and these are consumed. Escape only marks the focus
    // for restoring and falls through to the Flyout filter.
    if (event->type() == QEvent::KeyPress && focusInside()) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Space:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (auto* row = qobject_cast<QAbstractButton*>(focusedRow())) {
                    key->accept();
                    row->click();
                    return true;
                }
                break;
            case Qt::Key_Escape:
                m_restoreFocusOnClose = true;
                break;
            case Qt::Key_Home:
                key->accept();
                focusRow(0);
                return true;
            case Qt::Key_End:
                key->accept();
                // With no focusable rows this passes -1, and focusRow then focuses the popup.
                focusRow(int(focusableRows().size()) - 1);
                return true;
            case Qt::Key_Up:
                key->accept();
                moveFocus(-1);
                return true;
            case Qt::Key_Down:
                key->accept();
                moveFocus(1);
                return true;
            default:
                break;
        }
    } else if (event->type() == QEvent::MouseButtonPress && (isOpen() || isVisible())) {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        const QRect surface = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
        if (!surface.contains(mapFromGlobal(global))) {
            if (m_moreButton && m_moreButton->isVisible() &&
                m_moreButton->rect().contains(overlay::mapFromPresentationGlobal(m_moreButton, global))) {
                m_restoreFocusOnClose = true;
                if (m_onAnchorPressed) m_onAnchorPressed();
            } else {
                m_restoreFocusOnClose = false;
            }
        }
    }
    return Flyout::eventFilter(watched, event);
}

}  // namespace fluent::menus_toolbars::detail
