/*
 * Paints each data grid cell in layers. First comes a surface from the theme or the model's
 * background brush. Then a subtle fill is added when the cell or its row is selected or the row is
 * hovered, followed by a bottom divider. The styled content is drawn next, with its selection and
 * focus flags stripped so the style adds no fills of its own. Last come two overlays: an accent
 * pill on the first visible column of a selected row, and a focus frame around the current cell.
 * sizeHint only sets a floor on the row height.
 */
#include "kit/collections/data_grid_cell_delegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <algorithm>

#include "kit/collections/data_grid.h"

namespace fluent::collections::detail {

namespace {

// A brush from item data that really paints, or nothing.
bool brushColor(const QVariant& value, QColor* color) {
    // Returns false and leaves *color untouched when the data is not a brush or has no fill, so
    // callers load their default into *color first.
    if (!value.canConvert<QBrush>()) return false;
    const QBrush brush = value.value<QBrush>();
    if (brush.style() == Qt::NoBrush) return false;
    *color = brush.color();
    return true;
}

// Walks visual positions rather than logical ones, so a moved column still gets the pill at its
// new place; returns -1 when every section is hidden, which matches no column.
int firstVisualColumn(const QHeaderView* header) {
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical)) return logical;
    }
    return -1;
}

}  // namespace

DataGridCellDelegate::DataGridCellDelegate(DataGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

DataGridCellDelegate::~DataGridCellDelegate() = default;

QSize DataGridCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Only raises the height: a base hint of 20 becomes 36, while one of 48 stays 48.
    size.setHeight(std::max(size.height(), kMinimumRowHeight));
    return size;
}

void DataGridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    if (!painter || !m_grid || !index.isValid()) return;
    const DataGrid* grid = m_grid;
    const ThemeColors& colors = grid->themeColors();

    const QItemSelectionModel* selection = grid->selectionModel();
    // Row selection counts only under SelectRows; in item mode the per-cell State_Selected flag
    // decides the fill instead.
    const bool rowSelected = selection && grid->selectionBehavior() == QAbstractItemView::SelectRows &&
                             selection->isRowSelected(index.row(), index.parent());
    const bool disabled = !option.state.testFlag(QStyle::State_Enabled);
    // Hover is by row, so every cell of the hovered row gets the fill, and disabled cells never
    // do.
    const bool hovered = !disabled && index.row() == grid->hoverRow();
    const bool current = index == grid->currentIndex();

    QColor surface = grid->backgroundVisible() ? colors.bgLayer : QColor(Qt::transparent);
    // The model's brushes replace the defaults only when they actually paint; otherwise the theme
    // values set just above stay.
    brushColor(index.data(Qt::BackgroundRole), &surface);
    QColor text = disabled ? colors.textDisabled : colors.textPrimary;
    brushColor(index.data(Qt::ForegroundRole), &text);

    painter->save();
    painter->fillRect(option.rect, surface);
    // Disabled cells get neither fill, since hovered is also false for them.
    if ((!disabled && (option.state.testFlag(QStyle::State_Selected) || rowSelected)) || hovered)
        painter->fillRect(option.rect, colors.subtleSecondary);

    painter->setPen(QPen(colors.strokeDivider, 1, Qt::SolidLine));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());

    QStyleOptionViewItem content(option);
    initStyleOption(&content, index);
    // Clearing these flags keeps the style from drawing its own selection, hover or focus visuals
    // over the fills; the palette loop then makes the resolved text colour win in every colour
    // group.
    content.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
    content.backgroundBrush = Qt::NoBrush;
    for (int g = 0; g < QPalette::NColorGroups; ++g) {
        content.palette.setColor(QPalette::ColorGroup(g), QPalette::Text, text);
        content.palette.setColor(QPalette::ColorGroup(g), QPalette::WindowText, text);
    }
    content.rect.adjust(kHorizontalPadding, 0, -kHorizontalPadding, 0);
    // Straight to the style: the base paint would prepare the option again and
    // bring back the model's background over the fills above.
    const QWidget* widget = content.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &content, painter, widget);

    const QHeaderView* columns = grid->horizontalHeader();
    // The pill sits only in the row's leftmost visible column; in right-to-left layouts it moves
    // to the right edge, so a cell spanning x 100 to 299 gets x = 293 instead of 104.
    if (rowSelected && columns && columns->count() > 0 && firstVisualColumn(columns) == index.column()) {
        const bool rtl = option.direction == Qt::RightToLeft;
        const double x = rtl ? option.rect.right() - 6 : option.rect.left() + 4;
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colors.accentDefault);
        // A 3 by 16 pill, vertically centred on the cell.
        painter->drawRoundedRect(QRectF(x, QRectF(option.rect).center().y() - 8, 3, 16), 1.5, 1.5);
    }

    // The focus frame appears only when single cells are the unit of selection, and only while the
    // grid itself has focus.
    if (current && grid->hasFocus() && !disabled && grid->selectionBehavior() == QAbstractItemView::SelectItems) {
        // One less than the control radius, floored at 2: a control radius of 4 gives 3, and one
        // of 2 gives 2.
        const double radius = std::max(grid->radiusTokens().control - 1.0, 2.0);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(colors.accentDefault, 1.5, Qt::SolidLine));
        // Inset by 1.5 so the 1.5 px pen stays inside the cell and the neighbour does not paint
        // over it.
        painter->drawRoundedRect(QRectF(option.rect).adjusted(1.5, 1.5, -1.5, -1.5), radius, radius);
    }
    painter->restore();
}

}  // namespace fluent::collections::detail
