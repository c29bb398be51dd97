/*
 * Works out the theme and design tokens a widget element should use. The theme comes from the
 * nearest ancestor whose "fluentThemeOverride" property parses, or otherwise from the theme
 * manager's global theme. An element with JSON overrides keeps its own copy of the palette
 * snapshot with those overrides applied. That copy is rebuilt lazily, only when the palette
 * generation moves on. Construction and destruction register and unregister the element with the
 * theme manager.
 */
#include "kit/core/fluent_element.h"

#include <QWidget>

#include "kit/core/fluent_theme_manager.h"
#include "kit/core/theme_override.h"
#include "kit/core/theme_palette.h"

namespace fluent {

namespace {

const char kThemeOverrideProperty[] = "fluentThemeOverride";

}  // namespace

// A value that converts to an int, including a digit string, must lie in 0 to 2. Any other text
// must be a theme name, compared trimmed and case-insensitively. Anything else gives no theme.
std::optional<Theme> themeFromOverrideValue(const QVariant& value) {
    if (!value.isValid()) return std::nullopt;
    bool isNumber = false;
    const int number = value.toInt(&isNumber);
    if (isNumber) {
        if (number >= 0 && number <= 2) return static_cast<Theme>(number);
        return std::nullopt;
    }
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("Light"), Qt::CaseInsensitive) == 0) return Theme::Light;
    if (text.compare(QLatin1String("Dark"), Qt::CaseInsensitive) == 0) return Theme::Dark;
    if (text.compare(QLatin1String("HighContrast"), Qt::CaseInsensitive) == 0) return Theme::HighContrast;
    return std::nullopt;
}

FluentElement::FluentElement() {
    FluentThemeManager::instance().registerElement(this);
}

FluentElement::~FluentElement() {
    FluentThemeManager::instance().unregisterElement(this);
}

// Values that do not parse are skipped, so the search keeps going up. An object that is not a
// widget gets the global theme.
Theme FluentElement::effectiveTheme() const {
    const auto* widget = dynamic_cast<const QWidget*>(this);
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto theme = themeFromOverrideValue(w->property(kThemeOverrideProperty))) return *theme;
    }
    return FluentThemeManager::instance().theme();
}

bool FluentElement::isDarkTheme() const {
    const Theme theme = effectiveTheme();
    // High contrast counts as dark for elevation and smoke.
    return theme == Theme::Dark || theme == Theme::HighContrast;
}

bool FluentElement::hasThemeOverrides() const {
    return m_overrides && !m_overrides->overrides.isEmpty();
}

QJsonObject FluentElement::themeOverrides() const {
    return m_overrides ? m_overrides->overrides : QJsonObject();
}

// The cache is mutable through the owned pointer, so const readers can refresh it. A generation of
// −1 from setThemeOverrides always forces a rebuild.
void FluentElement::syncTokens() const {
    if (!m_overrides) return;
    const ThemePalette& palette = ThemePalette::instance();
    if (m_overrides->generation == palette.generation()) return;
    m_overrides->tokens = palette.snapshot();
    applyThemeJson(m_overrides->tokens, m_overrides->overrides);
    m_overrides->generation = palette.generation();
}

const ThemeColors& FluentElement::themeColors() const {
    const Theme theme = effectiveTheme();
    // Elements without overrides read the shared palette directly and keep no copy.
    if (!hasThemeOverrides()) return ThemePalette::instance().colors(theme);
    syncTokens();
    const ThemePaletteSnapshot& tokens = m_overrides->tokens;
    switch (theme) {
        case Theme::Dark:
            return tokens.definition.dark;
        case Theme::HighContrast:
            return tokens.contrast;
        // Light and any other theme value use the light colors.
        default:
            return tokens.definition.light;
    }
}

FontSpec FluentElement::typography(Typography::FontRole role) const {
    if (!hasThemeOverrides()) return ThemePalette::instance().typography(role);
    syncTokens();
    const ThemeDefinition& def = m_overrides->tokens.definition;
    return resolveTypography(role, def.fontFamily, def.fontScale);
}

RadiusTokens FluentElement::radiusTokens() const {
    if (!hasThemeOverrides()) return ThemePalette::instance().radius();
    syncTokens();
    return m_overrides->tokens.definition.radius;
}

ElevationSpec FluentElement::elevationSpec(int level) const {
    return elevationForLevel(level, isDarkTheme());
}

SmokeSpec FluentElement::smokeSpec() const {
    return smokeForTheme(isDarkTheme());
}

QColor FluentElement::solidSurfaceColor(bool active) const {
    const ThemeColors& colors = themeColors();
    if (active) return colors.bgCanvas;
    const QColor canvas = colors.bgCanvas;
    const QColor layer = colors.bgLayer;
    // The inactive surface moves 70% from canvas toward layer, so a red of 0.2 on canvas and 0.4
    // on layer gives 0.34, fully opaque.
    auto mix = [](double c, double l) { return c + (l - c) * 0.7; };
    return QColor::fromRgbF(static_cast<float>(mix(canvas.redF(), layer.redF())),
                            static_cast<float>(mix(canvas.greenF(), layer.greenF())),
                            static_cast<float>(mix(canvas.blueF(), layer.blueF())), 1.0f);
}

// Returns false for invalid JSON or unchanged overrides. An empty object on an element with no
// overrides therefore allocates nothing. Otherwise it forces a token rebuild, asks for new
// geometry and a repaint because typography may change size, and then calls onThemeChanged.
bool FluentElement::setThemeOverrides(const QJsonObject& overrides) {
    if (!validateThemeJson(overrides)) return false;
    if (overrides == themeOverrides()) return false;
    if (!m_overrides) m_overrides = std::make_unique<ElementThemeOverrides>();
    m_overrides->overrides = overrides;
    m_overrides->generation = -1;
    if (auto* widget = dynamic_cast<QWidget*>(this)) {
        widget->updateGeometry();
        widget->update();
    }
    onThemeChanged();
    return true;
}

}  // namespace fluent
