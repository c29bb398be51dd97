/*
 * A QTreeView restyled for the kit. A proxy style leaves row panels and empty frames to the view's
 * own painting, an optional header label sits above the viewport through a top viewport margin,
 * and overlay scroll bars track the hidden native ones. TreeViewPrivate runs three features. An
 * indicator motion with origin, target, progress, direction and depth transition restarts on every
 * current change. An expand reveal makes drawRow clip the new subtree and shift the rows below,
 * while indexAt maps points through the same offset. Drag reorder works on a QStandardItemModel:
 * the drop target is recomputed on each move and applied on release. In multi-selection modes,
 * selection changes are mirrored into check states on subtrees and ancestors.
 */
#include "kit/collections/tree_view.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>
#include <cmath>

#include "kit/collections/drag_reorder.h"
#include "kit/collections/item_view_support.h"
#include "kit/collections/list_view.h"
#include "kit/collections/overlay_scroll_bar.h"
#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"
#include "kit/core/pixel_grid.h"
#include "kit/scrolling/overscroll_controller.h"
#include "kit/scrolling/scroll_bar.h"

namespace fluent::collections {

namespace {

// The delegate owns the whole row: no style row panel and no frame.
class DelegateOwnedRowStyle : public QProxyStyle {
public:
    // With no base style given, QProxyStyle wraps the application style.
    DelegateOwnedRowStyle() : QProxyStyle(nullptr) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_PanelItemViewRow) return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* frame = qobject_cast<const QFrame*>(widget);
        // Only NoFrame frames skip drawing; any other frame shape is still drawn by the wrapped
        // style.
        if (element == CE_ShapedFrame && frame && frame->frameShape() == QFrame::NoFrame) return;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

}  // namespace

// All private state of TreeView: theme flags, the header and overlay bars, check-sync state, the
// indicator motion and expand reveal, and the drag-reorder state.
class TreeViewPrivate {
public:
    explicit TreeViewPrivate(TreeView* view) : q(view) {}

    // The header height plus 8 when shown, or 2 otherwise. It serves as the top viewport margin,
    // and layoutHeader uses the same plus-8 height.
    int headerMargin() const { return header->isVisibleTo(q) ? header->sizeHint().height() + 8 : 2; }
    void layoutHeader();
    void syncVerticalScrollBar();
    void syncHorizontalScrollBar();
    void hideNativeBars();

    // Check states mirrored from the selection.
    bool isCheckableRow(const QModelIndex& index) const;
    void syncCheckStatesFromSelection(const QItemSelection& selected, const QItemSelection& deselected);
    void setCheckStateRecursive(const QModelIndex& index, Qt::CheckState state);
    void setRowCheckState(const QModelIndex& index, Qt::CheckState state);
    Qt::CheckState aggregateChildCheckState(const QModelIndex& parent) const;
    void updateAncestorCheckStates(const QModelIndex& index);

    TreeView* q;
    // The kit's selection mode, applied to the base view by applySelectionMode. Default is Single.
    collections::SelectionMode selectionMode = collections::SelectionMode::Single;
    Typography::FontRole fontRole = Typography::FontRole::Body;
    bool viewportHovered = false;
    bool horizontalBarEnabled = true;
    bool borderVisible = true;
    bool backgroundVisible = true;
    QString headerText;
    QString placeholderText;
    QLabel* header = nullptr;
    fluent::scrolling::ScrollBar* vBar = nullptr;
    fluent::scrolling::ScrollBar* hBar = nullptr;
    fluent::scrolling::OverscrollController* overscroll = nullptr;
    // A re-entry guard. setRowCheckState changes the selection, which calls selectionChanged and
    // thus syncCheckStatesFromSelection again.
    bool syncingChecks = false;

    // Drag reorder.
    void updateDropTarget(const QPoint& point);
    QPixmap createDragPixmap(const QModelIndex& index) const;
    void paintDrag(QPainter* painter) const;
    void endDrag();
    bool isInSubtreeOf(QModelIndex index, const QModelIndex& ancestor) const;

    // Indicator motion and the reveal of an expanded subtree.
    static int indexDepth(QModelIndex index);
    bool isIndexShown(const QModelIndex& index) const;
    TreeView::IndicatorVerticalDirection indicatorDirection(const QModelIndex& from, const QModelIndex& to) const;
    void setProgress(double value);
    void setDirection(TreeView::IndicatorVerticalDirection value);
    void setTransition(TreeView::IndicatorHierarchyTransition value);
    QRect indicatorDirtyRect() const;
    void updateIndicatorMotion(const QModelIndex& current, const QModelIndex& previous);
    void resetIndicatorMotion();
    void handleCollapsed(const QModelIndex& index);
    void startExpandAnimation(const QModelIndex& index);
    double expandedSubtreeHeight(const QModelIndex& index) const;
    void finishExpandAnimation();
    // The reveal counts only while a parent is recorded and the animation is running. Both drawRow
    // and indexAt test this.
    bool revealing() const {
        return animatedParent.isValid() && expandAnimation->state() == QAbstractAnimation::Running;
    }
    // The animation value is clamped to 0..1 before it is used as the revealed fraction.
    double revealValue() const { return std::clamp(expandAnimation->currentValue().toDouble(), 0.0, 1.0); }

    // The row the indicator moves away from; invalid when there is no motion.
    QPersistentModelIndex motionOrigin;
    // The row the indicator rests on, the current index once it is shown.
    QPersistentModelIndex motionTarget;
    // 0 at the start of a motion and 1 at rest.
    double progress = 1.0;
    TreeView::IndicatorVerticalDirection direction = TreeView::IndicatorVerticalDirection::None;
    TreeView::IndicatorHierarchyTransition transition = TreeView::IndicatorHierarchyTransition::None;
    bool motionAnimationEnabled = true;
    QVariantAnimation* indicatorAnimation = nullptr;
    // The row whose subtree is being revealed. subtreeHeight is that subtree's total shown height
    // in pixels, measured when the reveal starts.
    QPersistentModelIndex animatedParent;
    double subtreeHeight = 0.0;
    QVariantAnimation* expandAnimation = nullptr;
    QList<QMetaObject::Connection> modelConnections;

