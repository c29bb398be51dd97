/*
 * Checks the built-in theme tokens. Colours are read per theme through the reflective field table,
 * and the tests cover field and swatch counts, fieldwise equality of ThemeColors, and the fixed
 * elevation, smoke, spacing and motion records. ThemePalette::apply must reject unchanged or
 * invalid definitions and bump both generations once on a real change. The typography ramp is
 * checked, including scaling and family override. Tests that change the palette hold a
 * PaletteGuard so later tests see the built-in state.
 */
#include <gtest/gtest.h>

#include <QMetaEnum>
#include <array>
#include <cmath>
#include <functional>
#include <limits>

#include "kit/core/fluent_theme_manager.h"
#include "kit/core/theme_palette.h"
#include "kit_test_helpers.h"

using fluent::Theme;
using fluent::ThemeColors;
using fluent::ThemePalette;
using Role = Typography::FontRole;

namespace {

// Builds a colour from 0xRRGGBB plus alpha: 0x005FB8 gives (0, 95, 184).
QColor rgba(quint32 rgb, int alpha = 255) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, alpha);
}

struct ColorCase {
    const char* field;
    Theme theme;
    QColor expected;
};

// Finds the named row in themeColorFields and reads it through its pointer-to-member. An unknown
// name records a failure and returns a static invalid colour, so the caller can keep comparing.
const QColor& fieldOf(const ThemeColors& colors, const char* name) {
    for (const auto& field : fluent::themeColorFields())
        if (qstrcmp(field.name, name) == 0) return colors.*(field.member);
    ADD_FAILURE() << "no field " << name;
    static QColor invalid;
    return invalid;
}

}  // namespace

// Spot-checks table rows across all three themes, including alpha-bearing entries.
TEST(ThemeTokens, ColorTableRowsPerTheme) {
    const ColorCase cases[] = {
        {"accentDefault", Theme::Light, rgba(0x005FB8)},
        {"accentDefault", Theme::Dark, rgba(0x60CDFF)},
        {"accentDefault", Theme::HighContrast, rgba(0x1AEBFF)},
        {"accentSecondary", Theme::Light, rgba(0x005FB8, 230)},
        {"accentTertiary", Theme::Dark, rgba(0x60CDFF, 204)},
        {"accentTertiary", Theme::HighContrast, rgba(0x00B7C7)},
        {"controlSecondary", Theme::Light, rgba(0xF9F9F9, 242)},
        {"controlDisabled", Theme::Dark, rgba(0xFFFFFF, 6)},
        {"subtleTransparent", Theme::Light, rgba(0x000000, 0)},
        {"subtleTransparent", Theme::Dark, rgba(0xFFFFFF, 0)},
        {"strokeSurface", Theme::Light, rgba(0x757575)},
        {"strokeFocusInner", Theme::Dark, rgba(0x000000, 230)},
        {"textPrimary", Theme::Light, rgba(0x000000, 230)},
        {"textSecondary", Theme::Dark, rgba(0xFFFFFF, 199)},
        {"textAccentPrimary", Theme::HighContrast, rgba(0xFFFF00)},
        {"bgCanvas", Theme::Light, rgba(0xF3F3F3)},
        {"bgSolid", Theme::Dark, rgba(0x1C1C1C)},
        {"neutral1", Theme::Dark, rgba(0xFAF9F8)},
        {"neutral9", Theme::HighContrast, rgba(0x000000)},
        {"neutral10", Theme::Light, rgba(0x201F1E)},
        {"systemCritical", Theme::Dark, rgba(0xFF99A4)},
        {"systemInfoBg", Theme::Dark, rgba(0x1F3150)},
        {"systemSuccessBg", Theme::Light, rgba(0xDFF6DD)},
        {"bgLayerOverlay", Theme::Light, rgba(0xFFFFFF, 128)},
        {"bgLayerOverlay", Theme::Dark, rgba(0x3A3A3A, 76)},
        {"bgLayerOverlay", Theme::HighContrast, rgba(0x000000)},
    };
    const ThemePalette& palette = ThemePalette::instance();
    for (const ColorCase& c : cases) {
        const QColor actual = fieldOf(palette.colors(c.theme), c.field);
        EXPECT_EQ(actual, c.expected) << c.field << " theme " << int(c.theme) << " got "
                                      << actual.name(QColor::HexArgb).toStdString();
    }
}

