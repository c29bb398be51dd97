#include "kit/core/theme_palette.h"

#include <cmath>

#include "kit/core/fluent_theme_manager.h"

namespace fluent {

ThemePalette::ThemePalette()
    : light_(builtinLightColors()), dark_(builtinDarkColors()), contrast_(builtinContrastColors()) {}

ThemePalette& ThemePalette::instance() {
    static ThemePalette palette;
    return palette;
}

ThemeDefinition ThemePalette::defaultDefinition() {
    const ThemePalette builtin;
    return builtin.definition();
}

ThemeDefinition ThemePalette::definition() const {
    return {light_, dark_, radius_, fontFamily_, fontScale_};
}

ThemePaletteSnapshot ThemePalette::snapshot() const {
    return {definition(), contrast_};
}

bool ThemePalette::apply(const ThemeDefinition& definition) {
    const RadiusTokens& r = definition.radius;
    if (r.none < 0 || r.control < 0 || r.overlay < 0) return false;
    if (!(definition.fontScale > 0.0) || !std::isfinite(definition.fontScale)) return false;
    if (definition == this->definition()) return false;
    light_ = definition.light;
    dark_ = definition.dark;
    radius_ = definition.radius;
    fontFamily_ = definition.fontFamily;
    fontScale_ = definition.fontScale;
    ++generation_;
    FluentThemeManager::instance().refreshAll();
    return true;
}

const ThemeColors& ThemePalette::colors(Theme theme) const {
    switch (theme) {
        case Theme::Dark:
            return dark_;
        case Theme::HighContrast:
            return contrast_;
        default:
            return light_;
    }
}

FontSpec ThemePalette::typography(Typography::FontRole role) const {
    return resolveTypography(role, fontFamily_, fontScale_);
}

}  // namespace fluent
