#pragma once

// Series colours that stay readable: every base colour is blended towards
// black or white until it contrasts at least 3.1:1 with each of the theme's
// backgrounds.

#include <QColor>
#include <QList>

#include "kit/core/theme_tokens.h"

namespace fluent::charts::detail {

inline constexpr double kMinimumSeriesContrast = 3.1;

double relativeLuminance(const QColor& colour);
double contrastRatio(const QColor& a, const QColor& b);

// The four base colours of a theme (accent first).
QList<QColor> seriesPalette(bool isDark, const ThemeColors& colors);

// The first of 33 blends towards black (light backgrounds) or white that meets
// the contrast against bgCanvas, bgLayer, bgLayerAlt and bgSolid; the colour
// itself when it already does, the target when no blend does.
QColor contrastAdjusted(const QColor& colour, const ThemeColors& colors);

// The chart palette of a theme; never empty.
QList<QColor> buildSeriesPalette(Theme theme, const ThemeColors& colors);

}  // namespace fluent::charts::detail
