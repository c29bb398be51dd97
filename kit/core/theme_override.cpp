/*
 * Checks and applies theme override JSON. validateThemeJson is strict and rejects the whole object
 * on any unknown key, wrong type or out-of-range value. applyThemeJson is lenient: it skips
 * unusable colours and clamps radii and scale. Colours parse as #RRGGBBAA with alpha last before
 * falling back to Qt's parser, and formatThemeColor writes that form back. Colour keys come from
 * the shared field table, and a new accentDefault also fills any companions the object does not
 * name.
 */
#include "kit/core/theme_override.h"

#include <QJsonValue>
#include <algorithm>
#include <cmath>

namespace fluent {

namespace {

// This is a linear scan of the field table. Rows with a null jsonKey never match, so those fields
// cannot be named in an override.
const ThemeColorField* fieldForKey(const QString& key) {
    for (const ThemeColorField& field : themeColorFields()) {
        if (field.jsonKey && key == QLatin1String(field.jsonKey)) return &field;
    }
    return nullptr;
}

// JSON numbers are doubles, so 8 and 8.0 pass, while 8.5, infinity, NaN and non-numbers fail.
bool isIntegralNumber(const QJsonValue& value) {
    if (!value.isDouble()) return false;
    const double v = value.toDouble();
    return std::isfinite(v) && std::trunc(v) == v;
}

// An empty object passes, but one unknown key or one unparsable colour rejects the whole object.
bool validColorObject(const QJsonObject& colors) {
    for (auto it = colors.begin(); it != colors.end(); ++it) {
        if (!isThemeColorKey(it.key()) || !it.value().isString()) return false;
        if (!parseThemeColor(it.value().toString()).isValid()) return false;
    }
    return true;
}

bool validRadiusObject(const QJsonObject& radius) {
    for (auto it = radius.begin(); it != radius.end(); ++it) {
        const QString& key = it.key();
        if (key != QLatin1String("none") && key != QLatin1String("control") && key != QLatin1String("overlay"))
            return false;
        if (!isIntegralNumber(it.value())) return false;
        const double v = it.value().toDouble();
        if (v < 0 || v > 64) return false;
    }
    return true;
}

bool validFontObject(const QJsonObject& font) {
    for (auto it = font.begin(); it != font.end(); ++it) {
        if (it.key() == QLatin1String("family")) {
            if (!it.value().isString()) return false;
        } else if (it.key() == QLatin1String("scale")) {
            if (!it.value().isDouble()) return false;
            const double v = it.value().toDouble();
            // The range test is negated so that NaN fails too.
            if (!(v >= 0.5 && v <= 4.0)) return false;
        } else {
            return false;
        }
    }
    return true;
}

int hexPair(const QString& text, int at, bool* ok) {
    return text.mid(at, 2).toInt(ok, 16);
}

int radiusValue(const QJsonObject& radius, const char* key, int current) {
    const QJsonValue value = radius.value(QLatin1String(key));
    // The double is clamped before the cast, because converting a value beyond int's range is
    // undefined. For example, 1e20 becomes 65 and then 64, and -3 becomes -1 and then 0. A missing
    // or fractional value keeps `current`.
    const int v = isIntegralNumber(value) ? static_cast<int>(std::clamp(value.toDouble(), -1.0, 65.0)) : current;
    return std::clamp(v, 0, 64);
}

}  // namespace

bool isThemeColorKey(const QString& key) {
    return fieldForKey(key) != nullptr;
}

QColor parseThemeColor(const QString& text) {
    const QString trimmed = text.trimmed();
    // Only a nine-character string starting with '#' takes this branch, read as red, green, blue
    // and then alpha; for example, "#11223380" gives alpha 128.
    if (trimmed.size() == 9 && trimmed.startsWith(QLatin1Char('#'))) {
        bool okR = false, okG = false, okB = false, okA = false;
        const int r = hexPair(trimmed, 1, &okR);
        const int g = hexPair(trimmed, 3, &okG);
        const int b = hexPair(trimmed, 5, &okB);
        const int a = hexPair(trimmed, 7, &okA);
        // toInt accepts a sign or blanks, so check every digit as well.
        const bool allHex = std::all_of(trimmed.begin() + 1, trimmed.end(), [](QChar c) {
            const char16_t u = c.unicode();
            return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        });
        // Any failure falls through to Qt's parser, which reads its own forms and otherwise yields
        // an invalid colour.
        if (okR && okG && okB && okA && allHex) return QColor(r, g, b, a);
    }
    return QColor(trimmed);
}

QString formatThemeColor(const QColor& color) {
    // The result is always nine characters with alpha last, so parseThemeColor reads it back as
    // the same colour.
    return QString::asprintf("#%02X%02X%02X%02X", color.red(), color.green(), color.blue(), color.alpha());
}

bool validateThemeJson(const QJsonObject& object) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Every top-level member must be an object, even under a known key.
        if (!it.value().isObject()) return false;
        const QString& key = it.key();
        const QJsonObject member = it.value().toObject();
        if (key == QLatin1String("light") || key == QLatin1String("dark") || key == QLatin1String("contrast")) {
            if (!validColorObject(member)) return false;
        } else if (key == QLatin1String("radius")) {
            if (!validRadiusObject(member)) return false;
        } else if (key == QLatin1String("font")) {
            if (!validFontObject(member)) return false;
        } else {
            return false;
        }
    }
    return true;
}