TEST(ThemeTokens, FieldTableAndSwatches) {
    const auto fields = fluent::themeColorFields();
    // 50 colour fields, 39 of them with a JSON key; bgLayerOverlay is the last row.
    ASSERT_EQ(fields.size(), 50u);
    int keyed = 0;
    for (const auto& f : fields) keyed += f.jsonKey ? 1 : 0;
    EXPECT_EQ(keyed, 39);
    EXPECT_STREQ(fields.back().name, "bgLayerOverlay");

    const ThemePalette& palette = ThemePalette::instance();
    struct SwatchCase {
        Theme theme;
        QColor first, last;
    };
    // Each theme has twelve swatches, and the first one equals that theme's accentDefault from the
    // colour table above.
    for (const SwatchCase& c : {SwatchCase{Theme::Light, rgba(0x005FB8), rgba(0xFF8C00)},
                                SwatchCase{Theme::Dark, rgba(0x60CDFF), rgba(0xC239B3)},
                                SwatchCase{Theme::HighContrast, rgba(0x1AEBFF), rgba(0xF5F5F5)}}) {
        const QList<QColor>& swatches = palette.colors(c.theme).swatches;
        ASSERT_EQ(swatches.size(), 12);
        EXPECT_EQ(swatches.first(), c.first);
        EXPECT_EQ(swatches.last(), c.last);
    }
    // An out-of-range theme value reads the light set.
    EXPECT_EQ(&palette.colors(static_cast<Theme>(7)), &palette.colors(Theme::Light));
}

// Equality covers every colour and the swatch list, so one extra swatch makes two sets unequal.
// Default-constructed colours are invalid but compare equal.
TEST(ThemeTokens, ColorsEqualityIsFieldwise) {
    ThemeColors a = fluent::builtinLightColors();
    ThemeColors b = a;
    EXPECT_EQ(a, b);
    b.strokeDefault = rgba(0, 13);
    EXPECT_NE(a, b);
    b = a;
    b.swatches.append(b.swatches.last());
    EXPECT_NE(a, b);
    EXPECT_EQ(ThemeColors(), ThemeColors());
    EXPECT_FALSE(ThemeColors().accentDefault.isValid());
}

TEST(ThemeTokens, FixedRecords) {
    struct ElevationCase {
        int level;
        bool dark;
        int y, blur;
        double opacity;
        int alpha;
    };
    // Levels 1, 2 and 4 give growing y offsets and blur. Dark mode changes only the opacity, and
    // the colour stays opaque black. Levels 0 and 5 give an all-zero spec with transparent black.
    for (const ElevationCase& c : {ElevationCase{1, false, 1, 2, 0.10, 255}, ElevationCase{2, true, 2, 4, 0.40, 255},
                                   ElevationCase{4, false, 8, 16, 0.25, 255}, ElevationCase{4, true, 8, 16, 0.60, 255},
                                   ElevationCase{0, true, 0, 0, 0.0, 0}, ElevationCase{5, false, 0, 0, 0.0, 0}}) {
        const fluent::ElevationSpec spec = fluent::elevationForLevel(c.level, c.dark);
        EXPECT_EQ(spec.xOffset, 0);
        EXPECT_EQ(spec.yOffset, c.y) << c.level;
        EXPECT_EQ(spec.blurRadius, c.blur) << c.level;
        EXPECT_DOUBLE_EQ(spec.opacity, c.opacity) << c.level;
        EXPECT_EQ(spec.color, rgba(0, c.alpha)) << c.level;
    }
    EXPECT_DOUBLE_EQ(fluent::smokeForTheme(false).opacity, 0.4);
    EXPECT_DOUBLE_EQ(fluent::smokeForTheme(true).opacity, 0.6);

    // Default values of selected spacing tokens.
    const fluent::SpacingTokens s;
    EXPECT_EQ((std::array{s.spacing0, s.spacing1, s.spacing9, s.spacing13, s.spacing16, s.spacing18, s.spacing21}),
              (std::array{12, 8, 8, 32, 8, 16, 48}));
    const fluent::MotionTokens m;
    EXPECT_EQ((std::array{m.fastDuration, m.normalDuration, m.slowDuration, m.slowerDuration}),
              (std::array{150, 250, 400, 700}));
    EXPECT_EQ(m.easeOutBack.type(), QEasingCurve::OutBack);
    EXPECT_DOUBLE_EQ(m.easeOutBack.amplitude(), 0.5);
    EXPECT_EQ(m.easeInQuint.type(), QEasingCurve::InQuint);
}

