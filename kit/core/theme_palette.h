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

    const RadiusTokens& radius() const { return radius_; }
    const QString& fontFamily() const { return fontFamily_; }
    double fontScale() const { return fontScale_; }
    int generation() const { return generation_; }

    ThemePalette(const ThemePalette&) = delete;
    ThemePalette& operator=(const ThemePalette&) = delete;

private:
    ThemePalette();

    ThemeColors light_;
    ThemeColors dark_;
    ThemeColors contrast_;
    RadiusTokens radius_;
    QString fontFamily_;
    double fontScale_ = 1.0;
    int generation_ = 0;
};

}  // namespace fluent
