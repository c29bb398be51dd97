/*
 * Paints one drop-down row: a rounded highlight inset within the row and a single right-elided
 * line of text, with colours taken from the theme source's ThemeColors. Row height is the font
 * height plus 16, never less than kMinimumRowHeight; the popup's fitToOwner uses the same formula
 * to size itself. rowRect leaves room on the right for the kit's overlay scroll bar only while the
 * list can actually scroll.
 */
#include "kit/basicinput/combobox/combo_box_item_delegate.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "kit/collections/list_view.h"
#include "kit/core/fluent_element.h"
#include "kit/core/text_ink.h"
#include "kit/scrolling/scroll_bar.h"

namespace fluent::basicinput {

ComboBoxItemDelegate::ComboBoxItemDelegate(QObject* parent, const FluentElement* themeSource, QAbstractScrollArea* view)
    : QStyledItemDelegate(parent), m_themeSource(themeSource), m_view(view) {}

QSize ComboBoxItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // Width 0 leaves the width to the list. For example, a font height of 20 gives 36, which is
    // raised to 40.
    return QSize(0, std::max(QFontMetrics(option.font).height() + 16, kMinimumRowHeight));
}

QRect ComboBoxItemDelegate::rowRect(const QStyleOptionViewItem& option) const {
    // The base inset is 5 px on each side. While the list scrolls, the bar's thickness is added on
    // the right, so a 6 px bar gives -11.
    int rightInset = -5;
    if (m_view && m_view->verticalScrollBar() &&
        m_view->verticalScrollBar()->minimum() < m_view->verticalScrollBar()->maximum()) {
        if (auto* list = qobject_cast<fluent::collections::ListView*>(m_view.data());
            list && list->fluentVerticalScrollBar()) {
            rightInset = -5 - list->fluentVerticalScrollBar()->thickness();
        }
    }
    return option.rect.adjusted(5, 3, rightInset, -3);
}

void ComboBoxItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    if (!painter || !index.isValid()) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const ThemeColors colors = m_themeSource ? m_themeSource->themeColorsCopy() : ThemeColors{};
    // With no theme source, or a non-positive control radius, the radius is 4.
    double radius = m_themeSource ? m_themeSource->radiusTokens().control : 4;
    if (radius <= 0) radius = 4;

    // visualRect mirrors the inset rectangle for right-to-left layouts, so the scroll-bar gap ends
    // up on the correct side.
    const QRect row = QStyle::visualRect(option.direction, option.rect, rowRect(option));
    const bool enabled = option.state.testFlag(QStyle::State_Enabled);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    // Counts as pressed only while the pointer is still over the row, so dragging off a row drops
    // the darker shade.
    const bool pressed = option.state.testFlag(QStyle::State_Sunken) && hovered;
    QColor background;
    QColor text = colors.textPrimary;
    if (!enabled) {
        text = colors.textDisabled;
    } else if (option.state.testFlag(QStyle::State_Selected)) {
        // The selected row always gets a fill, even when it is not hovered, and pressing darkens
        // it.
        background = pressed ? colors.subtleTertiary : colors.subtleSecondary;
    } else if (pressed) {
        background = colors.subtleTertiary;
    } else if (hovered) {
        background = colors.subtleSecondary;
    }
    // An invalid colour means no fill. That is the case for disabled rows and for idle, unselected
    // rows.
    if (background.isValid()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(row), radius, radius);
        painter->fillPath(path, background);
    }

    // Text starts 16 px inside the highlight's left edge and stops 8 px short of its right edge,
    // with the same mirroring as the highlight.
    const QRect textRect = QStyle::visualRect(option.direction, option.rect, rowRect(option).adjusted(16, 0, -8, 0));
    painter->setPen(text);
    painter->setFont(option.font);
    const QFontMetricsF fm(option.font);
    const QString elided =
        fm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, std::round(double(textRect.width())));
    const QRectF tr(textRect);
    // The text rectangle is shifted vertically by inkCenterOffset, computed for the elided string.
    painter->drawText(tr.translated(0, inkCenterOffset(tr, option.font, elided)),
                      int(QStyle::visualAlignment(option.direction, Qt::AlignLeft | Qt::AlignVCenter)), elided);
    painter->restore();
}

}  // namespace fluent::basicinput
