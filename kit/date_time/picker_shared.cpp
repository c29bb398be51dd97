#include "kit/date_time/picker_shared.h"

#include <QFont>
#include <QFontMetrics>
#include <algorithm>

#include "kit/core/fluent_element.h"

namespace fluent::date_time::detail {

int wrapIntoRange(int value, int min, int max) {
    // Wider than int ranges wrap like the 32-bit arithmetic they came from.
    const int n = int(static_cast<unsigned>(max) - static_cast<unsigned>(min) + 1u);
    if (n <= 0) return min;
    int r = int((static_cast<long long>(value) - min) % n);
    if (r < 0) r += n;
    return r + min;
}

int pickerHorizontalAlignment(int requested, int fallback) {
    if (requested & Qt::AlignHCenter) return Qt::AlignHCenter;
    if (requested & Qt::AlignRight) return Qt::AlignRight;
    if (requested & Qt::AlignLeft) return Qt::AlignLeft;
    return fallback;
}

int pickerButtonHeight(const QFont& font) {
    return std::max(32, QFontMetrics(font).height() + 12);
}

int pickerRowHeight(const QFont& font) {
    return std::max(40, QFontMetrics(font).height() + 12);
}

void refreshElementTheme(FluentElement* element) {
    if (element) element->onThemeChanged();
}

}  // namespace fluent::date_time::detail

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVariant>
#include <QWidget>

#include "kit/overlay/presentation.h"

namespace fluent::date_time::detail {

QPoint flyoutPositionOverAnchor(QWidget* anchor, const QSize& size, int margin, int selectedRowCenterY, bool clamp,
                                int inset) {
    QWidget* host = overlay::presentationWindow(anchor);
    if (!host) return {0, 0};
    const QRect a = overlay::presentationRect(anchor);
    const QSize content(std::max(0, size.width() - 2 * margin), std::max(0, size.height() - 2 * margin));
    int x = a.left();
    int y = a.center().y() - selectedRowCenterY;
    if (clamp) {
        QRect surface = host->rect();
        const QVariant v = host->property("fluentOverlaySurfaceRect");
        if (v.isValid() && v.canConvert<QRect>()) {
            const QRect clipped = v.toRect().intersected(host->rect());
            if (!clipped.isEmpty()) surface = clipped;
        }
        if (!surface.isEmpty()) {
            const int minX = surface.left() + inset, maxX = surface.right() + 1 - inset - content.width();
            const int minY = surface.top() + inset, maxY = surface.bottom() + 1 - inset - content.height();
            x = maxX < minX ? minX : std::max(minX, std::min(x, maxX));
            y = maxY < minY ? minY : std::max(minY, std::min(y, maxY));
        }
    }
    return {x - margin, y - margin};
}

}  // namespace fluent::date_time::detail
