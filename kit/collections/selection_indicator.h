#pragma once

// The accent pill that marks a kit list's selection: in Single mode one pill
// that travels from the old row to the new one, in the multi modes one pill a
// selected row that grows in. Knows nothing of the view: the view hands it
// hooks, forwards selection changes and calls paint() after its rows.

#include <QHash>
#include <QObject>
#include <QPersistentModelIndex>
#include <QRectF>
#include <functional>

#include "kit/collections/list_view.h"

class QAbstractItemModel;
class QItemSelection;
class QItemSelectionModel;
class QPainter;
class QVariantAnimation;

namespace fluent::collections::detail {

class SelectionIndicator : public QObject {
    Q_OBJECT
public:
    using Direction = ListView::IndicatorMotionDirection;

    struct Hooks {
        std::function<QAbstractItemModel*()> model;
        std::function<QModelIndex()> rootIndex;
        std::function<QItemSelectionModel*()> selectionModel;
        // Qt's rectangle of an item (without reorder displacement), viewport coordinates.
        std::function<QRect(const QModelIndex&)> itemRect;
        std::function<QRect()> viewportRect;
        std::function<bool()> isHorizontal;
        std::function<bool(int row)> isRowHidden;
        std::function<SelectionMode()> mode;
        // A reorder drag runs: the pill snaps instead of travelling.
        std::function<bool()> isDragging;
        std::function<QColor()> accent;
        std::function<void()> refresh;
        // The progress or the direction changed (the view emits its notify signals).
        std::function<void()> progressChanged;
        std::function<void()> directionChanged;
    };

    explicit SelectionIndicator(Hooks hooks, QObject* parent = nullptr);
    ~SelectionIndicator() override;

    double progress() const { return m_progress; }
    Direction direction() const { return m_direction; }
    bool animationEnabled() const { return m_animationEnabled; }
    bool visible() const { return m_visible; }
    QVariantAnimation* animation() const { return m_animation; }
    // False when unchanged.
    bool setAnimationEnabled(bool enabled);
    bool setVisible(bool visible);

    // The selection, the current item, the model or the mode changed.
    void follow(const QModelIndex& previous = QModelIndex());
    // Single mode: back on the target row (snap ends a travel); other modes repaint.
    void sync(bool snap);
    void reset();
    // Stops every animation where it is (the view is going away).
    void halt();
    void updateRowAnimations(const QItemSelection& selected, const QItemSelection& deselected);
    void paint(QPainter* painter) const;

    // The Single-mode pill at the given motion progress (empty when none is drawn).
    QRectF currentRect(double progress) const;
    // A row's pill: Single mode defers to currentRect, the multi modes grow it from 35 %.
    QRectF rowRect(int row, double progress) const;
    double rowProgress(const QModelIndex& index) const;
    QRectF rectFor(const QModelIndex& index) const;
    Direction directionBetween(const QModelIndex& from, const QModelIndex& to) const;
    static QRectF interpolate(const QRectF& from, const QRectF& to, double t, Direction direction);

private:
    bool isMultiple() const;
    void setProgress(double progress);
    void setDirection(Direction direction);
    QModelIndex indicatorIndex() const;
    bool isUsable(const QModelIndex& index) const;
    void move(const QModelIndex& index, const QModelIndex& previous);
    void restartAnimation(bool animate);
    void paintPill(QPainter* painter, const QRectF& rect, double opacity) const;
    void startRowAnimation(const QModelIndex& index);
    void clearRowAnimations();

    Hooks m_hooks;
    QPersistentModelIndex m_source;
    QPersistentModelIndex m_target;
    QVariantAnimation* m_animation = nullptr;
    QHash<QPersistentModelIndex, QVariantAnimation*> m_rowAnimations;
    double m_progress = 1.0;
    Direction m_direction = Direction::None;
    bool m_animationEnabled = true;
    bool m_visible = true;
};

}  // namespace fluent::collections::detail
