#pragma once

// A vertical timeline over a list model: per item a status node on a rail, a
// title, an optional timestamp and description, on the leading, trailing or
// alternating side. Node colours follow each item's status with a short fade.

#include <QColor>
#include <memory>

#include "kit/collections/list_view.h"

namespace fluent::collections {

class TimelinePrivate;

class Timeline : public ListView {
    Q_OBJECT
    Q_PROPERTY(NodeAlignment nodeAlignment READ nodeAlignment WRITE setNodeAlignment NOTIFY nodeAlignmentChanged)
    Q_PROPERTY(bool animationEnabled READ animationEnabled WRITE setAnimationEnabled NOTIFY animationEnabledChanged)
public:
    enum NodeAlignment { Leading = 0, Trailing = 1, Alternate = 2 };
    Q_ENUM(NodeAlignment)
    enum Status { Neutral = 0, Active = 1, Success = 2, Warning = 3, Error = 4 };
    Q_ENUM(Status)
    enum DataRole { DescriptionRole = Qt::UserRole + 1, TimestampRole, StatusRole };
    Q_ENUM(DataRole)

    explicit Timeline(QWidget* parent = nullptr);
    ~Timeline() override;

    NodeAlignment nodeAlignment() const;
    void setNodeAlignment(NodeAlignment alignment);
    bool animationEnabled() const;
    void setAnimationEnabled(bool enabled);

    // A StatusRole outside Neutral..Error reads Neutral.
    Status statusOf(const QModelIndex& index) const;
    // The colour shown now; the first call for an item fixes it at its target.
    QColor nodeColorFor(const QModelIndex& index) const;

    void setModel(QAbstractItemModel* model) override;
    void onThemeChanged() override;

    int cachedNodeCountForTesting() const;

signals:
    void nodeAlignmentChanged(fluent::collections::Timeline::NodeAlignment alignment);
    void animationEnabledChanged(bool enabled);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    friend class TimelinePrivate;
    std::unique_ptr<TimelinePrivate> const d;
};

}  // namespace fluent::collections
