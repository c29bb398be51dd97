/*
 * Measures how far a centred line must move down for the centre of its tight ink box to land on
 * the rectangle's centre.
 */
#include "kit/core/text_ink.h"

#include <QFontMetricsF>
#include <QRectF>
#include <QString>

namespace fluent {

double inkCenterOffset(const QRectF& rect, const QFont& font, const QString& text) {
    if (!rect.isValid() || rect.isEmpty() || text.isEmpty()) return 0.0;
    const QFontMetricsF fm(font);
    const QRectF tight = fm.tightBoundingRect(text);
    if (!tight.isValid() || tight.isEmpty()) return 0.0;
    // The line box is centred, so its baseline sits at top + spare height / 2 + ascent, and the
    // tight box's y is relative to that baseline.
    return rect.center().y() - (rect.top() + (rect.height() - fm.height()) * 0.5 + fm.ascent() + tight.center().y());
}

}  // namespace fluent