    bool canReorderItems = false;
    // Set on press when reordering is on. dragging becomes true only after the cursor moves past
    // the drag distance.
    QPersistentModelIndex dragSource;
    QPoint pressPos;
    QPoint cursorPos;
    bool dragging = false;
    QPixmap dragImage;
    TreeView::DropMode dropMode = TreeView::DropMode::None;
    // Between drops use dropParent and dropRow. Onto drops use dropOnto. updateDropTarget resets
    // all three on every call.
    QPersistentModelIndex dropParent;
    int dropRow = -1;
    QPersistentModelIndex dropOnto;
};

// Counts ancestors, so a top-level row has depth 0.
int TreeViewPrivate::indexDepth(QModelIndex index) {
    int depth = 0;
    for (index = index.parent(); index.isValid(); index = index.parent()) ++depth;
    return depth;
}

// Every row on the path must be unhidden and every ancestor expanded. The row itself need not be
// expanded. An index from another model is never shown.
bool TreeViewPrivate::isIndexShown(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != q->model()) return false;
    for (QModelIndex i = index; i.isValid(); i = i.parent()) {
        if (q->isRowHidden(i.row(), i.parent())) return false;
        if (i != index && !q->isExpanded(i)) return false;
    }
    return true;
}

// Prefers screen geometry. When the centres match or a rect is empty, it walks indexBelow and then
// indexAbove for up to 10000 steps, and returns None if neither walk reaches the target.
TreeView::IndicatorVerticalDirection TreeViewPrivate::indicatorDirection(const QModelIndex& from,
                                                                         const QModelIndex& to) const {
    using Direction = TreeView::IndicatorVerticalDirection;
    if (!from.isValid() || !to.isValid() || from == to) return Direction::None;
    const QRect a = q->visualRect(from);
    const QRect b = q->visualRect(to);
    if (!a.isEmpty() && !b.isEmpty() && a.center().y() != b.center().y())
        return a.center().y() < b.center().y() ? Direction::Down : Direction::Up;
    QModelIndex walk = from;
    for (int i = 0; i < 10000 && walk.isValid(); ++i) {
        walk = q->indexBelow(walk);
        if (walk == to) return Direction::Down;
    }
    walk = from;
    for (int i = 0; i < 10000 && walk.isValid(); ++i) {
        walk = q->indexAbove(walk);
        if (walk == to) return Direction::Up;
    }
    return Direction::None;
}

void TreeViewPrivate::setProgress(double value) {
    value = std::clamp(value, 0.0, 1.0);
    // Adding 1 to both sides lets qFuzzyCompare work near 0, where it fails on raw values.
    // Unchanged values emit nothing.
    if (qFuzzyCompare(progress + 1.0, value + 1.0)) return;
    progress = value;
    emit q->indicatorMotionProgressChanged();
}

void TreeViewPrivate::setDirection(TreeView::IndicatorVerticalDirection value) {
    if (value == direction) return;
    direction = value;
    emit q->indicatorMotionDirectionChanged();
}

void TreeViewPrivate::setTransition(TreeView::IndicatorHierarchyTransition value) {
    if (value == transition) return;
    transition = value;
    emit q->indicatorHierarchyTransitionChanged();
}

// With the background hidden, the whole viewport repaints. Otherwise only a full-width band
// covering origin and target with 2 px margins repaints. Origin at top 40 and target at top 120,
// each 32 px tall, give y 38 and height 116.
QRect TreeViewPrivate::indicatorDirtyRect() const {
    const QRect all = q->viewport()->rect();
    if (!backgroundVisible) return all;
    QRect band;
    for (const QPersistentModelIndex& index : {motionTarget, motionOrigin})
        if (index.isValid()) band |= q->visualRect(index);
    if (band.isEmpty()) return all;
    return QRect(0, band.top() - 2, q->viewport()->width(), band.height() + 4);
}

// Restarts the indicator motion toward the new current row. An unshown current row clears the
// motion.
void TreeViewPrivate::updateIndicatorMotion(const QModelIndex& current, const QModelIndex& previous) {
    using Transition = TreeView::IndicatorHierarchyTransition;
    if (!isIndexShown(current)) {
        resetIndicatorMotion();
        return;
    }
    // The same target again leaves a running motion alone rather than restarting it.
    if (motionTarget.isValid() && motionTarget == current) return;
    // A motion in progress starts from its old target, not from the row Qt reports as previous.
    QModelIndex from = motionTarget;
    if (!from.isValid() && previous.isValid()) from = previous;
    TreeView::IndicatorVerticalDirection newDirection = TreeView::IndicatorVerticalDirection::None;
    Transition newTransition = Transition::None;
    if (from.isValid() && isIndexShown(from)) {
        newDirection = indicatorDirection(from, current);
        if (from != current) {
            const int a = indexDepth(from);
            const int b = indexDepth(current);
            // Depth 0 to 1 is Inward, 2 to 1 is Outward, equal depths are SameLevel.
            newTransition = a < b ? Transition::Inward : b < a ? Transition::Outward : Transition::SameLevel;
        }
        motionOrigin = from;
    } else {
        // An origin that is not shown gives no animation. The indicator appears at the target with
        // progress 1.
        motionOrigin = QPersistentModelIndex();
    }
    motionTarget = current;
    setDirection(newDirection);
    setTransition(newTransition);
    // Stopped before restarting, so the new start value and duration take effect.
    indicatorAnimation->stop();
    if (motionOrigin.isValid() && motionAnimationEnabled) {
        setProgress(0.0);
        indicatorAnimation->setStartValue(0.0);
        indicatorAnimation->setEndValue(1.0);
        startAnimation(indicatorAnimation, q->motionTokens().normalDuration, motionAnimationEnabled,
                       QAbstractAnimation::KeepWhenStopped);
    } else {
        setProgress(1.0);
        q->viewport()->update();
    }
}

