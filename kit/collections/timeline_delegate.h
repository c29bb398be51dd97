#pragma once

// Draws and measures the items of a Timeline: hover background, rail, status
// node with an optional icon, and up to three wrapped texts.

#include <QPointer>
#include <QRectF>
#include <QStyledItemDelegate>

namespace fluent::collections {

class Timeline;

struct TimelineItemLayout {
    QRectF textRect;  // only left, top and width are used
    double nodeCenterX = 0.0;
    double nodeCenterY = 0.0;
    Qt::Alignment textAlignment;
};

class TimelineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TimelineDelegate(Timeline* view);
    ~TimelineDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static TimelineItemLayout itemLayout(const Timeline* view, const QRectF& rect, const QModelIndex& index);
    static int textBlockHeight(const QString& text, const QFont& font, int width);

private:
    QPointer<Timeline> m_view;
};

}  // namespace fluent::collections
