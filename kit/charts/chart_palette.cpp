/*
 * Derives series colours that stay readable on the theme's backgrounds. Colours are compared by
 * relative luminance computed with the sRGB transfer curve, and contrastRatio turns two luminances
 * into a ratio from 1 to 21. buildSeriesPalette takes a base list for the theme and appends the
 * theme swatches from the fifth on. contrastAdjusted then pushes each colour toward black or white
 * until it meets kMinimumSeriesContrast against every background.
 */
#include "kit/charts/chart_palette.h"

#include <algorithm>
#include <cmath>

namespace fluent::charts::detail {

namespace {

double linearised(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double relativeLuminance(const QColor& colour) {
    const QColor c = colour.toRgb();
    return 0.2126 * linearised(c.redF()) + 0.7152 * linearised(c.greenF()) + 0.0722 * linearised(c.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The ratio is symmetric in its arguments; black against white gives (1 + 0.05)/(0 + 0.05) =
    // 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QList<QColor> seriesPalette(bool isDark, const ThemeColors& colors) {
    if (isDark)
        return {colors.accentDefault, QColor(0x5D, 0xD3, 0xC8), QColor(0xC7, 0xA6, 0xEE), QColor(0xF5, 0xBE, 0x65)};
    return {colors.accentDefault, QColor(0x00, 0x80, 0x84), QColor(0x7F, 0x56, 0xAB), QColor(0xA8, 0x5D, 0x00)};
}

QColor contrastAdjusted(const QColor& colour, const ThemeColors& colors) {
    // Colours move toward black when the alternate layer background is light (luminance above
    // 0.18), and toward white otherwise.
    const QColor target = relativeLuminance(colors.bgLayerAlt) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    const QColor base = colour.toRgb();
    const QColor backgrounds[] = {colors.bgCanvas, colors.bgLayer, colors.bgLayerAlt, colors.bgSolid};
    // Tries 33 blends, t = 0, 1/32, ... 1, with alpha forced to 1, and returns the first that
    // passes against all four backgrounds. The unblended colour wins when it already passes.
    for (int i = 0; i <= 32; ++i) {
        const double t = i / 32.0;
        const QColor blend = QColor::fromRgbF(float(base.redF() * (1 - t) + target.redF() * t),
                                              float(base.greenF() * (1 - t) + target.greenF() * t),
                                              float(base.blueF() * (1 - t) + target.blueF() * t), 1.0f);
        if (std::all_of(std::begin(backgrounds), std::end(backgrounds),
                        [&](const QColor& bg) { return contrastRatio(blend, bg) >= kMinimumSeriesContrast; }))
            return blend;
    }
    // If no blend passes, the pure target is returned.
    return target;
}

QList<QColor> buildSeriesPalette(Theme theme, const ThemeColors& colors) {
    const QList<QColor> base =
        theme == Theme::HighContrast ? colors.swatches : seriesPalette(theme == Theme::Dark, colors);
    QList<QColor> palette;
    for (const QColor& c : base) palette.append(contrastAdjusted(c, colors));
    for (qsizetype i = 4; i < colors.swatches.size(); ++i) palette.append(contrastAdjusted(colors.swatches[i], colors));
    // An empty base and swatch list still yields one colour, taken from the accent.
    if (palette.isEmpty()) palette.append(contrastAdjusted(colors.accentDefault, colors));
    return palette;
}

}  // namespace fluent::charts::detail