// Returns to rest: no origin or target, None direction and transition, and progress 1.
void TreeViewPrivate::resetIndicatorMotion() {
    if (indicatorAnimation) indicatorAnimation->stop();
    motionOrigin = QPersistentModelIndex();
    motionTarget = QPersistentModelIndex();
    setDirection(TreeView::IndicatorVerticalDirection::None);
    setTransition(TreeView::IndicatorHierarchyTransition::None);
    setProgress(1.0);
    q->viewport()->update();
}

// Collapsing the revealing parent or one of its ancestors ends the reveal, since isInSubtreeOf
// also counts the row itself. A target inside the collapsed subtree resets everything. An origin
// inside it is dropped, and the indicator snaps to its target.
void TreeViewPrivate::handleCollapsed(const QModelIndex& index) {
    if (animatedParent.isValid() && isInSubtreeOf(animatedParent, index)) finishExpandAnimation();
    if (motionTarget.isValid() && motionTarget != index && isInSubtreeOf(motionTarget, index)) {
        resetIndicatorMotion();
        return;
    }
    if (motionOrigin.isValid() && motionOrigin != index && isInSubtreeOf(motionOrigin, index)) {
        indicatorAnimation->stop();
        motionOrigin = QPersistentModelIndex();
        setDirection(TreeView::IndicatorVerticalDirection::None);
        setTransition(TreeView::IndicatorHierarchyTransition::None);
        setProgress(1.0);
        q->viewport()->update();
    }
}

// Sums the heights of the shown rows below the parent that are still its descendants. An empty
// visual rect falls back to the index size hint, then the row size hint, then the font height. A
// collapsed or invalid parent gives 0.
double TreeViewPrivate::expandedSubtreeHeight(const QModelIndex& index) const {
    if (!index.isValid() || !q->isExpanded(index)) return 0.0;
    double height = 0.0;
    for (QModelIndex row = q->indexBelow(index); row.isValid() && isInSubtreeOf(row, index) && row != index;
         row = q->indexBelow(row)) {
        int h = q->visualRect(row).height();
        if (h < 1) h = q->sizeHintForIndex(row).height();
        if (h < 1) h = q->sizeHintForRow(row.row());
        if (h < 1) h = QFontMetrics(q->font()).height();
        height += std::max(0, h);
    }
    return height;
}

void TreeViewPrivate::startExpandAnimation(const QModelIndex& index) {
    if (!index.isValid()) return;
    if (!q->isVisible()) {
        finishExpandAnimation();
        return;
    }
    double start = 0.0;
    if (animatedParent == index && expandAnimation->state() == QAbstractAnimation::Running) start = revealValue();
    expandAnimation->stop();
    animatedParent = index;
    subtreeHeight = expandedSubtreeHeight(index);
    int duration = int(std::round((1.0 - start) * 150.0));
    // A run of 0 or 1 ms is set to 1 ms.
    if (duration < 2) duration = 1;
    if (subtreeHeight > 0) {
        expandAnimation->setStartValue(start);
        expandAnimation->setEndValue(1.0);
        startAnimation(expandAnimation, duration, true, QAbstractAnimation::KeepWhenStopped);
        q->viewport()->update();
    } else {
        finishExpandAnimation();
    }
}

// Clears the reveal so drawRow and indexAt return to the plain layout, then repaints.
void TreeViewPrivate::finishExpandAnimation() {
    if (expandAnimation) expandAnimation->stop();
    animatedParent = QPersistentModelIndex();
    subtreeHeight = 0.0;
    q->viewport()->update();
}

// Walks up from index through its parents, so the row itself also counts as inside its own
// subtree.
bool TreeViewPrivate::isInSubtreeOf(QModelIndex index, const QModelIndex& ancestor) const {
    for (; index.isValid(); index = index.parent())
        if (index == ancestor) return true;
    return false;
}

void TreeViewPrivate::updateDropTarget(const QPoint& point) {
    // Everything resets first, so any early return leaves DropMode None.
    dropMode = TreeView::DropMode::None;
    dropParent = QPersistentModelIndex();
    dropRow = -1;
    dropOnto = QPersistentModelIndex();
    if (!q->model()) return;
    const QModelIndex target = q->indexAt(point);
    // A point below all rows appends at the end of the top level.
    if (!target.isValid()) {
        dropMode = TreeView::DropMode::Between;
        dropRow = q->model()->rowCount();
        return;
    }
    // A row never lands on itself or inside its own subtree.
    if (isInSubtreeOf(target, dragSource)) return;
    const QRect r = q->visualRect(target);
    const int height = r.height();
    // A zero-height row gives no target.
    if (height < 1) return;
    const int y = point.y() - r.top();
    // The top quarter drops before the row, the middle half onto it, the bottom quarter after it.
    // For a 32 px row: y under 8 is before, 8 to 24 is onto, over 24 is after.
    if (y < height / 4) {
        dropMode = TreeView::DropMode::Between;
        dropParent = target.parent();
        dropRow = target.row();
    } else if (y <= height * 3 / 4) {
        dropMode = TreeView::DropMode::Onto;
        dropOnto = target;
    } else {
        dropMode = TreeView::DropMode::Between;
        dropParent = target.parent();
        dropRow = target.row() + 1;
    }
}

