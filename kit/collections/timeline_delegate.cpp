/*
 * Paints and measures one timeline row. itemLayout is the single source of geometry for both paint
 * and sizeHint: it places the node centre and a text column by alignment, mirrors both for
 * right-to-left, and adds AlignAbsolute so Qt does not mirror them again. paint draws the hover or
 * press background, rail segments above and below the node, an outline and then a fill taken from
 * Timeline::nodeColorFor, an optional icon, and up to three text blocks stacked with 4 px gaps.
 * sizeHint adds up the same block heights and the 12 px top and bottom padding.
 */
#include "kit/collections/timeline_delegate.h"

#include <QIcon>
#include <QPainter>

#include "kit/collections/timeline.h"
#include "kit/core/painting.h"

namespace fluent::collections {

namespace {

// Each block wraps and takes its direction from its own text, so a right-to-left title lays out
// correctly inside a left-to-right view.
int textFlags(const QString& text) {
    return Qt::TextWordWrap | (text.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
}

QFont titleFont(const Timeline* view) {
    return typographyFont(view->typography(Typography::FontRole::BodyStrong));
}

QFont smallFont(const Timeline* view) {
    return typographyFont(view->typography(Typography::FontRole::Caption));
}

}  // namespace

TimelineDelegate::TimelineDelegate(Timeline* view) : QStyledItemDelegate(view), m_view(view) {}

TimelineDelegate::~TimelineDelegate() = default;

// For a rect at x 0 with width 300, Leading puts the node at 20 and the text at 40 with width 248.
// Trailing puts the node at 280 and the text at 12 with width 248. Alternate puts the node at 150;
// odd rows get text at 12 with width 118, even rows text at 170 with width 118. Every text width
// is at least 1.
TimelineItemLayout TimelineDelegate::itemLayout(const Timeline* view, const QRectF& r, const QModelIndex& index) {
    const double left = r.left();
    const double top = r.top();
    const double width = r.width();
    const double height = r.height();
    const double right = left + width;
    const double cx = r.center().x();
    TimelineItemLayout layout;
    switch (view->nodeAlignment()) {
        case Timeline::Leading:
            layout.nodeCenterX = left + 20;
            layout.textRect = QRectF(left + 40, top + 12, std::max(1.0, width - 52), height - 24);
            layout.textAlignment = Qt::AlignLeft;
            break;
        case Timeline::Trailing:
            layout.nodeCenterX = right - 20;
            layout.textRect = QRectF(left + 12, top + 12, std::max(1.0, width - 52), height - 24);
            layout.textAlignment = Qt::AlignRight;
            break;
        case Timeline::Alternate:
            layout.nodeCenterX = cx;
            if (index.row() % 2 != 0) {
                layout.textRect = QRectF(left + 12, top + 12, std::max(1.0, cx - left - 32), height - 24);
                layout.textAlignment = Qt::AlignRight;
            } else {
                layout.textRect = QRectF(cx + 20, top + 12, std::max(1.0, right - cx - 32), height - 24);
                layout.textAlignment = Qt::AlignLeft;
            }
            break;
    }
    const int titleHeight = QFontMetrics(titleFont(view)).height();
    // The node is centred on the first title line, taking that line as at least 20 px tall. A 16
    // px title font gives a centre at top + 12 + 10.
    layout.nodeCenterY = top + 12 + std::max(20, titleHeight) / 2.0;
    if (view->layoutDirection() == Qt::RightToLeft) {
        // Mirroring reflects positions around the rect's centre, so a Leading node at 20 in a
        // 0..300 row moves to 280. The text alignment flips with it.
        layout.nodeCenterX = right + left - layout.nodeCenterX;
        layout.textRect.moveLeft(right + left - layout.textRect.right());
        layout.textAlignment = layout.textAlignment == Qt::AlignLeft ? Qt::AlignRight : Qt::AlignLeft;
    }
    // AlignAbsolute keeps Qt from mirroring the already-mirrored alignment again in right-to-left.
    layout.textAlignment |= Qt::AlignAbsolute;
    return layout;
}

// Empty text measures 0, so a missing block adds no height. The 100000 bound lets wrapped text
// report its full height.
int TimelineDelegate::textBlockHeight(const QString& text, const QFont& font, int width) {
    if (text.isEmpty()) return 0;
    return QFontMetrics(font).boundingRect(QRect(0, 0, std::max(1, width), 100000), textFlags(text), text).height();
}

void TimelineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Timeline* view = m_view;
    if (!view || !index.isValid()) return;
    const TimelineItemLayout layout = itemLayout(view, QRectF(option.rect), index);
    // Text and icon use the disabled look when either the view or the item is disabled.
    const bool enabled = view->isEnabled() && index.model()->flags(index).testFlag(Qt::ItemIsEnabled);
    const ThemeColors& colors = view->themeColors();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    QColor background = Qt::transparent;
    // Pressed under the cursor gives subtleTertiary, hover or selection gives subtleSecondary, and
    // anything else stays transparent. The background is inset by 2 px horizontally and 1 px
    // vertically.
    if (option.state.testFlag(QStyle::State_Enabled)) {
        const bool over = option.state.testFlag(QStyle::State_MouseOver);
        if (over && option.state.testFlag(QStyle::State_Sunken))
            background = colors.subtleTertiary;
        else if (over || option.state.testFlag(QStyle::State_Selected))
            background = colors.subtleSecondary;
    }
    const double radius = view->radiusTokens().control;
    painter->setPen(Qt::NoPen);
    painter->setBrush(background);
    painter->drawRoundedRect(QRectF(option.rect).adjusted(2, 1, -2, -1), radius, radius, Qt::AbsoluteSize);

    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    // The node radius is 6 px, or 12 px when the row has an icon.
    const double v = icon.isNull() ? 6.0 : 12.0;
    const double x = layout.nodeCenterX;
    const double y = layout.nodeCenterY;
    painter->setPen(QPen(colors.strokeDivider, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // The rail stops 4 px short of the node. The first row has no segment above and the last row
    // of the same parent has none below, so the rail begins and ends at nodes.
    if (index.row() > 0) painter->drawLine(QPointF(x, option.rect.top()), QPointF(x, y - v - 4));
    if (index.row() + 1 < index.model()->rowCount(index.parent()))
        painter->drawLine(QPointF(x, y + v + 4), QPointF(x, option.rect.bottom() + 1));

    const QRectF node(x - v, y - v, 2 * v, 2 * v);
    // The strokeStrong outline is drawn before the fill, so it remains visible whenever
    // nodeColorFor returns a transparent colour.
    painter->setPen(QPen(colors.strokeStrong, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(node);
    const QColor nodeColor = view->nodeColorFor(index);
    painter->setPen(QPen(nodeColor, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(nodeColor);
    painter->drawEllipse(node);
    // The icon sits 3 px inside the node.
    if (!icon.isNull())
        icon.paint(painter, node.adjusted(3, 3, -3, -3).toRect(), Qt::AlignCenter,
                   enabled ? QIcon::Normal : QIcon::Disabled, QIcon::Off);

    double top = layout.textRect.top();
    // Uses the same width as sizeHint, so the wrapped heights agree with the measured row height.
    const int w = std::max(1, int(layout.textRect.width()));
    const auto drawTextBlock = [&](const QString& text, const QFont& font, const QColor& color) {
        if (text.isEmpty()) return;
        const int height = textBlockHeight(text, font, w);
        painter->setFont(font);
        painter->setPen(enabled ? color : colors.textDisabled);
        painter->drawText(QRectF(layout.textRect.left(), top, w, height), int(layout.textAlignment) | textFlags(text),
                          text);
        // Each drawn block moves the next one down by its height plus a 4 px gap.
        top += height + 4;
    };
    const QFont small = smallFont(view);
    // Title, timestamp, description: the same order and fonts as sizeHint, which must stay in step
    // with this.
    drawTextBlock(index.data(Qt::DisplayRole).toString(), titleFont(view), colors.textPrimary);
    drawTextBlock(index.data(Timeline::TimestampRole).toString(), small, colors.textSecondary);
    drawTextBlock(index.data(Timeline::DescriptionRole).toString(), small, colors.textSecondary);
    painter->restore();
}

// Without a view the fallback is 96x48. Width is the viewport width, at least 96, because the text
// column width depends on it. The 64 px height passed to itemLayout only affects the text rect's
// height, which is unused.
QSize TimelineDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const Timeline* view = m_view;
    if (!view) return QSize(96, 48);
    const int width = std::max(96, view->viewport()->width());
    const TimelineItemLayout layout = itemLayout(view, QRectF(0, 0, width, 64), index);
    const int w = std::max(1, int(layout.textRect.width()));
    // Starts with 12 px top and 12 px bottom padding. Each present block adds its height plus a 4
    // px gap.
    int total = 24;
    const QFont small = smallFont(view);
    const auto add = [&](const QString& text, const QFont& font) {
        if (!text.isEmpty()) total += textBlockHeight(text, font, w) + 4;
    };
    add(index.data(Qt::DisplayRole).toString(), titleFont(view));
    add(index.data(Timeline::TimestampRole).toString(), small);
    add(index.data(Timeline::DescriptionRole).toString(), small);
    // The trailing gap is removed and the result is at least 48. A single 20 px title gives 24 +
    // 24 - 4 = 44, which rises to 48.
    int height = std::max(total - 4, 48);
    // A taller SizeHintRole height from the model raises the row further.
    const QSize minimum = index.data(Qt::SizeHintRole).toSize();
    if (minimum.height() > height) height = minimum.height();
    return QSize(width, height);
}

}  // namespace fluent::collections
