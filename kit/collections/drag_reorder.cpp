/*
 * Implements drag-to-reorder for a list view through hooks the owner supplies for the model, root
 * index, row rects, hit testing, repaint and notifications. press records the row and point.
 * handleMove turns motion past the start distance into a drag and tracks the drop slot, while
 * animated offsets slide the rows between the dragged row and the slot by one row height. drop
 * moves the model row and resets the state. Free helpers pick dragged rows and drop candidates,
 * move several rows in a QStandardItemModel, and render drag pixmaps and the drop marker.
 */
#include "kit/collections/drag_reorder.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "kit/collections/list_view.h"
#include "kit/core/motion_policy.h"
#include "kit/core/theme_tokens.h"

namespace fluent::collections::detail {

DragReorder::DragReorder(Hooks hooks, QObject* parent) : QObject(parent), m_hooks(std::move(hooks)) {}

// Only records the candidate; a drag begins in handleMove, so a press that never travels far
// enough leaves the view's own handling in charge.
void DragReorder::press(int row, const QPoint& pos) {
    m_dragRow = row;
    m_pressPos = pos;
}

bool DragReorder::handleMove(QMouseEvent* event, bool enabled) {
    // Returns false so the caller handles the event normally when disabled, when no row was
    // pressed, or when the left button is not held.
    if (!enabled || m_dragRow < 0 || !(event->buttons() & Qt::LeftButton)) return false;
    const QPoint pos = event->position().toPoint();
    if (!m_dragging) {
        // Below the platform's start distance this is still a click; the pixmap is captured once,
        // at the moment the drag starts.
        if ((pos - m_pressPos).manhattanLength() < QApplication::startDragDistance()) return false;
        m_pixmap = m_hooks.makePixmap(m_dragRow);
        m_dragging = true;
        m_hooks.started();
    }
    m_dragPos = pos;
    const int row = dropRowAt(pos);
    // Offsets are re-animated only when the slot changes, not on every move.
    if (row != m_dropRow) {
        m_dropRow = row;
        animateDisplacements();
    }
    m_hooks.refresh();
    event->accept();
    return true;
}

bool DragReorder::drop() {
    QAbstractItemModel* m = m_hooks.model();
    const QModelIndex root = m_hooks.rootIndex();
    // Slots are gaps before each row, so dropping into the dragged row's own slot or the one after
    // it keeps the order; row 2 dropped at slot 2 or 3 is a no-op.
    const bool changesOrder = !(m_dragRow < m_dropRow ? m_dropRow == m_dragRow + 1 : m_dropRow == m_dragRow);
    if (m_dropRow >= 0 && m_dragRow >= 0 && m && changesOrder && m_dragRow < m->rowCount(root)) {
        const int from = m_dragRow;
        // final is the row's index after removal, while moveRow wants the destination in pre-move
        // terms: dragging row 1 to slot 4 gives final 3 and passes 4.
        const int final = m_dragRow < m_dropRow ? m_dropRow - 1 : m_dropRow;
        bool moved = m->moveRow(root, from, root, from < final ? final + 1 : final);
        if (!moved) {
            // The take-and-insert fallback applies only to top-level rows of a QStandardItemModel.
            if (auto* standard = qobject_cast<QStandardItemModel*>(m); standard && !root.isValid()) {
                // The standard model refuses moveRow; take and insert keeps the items.
                const QList<QStandardItem*> items = standard->takeRow(from);
                standard->insertRow(final, items);
                moved = true;
            }
        }
        if (moved) {
            QPointer<DragReorder> guard(this);
            // The moved hook may delete this object, which the guard detects; a false return or a
            // deletion exits with false and leaves the drag state as it is.
            if (!m_hooks.moved(from, final) || !guard) return false;
        }
    }
    // Also reached when nothing moved, so a no-op or out-of-range drop still ends the drag and
    // clears the offsets.
    m_dragging = false;
    m_dragRow = -1;
    m_dropRow = -1;
    m_pixmap = QPixmap();
    clearDisplacements();
    return true;
}

int DragReorder::dropRowAt(const QPoint& point) const {
    QAbstractItemModel* m = m_hooks.model();
    if (!m) return 0;
    const QModelIndex root = m_hooks.rootIndex();
    const int n = m->rowCount(root);
    if (n == 0) return 0;
    // During a drag, slots are found from the animated positions with the dragged row skipped. The
    // slot is the first row whose displaced centre lies below the pointer, or n past every row.
    if (m_dragging) {
        for (int i = 0; i < n; ++i) {
            if (i == m_dragRow) continue;
            const QRect rect = m_hooks.rowRect(i).translated(0, int(std::round(m_offsets.value(i, 0.0))));
            if (point.y() < QRectF(rect).center().y()) return i;
        }
        return n;
    }
    // Before a drag, a plain hit test picks the gap above or below the row under the point by
    // which half it falls in; empty space counts as the end.
    const QModelIndex index = m_hooks.indexAt(point);
    if (!index.isValid()) return n;
    const QRect rect = m_hooks.rowRect(index.row());
    return index.row() + (point.y() > QRectF(rect).center().y() ? 1 : 0);
}

void DragReorder::animateDisplacements() {
    QAbstractItemModel* m = m_hooks.model();
    if (m_dragRow < 0 || m_dropRow < 0 || !m) {
        clearDisplacements();
        return;
    }
    const int n = m->rowCount(m_hooks.rootIndex());
    const int h = m_hooks.rowRect(m_dragRow).height();
    if (h < 1 || n < 1) return;
    const MotionTokens motion;
    for (int i = 0; i < n; ++i) {
        double target = 0.0;
        if (i != m_dragRow) {
            // Dragging down lifts the rows between the dragged row and the slot by one height to
            // close the gap, and dragging up lowers the rows from the slot to the dragged row; row
            // 1 dragged to slot 4 shifts rows 2 and 3 by -h.
            if (m_dragRow < i && i < m_dropRow)
                target = -h;
            else if (m_dropRow <= i && i < m_dragRow)
                target = h;
        }
        const double current = m_offsets.value(i, 0.0);
        // A running animation is disconnected and stopped first so its callbacks cannot overwrite
        // the new offset; the new animation starts from the current, possibly mid-flight, value.
        if (QVariantAnimation* running = m_animations.take(i)) {
            QObject::disconnect(running, nullptr, this, nullptr);
            running->stop();
            running->deleteLater();
        }
        if (qFuzzyCompare(current, target) || (current == 0.0 && target == 0.0)) continue;
        auto* animation = new QVariantAnimation(parent());
        animation->setStartValue(current);
        animation->setEndValue(target);
        animation->setEasingCurve(motion.easeOutCubic);
        connect(animation, &QVariantAnimation::valueChanged, this, [this, i](const QVariant& value) {
            m_offsets[i] = value.toDouble();
            m_hooks.refresh();
        });
        // On finish the exact target is pinned, and the map entry is removed only if it still
        // holds this animation, since a newer one may have replaced it.
        connect(animation, &QVariantAnimation::finished, this, [this, i, target, animation] {
            m_offsets[i] = target;
            animation->deleteLater();
            if (m_animations.value(i) == animation) m_animations.remove(i);
        });
        m_animations.insert(i, animation);
        fluent::startAnimation(animation, motion.fastDuration, true, QAbstractAnimation::DeleteWhenStopped);
    }
}

// Stops every animation, drops all offsets and repaints, so rows snap back to their layout
// positions.
void DragReorder::clearDisplacements() {
    for (QVariantAnimation* animation : std::as_const(m_animations)) {
        QObject::disconnect(animation, nullptr, this, nullptr);
        animation->stop();
        animation->deleteLater();
    }
    m_animations.clear();
    m_offsets.clear();
    m_hooks.refresh();
}

QRect DragReorder::displaced(int row, QRect rect) const {
    // While dragging, the dragged row is placed two heights above the top, out of view; the
    // floating pixmap stands in for it.
    if (m_dragging && row == m_dragRow) {
        rect.moveTop(-2 * rect.height());
        return rect;
    }
    return rect.translated(0, int(std::round(m_offsets.value(row, 0.0))));
}

void DragReorder::paint(QPainter* painter) const {
    const int w = m_hooks.viewportWidth();
    QAbstractItemModel* m = m_hooks.model();
    if (m_dropRow >= 0 && m) {
        const int n = m->rowCount(m_hooks.rootIndex());
        const auto painted = [this, n](int row) {
            const QRect rect = m_hooks.rowRect(row);
            return hasOffsets() && row >= 0 && row < n ? displaced(row, rect) : rect;
        };
        // The marker sits at the top of the slot's row, or just below the last row for the end
        // slot, and follows the animated positions while offsets exist.
        const int y = m_dropRow < n ? painted(m_dropRow).top() : painted(n - 1).bottom() + 1;
        paintDropMarker(painter, QPointF(12, y), QPointF(w - 12, y), m_hooks.accent());
    }
    if (!m_pixmap.isNull()) {
        painter->save();
        painter->setOpacity(0.85);
        const int h = int(std::round(m_pixmap.height() / m_pixmap.devicePixelRatio()));
        // The drag image is centred vertically on the pointer using its logical height, and it
        // stays at x = 0.
        painter->drawPixmap(QPoint(0, m_dragPos.y() - h / 2), m_pixmap);
        painter->restore();
    }
}

// Merges the selection, when asked, with the pressed row into a sorted list of unique rows;
// columns are ignored, so several selected cells in one row count once.
QList<int> draggedRows(int pressedRow, const QItemSelectionModel* selection, bool withSelection) {
    QList<int> rows;
    if (withSelection && selection) {
        for (const QModelIndex& index : selection->selectedIndexes()) rows << index.row();
    }
    if (pressedRow >= 0) rows << pressedRow;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

double dropHysteresis(const QSize& itemSize, double maximum) {
    // Hysteresis is 6% of the item's shorter side, kept between 4 and maximum: a 200 by 100 item
    // gives 6, and a 40 px row gives 4.
    const double side = std::max(1, std::min(itemSize.width(), itemSize.height()));
    return std::clamp(0.06 * side, 4.0, maximum);
}

bool takesDropCandidate(int current, int candidate, int freeSlots, double currentDistance, double candidateDistance,
                        double threshold) {
    // With no current slot, any candidate other than current is taken; a candidate equal to
    // current never is.
    if (current < 0 || candidate == current) return candidate != current;
    // Out-of-range slots and jumps of more than one slot switch at once; hysteresis only damps
    // flicker between neighbouring slots.
    if (current > freeSlots || candidate < 0 || candidate > freeSlots || std::abs(candidate - current) != 1)
        return true;
    if (!std::isfinite(currentDistance) || !std::isfinite(candidateDistance)) return true;
    // A neighbour wins only when it is nearer by more than threshold: with threshold 6, distances
    // 10 and 3 switch, but 10 and 5 do not.
    return currentDistance > candidateDistance + threshold;
}

// Selection is remembered by item pointer because row numbers change as rows are taken out and
// inserted again.
int moveStandardRows(QStandardItemModel* model, QItemSelectionModel* selection, const QList<int>& rows, int slot) {
    QSet<QStandardItem*> selected;
    if (selection) {
        for (const QModelIndex& index : selection->selectedIndexes()) selected.insert(model->itemFromIndex(index));
    }
    QList<QList<QStandardItem*>> taken;
    // Rows are taken from the highest down and prepended, which keeps the indices valid and the
    // original order only when rows is ascending and unique, as draggedRows returns it.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (*it >= 0 && *it < model->rowCount()) taken.prepend(model->takeRow(*it));
    }
    // slot is read against the model after removal and is clamped to its new end; the taken rows
    // are inserted there as one contiguous block.
    const int at = std::min(slot, model->rowCount());
    for (int i = 0; i < taken.size(); ++i) model->insertRow(at + i, taken.at(i));
    if (selection) {
        selection->clearSelection();
        // Only column 0 is checked and reselected, so the restored selection lives in the first
        // column.
        for (int row = 0; row < model->rowCount(); ++row) {
            if (selected.contains(model->item(row, 0)))
                selection->select(model->index(row, 0), QItemSelectionModel::Select);
        }
        // Makes the first moved row current without changing the selection.
        selection->setCurrentIndex(model->index(at, 0), QItemSelectionModel::NoUpdate);
    }
    return at;
}

QPixmap renderItemPixmap(QAbstractItemDelegate* delegate, QStyleOptionViewItem option, const QModelIndex& index,
                         double ratio) {
    const QSize size = option.rect.size();
    if (!delegate || !index.isValid() || size.isEmpty()) return QPixmap();
    QPixmap pixmap(scaledSize(size, ratio));
    // Tagging the pixmap with ratio keeps the painter in logical coordinates while the delegate
    // draws at device resolution.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The option is a copy whose rect is moved to the origin, so the delegate paints into the
    // pixmap rather than at the row's place in the view.
    option.rect = QRect(QPoint(0, 0), size);
    delegate->paint(&painter, option, index);
    return pixmap;
}

QPixmap stackedDragPixmap(const QPixmap& base, const QList<QPixmap>& others, int count, int badgeInset,
                          const QColor& accent) {
    // A null base, or a single item, needs no stack, and the base is returned unchanged.
    if (base.isNull() || count <= 1) return base;
    const int layers = std::min(count, 3);
    const double ratio = base.devicePixelRatio();
    const QSize logical(int(base.width() / ratio), int(base.height() / ratio));
    // Each of at most three layers is offset 4 px down and right, so three layers of a 200 by 36
    // row give a 208 by 44 canvas.
    const QSize canvasSize = logical + QSize(4 * (layers - 1), 4 * (layers - 1));
    QPixmap canvas(scaledSize(canvasSize, ratio));
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int k = layers - 1; k >= 0; --k) {
        // Layers draw back to front so the base ends on top at full opacity; missing others fall
        // back to the base.
        const QPixmap& layer = k == 0 ? base : (k - 1 < others.size() ? others.at(k - 1) : base);
        if (layer.isNull()) continue;
        painter.setOpacity(k == 0 ? 1.0 : 0.6);
        painter.drawPixmap(QPoint(4 * k, 4 * k), layer);
    }
    painter.setOpacity(1.0);
    // The 20 px badge sits badgeInset from the canvas's right edge and 2 px down; it shows the
    // full count even when only three layers are drawn.
    const QRectF badge(canvasSize.width() - badgeInset, 2, 20, 20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(badge);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, QString::number(count));
    return canvas;
}

void paintDropMarker(QPainter* painter, const QPointF& from, const QPointF& to, const QColor& accent) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(accent, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawLine(from, to);
    painter->setPen(Qt::NoPen);
    painter->setBrush(accent);
    painter->drawEllipse(from, 3, 3);
    painter->drawEllipse(to, 3, 3);
    painter->restore();
}

void paintDragImage(QPainter* painter, const QPixmap& pixmap, const QPoint& centre) {
    if (pixmap.isNull()) return;
    const double ratio = pixmap.devicePixelRatio();
    const QSize logical(int(pixmap.width() / ratio), int(pixmap.height() / ratio));
    painter->save();
    painter->setOpacity(0.85);
    // Centring by logical size makes high-DPI pixmaps land on the same point as low-DPI ones.
    painter->drawPixmap(centre - QPoint(logical.width() / 2, logical.height() / 2), pixmap);
    painter->restore();
}

}  // namespace fluent::collections::detail
