/*
 * Holds the view-independent pieces of the kit's item views, which take the view as an argument
 * instead of belonging to one class. The palette helper runs when the theme is applied. The
 * painting helpers are called from a view's paintEvent: paintItemViewBackdrop first paints the
 * surface through paintItemViewSurface and then the placeholder, and paintCornerMask runs after
 * the items are drawn. No state is kept between calls.
 */
#include "kit/collections/item_view_support.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "kit/collections/selection_mode.h"
#include "kit/core/theme_tokens.h"
#include "kit/core/widget_utils.h"
#include "kit/windowing/backdrop_state.h"

namespace fluent::collections::detail {

// The switch has no default, so a value outside the four cases falls through and changes nothing.
void applySelectionMode(QAbstractItemView* view, SelectionMode mode) {
    switch (mode) {
        case SelectionMode::None:
            view->setSelectionMode(QAbstractItemView::NoSelection);
            break;
        case SelectionMode::Single:
            view->setSelectionMode(QAbstractItemView::SingleSelection);
            break;
        case SelectionMode::Multiple:
            view->setSelectionMode(QAbstractItemView::MultiSelection);
            break;
        case SelectionMode::Extended:
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
            break;
    }
}

void applyItemViewPalette(QAbstractItemView* view, const ThemeColors& colors, const QFont& font) {
    QPalette pal = view->palette();
    // Every colour group is set, not only Active, so a view that loses focus or is disabled gets
    // no opaque base or selection fill from the style.
    for (int g = 0; g < QPalette::NColorGroups; ++g) {
        const auto group = QPalette::ColorGroup(g);
        pal.setColor(group, QPalette::Base, Qt::transparent);
        pal.setColor(group, QPalette::Window, Qt::transparent);
        pal.setColor(group, QPalette::Highlight, Qt::transparent);
        pal.setColor(group, QPalette::Text, colors.textPrimary);
        pal.setColor(group, QPalette::HighlightedText, colors.textPrimary);
    }
    view->setPalette(pal);
    view->setFont(font);
    // The viewport carries its own palette and would otherwise fill Base over whatever the view
    // paints beneath the items.
    if (QWidget* vp = view->viewport()) {
        vp->setAutoFillBackground(false);
        QPalette vpal = vp->palette();
        for (int g = 0; g < QPalette::NColorGroups; ++g) {
            vpal.setColor(QPalette::ColorGroup(g), QPalette::Base, Qt::transparent);
            vpal.setColor(QPalette::ColorGroup(g), QPalette::Window, Qt::transparent);
        }
        vp->setPalette(vpal);
    }
}

void styleHeaderLabel(QLabel* label, const QFont& font, const QColor& color) {
    if (!label) return;
    label->setFont(font);
    // A style sheet colour overrides the palette. The alpha is the 0–255 channel value, so a 50%
    // grey at alpha 128 gives "rgba(128, 128, 128, 128)".
    label->setStyleSheet(QStringLiteral("color: rgba(%1, %2, %3, %4); background: transparent;")
                             .arg(color.red())
                             .arg(color.green())
                             .arg(color.blue())
                             .arg(color.alpha()));
}

void paintItemViewSurface(QPainter* painter, QAbstractItemView* view, bool backgroundVisible, const QColor& bgLayer) {
    QWidget* vp = view->viewport();
    const QRect vr = vp->rect();
    // With a background, the fill covers the whole viewport and nothing else is done.
    if (backgroundVisible) {
        painter->fillRect(vr, bgLayer);
        return;
    }
    // The view's property is read first and the viewport's only when the view has none. An
    // explicit false on the view therefore beats true on the viewport.
    QVariant preserve = view->property("fluentPreserveParentSurface");
    if (!preserve.isValid()) preserve = vp->property("fluentPreserveParentSurface");
    QWidget* win = view->window();
    // There is nothing to clear without a window, or when the window is not translucent, or when
    // it is not composited as transparent.
    if (preserve.toBool() || !win || !win->testAttribute(Qt::WA_TranslucentBackground) ||
        !fluent::windowing::isCompositedTransparent(win))
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // Source mode writes the transparent pixels instead of blending them, which would leave the
    // area unchanged. With antialiasing off, the edges are cleared completely too.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(vr, Qt::transparent);
    painter->restore();
}

void paintItemViewBackdrop(QAbstractItemView* view, bool backgroundVisible, const QString& placeholder,
                           const QFont& font, const ThemeColors& colors) {
    QPainter painter(view->viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    paintItemViewSurface(&painter, view, backgroundVisible, colors.bgLayer);
    // The placeholder is painted when there is no model or the root has zero rows. Hidden rows
    // still count as rows.
    if (!view->model() || view->model()->rowCount(view->rootIndex()) == 0)
        paintPlaceholder(&painter, view->viewport()->rect(), placeholder, font, colors.textTertiary);
}

void paintCornerMask(QPainter* painter, QAbstractItemView* view, double radius, const QColor& fallback) {
    const QRectF r(view->viewport()->rect());
    QPainterPath outside;
    outside.addRect(r);
    QPainterPath rounded;
    rounded.addRoundedRect(r, radius, radius);
    // Subtracting the rounded rectangle from the full rectangle leaves only the four corner
    // slivers to fill.
    painter->fillPath(outside.subtracted(rounded), surfaceColorBehind(view, fallback));
}

void paintPlaceholder(QPainter* painter, const QRect& rect, const QString& text, const QFont& font, const QColor& color,
                      int flags) {
    // Empty text returns before save, so the painter is not touched at all.
    if (text.isEmpty()) return;
    // Saving and restoring keeps this pen and font from leaking into the caller's later drawing.
    painter->save();
    painter->setPen(color);
    painter->setFont(font);
    painter->drawText(rect, flags, text);
    painter->restore();
}

}  // namespace fluent::collections::detail