// Renders the source row with hover cleared and selected forced, using QTreeView's visualRect
// directly. A transparent pixmap stands in when rendering fails. The image is scaled to 75 %, so a
// 200x32 row becomes 150x24 logical pixels at the device ratio.
QPixmap TreeViewPrivate::createDragPixmap(const QModelIndex& index) const {
    if (!index.isValid() || !q->model()) return QPixmap();
    const QRect r = q->QTreeView::visualRect(index);
    if (r.isEmpty()) return QPixmap();
    QStyleOptionViewItem option;
    q->initViewItemOption(&option);
    option.rect = r;
    option.state &= ~QStyle::State_MouseOver;
    option.state |= QStyle::State_Selected | QStyle::State_Enabled;
    const double ratio = q->devicePixelRatioF();
    QPixmap full = detail::renderItemPixmap(q->itemDelegate(), option, index, ratio);
    if (full.isNull()) {
        full = QPixmap(detail::scaledSize(r.size(), ratio));
        full.setDevicePixelRatio(ratio);
        full.fill(Qt::transparent);
    }
    const QSize reduced(int(std::round(r.width() * 0.75)), int(std::round(r.height() * 0.75)));
    QPixmap image = full.scaled(detail::scaledSize(reduced, ratio), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(ratio);
    return image;
}

void TreeViewPrivate::paintDrag(QPainter* painter) const {
    const QColor accent = q->themeColors().accentDefault;
    // An Onto drop highlights the target row with an accent outline and a 12 % accent fill.
    if (dropMode == TreeView::DropMode::Onto && dropOnto.isValid()) {
        const QRect r = q->visualRect(dropOnto);
        if (!r.isEmpty()) {
            QColor fill = accent;
            fill.setAlphaF(0.12f);
            painter->save();
            painter->setPen(QPen(accent, 2, Qt::SolidLine));
            painter->setBrush(fill);
            painter->drawRoundedRect(QRectF(r).adjusted(1, 0, -1, 0), 4, 4);
            painter->restore();
        }
    } else if (dropMode == TreeView::DropMode::Between && dropRow >= 0 && q->model()) {
        const int count = q->model()->rowCount(dropParent);
        // The Between marker sits at the top of the row at dropRow, or just below the parent's
        // last row when dropRow equals the row count.
        const int y = dropRow < count ? q->visualRect(q->model()->index(dropRow, 0, dropParent)).top()
                                      : q->visualRect(q->model()->index(count - 1, 0, dropParent)).bottom() + 1;
        detail::paintDropMarker(painter, QPointF(12, y), QPointF(q->viewport()->width() - 12, y), accent);
    }
    // The drag image follows the cursor, 8 px to its right and roughly centred on it vertically,
    // at 85 % opacity.
    if (!dragImage.isNull()) {
        const int h = int(std::round(dragImage.height() / dragImage.devicePixelRatio()));
        painter->save();
        painter->setOpacity(0.85);
        painter->drawPixmap(QPoint(cursorPos.x() + 8, cursorPos.y() - h / 2 + 4), dragImage);
        painter->restore();
    }
}

// Clears every drag field and repaints, removing the marker and restoring the source row's
// opacity.
void TreeViewPrivate::endDrag() {
    dragging = false;
    dragSource = QPersistentModelIndex();
    dropParent = QPersistentModelIndex();
    dropOnto = QPersistentModelIndex();
    dropMode = TreeView::DropMode::None;
    dropRow = -1;
    dragImage = QPixmap();
    q->viewport()->update();
}

void TreeViewPrivate::layoutHeader() {
    // The header spans the widget's width at the top, over the area the top viewport margin leaves
    // free.
    if (!header->isVisibleTo(q)) return;
    header->setGeometry(0, 0, q->width(), header->sizeHint().height() + 8);
    header->raise();
}

void TreeViewPrivate::hideNativeBars() {
    for (QScrollBar* native : {q->horizontalScrollBar(), q->verticalScrollBar()}) {
        // The native bars are kept off screen even if the scroll area shows them again. They still
        // hold the ranges the overlay bars follow.
        native->setAttribute(Qt::WA_DontShowOnScreen);
        native->hide();
    }
}

void TreeViewPrivate::syncVerticalScrollBar() {
    hideNativeBars();
    // Stops when there is no bar or the sync helper returns false. Otherwise the bar is placed 5
    // px below the header, or 4 px from the top, and 3 px in from the right and bottom.
    if (!vBar || !detail::syncOverlayScrollBar(vBar, q->verticalScrollBar())) return;
    const QRect r = q->rect();
    const int top = header->isVisibleTo(q) ? header->geometry().bottom() + 5 : r.top() + 4;
    const int height = r.bottom() - top - 3;
    vBar->setGeometry(r.right() - vBar->thickness() - 3, top, vBar->thickness(), height > 0 ? height : 0);
    vBar->raise();
}

void TreeViewPrivate::syncHorizontalScrollBar() {
    hideNativeBars();
    if (!hBar) return;
    // A disabled horizontal bar stays hidden whatever the range.
    if (!horizontalBarEnabled) {
        hBar->hide();
        return;
    }
    if (!detail::syncOverlayScrollBar(hBar, q->horizontalScrollBar())) return;
    const QRect r = q->rect();
    const int width = r.width() - 8;
    hBar->setGeometry(r.left() + 4, r.bottom() - hBar->thickness() - 3, width >= 1 ? width : 0, hBar->thickness());
    hBar->raise();
}

// Checks are mirrored only in Multiple and Extended modes, only in column 0 of this model, and
// only for user-checkable items that carry a check state.
bool TreeViewPrivate::isCheckableRow(const QModelIndex& index) const {
    if (selectionMode != collections::SelectionMode::Multiple && selectionMode != collections::SelectionMode::Extended)
        return false;
    if (!index.isValid() || index.column() != 0 || index.model() != q->model()) return false;
    return index.flags().testFlag(Qt::ItemIsUserCheckable) && index.data(Qt::CheckStateRole).isValid();
}

void TreeViewPrivate::syncCheckStatesFromSelection(const QItemSelection& selected, const QItemSelection& deselected) {
    const bool multi =
        selectionMode == collections::SelectionMode::Multiple || selectionMode == collections::SelectionMode::Extended;
    // Deselected rows are unchecked before selected rows are checked. Each change also recomputes
    // that row's ancestors.
    if (syncingChecks || !multi || !q->model() || !q->selectionModel()) return;
    syncingChecks = true;
    for (const QModelIndex& index : deselected.indexes()) {
        if (!isCheckableRow(index)) continue;
        setCheckStateRecursive(index, Qt::Unchecked);
        updateAncestorCheckStates(index);
    }
    for (const QModelIndex& index : selected.indexes()) {
        if (!isCheckableRow(index)) continue;
        setCheckStateRecursive(index, Qt::Checked);
        updateAncestorCheckStates(index);
    }
    syncingChecks = false;
    q->viewport()->update();
}

// Recursion stops at the first non-checkable row, so checkable rows beneath a non-checkable child
// are left as they are.
void TreeViewPrivate::setCheckStateRecursive(const QModelIndex& index, Qt::CheckState state) {
    if (!isCheckableRow(index)) return;
    setRowCheckState(index, state);
    const int rows = q->model()->rowCount(index);
    for (int row = 0; row < rows; ++row) setCheckStateRecursive(q->model()->index(row, 0, index), state);
}

void TreeViewPrivate::setRowCheckState(const QModelIndex& index, Qt::CheckState state) {
    if (!isCheckableRow(index)) return;
    // The model is written only when the state actually changes.
    if (index.data(Qt::CheckStateRole).toInt() != int(state))
        q->model()->setData(index, int(state), Qt::CheckStateRole);
    QItemSelectionModel* sm = q->selectionModel();
    if (!sm) return;
    using SM = QItemSelectionModel;
    // The selection follows the check state. Checked also makes the row current without changing
    // the selection again. These calls re-enter selectionChanged, which syncingChecks guards.
    if (state == Qt::Checked) {
        sm->select(index, SM::Select | SM::Rows);
        sm->setCurrentIndex(index, SM::NoUpdate);
    } else {
        sm->select(index, SM::Deselect | SM::Rows);
    }
}

// Non-checkable children are ignored, and a parent with none gets PartiallyChecked. A partially
// checked child counts as both checked and unchecked. Checked and Checked give Checked, while
// Checked and Unchecked give PartiallyChecked.
Qt::CheckState TreeViewPrivate::aggregateChildCheckState(const QModelIndex& parent) const {
    bool anyChecked = false;
    bool anyUnchecked = false;
    bool any = false;
    const int rows = q->model()->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = q->model()->index(row, 0, parent);
        if (!isCheckableRow(child)) continue;
        any = true;
        const int state = child.data(Qt::CheckStateRole).toInt();
        anyChecked |= state != Qt::Unchecked;
        anyUnchecked |= state != Qt::Checked;
    }
    if (!any || (anyChecked && anyUnchecked)) return Qt::PartiallyChecked;
    return anyChecked ? Qt::Checked : Qt::Unchecked;
}

