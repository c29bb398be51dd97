/*
 * Tests theme override JSON handling. parseThemeColor must accept only valid colour texts, and
 * formatThemeColor must write them back. validateThemeJson applies strict shape and range checks.
 * Setting accentDefault must derive its companion colours, and applyThemeJson must write overrides
 * onto a palette snapshot while skipping or clamping bad values instead of refusing them. The json
 * helper turns literal text into a QJsonObject and reports any parse error as a test failure.
 */
#include "kit/core/theme_override.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include "kit/core/theme_palette.h"
#include "kit_test_helpers.h"

using fluent::parseThemeColor;
using fluent::validateThemeJson;

namespace {

// A parse error is reported against the literal text. A document that is not an object yields an
// empty object.
QJsonObject json(const char* text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc.object();
}

}  // namespace

TEST(ThemeOverride, ParsesColourTexts) {
    struct Case {
        const char* text;
        QColor expected;  // invalid: the text must not parse
    };
    // Eight hex digits are read as #RRGGBBAA, with alpha last: "#FF000080" gives red with alpha
    // 128, and "#80FF0000" gives (128, 255, 0) with alpha 0. Surrounding spaces are trimmed, and
    // short hex and colour names parse. Bad digits, five digits, a sign and empty text do not.
    const Case cases[] = {
        {"#FF000080", QColor(255, 0, 0, 128)},
        {"  #ff000080 ", QColor(255, 0, 0, 128)},
        {"#80FF0000", QColor(128, 255, 0, 0)},
        {"#F00", QColor(255, 0, 0)},
        {"red", QColor(255, 0, 0)},
        {"#00ff00", QColor(0, 255, 0)},
        {"#GG000080", QColor()},
        {"#12345", QColor()},
        {"#+1000080", QColor()},
        {"", QColor()},
    };
    for (const Case& c : cases) {
        const QColor color = parseThemeColor(QString::fromLatin1(c.text));
        // Validity is compared first; RGBA values are compared only for texts that must parse.
        EXPECT_EQ(color.isValid(), c.expected.isValid()) << c.text;
        if (c.expected.isValid()) {
            EXPECT_EQ(color.rgba(), c.expected.rgba()) << c.text;
        }
    }
    // Output is uppercase #RRGGBBAA: 16, 124, 16, 230 become 10, 7C, 10, E6.
    EXPECT_EQ(fluent::formatThemeColor(QColor(16, 124, 16, 230)), QStringLiteral("#107C10E6"));
}

