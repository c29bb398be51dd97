/*
 * Holds FlowView's options, its cached layout and its drag reorder state as plain members that
 * both source files reach through q, the owning view. The drag code reads rects and the spacing
 * and margin fields to place its slots, keeps dropIndex pointing into dropSlots, and animates
 * per-row offsets in displayed from startOffsets toward targetOffsets.
 */
#pragma once

// The private state of fluent::collections::FlowView, shared by its layout and
// view code (flow_view.cpp) and its drag reorder (flow_view_drag_reorder.cpp).

#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QStyleOptionViewItem>
#include <QVariantAnimation>

#include "kit/collections/flow_view.h"

namespace fluent::scrolling {
class OverscrollController;
class ScrollBar;
}  // namespace fluent::scrolling

namespace fluent::collections {

class FlowViewPrivate {
public:
    explicit FlowViewPrivate(FlowView* view) : q(view) {}

    // Layout.
    int itemCount() const;
    QModelIndex indexForRow(int row) const;
    QSize itemSizeFor(const QModelIndex& index) const;
    void ensureLayout();
    QHash<int, QRect> layoutRowsInOrder(const QList<int>& order) const;
    int lineIndexAt(int y);
    int rowAt(const QPoint& point);
    int verticalNeighbour(int row, bool up);
    // Clamped to at least 1 even when the margins exceed the viewport width.
    int availableWidth() const { return std::max(1, q->viewport()->width() - margins.right() - margins.left()); }

    void invalidate();
    void scheduleScrollBarSync();
    void syncScrollBars();
    void updateHeader();
    void updateViewportMargins();
    void selectIndex(const QModelIndex& index, Qt::KeyboardModifiers modifiers);
    QStyleOptionViewItem viewItemOption(const QModelIndex& index, const QRect& rect) const;

    // Drag reorder.
    QList<int> remainingRows() const;
    void rebuildDropSlots();
    double dropSlotDistance(const QPoint& point, int slot) const;
    int dropIndexAt(const QPoint& point);
    void updateDragDisplacement();
    void stopDisplacement();
    void clearDragVisuals();
    void resetPress();
    QPixmap itemPixmap(int row);
    QPixmap dragPixmap();
    void paintDrag(QPainter* painter);

    FlowView* q;
    collections::SelectionMode selectionMode = collections::SelectionMode::Single;
    Typography::FontRole fontRole = Typography::FontRole::Body;
    bool borderVisible = true;
    QString headerText;
    QString placeholderText;
    QSize defaultItemSize{120, 64};
    QSize minimumItemSize{24, 24};
    QSize maximumItemSize{-1, -1};
    int itemSizeRole = Qt::SizeHintRole;
    int horizontalSpacing = 8;
    int verticalSpacing = 8;
    QMargins margins{8, 8, 8, 8};
    bool viewportHovered = false;
    bool canReorderItems = false;
    QLabel* header = nullptr;
    fluent::scrolling::ScrollBar* bar = nullptr;
    fluent::scrolling::OverscrollController* overscroll = nullptr;
    int hoverRow = -1;
    // -1 when no row is pressed.
    int pressedRow = -1;

    bool layoutDirty = true;
    bool inLayout = false;
    quint64 generation = 0;
    int laidCount = 0;
    // Laid-out rect per row, indexed by row; the drop code checks a row against its size before
    // reading.
    QList<QRect> rects;
    QList<FlowLine> lines;
    QSize contentSize;
    bool syncPending = false;
    bool painting = false;
    bool syncing = false;
    QList<QMetaObject::Connection> modelConnections;
    QString nameSetByView;

    bool dragActive = false;
    bool pressedOnSelected = false;
    QPoint pressPos;
    QPoint dragPos;
    // Rows taken by the drag; the first one's laid-out size sizes the drop slots.
    QList<int> dragged;
    QPixmap dragImage;
    // -1 for no drop target; otherwise a position in dropSlots, which holds one more entry than
    // the remaining rows, in content coordinates.
    int dropIndex = -1;
    QList<QRect> dropSlots;
    // Offset each remaining row is drawn at, keyed by row; a row with no entry reads as a zero
    // offset.
    QHash<int, QPointF> displayed;
    QHash<int, QPointF> startOffsets;
    QHash<int, QPointF> targetOffsets;
    // A QPointer, so it reads null once the animation is deleted.
    QPointer<QVariantAnimation> animation;
    bool applyingDisplacement = false;
};

}  // namespace fluent::collections
