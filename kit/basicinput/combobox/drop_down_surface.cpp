/*
 * Paints the drop-down panel in two layers: the popup's elevation-3 shadow around its surface
 * rectangle, then that surface filled with the layer background and a 1 px card stroke, both at
 * the overlay corner radius.
 */
#include "kit/basicinput/combobox/drop_down_surface.h"

#include <QPainter>

#include "kit/core/painting.h"
#include "kit/dialogs_flyouts/popup.h"
#include "kit/overlay/overlay_surface.h"

namespace fluent::basicinput::detail {

void paintDropDownSurface(QPainter* painter, const dialogs_flyouts::Popup& popup,
                          const overlay::OverlaySurface& shadow) {
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF surface(popup.surfaceRect());
    const double r = popup.radiusTokens().overlay;
    // The shadow is painted first so the surface drawn over it covers the shadow's inner part.
    shadow.paintShadow(painter, surface, popup.elevationSpec(3), r);
    const ThemeColors& colors = popup.themeColors();
    fluent::paintSurface(painter, surface, {colors.bgLayer, colors.strokeCard, 1.0, r});
}

}  // namespace fluent::basicinput::detail
