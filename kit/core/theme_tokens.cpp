/*
 * Builds the built-in colour sets from two parallel constant tables. kFields names each
 * ThemeColors member with its override key and member pointer, and kColors holds one row per field
 * with a light, a dark and a high-contrast cell. buildColors walks both by index, so a row's
 * position, not its trailing comment, decides which field it fills. Swatches come from a separate
 * table of twelve per column. The file also serves elevation and smoke values and the equality of
 * ThemeDefinition.
 */
#include "kit/core/theme_tokens.h"

#include <QtGlobal>
#include <array>

namespace fluent {

namespace {

// One cell of the colour table: an RGB value and its 8-bit alpha.
struct Cell {
    quint32 rgb;
    // Alpha defaults to opaque, so a cell written as {rgb} gives a fully opaque colour.
    int alpha = 255;
};

QColor toColor(Cell cell) {
    // Bits 16..23 are red, 8..15 green and 0..7 blue; bits above 23 are ignored.
    return QColor((cell.rgb >> 16) & 0xFF, (cell.rgb >> 8) & 0xFF, cell.rgb & 0xFF, cell.alpha);
}

// Stringises the member name for both the display name and the override key, and takes the
// member's pointer.
#define FLUENT_FIELD(name) \
    { #name, #name, &ThemeColors::name }
// Same as above but with a null key, so fieldForKey never matches these fields.
#define FLUENT_FIELD_NOKEY(name) \
    { #name, nullptr, &ThemeColors::name }

// The order must match the kColors rows one for one. Eleven entries (subtleTransparent and
// neutral1..neutral10) have no override key. swatches is absent because it is a list, which is why
// bgLayerOverlay, declared after it, comes last.
constexpr std::array<ThemeColorField, 50> kFields = {{
    FLUENT_FIELD(accentDefault),
    FLUENT_FIELD(accentSecondary),
    FLUENT_FIELD(accentTertiary),
    FLUENT_FIELD(accentDisabled),
    FLUENT_FIELD(controlDefault),
    FLUENT_FIELD(controlSecondary),
    FLUENT_FIELD(controlTertiary),
    FLUENT_FIELD(controlDisabled),
    FLUENT_FIELD(controlAltSecondary),
    FLUENT_FIELD(controlAltTertiary),
    FLUENT_FIELD_NOKEY(subtleTransparent),
    FLUENT_FIELD(subtleSecondary),
    FLUENT_FIELD(subtleTertiary),
    FLUENT_FIELD(strokeDefault),
    FLUENT_FIELD(strokeSecondary),
    FLUENT_FIELD(strokeStrong),
    FLUENT_FIELD(strokeCard),
    FLUENT_FIELD(strokeDivider),
    FLUENT_FIELD(strokeSurface),
    FLUENT_FIELD(strokeFocusOuter),
    FLUENT_FIELD(strokeFocusInner),
    FLUENT_FIELD(textPrimary),
    FLUENT_FIELD(textSecondary),
    FLUENT_FIELD(textTertiary),
    FLUENT_FIELD(textDisabled),
    FLUENT_FIELD(textOnAccent),
    FLUENT_FIELD(textAccentPrimary),
    FLUENT_FIELD(bgCanvas),
    FLUENT_FIELD(bgLayer),
    FLUENT_FIELD(bgLayerAlt),
    FLUENT_FIELD(bgSolid),
    FLUENT_FIELD_NOKEY(neutral1),
    FLUENT_FIELD_NOKEY(neutral2),
    FLUENT_FIELD_NOKEY(neutral3),
    FLUENT_FIELD_NOKEY(neutral4),
    FLUENT_FIELD_NOKEY(neutral5),
    FLUENT_FIELD_NOKEY(neutral6),
    FLUENT_FIELD_NOKEY(neutral7),
    FLUENT_FIELD_NOKEY(neutral8),
    FLUENT_FIELD_NOKEY(neutral9),
    FLUENT_FIELD_NOKEY(neutral10),
    FLUENT_FIELD(systemCritical),
    FLUENT_FIELD(systemCriticalBg),
    FLUENT_FIELD(systemCaution),
    FLUENT_FIELD(systemCautionBg),
    FLUENT_FIELD(systemInfo),
    FLUENT_FIELD(systemInfoBg),
    FLUENT_FIELD(systemSuccess),
    FLUENT_FIELD(systemSuccessBg),
    FLUENT_FIELD(bgLayerOverlay),
}};

#undef FLUENT_FIELD
#undef FLUENT_FIELD_NOKEY

// Rows follow kFields (49 table fields, then bgLayerOverlay); columns light, dark, high contrast.
constexpr std::array<std::array<Cell, 3>, 50> kColors = {{
    {{{0x005FB8}, {0x60CDFF}, {0x1AEBFF}}},            // accentDefault
    {{{0x005FB8, 230}, {0x60CDFF, 230}, {0x65F2FF}}},  // accentSecondary
    {{{0x005FB8, 204}, {0x60CDFF, 204}, {0x00B7C7}}},  // accentTertiary
    {{{0x000000, 37}, {0xFFFFFF, 37}, {0xC0C0C0}}},    // accentDisabled
    {{{0xFFFFFF}, {0xFFFFFF, 15}, {0x000000}}},        // controlDefault
    {{{0xF9F9F9, 242}, {0xFFFFFF, 23}, {0x202020}}},   // controlSecondary
    {{{0xF9F9F9, 204}, {0xFFFFFF, 10}, {0x404040}}},   // controlTertiary
    {{{0xF9F9F9, 77}, {0xFFFFFF, 6}, {0x000000}}},     // controlDisabled
    {{{0x000000, 5}, {0xFFFFFF, 15}, {0x202020}}},     // controlAltSecondary
    {{{0x000000, 15}, {0xFFFFFF, 20}, {0x404040}}},    // controlAltTertiary
    {{{0x000000, 0}, {0xFFFFFF, 0}, {0x000000, 0}}},   // subtleTransparent
    {{{0x000000, 9}, {0xFFFFFF, 15}, {0x202020}}},     // subtleSecondary
    {{{0x000000, 6}, {0xFFFFFF, 10}, {0x404040}}},     // subtleTertiary
    {{{0x000000, 12}, {0xFFFFFF, 17}, {0xFFFFFF}}},    // strokeDefault
    {{{0x000000, 41}, {0xFFFFFF, 23}, {0xFFFFFF}}},    // strokeSecondary
    {{{0x000000, 112}, {0xFFFFFF, 138}, {0xFFFFFF}}},  // strokeStrong
    {{{0x000000, 13}, {0xFFFFFF, 10}, {0xFFFFFF}}},    // strokeCard
    {{{0x000000, 20}, {0xFFFFFF, 20}, {0xFFFFFF}}},    // strokeDivider
    {{{0x757575}, {0xFFFFFF, 30}, {0xFFFFFF}}},        // strokeSurface
    {{{0x000000, 230}, {0xFFFFFF, 230}, {0x1AEBFF}}},  // strokeFocusOuter
    {{{0xFFFFFF}, {0x000000, 230}, {0x000000}}},       // strokeFocusInner
    {{{0x000000, 230}, {0xFFFFFF}, {0xFFFFFF}}},       // textPrimary
    {{{0x000000, 154}, {0xFFFFFF, 199}, {0xFFFFFF}}},  // textSecondary
    {{{0x000000, 112}, {0xFFFFFF, 138}, {0xFFFFFF}}},  // textTertiary
    {{{0x000000, 92}, {0xFFFFFF, 92}, {0xC0C0C0}}},    // textDisabled
    {{{0xFFFFFF}, {0x000000}, {0x000000}}},            // textOnAccent
    {{{0x003E92}, {0x99EBFF}, {0xFFFF00}}},            // textAccentPrimary
    {{{0xF3F3F3}, {0x202020}, {0x000000}}},            // bgCanvas
    {{{0xFFFFFF}, {0x2C2C2C}, {0x000000}}},            // bgLayer
    {{{0xF9F9F9}, {0x3D3D3D}, {0x000000}}},            // bgLayerAlt
    {{{0xEEEEEE}, {0x1C1C1C}, {0x000000}}},            // bgSolid
    {{{0xFAF9F8}, {0xFAF9F8}, {0xFFFFFF}}},            // neutral1
    {{{0xF3F2F1}, {0xF3F2F1}, {0xFFFFFF}}},            // neutral2
    {{{0xEDEBE9}, {0xEDEBE9}, {0xFFFFFF}}},            // neutral3
    {{{0xE1DFDD}, {0xE1DFDD}, {0xFFFFFF}}},            // neutral4
    {{{0xD2D0CE}, {0xD2D0CE}, {0xFFFFFF}}},            // neutral5
    {{{0xC8C6C4}, {0xC8C6C4}, {0xFFFFFF}}},            // neutral6
    {{{0xA19F9D}, {0xA19F9D}, {0xFFFFFF}}},            // neutral7
    {{{0x605E5C}, {0x605E5C}, {0xFFFFFF}}},            // neutral8
    {{{0x323130}, {0x323130}, {0x000000}}},            // neutral9
    {{{0x201F1E}, {0x201F1E}, {0x000000}}},            // neutral10
    {{{0xC42B1C}, {0xFF99A4}, {0xFF99A4}}},            // systemCritical
    {{{0xFDE7E9}, {0x442726}, {0x000000}}},            // systemCriticalBg
    {{{0x9D5D00}, {0xFCE100}, {0xFFFF00}}},            // systemCaution
    {{{0xFFF4CE}, {0x433519}, {0x000000}}},            // systemCautionBg
    {{{0x015CDA}, {0x60CDFF}, {0x1AEBFF}}},            // systemInfo
    {{{0xF6F6F6}, {0x1F3150}, {0x000000}}},            // systemInfoBg
    {{{0x0F7B0F}, {0x6CCB5F}, {0x3FF23F}}},            // systemSuccess
    {{{0xDFF6DD}, {0x1E3C1F}, {0x000000}}},            // systemSuccessBg
    {{{0xFFFFFF, 128}, {0x3A3A3A, 76}, {0x000000}}},   // bgLayerOverlay
}};

// One row per theme column, each holding twelve colours; all are opaque because only the RGB is
// given.
constexpr std::array<std::array<quint32, 12>, 3> kSwatches = {{
    {0x005FB8, 0x00BCF2, 0x2B88D8, 0x004B50, 0x00AD56, 0x007833, 0x881798, 0xB4009E, 0xE3008C, 0xD83B01, 0xEA4300,
     0xFF8C00},
    {0x60CDFF, 0x00BCF2, 0x2B88D8, 0x00AD56, 0x107C10, 0x004B50, 0xFF8C00, 0xF7630C, 0xEA4300, 0xE3008C, 0xBF0077,
     0xC239B3},
    {0x1AEBFF, 0xFFFF00, 0x3FF23F, 0xFF99A4, 0xFF8C00, 0xFFFFFF, 0x00FFFF, 0xFFD700, 0x7FFF00, 0xFF69B4, 0xFFA500,
     0xF5F5F5},
}};

// column must be 0, 1 or 2, meaning light, dark or high contrast.
ThemeColors buildColors(int column) {
    ThemeColors colors;
    for (size_t i = 0; i < kFields.size(); ++i) colors.*(kFields[i].member) = toColor(kColors[i][column]);
    // Swatches are appended to a default-constructed empty list, so each build yields exactly
    // twelve.
    for (quint32 rgb : kSwatches[column]) colors.swatches.append(toColor({rgb}));
    return colors;
}

// Shadow geometry per elevation level, with separate opacities for light and dark themes.
struct ElevationRow {
    int y;
    int blur;
    double lightOpacity;
    double darkOpacity;
};
// Row n-1 serves level n; for example, level 3 on dark gives y offset 4, blur 8 and opacity 0.5.
constexpr std::array<ElevationRow, 4> kElevation = {{
    {1, 2, 0.10, 0.30},
    {2, 4, 0.15, 0.40},
    {4, 8, 0.20, 0.50},
    {8, 16, 0.25, 0.60},
}};

}  // namespace

std::span<const ThemeColorField> themeColorFields() {
    // The span views the static constexpr array, so it stays valid for the whole program.
    return kFields;
}

bool ThemeDefinition::operator==(const ThemeDefinition& other) const {
    // Colours, radii and family compare exactly. Scale uses qFuzzyCompare, so 1.0 and 1.0 + 1e-13
    // count as equal, which lets apply recognise an unchanged definition.
    return light == other.light && dark == other.dark && radius == other.radius && fontFamily == other.fontFamily &&
           qFuzzyCompare(fontScale, other.fontScale);
}

ThemeColors builtinLightColors() {
    return buildColors(0);
}
ThemeColors builtinDarkColors() {
    return buildColors(1);
}
ThemeColors builtinContrastColors() {
    return buildColors(2);
}

ElevationSpec elevationForLevel(int level, bool dark) {
    // Any level outside 1..4 returns the default spec: zero offset and blur, a transparent colour
    // and opacity 0.
    if (level < 1 || level > 4) return {};
    const ElevationRow& row = kElevation[level - 1];
    // The shadow colour is black with an x offset of 0; the row's opacity carries its strength.
    return {0, row.y, row.blur, QColor(0, 0, 0), dark ? row.darkOpacity : row.lightOpacity};
}

SmokeSpec smokeForTheme(bool dark) {
    // A black scrim, stronger on dark themes (0.6) than on light ones (0.4).
    return {QColor(0, 0, 0), dark ? 0.6 : 0.4};
}

}  // namespace fluent
