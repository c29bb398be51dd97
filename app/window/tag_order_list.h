#pragma once

// The row of file-name tag chips of the naming editor. The user drags chips
// with the mouse or moves them with Ctrl+Left/Right and removes them with the
// "×" zone or Delete; the list only reports the request through its two
// callbacks. The owner changes the items and then asks the list to slide the
// chips from where they were drawn (capturePositions, animateFromPositions).

#include <QHash>
#include <QListWidget>
#include <QPoint>
#include <functional>

class QLabel;
class QVariantAnimation;

namespace tovask::materials {

class TagOrderList : public QListWidget {
public:
    explicit TagOrderList(QWidget* parent = nullptr);
    ~TagOrderList() override;

    // (from row, to row): `to` is the row the chip has after the move.
    std::function<void(int, int)> moveRequested;
    std::function<void(int)> removeRequested;

    void animateFromPositions(const QHash<QListWidgetItem*, QPoint>& oldPositions);
    void clearInsertionMarker();
    void fitHeightToContents();
    void stopReorderAnimation();
    // Where every chip is drawn at this moment; stops a running reorder animation.
    QHash<QListWidgetItem*, QPoint> capturePositions();

    int insertionIndexAt(const QPoint& viewportPoint) const;
    QVariantAnimation* reorderAnimationForTesting() const { return m_reorderAnimation; }
    int insertionIndexForTesting() const { return m_insertionIndex; }
    int sourceRowForTesting() const { return m_sourceRow; }
    bool isDraggingForTesting() const { return m_dragging; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool inRemoveZone(int row, const QPoint& point) const;
    bool motionReduced() const;
    void bumpProperty(const char* name);

    QVariantAnimation* m_reorderAnimation = nullptr;
    QHash<QListWidgetItem*, QPoint> m_offsets;
    int m_sourceRow = -1;
    int m_insertionIndex = -1;
    QPoint m_pressPosition;
    int m_pressRow = -1;
    QLabel* m_floatingChip = nullptr;
    QPoint m_grabOffset;
    bool m_dragging = false;
    bool m_fitting = false;
};

}  // namespace tovask::materials
