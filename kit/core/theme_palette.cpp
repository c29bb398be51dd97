/*
 * Holds the one process-wide set of active tokens. apply checks a new definition, stores it,
 * raises the generation and asks the theme manager to refresh every element. definition and
 * snapshot hand out copies.
 */
#include "kit/core/theme_palette.h"

#include <cmath>

#include "kit/core/fluent_theme_manager.h"

namespace fluent {

ThemePalette::ThemePalette()
    : m_light(builtinLightColors()), m_dark(builtinDarkColors()), m_contrast(builtinContrastColors()) {}

ThemePalette& ThemePalette::instance() {
    static ThemePalette palette;
    return palette;
}

ThemeDefinition ThemePalette::defaultDefinition() {
    // Builds a fresh palette, so the result ignores anything applied to the instance.
    const ThemePalette builtin;
    return builtin.definition();
}

ThemeDefinition ThemePalette::definition() const {
    return {m_light, m_dark, m_radius, m_fontFamily, m_fontScale};
}

ThemePaletteSnapshot ThemePalette::snapshot() const {
    return {definition(), m_contrast};
}

bool ThemePalette::apply(const ThemeDefinition& definition) {
    const RadiusTokens& r = definition.radius;
    if (r.none < 0 || r.control < 0 || r.overlay < 0) return false;
    if (!(definition.fontScale > 0.0) || !std::isfinite(definition.fontScale)) return false;
    // An identical definition is refused, so repeating an apply raises no generation and triggers
    // no refresh.
    if (definition == this->definition()) return false;
    m_light = definition.light;
    m_dark = definition.dark;
    m_radius = definition.radius;
    m_fontFamily = definition.fontFamily;
    m_fontScale = definition.fontScale;
    ++m_generation;
    // This runs after every field is stored, so refreshed elements read the new tokens.
    FluentThemeManager::instance().refreshAll();
    return true;
}

const ThemeColors& ThemePalette::colors(Theme theme) const {
    switch (theme) {
        case Theme::Dark:
            return m_dark;
        case Theme::HighContrast:
            return m_contrast;
        default:
            return m_light;
    }
}

FontSpec ThemePalette::typography(Typography::FontRole role) const {
    return resolveTypography(role, m_fontFamily, m_fontScale);
}

}  // namespace fluent
