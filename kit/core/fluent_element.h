#pragma once

// Mix-in base of every kit widget (second base, after the Qt class). Painting
// and layout code asks it for tokens every time; nothing is cached outside.

#include <QColor>
#include <QJsonObject>
#include <QVariant>
#include <memory>
#include <optional>

#include "kit/core/theme_tokens.h"
#include "kit/core/typography.h"

namespace fluent {

// The element's private copy of the palette with its overrides on top.
struct ElementThemeOverrides {
    QJsonObject overrides;
    ThemePaletteSnapshot tokens;
    int generation = -1;  // -1: rebuild before the next use
};

// Reads a "fluentThemeOverride" value: 0..2, or "Light"/"Dark"/"HighContrast"
// (trimmed, any case). Anything else is no choice.
std::optional<Theme> themeFromOverrideValue(const QVariant& value);

class FluentElement {
public:
    FluentElement();
    virtual ~FluentElement();

    FluentElement(const FluentElement&) = delete;
    FluentElement& operator=(const FluentElement&) = delete;

    // Theme hook: called on theme and palette changes and after new overrides.
    virtual void onThemeChanged() {}

    Theme effectiveTheme() const;
    bool isDarkTheme() const;

    const ThemeColors& themeColors() const;
    ThemeColors themeColorsCopy() const { return themeColors(); }
    FontSpec typography(Typography::FontRole role) const;
    RadiusTokens radiusTokens() const;
    ElevationSpec elevationSpec(int level) const;
    SmokeSpec smokeSpec() const;
    SpacingTokens spacingTokens() const { return {}; }
    MotionTokens motionTokens() const { return {}; }
    // The canvas when active; otherwise 70 % of the way from canvas to layer, opaque.
    QColor solidSurfaceColor(bool active) const;

    // Validates and stores an override object; false for an invalid object or
    // one equal to the stored overrides. An empty object removes the overrides.
    bool setThemeOverrides(const QJsonObject& overrides);
    bool hasThemeOverrides() const;
    QJsonObject themeOverrides() const;

    // Rebuilds the private copy when the palette moved on.
    void syncTokens() const;

private:
    mutable std::unique_ptr<ElementThemeOverrides> m_overrides;
};

}  // namespace fluent
