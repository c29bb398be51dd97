/*
 * Runs the combo box's drop-down, a non-modal, undimmed and unanimated flyout that closes on an
 * outside press or Escape. It holds a kit ListView painted by ComboBoxItemDelegate. syncAndShow
 * copies the owner's model, root, column, font and current row into the list, then fitToOwner
 * sizes the popup and computePosition puts it below or above the box. A click, Return, Enter or
 * Space goes through commit, which closes the popup first and then sets the owner's index and
 * emits the owner's activated and textActivated signals. Commit rechecks its guards after each
 * step, because those calls can change or destroy the owner.
 */
#include "kit/basicinput/combobox/combo_box_popup.h"

#include <QApplication>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cmath>

#include "kit/basicinput/combobox/combo_box_item_delegate.h"
#include "kit/basicinput/combobox/drop_down_surface.h"
#include "kit/collections/list_view.h"
#include "kit/core/painting.h"
#include "kit/core/widget_utils.h"
#include "kit/overlay/presentation.h"
#include "kit/scrolling/scroll_bar.h"

namespace fluent::basicinput {

using fluent::collections::ListView;

ComboBox::ComboBoxPopup::ComboBoxPopup(ComboBox* owner) : Flyout(owner), m_owner(owner) {
    setObjectName(QStringLiteral("ComboBoxPopup"));
    setAnimationEnabled(false);
    setPlacement(Auto);
    // Without an owner the popup uses 8, the same as the box's own default offset.
    setAnchorOffset(owner ? owner->popupOffset() : 8);
    setModal(false);
    setDim(false);
    setClosePolicy(ClosePolicy(CloseOnPressOutside | CloseOnEscape));

    m_list = new ListView(this);
    m_list->setObjectName(QStringLiteral("ComboBoxPopupListView"));
    m_list->setBorderVisible(false);
    m_list->setBackgroundVisible(false);
    m_list->setProperty("fluentPreserveParentSurface", true);
    m_list->viewport()->setProperty("fluentPreserveParentSurface", true);
    m_list->setSelectionMode(fluent::collections::SelectionMode::Single);
    m_list->setSpacing(0);
    // The delegate gets the owner as its theme source and the list as its view, so rowRect can see
    // whether the scroll bar is in use.
    m_delegate = new ComboBoxItemDelegate(this, owner, m_list);
    m_list->setItemDelegate(m_delegate);
    if (owner) m_list->setFont(owner->font());
    // The filter on the list is what routes key presses to handleListKey and keeps the list's font
    // in step with the owner.
    m_list->installEventFilter(this);
    m_list->setAttribute(Qt::WA_MouseTracking);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Every click goes through commit, which rejects disabled, unselectable or foreign indices.
    connect(m_list, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { commit(index); });
    connect(this, &Popup::closed, this, [this] { onClosed(); });
    onThemeChanged();
}

ComboBox::ComboBoxPopup::~ComboBoxPopup() = default;

void ComboBox::ComboBoxPopup::syncAndShow() {
    // Showing the popup can run code that deletes it; this guard is checked after showAt, before
    // the list is touched again.
    QPointer<ComboBoxPopup> guard(this);
    if (!m_owner) return;
    m_list->setModel(m_owner->model());
    m_list->setRootIndex(m_owner->rootModelIndex());
    m_list->setModelColumn(m_owner->modelColumn());
    m_list->setFont(m_owner->font());
    // A current index of -1 gives an invalid index; in that case the selection is cleared once the
    // popup is open.
    const QModelIndex idx =
        m_owner->model()->index(m_owner->currentIndex(), m_owner->modelColumn(), m_owner->rootModelIndex());
    if (m_list->selectionModel())
        m_list->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    fitToOwner();
    // When the popup is already on screen it is only re-raised, since fitToOwner has already moved
    // it; otherwise showAt anchors it to the box.
    if (isOpen() || isVisible()) {
        show();
        raise();
    } else {
        showAt(m_owner);
    }
    if (!guard || !isOpen()) return;
    m_list->setFocus(Qt::PopupFocusReason);
    if (m_owner->currentIndex() < 0) {
        m_list->clearSelection();
    } else {
        m_list->scrollTo(idx, QAbstractItemView::PositionAtCenter);
    }
}

void ComboBox::ComboBoxPopup::fitToOwner() {
    if (!m_owner) return;
    const int h = std::max(QFontMetrics(m_list->font()).height() + 16, ComboBoxItemDelegate::kMinimumRowHeight);
    // At most six rows are counted. For example, 10 items at h = 40 give 240, and no items give 0,
    // which leaves only the 4 px frame.
    const int wanted = std::min(m_owner->count(), kMaxVisibleRows) * h;

    QWidget* window = overlay::presentationWindow(m_owner);
    const QRect surface = overlaySurfaceRect(window);
    const QRect box = overlay::presentationRect(m_owner);
    // Room is the larger gap above or below the box, minus the offset and another 8 px, and at
    // least 1. With 300 px below, 100 above and an offset of 8, that is 284, so listHeight is
    // min(240, 284) = 240.
    const int avail =
        std::max(1, std::max(surface.bottom() - box.bottom(), box.top() - surface.top()) - m_owner->popupOffset() - 8);
    const int listHeight = std::min(wanted, avail);

    const QFontMetrics fm(m_list->font());
    int textWidth = 0;
    for (int i = 0; i < m_owner->count(); ++i)
        textWidth = std::max(textWidth, fm.horizontalAdvance(m_owner->itemText(i)));
    int allowance = 0;
    // listHeight / h is the number of whole rows that fit. In the example, 240 / 40 = 6 is less
    // than 10 items, so width is reserved for the bar, at least 4 px.
    if (m_owner->count() > listHeight / h) {
        allowance = m_list->fluentVerticalScrollBar() ? std::max(m_list->fluentVerticalScrollBar()->thickness(), 4) : 4;
    }
    // The width is the largest of the box width, 120, and the widest item text plus 54 plus the
    // bar allowance. A 150 px text with a 6 px bar gives 210.
    const int contentWidth = std::max({m_owner->width(), kMinimumContentWidth, textWidth + 54 + allowance});
    // The extra 4 px covers the 2 px inset on each side at which the list is placed.
    const int contentHeight = listHeight + 4;
    // The widget adds the shadow margin on every side around the painted surface.
    setFixedSize(contentWidth + 2 * kShadowMargin, contentHeight + 2 * kShadowMargin);
    setAnchorOffset(m_owner->popupOffset());
    setAnchor(m_owner);

    const QRect inner = surfaceRect();
    m_list->setGeometry(inner.adjusted(2, 2, -2, -2));
    m_list->clearMask();
    m_list->doItemsLayout();
    m_list->layoutScrollBars();
    // The popup is moved only while shown; before the first show, showAt does the positioning.
    if (isOpen() || isVisible()) move(computePosition());
}

QPoint ComboBox::ComboBoxPopup::computePosition() {
    QWidget* window = m_owner ? overlay::presentationWindow(m_owner) : nullptr;
    if (!window) return Flyout::computePosition();
    const QSize content = contentSize();
    const QRect box = overlay::presentationRect(m_owner);
    const QRect surface = overlaySurfaceRect(window);
    const int below = surface.bottom() - box.bottom();
    const int above = box.top() - surface.top();
    // For example, a 244 px content height with an offset of 8 needs 256. With 200 px below and
    // 400 above, the popup goes above.
    const int need = anchorOffset() + 4 + content.height();
    const int yBelow = box.bottom() + 1 + anchorOffset();
    const int yAbove = box.top() - anchorOffset() - content.height();
    int y;
    if (below >= need) {
        y = yBelow;
    } else if (above >= need) {
        y = yAbove;
    } else {
        // When neither side fits, the side with more room wins, and a tie goes below.
        y = above > below ? yAbove : yBelow;
    }
    int x = box.left();
    if (clampToWindow() && !surface.isEmpty()) {
        // An empty range lets the lower bound win.
        x = std::max(std::min(x, surface.right() - 3 - content.width()), surface.left() + 4);
        y = std::max(std::min(y, surface.bottom() - 3 - content.height()), surface.top() + 4);
    }
    // Shifting by the shadow margin puts the surface, not the shadow, at x and y.
    return QPoint(x - kShadowMargin, y - kShadowMargin);
}

bool ComboBox::ComboBoxPopup::isCommittable(const QModelIndex& index) const {
    if (!m_owner || !m_owner->isEnabled() || !index.isValid()) return false;
    // Indices from another model, another root or another column are refused, for instance stale
    // ones left over after the box changed its model.
    if (index.model() != m_owner->model() || index.parent() != m_owner->rootModelIndex() ||
        index.column() != m_owner->modelColumn())
        return false;
    const Qt::ItemFlags flags = index.model()->flags(index);
    return flags.testFlag(Qt::ItemIsEnabled) && flags.testFlag(Qt::ItemIsSelectable);
}

void ComboBox::ComboBoxPopup::commit(const QModelIndex& index) {
    // Both the flyout and the owner's own flag must say the popup is open, so a second commit
    // after closing does nothing.
    if (!isOpen() || !m_owner || !m_owner->m_popupOpen || !isCommittable(index)) return;
    QPointer<ComboBox> owner(m_owner);
    // A persistent index follows model changes that happen during hidePopup; if the row is
    // removed, it becomes invalid and the commit stops.
    const QPersistentModelIndex held(index);
    owner->hidePopup();
    if (!owner || !held.isValid() || !isCommittable(held)) return;
    const int row = held.row();
    // The text is read before setCurrentIndex, whose signal handlers may change the model or
    // delete the owner.
    const QString text = owner->itemText(row);
    owner->setCurrentIndex(row);
    if (!owner) return;
    emit owner->activated(row);
    if (owner) emit owner->textActivated(text);
}

bool ComboBox::ComboBoxPopup::handleListKey(QKeyEvent* event) {
    const int key = event->key();
    // The keypad flag is stripped so that keypad keys compare like the main keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Return, Enter and Space take the highlighted row.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || (key == Qt::Key_Space && mods == Qt::NoModifier)) {
        event->accept();
        commit(m_list->currentIndex());
        return true;
    }
    // The keys that open the list close it again, choosing nothing.
    const bool toggle = (key == Qt::Key_F4 && mods == Qt::NoModifier) ||
                        ((key == Qt::Key_Up || key == Qt::Key_Down) && mods == Qt::AltModifier);
    // Tab leaves the list as it leaves any field: closed, nothing chosen, focus moved on.
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    if (!toggle && !tab) return false;
    event->accept();
    QPointer<ComboBox> owner(m_owner);
    if (owner) owner->hidePopup();
    // Tab is re-sent to the owner as a fresh key press so the owner's own handling moves focus on.
    // This happens only when focus has returned to the owner.
    if (tab && owner && owner->hasFocus()) {
        QKeyEvent moveOn(QEvent::KeyPress, key, event->modifiers());
        QApplication::sendEvent(owner, &moveOn);
    }
    return true;
}

