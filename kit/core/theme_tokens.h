#pragma once

// Design tokens of the kit: colour sets, radii, type specs, elevation, smoke,
// spacing and motion. Plain value records; the palette and the elements hand
// them out, painting code reads them on every paint.

#include <QColor>
#include <QEasingCurve>
#include <QList>
#include <QString>
#include <span>

namespace fluent {

enum class Theme : int { Light = 0, Dark = 1, HighContrast = 2 };

struct ThemeColors {
    QColor accentDefault;
    QColor accentSecondary;
    QColor accentTertiary;
    QColor accentDisabled;
    QColor controlDefault;
    QColor controlSecondary;
    QColor controlTertiary;
    QColor controlDisabled;
    QColor controlAltSecondary;
    QColor controlAltTertiary;
    QColor subtleTransparent;
    QColor subtleSecondary;
    QColor subtleTertiary;
    QColor strokeDefault;
    QColor strokeSecondary;
    QColor strokeStrong;
    QColor strokeCard;
    QColor strokeDivider;
    QColor strokeSurface;
    QColor strokeFocusOuter;
    QColor strokeFocusInner;
    QColor textPrimary;
    QColor textSecondary;
    QColor textTertiary;
    QColor textDisabled;
    QColor textOnAccent;
    QColor textAccentPrimary;
    QColor bgCanvas;
    QColor bgLayer;
    QColor bgLayerAlt;
    QColor bgSolid;
    QColor neutral1;
    QColor neutral2;
    QColor neutral3;
    QColor neutral4;
    QColor neutral5;
    QColor neutral6;
    QColor neutral7;
    QColor neutral8;
    QColor neutral9;
    QColor neutral10;
    QColor systemCritical;
    QColor systemCriticalBg;
    QColor systemCaution;
    QColor systemCautionBg;
    QColor systemInfo;
    QColor systemInfoBg;
    QColor systemSuccess;
    QColor systemSuccessBg;
    QList<QColor> swatches;
    QColor bgLayerOverlay;

    bool operator==(const ThemeColors& other) const = default;
};

// One colour field of ThemeColors with its override key (null when the field
// cannot be overridden). The table lists the 49 fields in order, then
// bgLayerOverlay.
struct ThemeColorField {
    const char* name;
    const char* jsonKey;
    QColor ThemeColors::*member;
};
std::span<const ThemeColorField> themeColorFields();

struct RadiusTokens {
    int none = 0;
    int control = 4;
    int overlay = 8;

    bool operator==(const RadiusTokens& other) const = default;
};

struct FontSpec {
    QString family;
    QString styleName;
    int pixelSize = 0;
    int weight = 400;
    int lineHeight = 0;

    bool operator==(const FontSpec& other) const = default;
};

struct ElevationSpec {
    int xOffset = 0;
    int yOffset = 0;
    int blurRadius = 0;
    QColor color = QColor(0, 0, 0, 0);
    double opacity = 0.0;
};

struct SmokeSpec {
    QColor color = QColor(0, 0, 0);
    double opacity = 0.4;
};

struct SpacingTokens {
    int spacing0 = 12;
    int spacing1 = 8;
    int spacing2 = 16;
    int spacing3 = 24;
    int spacing4 = 8;
    int spacing5 = 4;
    int spacing6 = 12;
    int spacing7 = 8;
    int spacing8 = 4;
    int spacing9 = 8;
    int spacing10 = 16;
    int spacing11 = 24;
    int spacing12 = 24;
    int spacing13 = 32;
    int spacing14 = 40;
    int spacing15 = 4;
    int spacing16 = 8;
    int spacing17 = 12;
    int spacing18 = 16;
    int spacing19 = 24;
    int spacing20 = 32;
    int spacing21 = 48;
};

struct MotionTokens {
    int fastDuration = 150;
    int normalDuration = 250;
    int slowDuration = 400;
    int slowerDuration = 700;
    QEasingCurve easeInOutSine{QEasingCurve::InOutSine};
    QEasingCurve easeInCubic{QEasingCurve::InCubic};
    QEasingCurve easeOutCubic{QEasingCurve::OutCubic};
    QEasingCurve easeOutBack = outBack();
    QEasingCurve easeInQuint{QEasingCurve::InQuint};

private:
    static QEasingCurve outBack() {
        QEasingCurve curve(QEasingCurve::OutBack);
        curve.setAmplitude(0.5);
        return curve;
    }
};

// What the application edits and applies to the palette.
struct ThemeDefinition {
    ThemeColors light;
    ThemeColors dark;
    RadiusTokens radius;
    QString fontFamily;  // empty: the type ramp's own families
    double fontScale = 1.0;

    // Scales compare with a relative tolerance of 1e-12.
    bool operator==(const ThemeDefinition& other) const;
};

// The whole palette but its generation.
struct ThemePaletteSnapshot {
    ThemeDefinition definition;
    ThemeColors contrast;
};

// Built-in colour sets.
ThemeColors builtinLightColors();
ThemeColors builtinDarkColors();
ThemeColors builtinContrastColors();

// Elevation levels 1..4 with the light or the dark opacities; any other level is all zero.
ElevationSpec elevationForLevel(int level, bool dark);
SmokeSpec smokeForTheme(bool dark);

}  // namespace fluent
