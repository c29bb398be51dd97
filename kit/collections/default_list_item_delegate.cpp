/*
 * Paints and sizes list rows for the kit's ListView. rowVisualState folds the option's hover,
 * press and selection flags into one state, which paint maps to a translucent rounded background.
 * An icon from the decoration role and one elided line of display text follow from left to right,
 * with selected text in demi-bold. sizeHint widens the base hint by the paint paddings and raises
 * the height to the row minimum.
 */
#include "kit/collections/default_list_item_delegate.h"

#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <cmath>

#include "kit/collections/list_view.h"
#include "kit/core/text_ink.h"

namespace fluent::collections {

namespace detail {

RowVisualState rowVisualState(bool mouseOver, bool sunken, bool selected) {
    // Sunken counts as a press only while the pointer is over the row, so moving off a held row
    // falls back to the plain or selected look.
    const bool pressed = mouseOver && sunken;
    if (selected) {
        return pressed ? RowVisualState::SelectedPressed
                       : (mouseOver ? RowVisualState::SelectedHover : RowVisualState::Selected);
    }
    if (pressed) return RowVisualState::Pressed;
    return mouseOver ? RowVisualState::Hover : RowVisualState::None;
}

}  // namespace detail

DefaultListItemDelegate::DefaultListItemDelegate(ListView* view) : QStyledItemDelegate(view), m_view(view) {}

DefaultListItemDelegate::~DefaultListItemDelegate() = default;

void DefaultListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    if (!painter || !index.isValid() || !m_view) return;
    const ThemeColors& colors = m_view->themeColors();
    const double radius = m_view->radiusTokens().control;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);

    // The background is inset 2 px at the sides and 1 px top and bottom, so adjacent rows show a
    // gap between their rounded fills.
    const QRectF bg = QRectF(option.rect).adjusted(2, 1, -2, -1);
    const bool enabled = option.state.testFlag(QStyle::State_Enabled);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // Disabled rows keep the disabled text colour and a transparent background whatever their
    // state.
    QColor textColor = colors.textDisabled;
    QColor background = Qt::transparent;
    if (enabled) {
        textColor = colors.textPrimary;
        switch (detail::rowVisualState(option.state.testFlag(QStyle::State_MouseOver),
                                       option.state.testFlag(QStyle::State_Sunken), selected)) {
            case detail::RowVisualState::None:
                break;
            case detail::RowVisualState::Hover:
            // Selection shares the hover fill, so selected rows are told apart by the demi-bold
            // text below rather than by colour.
            case detail::RowVisualState::Selected:
            case detail::RowVisualState::SelectedHover:
                background = colors.subtleSecondary;
                break;
            case detail::RowVisualState::Pressed:
            case detail::RowVisualState::SelectedPressed:
                background = colors.subtleTertiary;
                break;
        }
    }
    // Skips the draw for the None state, whose background stays transparent.
    if (background.isValid() && background.alpha() > 0) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(background);
        painter->drawRoundedRect(bg, radius, radius);
    }

    double x = bg.left() + 14;
    QSize iconSize = option.decorationSize;
    // Falls back from the option's decoration size to the view's icon size, then to 24 by 24.
    if (!iconSize.isValid() || iconSize.isEmpty()) iconSize = m_view->iconSize();
    if (!iconSize.isValid() || iconSize.isEmpty()) iconSize = QSize(24, 24);

    const QVariant decoration = index.data(Qt::DecorationRole);
    QPixmap pixmap;
    // Icons are kept out of this branch so the one below renders them at the painter's device
    // pixel ratio, never less than 1.
    if (decoration.canConvert<QPixmap>() && decoration.metaType().id() != QMetaType::QIcon) {
        pixmap = decoration.value<QPixmap>();
    } else if (decoration.metaType().id() == QMetaType::QIcon) {
        const QIcon icon = decoration.value<QIcon>();
        if (!icon.isNull()) {
            const double ratio = painter->device() ? std::max(1.0, painter->device()->devicePixelRatioF()) : 1.0;
            pixmap = icon.pixmap(iconSize, ratio, QIcon::Normal, QIcon::Off);
        }
    }
    if (!pixmap.isNull()) {
        const QRect iconRect(int(std::round(x)), int(std::round(bg.center().y() - iconSize.height() * 0.5)),
                             iconSize.width(), iconSize.height());
        painter->drawPixmap(iconRect, pixmap);
        // Text starts 12 px after the icon, or 14 px into the background when there is none; a 24
        // px icon at x = 16 puts the text at 16 + 23 + 12 = 51.
        x = iconRect.right() + 12;
    }

    QFont font = option.font;
    if (selected) {
        // A set style name takes precedence over weight in font matching, so it is cleared before
        // demi-bold is applied.
        font.setStyleName(QString());
        font.setWeight(QFont::DemiBold);
    }
    painter->setPen(textColor);
    painter->setFont(font);
    const QString text = index.data(Qt::DisplayRole).toString();
    // Keeps 8 px free on the right and never goes negative on very narrow rows.
    const QRectF textRect(x, bg.top(), std::max(bg.right() - x - 8, 0.0), bg.height());
    const QString elided = QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::round(textRect.width()));
    // The text rect is shifted by the offset inkCenterOffset returns for this font and string, so
    // the vertical centring follows the drawn glyphs.
    const double dy = inkCenterOffset(textRect, font, elided);
    painter->drawText(textRect.translated(0, dy), Qt::AlignLeft | Qt::AlignVCenter, elided);
    painter->restore();
}

QSize DefaultListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), kMinimumRowHeight));
    // The extra 26 px equals the paddings that paint adds: 2 + 14 on the left and 8 + 2 on the
    // right.
    size.setWidth(size.width() + kExtraWidth);
    return size;
}

}  // namespace fluent::collections
