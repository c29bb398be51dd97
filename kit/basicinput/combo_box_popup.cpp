/*
 * The box's drop-down is a non-modal, undimmed flyout holding a kit list view that shares the
 * box's model, root index, column and font. syncAndShow is the entry point: it binds the list,
 * selects the current row, sizes the flyout through fitToOwner and shows it. computePosition then
 * places it below or above the box, inside the window's overlay surface. A click or Return on a
 * committable row goes through commit, which closes through the box's hidePopup before it sets the
 * index and emits activated and textActivated. Any close runs onClosed, which clears the box's
 * open and press flags.
 */
#include "kit/basicinput/combo_box_popup.h"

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

#include "kit/basicinput/combo_box_item_delegate.h"
#include "kit/collections/list_view.h"
#include "kit/core/painting.h"
#include "kit/core/widget_utils.h"
#include "kit/overlay/presentation.h"
#include "kit/scrolling/scroll_bar.h"

namespace fluent::basicinput {

using fluent::collections::ListView;

ComboBox::ComboBoxPopup::ComboBoxPopup(ComboBox* owner) : Flyout(owner), owner_(owner) {
    setObjectName(QStringLiteral("ComboBoxPopup"));
    setAnimationEnabled(false);
    setPlacement(Auto);
    // Without an owner the offset falls back to 8, the box's default popupOffset.
    setAnchorOffset(owner ? owner->popupOffset() : 8);
    setModal(false);
    setDim(false);
    // Return and Enter are not close keys here; the list's event filter turns them into a commit.
    setClosePolicy(ClosePolicy(CloseOnPressOutside | CloseOnEscape));

    list_ = new ListView(this);
    list_->setObjectName(QStringLiteral("ComboBoxPopupListView"));
    list_->setBorderVisible(false);
    list_->setBackgroundVisible(false);
    list_->setProperty("fluentPreserveParentSurface", true);
    list_->viewport()->setProperty("fluentPreserveParentSurface", true);
    list_->setSelectionMode(fluent::collections::SelectionMode::Single);
    list_->setSpacing(0);
    delegate_ = new ComboBoxItemDelegate(this, owner, list_);
    list_->setItemDelegate(delegate_);
    if (owner) list_->setFont(owner->font());
    // Filtered so that Return/Enter commits and the list's font is pulled back to the box's font.
    list_->installEventFilter(this);
    list_->setAttribute(Qt::WA_MouseTracking);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // commit itself rejects rows that are disabled, unselectable or outside the box's model, root
    // or column.
    connect(list_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { commit(index); });
    connect(this, &Popup::closed, this, [this] { onClosed(); });
    onThemeChanged();
}

ComboBox::ComboBoxPopup::~ComboBoxPopup() = default;

void ComboBox::ComboBoxPopup::syncAndShow() {
    // Showing can run event handling that destroys this popup, so the guard is checked before
    // members are used afterwards.
    QPointer<ComboBoxPopup> guard(this);
    if (!owner_) return;
    list_->setModel(owner_->model());
    list_->setRootIndex(owner_->rootModelIndex());
    list_->setModelColumn(owner_->modelColumn());
    list_->setFont(owner_->font());
    // A current index of -1 gives an invalid index, so the selection model ends up with nothing
    // selected.
    const QModelIndex idx =
        owner_->model()->index(owner_->currentIndex(), owner_->modelColumn(), owner_->rootModelIndex());
    if (list_->selectionModel())
        list_->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    fitToOwner();
    // Already showing, for example when the model is replaced while open, so it is raised in place
    // instead of being reopened.
    if (isOpen() || isVisible()) {
        show();
        raise();
    } else {
        showAt(owner_);
    }
    if (!guard || !isOpen()) return;
    list_->setFocus(Qt::PopupFocusReason);
    // With no current row nothing stays selected; otherwise the current row is scrolled to the
    // middle of the list.
    if (owner_->currentIndex() < 0) {
        list_->clearSelection();
    } else {
        list_->scrollTo(idx, QAbstractItemView::PositionAtCenter);
    }
}

void ComboBox::ComboBoxPopup::fitToOwner() {
    if (!owner_) return;
    // Row height is the font height plus 16, but never below the delegate minimum; e.g. a 19 px
    // font gives 35 px rows.
    const int h = std::max(QFontMetrics(list_->font()).height() + 16, ComboBoxItemDelegate::kMinimumRowHeight);
    const int wanted = std::min(owner_->count(), kMaxVisibleRows) * h;

    QWidget* window = overlay::presentationWindow(owner_);
    const QRect surface = overlaySurfaceRect(window);
    const QRect box = overlay::presentationRect(owner_);
    // Room is the larger of the space below and the space above the box, less the popup offset and
    // 8, and at least 1; e.g. 300 below, 100 above and offset 8 give 284.
    const int avail =
        std::max(1, std::max(surface.bottom() - box.bottom(), box.top() - surface.top()) - owner_->popupOffset() - 8);
    const int listHeight = std::min(wanted, avail);

    const QFontMetrics fm(list_->font());
    int textWidth = 0;
    for (int i = 0; i < owner_->count(); ++i)
        textWidth = std::max(textWidth, fm.horizontalAdvance(owner_->itemText(i)));
    int allowance = 0;
    // When not every item fits in the rows that listHeight holds, width is reserved for the
    // vertical scroll bar, at least 4 px.
    if (owner_->count() > listHeight / h) {
        allowance = list_->fluentVerticalScrollBar() ? std::max(list_->fluentVerticalScrollBar()->thickness(), 4) : 4;
    }
    // Width is the widest of the box, the minimum content width, and the widest item text plus 54
    // plus the scroll allowance.
    const int contentWidth = std::max({owner_->width(), kMinimumContentWidth, textWidth + 54 + allowance});
    // The extra 4 px is the 2 px inset the list gets on each side below.
    const int contentHeight = listHeight + 4;
    // The widget is larger than its content by the shadow margin on every side, so the painted
    // shadow fits inside it.
    setFixedSize(contentWidth + 2 * kShadowMargin, contentHeight + 2 * kShadowMargin);
    setAnchorOffset(owner_->popupOffset());
    setAnchor(owner_);

    const QRect inner = rect().adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
    list_->setGeometry(inner.adjusted(2, 2, -2, -2));
    list_->clearMask();
    list_->doItemsLayout();
    list_->layoutScrollBars();
    // The position is only recomputed while shown; an unopened flyout is placed by showAt.
    if (isOpen() || isVisible()) move(computePosition());
}

QPoint ComboBox::ComboBoxPopup::computePosition() {
    QWidget* window = owner_ ? overlay::presentationWindow(owner_) : nullptr;
    if (!window) return Flyout::computePosition();
    const QSize content(std::max(width() - 2 * kShadowMargin, 0), std::max(height() - 2 * kShadowMargin, 0));
    const QRect box = overlay::presentationRect(owner_);
    const QRect surface = overlaySurfaceRect(window);
    const int below = surface.bottom() - box.bottom();
    const int above = box.top() - surface.top();
    // e.g. offset 8 and content height 200 need 212 px; with 150 below and 400 above, the above
    // position is chosen.
    const int need = anchorOffset() + 4 + content.height();
    const int yBelow = box.bottom() + 1 + anchorOffset();
    const int yAbove = box.top() - anchorOffset() - content.height();
    int y;
    if (below >= need) {
        y = yBelow;
    } else if (above >= need) {
        y = yAbove;
    } else {
        // Neither side fits, so the side with more room wins and the clamp below keeps the flyout
        // on the surface.
        y = above > below ? yAbove : yBelow;
    }
    int x = box.left();
    if (clampToWindow() && !surface.isEmpty()) {
        // An empty range lets the lower bound win.
        x = std::max(std::min(x, surface.right() - 3 - content.width()), surface.left() + 4);
        y = std::max(std::min(y, surface.bottom() - 3 - content.height()), surface.top() + 4);
    }
    // Converts the content's top-left to the widget's top-left by moving out by the shadow margin.
    return QPoint(x - kShadowMargin, y - kShadowMargin);
}

bool ComboBox::ComboBoxPopup::isCommittable(const QModelIndex& index) const {
    if (!owner_ || !owner_->isEnabled() || !index.isValid()) return false;
    // Only rows of the box's current model, root index and column count, so a stale index from a
    // replaced model is refused.
    if (index.model() != owner_->model() || index.parent() != owner_->rootModelIndex() ||
        index.column() != owner_->modelColumn())
        return false;
    const Qt::ItemFlags flags = index.model()->flags(index);
    return flags.testFlag(Qt::ItemIsEnabled) && flags.testFlag(Qt::ItemIsSelectable);
}

void ComboBox::ComboBoxPopup::commit(const QModelIndex& index) {
    // Both the flyout and the box must consider the popup open, so a late click after closing
    // commits nothing.
    if (!isOpen() || !owner_ || !owner_->popupOpen_ || !isCommittable(index)) return;
    QPointer<ComboBox> owner(owner_);
    // Closing can change the model or delete the box, so the row is held as a persistent index and
    // checked again after hidePopup.
    const QPersistentModelIndex held(index);
    owner->hidePopup();
    if (!owner || !held.isValid() || !isCommittable(held)) return;
    const int row = held.row();
    // The text is read before setCurrentIndex, whose signal handlers may change the items.
    const QString text = owner->itemText(row);
    owner->setCurrentIndex(row);
    if (!owner) return;
    // activated is emitted even when the chosen row was already current.
    emit owner->activated(row);
    if (owner) emit owner->textActivated(text);
}

void ComboBox::ComboBoxPopup::onClosed() {
    if (!owner_) return;
    // The repaint is only requested if a flag was actually set; hidePopup clears both flags before
    // closing, so this does not repaint a second time on that path.
    const bool changed = owner_->popupOpen_ || owner_->pressed_;
    owner_->popupOpen_ = false;
    owner_->pressed_ = false;
    if (changed) owner_->update();
}

bool ComboBox::ComboBoxPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_) {
        if (event->type() == QEvent::KeyPress && isOpen()) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                event->accept();
                commit(list_->currentIndex());
                return true;
            }
        }
        if (event->type() == QEvent::FontChange && owner_ && list_->font() != owner_->font())
            list_->setFont(owner_->font());
    }
    if (owner_ && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        const QPointF gf = static_cast<QMouseEvent*>(event)->globalPosition();
        // Rounds a global coordinate to int and clamps it to the int range so the conversion
        // cannot overflow.
        const auto whole = [](double v) { return int(std::clamp(std::round(v), double(INT_MIN), double(INT_MAX))); };
        const QPoint g(whole(gf.x()), whole(gf.y()));
        const bool onBox = owner_->rect().contains(overlay::mapFromPresentationGlobal(owner_, g));
        const QRect surface = rect().adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
        const bool onSurface = surface.contains(mapFromGlobal(g));
        // The light dismiss below closes the popup; the same press must not reopen it on the box.
        if (onBox && !onSurface) owner_->ignoreNextPress_ = true;
    }
    return Popup::eventFilter(watched, event);
}

