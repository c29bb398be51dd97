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

class QAbstractItemModel;
class QModelIndex;
class QMouseEvent;
class QPainter;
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

}  // namespace fluent::collections::detail
