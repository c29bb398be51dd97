/*
 * Paints the data grid's headers itself. The viewport is flooded with the alternate layer colour
 * before QHeaderView draws its sections, so any space past the last section matches them. Each
 * section is then drawn by paintSection from theme colours, overridden by the model's header
 * foreground, font and alignment. Hover and press are found by polling the cursor and mouse
 * buttons at paint time, which is why the constructor turns on mouse tracking. Sizing, moving and
 * sorting are left to the base class.
 */
#include "kit/collections/data_grid_header_view.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include "kit/collections/data_grid.h"

namespace fluent::collections::detail {

DataGridHeaderView::DataGridHeaderView(Qt::Orientation orientation, DataGrid* grid)
    : QHeaderView(orientation, grid), m_grid(grid) {
    // Tracking on both the header and its viewport lets pointer moves arrive without a button
    // held, which the hover look in paintSection relies on.
    setAttribute(Qt::WA_MouseTracking);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_MouseTracking);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // Sections are not highlighted from the selection, matching paintSection, which has no
    // selected state.
    setHighlightSections(false);
}

DataGridHeaderView::~DataGridHeaderView() = default;

void DataGridHeaderView::paintEvent(QPaintEvent* event) {
    if (m_grid) {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), m_grid->themeColors().bgLayerAlt);
    }
    QHeaderView::paintEvent(event);
}

void DataGridHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    const QAbstractItemModel* m = model();
    if (!painter || !rect.isValid() || !m_grid || !m) return;
    const ThemeColors& colors = m_grid->themeColors();
    const bool horizontal = orientation() == Qt::Horizontal;

    // Hover is recomputed from the global cursor on each paint. A section looks hovered only while
    // the header is under the mouse and the point lies inside that section's rect.
    const bool hovered =
        isEnabled() && testAttribute(Qt::WA_UnderMouse) && rect.contains(viewport()->mapFromGlobal(QCursor::pos()));
    // Press is hover with the left button held anywhere, so pressing one section and sliding onto
    // another shows the second as pressed.
    const bool pressed = hovered && QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(rect, colors.bgLayerAlt);
    if (pressed)
        painter->fillRect(rect, colors.subtleTertiary);
    else if (hovered)
        painter->fillRect(rect, colors.subtleSecondary);

    painter->setPen(QPen(colors.strokeDivider, 1, Qt::SolidLine));
    if (horizontal) {
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        // Horizontal sections get a short vertical divider inset 10 px top and bottom, except the
        // section whose logical index is the last.
        if (logicalIndex != count() - 1)
            painter->drawLine(QPoint(rect.right(), rect.top() + 10), QPoint(rect.right(), rect.bottom() - 10));
    } else {
        // Row headers get a full-height divider on their right edge plus the bottom line.
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }

    QColor textColor = isEnabled() ? colors.textSecondary : colors.textDisabled;
    const QVariant foreground = m->headerData(logicalIndex, orientation(), Qt::ForegroundRole);
    if (foreground.canConvert<QBrush>()) {
        const QBrush brush = foreground.value<QBrush>();
        if (brush.style() != Qt::NoBrush) textColor = brush.color();
    }
    painter->setPen(textColor);

    QFont textFont = font();
    const QVariant fontData = m->headerData(logicalIndex, orientation(), Qt::FontRole);
    if (fontData.canConvert<QFont>()) textFont = fontData.value<QFont>();
    painter->setFont(textFont);

    const QVariant alignData = m->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole);
    const int alignment =
        alignData.isValid() ? alignData.toInt()
                            : int(horizontal ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignHCenter | Qt::AlignVCenter);

    const bool indicator = horizontal && isSortIndicatorShown() && logicalIndex == sortIndicatorSection();
    const int padding = horizontal ? 12 : 4;
    // With a sort indicator, 32 px on the right are kept free for the chevron; a 150 px column
    // then leaves 150 - 12 - 32 = 106 px for text.
    const QRect textRect = rect.adjusted(padding, 0, indicator ? -32 : -padding, 0);
    const QString text = QFontMetrics(textFont).elidedText(
        m->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString(), Qt::ElideRight, textRect.width());
    painter->drawText(textRect, alignment, text);

    if (indicator) {
        // The chevron sits 12 px in from the trailing edge, mirrored in right-to-left layouts.
        const double x = layoutDirection() == Qt::RightToLeft ? rect.left() + 12 : rect.right() - 12;
        const double c = QRectF(rect).center().y() + 0.5;
        // v flips the shape: descending puts the apex 2 px below centre so it points down, and
        // ascending puts it 2 px above so it points up.
        const double v = sortIndicatorOrder() == Qt::DescendingOrder ? 1.0 : -1.0;
        QPainterPath chevron(QPointF(x - 3.5, c - 1.5 * v));
        chevron.lineTo(x, c + 2 * v);
        chevron.lineTo(x + 3.5, c - 1.5 * v);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(textColor, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPath(chevron);
    }
    painter->restore();
}

}  // namespace fluent::collections::detail
