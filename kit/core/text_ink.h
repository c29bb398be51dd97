#pragma once

// Optical centring of a line of text: how far to move it down so that its ink,
// not its line box, is centred in a rectangle (short lower-case texts otherwise ride high).

class QFont;
class QRectF;
class QString;

namespace fluent {

// 0 for an invalid or empty rectangle, an empty text or text without ink.
double inkCenterOffset(const QRectF& rect, const QFont& font, const QString& text);

}  // namespace fluent
