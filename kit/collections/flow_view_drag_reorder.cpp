// FlowView's drag reorder: the drop slots, the tiles making room, the dragged
// image and the drop marker. The pointer events that drive it stay in flow_view.cpp.

#include <QPainter>
#include <QVariantAnimation>
#include <cmath>
#include <limits>

#include "kit/collections/drag_reorder.h"
#include "kit/collections/flow_view_p.h"
#include "kit/core/motion_policy.h"

namespace fluent::collections {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// An offset counts as no movement when both coordinates are within 0.01 of zero.
bool negligible(const QPointF& p) {
    return std::abs(p.x()) < 0.01 && std::abs(p.y()) < 0.01;
}

}  // namespace

// Rows not being dragged, in ascending order; slots and drop indexes count positions in this list.
QList<int> FlowViewPrivate::remainingRows() const {
    QList<int> rows;
    const int n = itemCount();
    for (int i = 0; i < n; ++i)
        if (!dragged.contains(i)) rows << i;
    return rows;
}

// Lays out the remaining rows as the flow would and records, before each one and after the last,
// where a tile sized like the first dragged row would land: remaining.size() + 1 bars, 2 pixels
// wide, in content coordinates. Example with left 8, width 300, 120-wide tiles and spacing 8: slot
// 0 at x 8, slot 1 pulled from 136 into the gap at 132, slot 2 wrapped to (8, 80).
void FlowViewPrivate::rebuildDropSlots() {
    ensureLayout();
    dropSlots.clear();
    if (!q->model() || dragged.isEmpty()) return;
    const QList<int> remaining = remainingRows();
    const int ghostRow = dragged.first();
    if (ghostRow >= rects.size()) return;
    const QSize ghost = rects.at(ghostRow).size();
    const int left = margins.left();
    const int width = availableWidth();
    int x = left;
    int y = margins.top();
    int lineHeight = 0;
    QRect previous;
    for (int k = 0; k <= remaining.size(); ++k) {
        // A ghost at a line's start always fits; elsewhere it must end within the available width.
        const bool fits = x == left || x + ghost.width() <= left + width;
        const QPoint ghostPos = fits ? QPoint(x, y) : QPoint(left, y + lineHeight + verticalSpacing);
        int barX = ghostPos.x();
        // The bar moves into the spacing only after a tile on the same line; a slot that opens a
        // line stays at the margin.
        const bool sameLine = previous.isValid() && previous.bottom() >= ghostPos.y() &&
                              previous.top() <= ghostPos.y() + ghost.height() - 1;
        if (sameLine && previous.right() < ghostPos.x()) barX -= std::max(2, horizontalSpacing / 2);
        dropSlots.append(QRect(barX, ghostPos.y() + 2, 2, std::max(ghost.height() - 4, 1)));
        if (k == remaining.size()) break;
        const int row = remaining.at(k);
        const QSize size = row < rects.size() ? rects.at(row).size() : QSize();
        if (x != left && x + size.width() > left + width) {
            x = left;
            y += lineHeight + verticalSpacing;
            lineHeight = 0;
        }
        previous = QRect(QPoint(x, y), size);
        lineHeight = std::max(lineHeight, size.height());
        x += size.width() + horizontalSpacing;
    }
}

// Measures to the bar's left edge as a vertical segment, after shifting the viewport point by the
// scroll offsets into content coordinates; an out-of-range slot gives infinity.
double FlowViewPrivate::dropSlotDistance(const QPoint& point, int slot) const {
    if (slot < 0 || slot >= dropSlots.size() || dropSlots.at(slot).isEmpty()) return kInfinity;
    const QRect& r = dropSlots.at(slot);
    const double x = point.x() + q->horizontalOffset();
    const double y = point.y() + q->verticalOffset();
    const double clampedY = std::max<double>(r.top(), std::min<double>(r.bottom(), y));
    return std::hypot(x - r.left(), y - clampedY);
}

// The nearest slot wins, the lower index on ties, and 0 comes back when no slots can be built. An
// existing drop index changes only if detail::takesDropCandidate accepts, given the free tile
// count, both distances and a threshold derived from the default item size.
int FlowViewPrivate::dropIndexAt(const QPoint& point) {
    if (dropSlots.isEmpty()) rebuildDropSlots();
    if (dropSlots.isEmpty()) return 0;
    int candidate = 0;
    double best = kInfinity;
    for (int k = 0; k < dropSlots.size(); ++k) {
        const double distance = dropSlotDistance(point, k);
        if (distance < best) {
            best = distance;
            candidate = k;
        }
    }
    if (!q->model() || dropIndex < 0 || dropIndex == candidate) return candidate;
    const int free = std::max(0, itemCount() - int(dragged.size()));
    const double threshold = detail::dropHysteresis(defaultItemSize, 12.0);
    return detail::takesDropCandidate(dropIndex, candidate, free, dropSlotDistance(point, dropIndex),
                                      dropSlotDistance(point, candidate), threshold)
               ? candidate
               : dropIndex;
}

// Disconnecting first keeps the handlers from writing offsets after they are cleared.
void FlowViewPrivate::stopDisplacement() {
    if (animation) {
        QObject::disconnect(animation, nullptr, q, nullptr);
        animation->stop();
        animation->deleteLater();
    }
    animation = nullptr;
    displayed.clear();
    startOffsets.clear();
    targetOffsets.clear();
}

// Resets only what is drawn; resetPress clears the press and the dragged rows.
void FlowViewPrivate::clearDragVisuals() {
    dropIndex = -1;
    dropSlots.clear();
    dragImage = QPixmap();
    stopDisplacement();
}

