#pragma once

// Theme override objects: per-theme colours ("light", "dark", "contrast"),
// "radius" and "font", exchanged in memory as JSON objects.

#include <QColor>
#include <QJsonObject>
#include <QString>

#include "kit/core/theme_tokens.h"

namespace fluent {

bool validateThemeJson(const QJsonObject& object);

// Applies a validated object onto the snapshot; never fails (bad colours are
// skipped, radii and scale clamped).
void applyThemeJson(ThemePaletteSnapshot& snapshot, const QJsonObject& object);

// Reads one colour object and derives the accent companions of a new accentDefault.
void applyColorTokens(ThemeColors& colors, const QJsonObject& object, bool contrast);
void readColorTokens(ThemeColors& colors, const QJsonObject& object);

// "#RRGGBBAA" first, then Qt's colour names (#RRGGBB, #RGB, "red", ...).
QColor parseThemeColor(const QString& text);
bool isThemeColorKey(const QString& key);

// "#RRGGBBAA" in upper case, the form kit widgets write into override objects.
QString formatThemeColor(const QColor& color);

}  // namespace fluent