void TreeViewPrivate::updateAncestorCheckStates(const QModelIndex& index) {
    for (QModelIndex ancestor = index.parent(); ancestor.isValid(); ancestor = ancestor.parent()) {
        // A non-checkable ancestor is skipped, but the walk continues up to the root.
        if (isCheckableRow(ancestor)) setRowCheckState(ancestor, aggregateChildCheckState(ancestor));
    }
}

// ---- the view -----------------------------------------------------------------

TreeView::TreeView(QWidget* parent) : QTreeView(parent), d(std::make_unique<TreeViewPrivate>(this)) {
    // setStyle does not take ownership, so parenting the proxy style to the view ties its lifetime
    // to the view.
    auto* rowStyle = new DelegateOwnedRowStyle;
    rowStyle->setParent(this);
    setStyle(rowStyle);
    setFrameStyle(0);
    // The native bars stay off; overlay bars take their place.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_MouseTracking);
    setIndentation(16);
    setItemsExpandable(true);
    setRootIsDecorated(false);
    // Qt's built-in expand animation stays off because the reveal is drawn here. Branches are not
    // decorated and double-click does not expand.
    setAnimated(false);
    setExpandsOnDoubleClick(false);
    setHeaderHidden(true);
    // The base view starts in single-row selection to match the Single default, until
    // setSelectionMode applies another mode.
    QAbstractItemView::setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    connect(this, &QAbstractItemView::pressed, this, &TreeView::itemPressed);
    connect(this, &QAbstractItemView::clicked, this, &TreeView::itemClicked);

    d->header = new QLabel(this);
    d->header->setObjectName(QStringLiteral("fluentTreeViewHeader"));
    d->header->setIndent(12);
    d->header->hide();

    // Each overlay bar follows its native bar and resyncs whenever the native range changes.
    d->vBar = detail::createOverlayScrollBar(Qt::Vertical, this, verticalScrollBar(),
                                             QStringLiteral("fluentTreeViewVScrollBar"));
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { d->syncVerticalScrollBar(); });
    d->hBar = detail::createOverlayScrollBar(Qt::Horizontal, this, horizontalScrollBar(),
                                             QStringLiteral("fluentTreeViewHScrollBar"));
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { d->syncHorizontalScrollBar(); });

    // Wheel events go through the overscroll controller, which falls back to QAbstractScrollArea's
    // handler, skipping QTreeView's.
    d->overscroll = detail::createVerticalOverscroll(
        this, kWheelStep, [this](QWheelEvent* event) { QAbstractScrollArea::wheelEvent(event); });

    const MotionTokens motion = motionTokens();
    d->indicatorAnimation = new QVariantAnimation(this);
    d->indicatorAnimation->setStartValue(0.0);
    d->indicatorAnimation->setEndValue(1.0);
    d->indicatorAnimation->setDuration(motion.normalDuration);
    d->indicatorAnimation->setEasingCurve(motion.easeOutCubic);
    // Each step updates progress and repaints only the band around origin and target.
    connect(d->indicatorAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        d->setProgress(value.toDouble());
        viewport()->update(d->indicatorDirtyRect());
    });
    connect(d->indicatorAnimation, &QVariantAnimation::finished, this, [this] {
        d->setProgress(1.0);
        viewport()->update(d->indicatorDirtyRect());
    });
    d->expandAnimation = new QVariantAnimation(this);
    // 150 ms, the same full-run length startExpandAnimation scales from.
    d->expandAnimation->setDuration(150);
    d->expandAnimation->setEasingCurve(motion.easeInOutSine);
    d->expandAnimation->setEndValue(1.0);
    connect(d->expandAnimation, &QVariantAnimation::valueChanged, this, [this] { viewport()->update(); });
    connect(d->expandAnimation, &QVariantAnimation::finished, this, [this] { d->finishExpandAnimation(); });
    // Expanding starts the reveal; collapsing runs handleCollapsed.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) { d->startExpandAnimation(index); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) { d->handleCollapsed(index); });

    // Initial placement; showEvent and resizeEvent sync the bars again later.
    d->syncVerticalScrollBar();
    d->syncHorizontalScrollBar();
    applyTheme();
}

