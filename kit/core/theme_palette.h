#pragma once

// The process-wide store of the kit's design tokens.

#include "kit/core/theme_tokens.h"
#include "kit/core/typography.h"

namespace fluent {

class ThemePalette {
public:
    static ThemePalette& instance();

    // The built-in values, never what was applied.
    static ThemeDefinition defaultDefinition();

    ThemeDefinition definition() const;
    ThemePaletteSnapshot snapshot() const;

    // True when the definition was accepted and differs from the active one;
    // an accepted definition raises the generation and re-themes every element.
    bool apply(const ThemeDefinition& definition);

    const ThemeColors& colors(Theme theme) const;
    FontSpec typography(Typography::FontRole role) const;

    const RadiusTokens& radius() const { return m_radius; }
    const QString& fontFamily() const { return m_fontFamily; }
    double fontScale() const { return m_fontScale; }
    int generation() const { return m_generation; }

    ThemePalette(const ThemePalette&) = delete;
    ThemePalette& operator=(const ThemePalette&) = delete;

private:
    ThemePalette();

    ThemeColors m_light;
    ThemeColors m_dark;
    ThemeColors m_contrast;
    RadiusTokens m_radius;
    QString m_fontFamily;
    double m_fontScale = 1.0;
    int m_generation = 0;
};

}  // namespace fluent
