/*
 * Builds the icon font and draws icon glyphs. drawIconGlyph picks the glyph for the size through
 * iconGlyph, sets iconFont, and snaps the rectangle to device pixels. It then fills in any missing
 * alignment, draws with the painter's pen, and puts the old font back.
 */
#include "kit/core/icon_font.h"

#include <QPaintDevice>
#include <QPainter>
#include <cmath>

#include "kit/core/icon_catalog.h"
#include "kit/core/typography.h"

namespace fluent {

QString iconFontFamilyName() {
    return QString::fromLatin1(kIconFontFamily);
}

QFont iconFont(int pixelSize) {
    QFont font(iconFontFamilyName());
    // The font size is snapped the same way iconGlyph snaps when choosing the glyph: 18 becomes
    // 20.
    font.setPixelSize(snapIconSize(pixelSize));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(
        QFont::StyleStrategy(QFont::PreferQuality | QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    return font;
}

QRectF alignRectToDevicePixels(const QRectF& rect, qreal ratio) {
    if (ratio <= 0) return rect;
    // At ratio 1.5, 10.3 becomes round(15.45) / 1.5 = 10.0.
    auto snap = [ratio](qreal v) { return std::round(v * ratio) / ratio; };
    return QRectF(QPointF(snap(rect.left()), snap(rect.top())), QPointF(snap(rect.right()), snap(rect.bottom())));
}

void drawIconGlyph(QPainter* painter, const QRectF& rect, const QString& nameOrGlyph, int pixelSize, int alignment) {
    if (!painter || nameOrGlyph.isEmpty() || rect.isEmpty() || pixelSize <= 0) return;
    const QString glyph = iconGlyph(nameOrGlyph, pixelSize);
    const QFont savedFont = painter->font();
    painter->setFont(iconFont(pixelSize));

    // With no device, a ratio of 1 rounds each edge to whole pixels.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QRectF target = alignRectToDevicePixels(rect, ratio);

    int flags = alignment;
    // AlignLeft alone becomes AlignLeft | AlignVCenter; an alignment of 0 becomes centred both
    // ways.
    if (!(flags & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify | Qt::AlignAbsolute)))
        flags |= Qt::AlignHCenter;
    if (!(flags & (Qt::AlignTop | Qt::AlignBottom | Qt::AlignVCenter | Qt::AlignBaseline))) flags |= Qt::AlignVCenter;
    painter->drawText(target, flags, glyph);
    painter->setFont(savedFont);
}

}  // namespace fluent