TEST(ThemePaletteApply, AcceptsOnlyRealValidChanges) {
    kittest::PaletteGuard guard;
    ThemePalette& palette = ThemePalette::instance();
    const int start = palette.generation();
    const int managerStart = fluent::FluentThemeManager::generation();

    // Applying an identical definition returns false.
    EXPECT_FALSE(palette.apply(palette.definition()));
    fluent::ThemeDefinition nearlySame = palette.definition();
    // A 1e-13 scale difference still counts as unchanged, so the comparison allows a tolerance.
    nearlySame.fontScale = 1.0 + 1e-13;
    EXPECT_FALSE(palette.apply(nearlySame));

    struct Invalid {
        const char* what;
        std::function<void(fluent::ThemeDefinition&)> change;
    };
    const Invalid invalid[] = {
        {"negative control radius", [](auto& d) { d.radius.control = -1; }},
        {"negative none radius", [](auto& d) { d.radius.none = -1; }},
        {"zero scale", [](auto& d) { d.fontScale = 0.0; }},
        {"NaN scale", [](auto& d) { d.fontScale = std::nan(""); }},
        {"infinite scale", [](auto& d) { d.fontScale = std::numeric_limits<double>::infinity(); }},
    };
    for (const Invalid& c : invalid) {
        fluent::ThemeDefinition d = palette.definition();
        // Each invalid case starts from scale 1.1, so the definition really differs and rejection
        // is caused only by the invalid value.
        d.fontScale = 1.1;
        c.change(d);
        EXPECT_FALSE(palette.apply(d)) << c.what;
    }
    // Rejected calls must not bump either generation counter.
    EXPECT_EQ(palette.generation(), start);
    EXPECT_EQ(fluent::FluentThemeManager::generation(), managerStart);

    fluent::ThemeDefinition scaled = palette.definition();
    scaled.fontScale = 1.1;
    scaled.radius.none = 0;
    // One real change increments the palette generation and the theme manager generation by
    // exactly one each.
    EXPECT_TRUE(palette.apply(scaled));
    EXPECT_EQ(palette.generation(), start + 1);
    EXPECT_EQ(fluent::FluentThemeManager::generation(), managerStart + 1);

    fluent::ThemeDefinition recoloured = palette.definition();
    recoloured.light.accentDefault = Qt::red;
    recoloured.dark.bgCanvas = Qt::green;
    ASSERT_TRUE(palette.apply(recoloured));
    EXPECT_EQ(palette.colors(Theme::Light).accentDefault, QColor(Qt::red));
    // Recolouring light and dark leaves the high-contrast set at its built-in values.
    EXPECT_EQ(palette.colors(Theme::HighContrast), fluent::builtinContrastColors());
    // The built-in definition never reflects what was applied.
    const fluent::ThemeDefinition builtin = ThemePalette::defaultDefinition();
    EXPECT_EQ(builtin.light, fluent::builtinLightColors());
    EXPECT_EQ(builtin.radius, fluent::RadiusTokens{});
    EXPECT_TRUE(builtin.fontFamily.isEmpty());
    EXPECT_DOUBLE_EQ(builtin.fontScale, 1.0);
}

TEST(Typography, RampRows) {
    // Nine roles, with Display at index 8. Rows 9 and -1 are out of range and fall back to the 14
    // px Regular text row.
    const QMetaEnum roles = QMetaEnum::fromType<Role>();
    EXPECT_EQ(roles.keyCount(), 9);
    EXPECT_STREQ(roles.valueToKey(8), "Display");

    struct Row {
        int role;
        const char* family;
        const char* style;
        int px, weight, line;
    };
    const Row rows[] = {
        {0, "Ombrekit UI Text", "Regular", 12, 400, 16},     {1, "Ombrekit UI Text", "Regular", 14, 400, 20},
        {2, "Ombrekit UI Text", "Semibold", 14, 600, 20},    {3, "Ombrekit UI Text", "Regular", 18, 400, 24},
        {4, "Ombrekit UI Text", "Semibold", 18, 600, 24},    {5, "Ombrekit UI Heading", "Semibold", 20, 600, 28},
        {6, "Ombrekit UI Heading", "Semibold", 28, 600, 36}, {7, "Ombrekit UI Display", "Semibold", 40, 600, 52},
        {8, "Ombrekit UI Display", "Semibold", 68, 600, 92}, {9, "Ombrekit UI Text", "Regular", 14, 400, 20},
        {-1, "Ombrekit UI Text", "Regular", 14, 400, 20},
    };
    for (const Row& r : rows) {
        const fluent::FontSpec spec = ThemePalette::instance().typography(static_cast<Role>(r.role));
        EXPECT_EQ(spec, (fluent::FontSpec{r.family, r.style, r.px, r.weight, r.line})) << "role " << r.role;
    }
}

TEST(Typography, ThemeScaleAndFamily) {
    struct Case {
        double scale;
        QString family;
        Role role;
        fluent::FontSpec expected;
    };
    // Pixel size and line height are scaled and rounded: Body 14 × 1.25 = 17.5 rounds to 18, and
    // 20 × 1.25 = 25. A family override clears the style but keeps the weight.
    const Case cases[] = {
        {1.25, {}, Role::Body, {"Ombrekit UI Text", "Regular", 18, 400, 25}},
        {0.5, {}, Role::Caption, {"Ombrekit UI Text", "Regular", 6, 400, 8}},
        {0.5, {}, Role::BodyLarge, {"Ombrekit UI Text", "Regular", 9, 400, 12}},
        {1.5, QStringLiteral("Noto Sans"), Role::Title, {"Noto Sans", "", 42, 600, 54}},
        {1.0, QStringLiteral("Noto Sans"), Role::Display, {"Noto Sans", "", 68, 600, 92}},
    };
    for (const Case& c : cases) {
        // The guard is created per case, so each case starts from the default definition.
        kittest::PaletteGuard guard;
        fluent::ThemeDefinition d = ThemePalette::defaultDefinition();
        d.fontScale = c.scale;
        d.fontFamily = c.family;
        ThemePalette::instance().apply(d);
        EXPECT_EQ(ThemePalette::instance().typography(c.role), c.expected) << c.scale;
    }
    // A half pixel rounds away from zero: 9 px at 0.5 is 4.5 -> 5.
    EXPECT_EQ(fluent::resolveTypography(Role::Caption, {}, 0.375).pixelSize, 5);
}