TreeView::~TreeView() {
    // Signals are blocked so teardown emits no property signals. Animations stop, and model
    // connections are cut before the model is cleared.
    blockSignals(true);
    d->indicatorAnimation->stop();
    d->expandAnimation->stop();
    for (const QMetaObject::Connection& c : std::as_const(d->modelConnections)) disconnect(c);
    d->modelConnections.clear();
    setItemDelegate(nullptr);
    QTreeView::setModel(nullptr);
}

collections::SelectionMode TreeView::selectionMode() const {
    return d->selectionMode;
}
Typography::FontRole TreeView::fontRole() const {
    return d->fontRole;
}
bool TreeView::viewportHovered() const {
    return d->viewportHovered;
}
bool TreeView::horizontalFluentScrollBarEnabled() const {
    return d->horizontalBarEnabled;
}
bool TreeView::borderVisible() const {
    return d->borderVisible;
}
bool TreeView::backgroundVisible() const {
    return d->backgroundVisible;
}
QString TreeView::headerText() const {
    return d->headerText;
}
QString TreeView::placeholderText() const {
    return d->placeholderText;
}
bool TreeView::scrollChainingEnabled() const {
    return d->overscroll->scrollChainingEnabled();
}
bool TreeView::overscrollEnabled() const {
    return d->overscroll->overscrollEnabled();
}
fluent::scrolling::ScrollBar* TreeView::fluentVerticalScrollBar() const {
    return d->vBar;
}
fluent::scrolling::ScrollBar* TreeView::fluentHorizontalScrollBar() const {
    return d->hBar;
}

void TreeView::setSelectionMode(collections::SelectionMode mode) {
    if (mode == d->selectionMode) return;
    d->selectionMode = mode;
    // applySelectionMode carries the kit mode over to the base view.
    detail::applySelectionMode(this, mode);
    emit selectionModeChanged();
}

void TreeView::setFontRole(Typography::FontRole role) {
    if (role == d->fontRole) return;
    d->fontRole = role;
    applyTheme();
    emit fontRoleChanged();
}

void TreeView::setHorizontalFluentScrollBarEnabled(bool enabled) {
    if (enabled == d->horizontalBarEnabled) return;
    d->horizontalBarEnabled = enabled;
    // Hidden at once, before the sync, which also keeps a disabled bar hidden.
    if (!enabled) d->hBar->hide();
    d->syncHorizontalScrollBar();
}

void TreeView::setBorderVisible(bool visible) {
    if (visible == d->borderVisible) return;
    d->borderVisible = visible;
    update();
    viewport()->update();
    emit borderVisibleChanged();
}

void TreeView::setBackgroundVisible(bool visible) {
    if (visible == d->backgroundVisible) return;
    d->backgroundVisible = visible;
    viewport()->update();
    emit backgroundVisibleChanged();
}

void TreeView::setHeaderText(const QString& text) {
    if (text == d->headerText) return;
    d->headerText = text;
    d->header->setText(text);
    // The header shows only with non-empty text. applyTheme then resets the top margin to match.
    d->header->setVisible(!text.isEmpty());
    applyTheme();
    emit headerTextChanged();
}

void TreeView::setPlaceholderText(const QString& text) {
    if (text == d->placeholderText) return;
    d->placeholderText = text;
    viewport()->update();
    emit placeholderTextChanged();
}

double TreeView::indicatorMotionProgress() const {
    return d->progress;
}

TreeView::IndicatorVerticalDirection TreeView::indicatorMotionDirection() const {
    return d->direction;
}

TreeView::IndicatorHierarchyTransition TreeView::indicatorHierarchyTransition() const {
    return d->transition;
}

bool TreeView::indicatorMotionAnimationEnabled() const {
    return d->motionAnimationEnabled;
}

void TreeView::setIndicatorMotionAnimationEnabled(bool enabled) {
    if (enabled == d->motionAnimationEnabled) return;
    d->motionAnimationEnabled = enabled;
    // Turning animation off ends a running motion at progress 1.
    if (!enabled) {
        d->indicatorAnimation->stop();
        d->setProgress(1.0);
        viewport()->update();
    }
    emit indicatorMotionAnimationEnabledChanged();
}

QModelIndex TreeView::motionOriginForTesting() const {
    return d->motionOrigin;
}

QVariantAnimation* TreeView::expandAnimationForTesting() const {
    return d->expandAnimation;
}

void TreeView::setModel(QAbstractItemModel* newModel) {
    // Old connections, the indicator motion and the reveal are cleared before the switch.
    for (const QMetaObject::Connection& c : std::as_const(d->modelConnections)) disconnect(c);
    d->modelConnections.clear();
    d->resetIndicatorMotion();
    d->finishExpandAnimation();
    QTreeView::setModel(newModel);
    if (!newModel) return;
    // Resets and row removals reset the indicator, because its persistent rows could vanish.
    const auto reset = [this] { d->resetIndicatorMotion(); };
    d->modelConnections << connect(newModel, &QAbstractItemModel::modelAboutToBeReset, this, reset)
                        << connect(newModel, &QAbstractItemModel::modelReset, this, reset)
                        << connect(newModel, &QAbstractItemModel::rowsAboutToBeRemoved, this, reset);
}