void FlowViewPrivate::resetPress() {
    dragActive = false;
    pressedRow = -1;
    dragged.clear();
    pressedOnSelected = false;
}

// Target order: the remaining rows with the dragged rows inserted together at the drop index; each
// offset is the row's rect in that order minus its current rect. Example: dragged [1], remaining
// [0, 2, 3], drop index 3 gives [0, 2, 3, 1].
void FlowViewPrivate::updateDragDisplacement() {
    ensureLayout();
    if (dragged.isEmpty() || dropIndex < 0 || !q->model()) {
        stopDisplacement();
        q->viewport()->update();
        return;
    }
    QList<int> order = remainingRows();
    const int at = std::min(int(order.size()), dropIndex);
    for (int i = 0; i < dragged.size(); ++i) order.insert(at + i, dragged.at(i));
    const QHash<int, QRect> targets = layoutRowsInOrder(order);
    QHash<int, QPointF> newTargets;
    for (int row : remainingRows()) {
        if (row >= rects.size()) continue;
        const auto it = targets.constFind(row);
        const QPointF offset = it != targets.constEnd() ? QPointF(it->topLeft() - rects.at(row).topLeft()) : QPointF();
        // Unmoved rows are skipped unless they are shown displaced now, so those animate home to a
        // zero offset.
        if (negligible(offset) && !displayed.contains(row)) continue;
        newTargets.insert(row, offset);
    }
    // displayed is kept, so the new animation starts from where the tiles are drawn mid-flight.
    if (animation) {
        QObject::disconnect(animation, nullptr, q, nullptr);
        animation->stop();
        animation->deleteLater();
        animation = nullptr;
    }
    startOffsets.clear();
    targetOffsets = newTargets;
    bool needed = false;
    for (auto it = targetOffsets.constBegin(); it != targetOffsets.constEnd(); ++it) {
        const QPointF start = displayed.value(it.key());
        startOffsets.insert(it.key(), start);
        if (!negligible(start - it.value())) needed = true;
    }
    if (!needed) {
        displayed = targetOffsets;
        q->viewport()->update();
        return;
    }
    const MotionTokens motion = q->motionTokens();
    auto* running = new QVariantAnimation(q);
    running->setObjectName(QStringLiteral("_q_fluentFlowDragDisplacementAnimation"));
    running->setStartValue(0.0);
    running->setEndValue(1.0);
    running->setEasingCurve(motion.easeOutCubic);
    // Each frame places every row at start + (target - start) * t.
    QObject::connect(running, &QVariantAnimation::valueChanged, q, [this](const QVariant& value) {
        const double t = value.toDouble();
        for (auto it = targetOffsets.constBegin(); it != targetOffsets.constEnd(); ++it) {
            const QPointF start = startOffsets.value(it.key());
            displayed.insert(it.key(), start + (it.value() - start) * t);
        }
        q->viewport()->update();
    });
    QObject::connect(running, &QVariantAnimation::finished, q, [this, running] {
        // Ignores a finish from a replaced animation; otherwise snaps to the exact targets.
        if (animation != running) return;
        displayed = targetOffsets;
        animation = nullptr;
        running->deleteLater();
        q->viewport()->update();
    });
    animation = running;
    startAnimation(running, motion.fastDuration, true, QAbstractAnimation::KeepWhenStopped);
}

// Returns a null pixmap without a model, a delegate, a valid index or a laid-out rect; otherwise
// the delegate paints at the origin in the row's laid-out size.
QPixmap FlowViewPrivate::itemPixmap(int row) {
    const QModelIndex index = indexForRow(row);
    if (!q->model() || !q->itemDelegate() || !index.isValid()) return QPixmap();
    ensureLayout();
    if (row >= rects.size()) return QPixmap();
    const QRect rect(QPoint(0, 0), rects.at(row).size());
    return detail::renderItemPixmap(q->itemDelegate(), viewItemOption(index, rect), index, q->devicePixelRatioF());
}

// A single row gives the pressed row's image; more rows add the second and third dragged rows,
// reusing the pressed image if one of them is the pressed row.
QPixmap FlowViewPrivate::dragPixmap() {
    if (dragged.isEmpty()) return QPixmap();
    const QPixmap base = itemPixmap(pressedRow);
    if (base.isNull() || dragged.size() == 1) return base;
    QList<QPixmap> others;
    for (int i = 1; i < std::min(int(dragged.size()), 3); ++i)
        others << (dragged.at(i) == pressedRow ? base : itemPixmap(dragged.at(i)));
    return detail::stackedDragPixmap(base, others, int(dragged.size()), 22, q->themeColors().accentDefault);
}

// Slots are shifted by the scroll offsets into viewport coordinates; the drag image is drawn even
// without a drop index.
void FlowViewPrivate::paintDrag(QPainter* painter) {
    if (dropIndex >= 0) {
        if (dropSlots.isEmpty()) rebuildDropSlots();
        const QRect slot = dropIndex < dropSlots.size()
                               ? dropSlots.at(dropIndex).translated(-q->horizontalOffset(), -q->verticalOffset())
                               : QRect();
        if (!slot.isEmpty())
            detail::paintDropMarker(painter, QPointF(slot.left(), slot.top()), QPointF(slot.left(), slot.bottom()),
                                    q->themeColors().accentDefault);
    }
    detail::paintDragImage(painter, dragImage, dragPos);
}

}  // namespace fluent::collections