void readColorTokens(ThemeColors& colors, const QJsonObject& object) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        const ThemeColorField* field = fieldForKey(it.key());
        // Keys without a table field, non-string values and unparsable colours all leave the field
        // as it was.
        if (!field || !it.value().isString()) continue;
        const QColor color = parseThemeColor(it.value().toString());
        // The write goes through the table's member pointer, so the table alone decides which
        // field a key reaches.
        if (color.isValid()) colors.*(field->member) = color;
    }
}

void applyColorTokens(ThemeColors& colors, const QJsonObject& object, bool contrast) {
    readColorTokens(colors, object);
    // Presence, not validity, triggers the derivation: if accentDefault is unparsable, the
    // companions derive from the colour already there.
    if (!object.contains(QLatin1String("accentDefault"))) return;
    const QColor accent = colors.accentDefault;
    auto withAlpha = [&](int alpha) {
        QColor c = accent;
        // High-contrast companions stay opaque; otherwise alpha 230 and 204 give about 90% and
        // 80%.
        if (!contrast) c.setAlpha(alpha);
        return c;
    };
    if (!object.contains(QLatin1String("accentSecondary"))) colors.accentSecondary = withAlpha(230);
    if (!object.contains(QLatin1String("accentTertiary"))) colors.accentTertiary = withAlpha(204);
    if (!object.contains(QLatin1String("textAccentPrimary"))) colors.textAccentPrimary = accent;
    if (!object.contains(QLatin1String("textOnAccent")))
        colors.textOnAccent = accent.lightnessF() > 0.6 ? QColor(Qt::black) : QColor(Qt::white);
}

void applyThemeJson(ThemePaletteSnapshot& snapshot, const QJsonObject& object) {
    ThemeDefinition& def = snapshot.definition;
    if (object.contains(QLatin1String("radius"))) {
        const QJsonObject radius = object.value(QLatin1String("radius")).toObject();
        def.radius.none = radiusValue(radius, "none", def.radius.none);
        def.radius.control = radiusValue(radius, "control", def.radius.control);
        def.radius.overlay = radiusValue(radius, "overlay", def.radius.overlay);
    }
    if (object.contains(QLatin1String("font"))) {
        const QJsonObject font = object.value(QLatin1String("font")).toObject();
        // A non-string family becomes an empty string, which restores the ramp's own families.
        if (font.contains(QLatin1String("family"))) def.fontFamily = font.value(QLatin1String("family")).toString();
        if (font.contains(QLatin1String("scale"))) {
            const QJsonValue scale = font.value(QLatin1String("scale"));
            // A non-number scale reads as 1.0, and 7 clamps to 4. NaN becomes 0.5 explicitly,
            // because std::clamp would pass NaN through.
            const double v = scale.toDouble(1.0);
            def.fontScale = std::isnan(v) ? 0.5 : std::clamp(v, 0.5, 4.0);
        }
    }
    if (object.contains(QLatin1String("light")))
        applyColorTokens(def.light, object.value(QLatin1String("light")).toObject(), false);
    if (object.contains(QLatin1String("dark")))
        applyColorTokens(def.dark, object.value(QLatin1String("dark")).toObject(), false);
    if (object.contains(QLatin1String("contrast")))
        applyColorTokens(snapshot.contrast, object.value(QLatin1String("contrast")).toObject(), true);
}

}  // namespace fluent