void TreeView::setSelectionModel(QItemSelectionModel* selectionModel) {
    // The indicator is reset before the selection model changes.
    d->resetIndicatorMotion();
    QTreeView::setSelectionModel(selectionModel);
}

void TreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The base handler runs first, so the new current index is in place before the motion starts.
    QTreeView::currentChanged(current, previous);
    d->updateIndicatorMotion(current, previous);
}

QModelIndex TreeView::indexAt(const QPoint& point) const {
    QPoint p = point;
    // During a reveal, rows below the reveal line are drawn higher by hidden = (1 - c) *
    // subtreeHeight, so points below the line move down by that amount to hit the row actually
    // drawn there. With subtreeHeight 96 and c 0.25, hidden is 72, and a point at y 200 below the
    // line maps to 272.
    if (d->revealing() && d->subtreeHeight > 0) {
        const QRect parentRect = visualRect(d->animatedParent);
        if (!parentRect.isEmpty()) {
            const double c = d->revealValue();
            const double hidden = (1.0 - c) * d->subtreeHeight;
            if (p.y() >= d->subtreeHeight * c + parentRect.bottom() + 1 && hidden > 0)
                p.setY(int(std::round(hidden + p.y())));
        }
    }
    return QTreeView::indexAt(p);
}

bool TreeView::canReorderItems() const {
    return d->canReorderItems;
}

TreeView::DropMode TreeView::dropModeForTesting() const {
    return d->dropMode;
}

QModelIndex TreeView::dropParentForTesting() const {
    return d->dropParent;
}

int TreeView::dropRowForTesting() const {
    return d->dropRow;
}

QModelIndex TreeView::dropOntoForTesting() const {
    return d->dropOnto;
}

QPixmap TreeView::dragPixmapForTesting() const {
    return d->dragImage;
}

void TreeView::setCanReorderItems(bool enabled) {
    if (enabled == d->canReorderItems) return;
    d->canReorderItems = enabled;
    emit canReorderItemsChanged();
}

void TreeView::setScrollChainingEnabled(bool enabled) {
    if (enabled == d->overscroll->scrollChainingEnabled()) return;
    d->overscroll->setScrollChainingEnabled(enabled);
    emit scrollChainingEnabledChanged();
}

void TreeView::setOverscrollEnabled(bool enabled) {
    if (enabled == d->overscroll->overscrollEnabled()) return;
    d->overscroll->setOverscrollEnabled(enabled);
    emit overscrollEnabledChanged();
}

void TreeView::onThemeChanged() {
    applyTheme();
}

void TreeView::applyTheme() {
    const ThemeColors& colors = themeColors();
    // The palette and font come from the theme. The header may change height, so the top margin
    // and header geometry are recomputed.
    detail::applyItemViewPalette(this, colors, typographyFont(typography(d->fontRole)));
    detail::styleHeaderLabel(d->header, typographyFont(typography(Typography::FontRole::Subtitle)), colors.textPrimary);
    setViewportMargins(0, d->headerMargin(), 0, 0);
    d->layoutHeader();
    update();
}

void TreeView::resizeEvent(QResizeEvent* event) {
    // QAbstractItemView's handler is called directly. The margin, bars and header then follow the
    // new size.
    QAbstractItemView::resizeEvent(event);
    setViewportMargins(0, d->headerMargin(), 0, 0);
    d->syncVerticalScrollBar();
    d->syncHorizontalScrollBar();
    d->layoutHeader();
}

void TreeView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setViewportMargins(0, d->headerMargin(), 0, 0);
    d->layoutHeader();
    // Deferred to the next event loop turn, so the layout is done before scrolling to the current
    // row and syncing the bars.
    QTimer::singleShot(0, this, [this] {
        if (currentIndex().isValid()) scrollTo(currentIndex(), QAbstractItemView::EnsureVisible);
        d->syncVerticalScrollBar();
        d->syncHorizontalScrollBar();
    });
}

void TreeView::enterEvent(QEnterEvent* event) {
    // Emits only on a real change of hover state.
    if (!d->viewportHovered) {
        d->viewportHovered = true;
        emit viewportHoveredChanged();
    }
    QWidget::enterEvent(event);
}

void TreeView::leaveEvent(QEvent* event) {
    if (d->viewportHovered) {
        d->viewportHovered = false;
        emit viewportHoveredChanged();
    }
    QWidget::leaveEvent(event);
}

void TreeView::wheelEvent(QWheelEvent* event) {
    // Every wheel event goes to the overscroll controller.
    d->overscroll->handleWheel(event);
}

int TreeView::verticalOffset() const {
    const int base = QTreeView::verticalOffset();
    // Subtracts the overscroll offset. The check covers the span before the constructor has
    // created the controller.
    return d && d->overscroll ? base - int(std::round(d->overscroll->offset())) : base;
}

void TreeView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTreeView::selectionChanged(selected, deselected);
    d->syncCheckStatesFromSelection(selected, deselected);
    // An empty selection resets the indicator motion.
    if (selected.indexes().isEmpty() && (!selectionModel() || !selectionModel()->hasSelection()))
        d->resetIndicatorMotion();
}

void TreeView::mousePressEvent(QMouseEvent* event) {
    // Only a left press on a row records a drag source. The base press handling always runs as
    // well.
    if (d->canReorderItems && event->button() == Qt::LeftButton) {
        const QPoint pos = event->position().toPoint();
        const QModelIndex index = indexAt(pos);
        if (index.isValid()) {
            d->pressPos = pos;
            d->dragSource = index;
        }
    }
    QTreeView::mousePressEvent(event);
}

