#pragma once

// The kit icon font ("Ombrekit Icons") and the one way kit widgets draw icons.

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace fluent {

// The icon family name; a function so that copies made during static
// initialisation in other sources never see an unconstructed string.
QString iconFontFamilyName();

// The icon font at snapIconSize(pixelSize), unhinted, antialiased without subpixels.
QFont iconFont(int pixelSize);

// Draws one icon (catalogue name, catalogue glyph or legacy glyph) with the
// painter's pen, on a rectangle aligned to device pixels. Missing horizontal or
// vertical alignment flags mean centred. The painter's font is restored.
void drawIconGlyph(QPainter* painter, const QRectF& rect, const QString& nameOrGlyph, int pixelSize, int alignment);

// Aligns each edge of a rectangle to the device pixels of the given ratio
// (a ratio of 0 or less leaves it as it is).
QRectF alignRectToDevicePixels(const QRectF& rect, qreal devicePixelRatio);

}  // namespace fluent