void ComboBox::ComboBoxPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF surface = QRectF(rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
    const double r = radiusTokens().overlay;
    const ElevationSpec elevation = elevationSpec(3);
    painter.setPen(Qt::NoPen);
    // Six rings, each 1 px larger than the last and shifted 1 px down, with alpha falling from
    // opacity×0.18 at the innermost ring to one sixth of that at the outermost.
    for (int i = 0; i < 6; ++i) {
        QColor c = elevation.color;
        c.setAlphaF(std::clamp((1.0 - i / 6.0) * elevation.opacity * 0.18, 0.0, 1.0));
        painter.setBrush(c);
        painter.drawRoundedRect(surface.adjusted(-i, -i, i, i).translated(0, 1), r + i, r + i);
    }
    const ThemeColors& colors = themeColors();
    fluent::paintSurface(&painter, surface, {colors.bgLayer, colors.strokeCard, 1.0, r});
}

void ComboBox::ComboBoxPopup::onThemeChanged() {
    Popup::onThemeChanged();
    QPalette pal = palette();
    // The Window brush is set in every colour group, so disabled or inactive states do not show
    // the platform colour.
    for (int g = 0; g < QPalette::NColorGroups; ++g)
        pal.setBrush(QPalette::ColorGroup(g), QPalette::Window, themeColors().bgLayer);
    setPalette(pal);
    if (owner_) {
        list_->setFont(owner_->font());
        // An open flyout is refitted because a font change alters row height and text width.
        if (isOpen()) fitToOwner();
    }
    list_->viewport()->update();
}

}  // namespace fluent::basicinput