TEST(ThemeOverride, Validation) {
    struct Case {
        const char* json;
        bool valid;
    };
    // Rules shown here: top-level keys are limited to light, dark, contrast, radius and font, and
    // colour sections must be objects. Colour keys are case-sensitive, subtleTransparent is not
    // accepted, and values must be parsable strings. Radius values are integers from 0 to 64 under
    // none, control or overlay. Scale must lie in 0.5 to 4 inclusive, family must be a string (an
    // empty one is allowed), and other font keys are refused.
    const Case cases[] = {
        {R"({})", true},
        {R"({"light": {}, "dark": {}, "contrast": {}, "radius": {}, "font": {}})", true},
        {R"({"light": {"accentDefault": "#107C10", "bgLayerOverlay": " #FFFFFF80 "}})", true},
        {R"({"light": "#107C10"})", false},
        {R"({"colors": {}})", false},
        {R"({"light": {"AccentDefault": "#107C10"}})", false},
        {R"({"light": {"subtleTransparent": "#107C10"}})", false},
        {R"({"dark": {"accentDefault": "#GG000080"}})", false},
        {R"({"contrast": {"accentDefault": "#12345"}})", false},
        {R"({"light": {"accentDefault": 5}})", false},
        {R"({"radius": {"control": 0, "none": 64, "overlay": 8}})", true},
        {R"({"radius": {"control": 4.5}})", false},
        {R"({"radius": {"control": -1}})", false},
        {R"({"radius": {"control": 65}})", false},
        {R"({"radius": {"control": "4"}})", false},
        {R"({"radius": {"corner": 4}})", false},
        {R"({"font": {"scale": 0.5, "family": ""}})", true},
        {R"({"font": {"scale": 4}})", true},
        {R"({"font": {"scale": 0.49}})", false},
        {R"({"font": {"scale": 4.01}})", false},
        {R"({"font": {"family": 3}})", false},
        {R"({"font": {"weight": 600}})", false},
    };
    for (const Case& c : cases) EXPECT_EQ(validateThemeJson(json(c.json)), c.valid) << c.json;
}

// In light and dark sets, secondary takes alpha 230 and tertiary alpha 204; the contrast set keeps
// both opaque. textOnAccent is black only when HSL lightness exceeds 0.5. #99EBFF gives
// (255+153)/510 = 0.8, so black. #107C10 gives 140/510 ≈ 0.27, so white. #FFE000 gives exactly
// 0.5, so white.
TEST(ThemeOverride, AccentCompanions) {
    struct Case {
        const char* member;
        const char* accent;
        bool contrast;
        QColor textOnAccent;
    };
    const Case cases[] = {
        {"light", "#107C10", false, Qt::white},
        {"light", "#99EBFF", false, Qt::black},
        {"light", "#FFE000", false, Qt::white},  // lightness exactly 0.5
        {"contrast", "#107C10", true, Qt::white},
    };
    for (const Case& c : cases) {
        fluent::ThemePaletteSnapshot snapshot = fluent::ThemePalette::instance().snapshot();
        QJsonObject colors{{"accentDefault", QString::fromLatin1(c.accent)}};
        fluent::applyThemeJson(snapshot, QJsonObject{{QString::fromLatin1(c.member), colors}});
        // Contrast colours live on the snapshot itself; light colours live inside its definition.
        const fluent::ThemeColors& set = c.contrast ? snapshot.contrast : snapshot.definition.light;
        const QColor accent(QString::fromLatin1(c.accent));
        EXPECT_EQ(set.accentDefault, accent) << c.accent;
        QColor secondary = accent, tertiary = accent;
        if (!c.contrast) {
            secondary.setAlpha(230);
            tertiary.setAlpha(204);
        }
        EXPECT_EQ(set.accentSecondary, secondary) << c.accent;
        EXPECT_EQ(set.accentTertiary, tertiary) << c.accent;
        EXPECT_EQ(set.textAccentPrimary, accent) << c.accent;
        EXPECT_EQ(set.textOnAccent, c.textOnAccent) << c.accent;
    }

    // Given companions stay as given.
    fluent::ThemeColors colors = fluent::builtinLightColors();
    // A companion given alongside accentDefault overrides the derived value.
    fluent::applyColorTokens(colors, json(R"({"accentDefault": "#107C10", "textOnAccent": "#FF0000FF"})"), false);
    EXPECT_EQ(colors.textOnAccent, QColor(Qt::red));
    // Without accentDefault nothing is derived.
    colors = fluent::builtinLightColors();
    fluent::applyColorTokens(colors, json(R"({"textPrimary": "#00000080"})"), false);
    EXPECT_EQ(colors.textPrimary, QColor(0, 0, 0, 128));
    EXPECT_EQ(colors.accentSecondary, fluent::builtinLightColors().accentSecondary);
}

TEST(ThemeOverride, RoundTripOntoSnapshot) {
    const fluent::ThemePaletteSnapshot base = fluent::ThemePalette::instance().snapshot();

    // An empty object must leave both the definition and the contrast set equal to the base.
    fluent::ThemePaletteSnapshot untouched = base;
    fluent::applyThemeJson(untouched, QJsonObject());
    EXPECT_EQ(untouched.definition, base.definition);
    EXPECT_EQ(untouched.contrast, base.contrast);

    // Colours written the way kit widgets write them come back unchanged.
    const QColor layer(0x12, 0x34, 0x56, 0x78);
    // The invalid "#zz" entry is skipped without stopping the other light and dark entries.
    const QJsonObject object{
        {"light", QJsonObject{{"bgLayer", fluent::formatThemeColor(layer)}, {"textPrimary", "#zz"}}},
        {"dark", QJsonObject{{"bgCanvas", "#202020"}}},
        {"radius", QJsonObject{{"control", 6}, {"overlay", 12}}},
        {"font", QJsonObject{{"family", "Noto Sans"}, {"scale", 1.5}}},
    };
    fluent::ThemePaletteSnapshot snapshot = base;
    fluent::applyThemeJson(snapshot, object);
    EXPECT_EQ(snapshot.definition.light.bgLayer, layer);
    EXPECT_EQ(snapshot.definition.light.textPrimary, base.definition.light.textPrimary);  // unparsable: skipped
    EXPECT_EQ(snapshot.definition.dark.bgCanvas, QColor(0x20, 0x20, 0x20));
    // Only control and overlay were given, so none keeps 0.
    EXPECT_EQ(snapshot.definition.radius, (fluent::RadiusTokens{0, 6, 12}));
    EXPECT_EQ(snapshot.definition.fontFamily, QStringLiteral("Noto Sans"));
    EXPECT_DOUBLE_EQ(snapshot.definition.fontScale, 1.5);

    // The applier clamps what validation would refuse; an empty family clears it.
    fluent::applyThemeJson(snapshot, json(R"({"radius": {"none": -3, "control": 100, "overlay": 2.5},
                                               "font": {"family": "", "scale": 9}})"));
    EXPECT_EQ(snapshot.definition.radius, (fluent::RadiusTokens{0, 64, 12}));
    EXPECT_TRUE(snapshot.definition.fontFamily.isEmpty());
    EXPECT_DOUBLE_EQ(snapshot.definition.fontScale, 4.0);
    // A non-numeric scale sets 1.0 rather than keeping the previous 4.0.
    fluent::applyThemeJson(snapshot, json(R"({"font": {"scale": "big"}})"));
    EXPECT_DOUBLE_EQ(snapshot.definition.fontScale, 1.0);
}