void ComboBox::ComboBoxPopup::onClosed() {
    if (!m_owner) return;
    // The owner is repainted only if one of its flags actually changed.
    const bool changed = m_owner->m_popupOpen || m_owner->m_pressed;
    m_owner->m_popupOpen = false;
    m_owner->m_pressed = false;
    if (changed) m_owner->update();
}

bool ComboBox::ComboBoxPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list) {
        if (event->type() == QEvent::KeyPress && isOpen() && handleListKey(static_cast<QKeyEvent*>(event))) return true;
        if (event->type() == QEvent::FontChange && m_owner && m_list->font() != m_owner->font())
            m_list->setFont(m_owner->font());
    }
    if (m_owner && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        const QPointF gf = static_cast<QMouseEvent*>(event)->globalPosition();
        // The floating-point global position is rounded and clamped into int range before it is
        // converted to a QPoint.
        const auto whole = [](double v) { return int(std::clamp(std::round(v), double(INT_MIN), double(INT_MAX))); };
        const QPoint g(whole(gf.x()), whole(gf.y()));
        // The point is mapped through the presentation layer into the owner's own coordinates
        // before it is tested against the box.
        const bool onBox = m_owner->rect().contains(overlay::mapFromPresentationGlobal(m_owner, g));
        const QRect surface = surfaceRect();
        const bool onSurface = surface.contains(mapFromGlobal(g));
        // The light dismiss below closes the popup; the same press must not reopen it on the box.
        if (onBox && !onSurface) m_owner->m_ignoreNextPress = true;
    }
    return Popup::eventFilter(watched, event);
}

void ComboBox::ComboBoxPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    detail::paintDropDownSurface(&painter, *this, m_shadow);
}

void ComboBox::ComboBoxPopup::onThemeChanged() {
    Popup::onThemeChanged();
    QPalette pal = palette();
    for (int g = 0; g < QPalette::NColorGroups; ++g)
        pal.setBrush(QPalette::ColorGroup(g), QPalette::Window, themeColors().bgLayer);
    setPalette(pal);
    if (m_owner) {
        m_list->setFont(m_owner->font());
        // The font may change the row height, so an open popup is refitted.
        if (isOpen()) fitToOwner();
    }
    m_list->viewport()->update();
}

}  // namespace fluent::basicinput
