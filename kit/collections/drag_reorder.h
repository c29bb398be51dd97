#pragma once

// Drag reorder of a kit list's rows: past the drag distance the pressed row
// lifts into a pixmap under the pointer, the other rows slide apart where it
// would land, and the release moves it in the model. Knows nothing of the
// view: the view hands it hooks, shifts its rows by visualRect() while
// painting with offsets, and calls paint() after its rows.

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <functional>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QItemSelectionModel;
class QModelIndex;
class QMouseEvent;
class QPainter;
class QStandardItemModel;
class QStyleOptionViewItem;
class QVariantAnimation;

namespace fluent::collections::detail {

class DragReorder : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<QAbstractItemModel*()> model;
        std::function<QModelIndex()> rootIndex;
        // Qt's rectangle of a row, without displacement.
        std::function<QRect(int row)> rowRect;
        std::function<QModelIndex(const QPoint&)> indexAt;
        std::function<int()> viewportWidth;
        std::function<QColor()> accent;
        std::function<QPixmap(int row)> makePixmap;
        std::function<void()> refresh;
        // The drag lifted off (the view drops its pressed look and snaps its pill).
        std::function<void()> started;
        // Row `from` now stands at `to` (the view makes it current and announces
        // it); false when a slot deleted the view.
        std::function<bool(int from, int to)> moved;
    };

    explicit DragReorder(Hooks hooks, QObject* parent = nullptr);

    bool isDragging() const { return m_dragging; }
    int dragRow() const { return m_dragRow; }
    int dropRow() const { return m_dropRow; }
    double offset(int row) const { return m_offsets.value(row, 0.0); }
    bool hasOffsets() const { return !m_offsets.isEmpty(); }

    // A left press on `row` (or -1) at `pos` may become a drag.
    void press(int row, const QPoint& pos);
    void cancel() { m_dragRow = -1; }
    // True when the move belongs to the drag (the view stops there).
    bool handleMove(QMouseEvent* event, bool enabled);
    // Ends a running drag with the drop; false when a slot deleted the view.
    bool drop();
    int dropRowAt(const QPoint& point) const;
    // The rectangle a row is painted in while offsets apply: the dragged row
    // out of sight, the others shifted by their offsets.
    QRect displaced(int row, QRect rect) const;
    // The drop line and the lifted row.
    void paint(QPainter* painter) const;

private:
    void animateDisplacements();
    void clearDisplacements();

    Hooks m_hooks;
    bool m_dragging = false;
    int m_dragRow = -1;
    int m_dropRow = -1;
    QPoint m_pressPos;
    QPoint m_dragPos;
    QPixmap m_pixmap;
    QHash<int, double> m_offsets;
    QHash<int, QVariantAnimation*> m_animations;
};

// Pieces shared by the reorders of the list, grid and flow views.

// The rows a drag carries: the pressed row, plus every selected row when the
// press landed on the selection; ascending, without duplicates.
QList<int> draggedRows(int pressedRow, const QItemSelectionModel* selection, bool withSelection);

// How much closer a neighbouring drop slot must be before the drop moves to it:
// 6 % of the item's smaller side, kept within 4 px and `maximum`.
double dropHysteresis(const QSize& itemSize, double maximum);

// Whether the drop moves from `current` to `candidate` (slots 0..freeSlots).
// Only a step to a neighbouring slot is held back by the hysteresis.
bool takesDropCandidate(int current, int candidate, int freeSlots, double currentDistance, double candidateDistance,
                        double threshold);

// Moves `rows` (ascending) of a standard model's top level as one block to
// `slot` among the remaining rows, keeps the selected items selected and makes
// the block's first row current. Returns the row where the block now begins.
int moveStandardRows(QStandardItemModel* model, QItemSelectionModel* selection, const QList<int>& rows, int slot);

// One item painted by the delegate into a transparent pixmap of option.rect's
// size at the given device pixel ratio.
QPixmap renderItemPixmap(QAbstractItemDelegate* delegate, QStyleOptionViewItem option, const QModelIndex& index,
                         double ratio);

// Up to three item images stacked 4 px apart, `base` on top, with a badge of
// the full count `badgeInset` px from the right edge when more than one item
// is dragged. `others` are the images below the base, nearest first.
QPixmap stackedDragPixmap(const QPixmap& base, const QList<QPixmap>& others, int count, int badgeInset,
                          const QColor& accent);

// The insertion marker: a 2 px accent line with a dot on each end.
void paintDropMarker(QPainter* painter, const QPointF& from, const QPointF& to, const QColor& accent);

// The drag image, translucent, centred on the pointer.
void paintDragImage(QPainter* painter, const QPixmap& pixmap, const QPoint& centre);

}  // namespace fluent::collections::detail
