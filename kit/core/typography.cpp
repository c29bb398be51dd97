/*
 * Resolves type specs from a fixed nine-row ramp indexed by FontRole's numeric value, then applies
 * the active family override and scale. typeRampRow gives the raw row, and resolveTypography gives
 * the scaled and possibly re-familied result.
 */
#include "kit/core/typography.h"

#include <array>
#include <cmath>

namespace fluent {

namespace {

struct RampRow {
    const char* family;
    const char* styleName;
    int pixelSize;
    int weight;
    int lineHeight;
};

// Row order must follow the FontRole values 0..8, because the role is cast straight to an index.
constexpr std::array<RampRow, 9> kRamp = {{
    {kTextFontFamily, "Regular", 12, 400, 16},      // Caption
    {kTextFontFamily, "Regular", 14, 400, 20},      // Body
    {kTextFontFamily, "Semibold", 14, 600, 20},     // BodyStrong
    {kTextFontFamily, "Regular", 18, 400, 24},      // BodyLarge
    {kTextFontFamily, "Semibold", 18, 600, 24},     // BodyLargeStrong
    {kHeadingFontFamily, "Semibold", 20, 600, 28},  // Subtitle
    {kHeadingFontFamily, "Semibold", 28, 600, 36},  // Title
    {kDisplayFontFamily, "Semibold", 40, 600, 52},  // TitleLarge
    {kDisplayFontFamily, "Semibold", 68, 600, 92},  // Display
}};

int scaled(int value, double scale) {
    // lround rounds halves away from zero: 14 at scale 1.25 is 17.5, which gives 18.
    return static_cast<int>(std::lround(value * scale));
}

}  // namespace

FontSpec typeRampRow(Typography::FontRole role) {
    int index = static_cast<int>(role);
    if (index < 0 || index >= static_cast<int>(kRamp.size())) index = static_cast<int>(Typography::FontRole::Body);
    const RampRow& row = kRamp[index];
    return {QString::fromLatin1(row.family), QString::fromLatin1(row.styleName), row.pixelSize, row.weight,
            row.lineHeight};
}

FontSpec resolveTypography(Typography::FontRole role, const QString& fontFamily, double fontScale) {
    FontSpec spec = typeRampRow(role);
    if (!fontFamily.isEmpty()) {
        spec.family = fontFamily;
        // Style names belong to the ramp's own families, so they are dropped when the family is
        // replaced.
        spec.styleName.clear();
    }
    spec.pixelSize = scaled(spec.pixelSize, fontScale);
    spec.lineHeight = scaled(spec.lineHeight, fontScale);
    return spec;
}

}  // namespace fluent