void TreeView::mouseMoveEvent(QMouseEvent* event) {
    if (!d->canReorderItems || !d->dragSource.isValid() || !(event->buttons() & Qt::LeftButton)) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (!d->dragging) {
        // The drag starts once the Manhattan distance reaches the platform drag distance. Until
        // then the move is handled as usual.
        if ((pos - d->pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            d->dragImage = d->createDragPixmap(d->dragSource);
            d->cursorPos = pos;
            d->dragging = true;
        }
        if (!d->dragging) {
            QTreeView::mouseMoveEvent(event);
            return;
        }
    }
    // Once dragging, each move updates the cursor position and drop target, and the event is
    // consumed.
    d->cursorPos = pos;
    d->updateDropTarget(pos);
    viewport()->update();
    event->accept();
}

void TreeView::mouseReleaseEvent(QMouseEvent* event) {
    // A release that ends no drag clears any pending source.
    if (!d->dragging || event->button() != Qt::LeftButton) {
        if (d->canReorderItems) d->dragSource = QPersistentModelIndex();
        QTreeView::mouseReleaseEvent(event);
        return;
    }
    // Drops are applied only to a QStandardItemModel. Other models just end the drag.
    auto* standard = qobject_cast<QStandardItemModel*>(model());
    if (d->dropMode != DropMode::None && standard && d->dragSource.isValid()) {
        const QModelIndex srcParent = d->dragSource.parent();
        const int srcRow = d->dragSource.row();
        QStandardItem* sourceItem =
            srcParent.isValid() ? standard->itemFromIndex(srcParent) : standard->invisibleRootItem();
        QPointer<TreeView> guard(this);
        // An Onto drop moves the row to be the target's last child, expands the target, makes the
        // moved row current and reports its new row.
        if (d->dropMode == DropMode::Onto && d->dropOnto.isValid()) {
            QStandardItem* target = standard->itemFromIndex(d->dropOnto);
            if (sourceItem && target) {
                const QModelIndex onto = d->dropOnto;
                const QList<QStandardItem*> row = sourceItem->takeRow(srcRow);
                target->insertRow(target->rowCount(), row);
                expand(onto);
                if (!row.isEmpty()) setCurrentIndex(row.first()->index());
                emit itemReordered(srcParent, srcRow, onto, target->rowCount() - 1);
                // A handler of itemReordered may delete the view. The guard stops d from being
                // touched afterwards.
                if (!guard) return;
            }
        } else if (d->dropMode == DropMode::Between) {
            QStandardItem* target =
                d->dropParent.isValid() ? standard->itemFromIndex(d->dropParent) : standard->invisibleRootItem();
            if (sourceItem && target) {
                const QModelIndex dropParent = d->dropParent;
                int row = d->dropRow;
                const QList<QStandardItem*> items = sourceItem->takeRow(srcRow);
                // takeRow shifts later rows up in the same parent, so a drop below the source
                // moves back by one. Moving row 1 to drop row 4 inserts at 3.
                if (sourceItem == target && srcRow < row) --row;
                target->insertRow(row, items);
                if (!items.isEmpty()) setCurrentIndex(items.first()->index());
                emit itemReordered(srcParent, srcRow, dropParent, row);
                if (!guard) return;
            }
        }
    }
    d->endDrag();
    event->accept();
}

void TreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Every row is shifted by the overscroll offset.
    const int shift = d->overscroll ? int(std::round(d->overscroll->offset())) : 0;
    painter->save();
    painter->translate(0, shift);
    // During a reveal, descendants of the animated parent are drawn only above the reveal line,
    // clipped. Rows below the parent are lifted by the hidden height, so they slide down as the
    // reveal grows.
    if (d->revealing()) {
        const double c = d->revealValue();
        const QRect parentRect = visualRect(d->animatedParent);
        const double line = d->subtreeHeight * c + parentRect.bottom() + 1;
        if (index != QModelIndex(d->animatedParent) && d->isInSubtreeOf(index, d->animatedParent)) {
            // The subtree is uncovered from the top.
            if (option.rect.top() < line) {
                QRect clip = option.rect;
                clip.setBottom(std::min(clip.bottom(), int(std::floor(line))));
                painter->setClipRect(clip, Qt::ReplaceClip);
                QTreeView::drawRow(painter, option, index);
            }
            painter->restore();
            return;
        }
        if (index != QModelIndex(d->animatedParent) && option.rect.top() >= parentRect.bottom()) {
            // Rows below slide down into their new places.
            painter->translate(0, -(1.0 - c) * d->subtreeHeight);
            QTreeView::drawRow(painter, option, index);
            painter->restore();
            return;
        }
    }
    // The dragged source row is drawn at 30 % opacity.
    if (d->dragging && index == QModelIndex(d->dragSource)) painter->setOpacity(0.3);
    QTreeView::drawRow(painter, option, index);
    painter->restore();
}

void TreeView::paintEvent(QPaintEvent* event) {
    const ThemeColors& colors = themeColors();
    QWidget* vp = viewport();
    const QRect vr = vp->rect();
    // The backdrop and placeholder are painted before the base draws the rows.
    detail::paintItemViewBackdrop(this, d->backgroundVisible, d->placeholderText,
                                  typographyFont(typography(d->fontRole)), colors);
    QTreeView::paintEvent(event);
    QPainter painter(vp);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drag marker and image go on top of the rows.
    if (d->dragging) d->paintDrag(&painter);
    if (d->borderVisible || d->backgroundVisible) {
        // The surface behind the view: a plain parent's palette is not the theme's.
        detail::paintCornerMask(&painter, this, 4, colors.bgCanvas);
    }
    if (d->borderVisible) {
        // The 1 px border is aligned to the pixel grid and drawn with 4 px corners.
        const fluent::detail::PixelGrid::StrokeRect stroke =
            fluent::detail::PixelGrid(&painter).alignedStrokeRect(QRectF(vr), 1.0);
        painter.setPen(QPen(colors.strokeDefault, stroke.width, Qt::SolidLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(stroke.rect, 4, 4);
    }
}

}  // namespace fluent::collections
