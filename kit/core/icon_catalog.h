#pragma once

// The icon catalogue (icon name to code point of the kit icon font) and the
// legacy-glyph alias table, with the lookups that turn a name or glyph plus a
// pixel size into the glyph to draw. Tables are built once, on first use.

#include <QHash>
#include <QList>
#include <QString>

namespace fluent {

struct IconCatalogEntry {
    QString name;         // catalogue key, "ic_fluent_<icon>_<size>_regular"
    QString displayName;  // "Chevron Down"
    quint32 codePoint = 0;
    int size = 0;  // design size; 0 when the key does not have the name form
};

class IconCatalog {
public:
    static const IconCatalog& instance();

    // Sorted by display name (any case), then size.
    const QList<IconCatalogEntry>& entries() const;
    const QHash<QString, int>& nameIndex() const;
    const QHash<quint32, int>& codePointIndex() const;
    // "ic_fluent_chevron_down" -> positions of its sizes, in entry order.
    const QHash<QString, QList<int>>& sizeVariants() const;
    const QHash<quint32, QString>& aliases() const;

    const IconCatalogEntry* find(const QString& name) const;

private:
    IconCatalog() = default;
};

// Pixel size at which icons are drawn: below 1 gives 16, 1..11 stay, else the
// nearest of 12, 16, 20, 24, 28, 32, 40, 48, 64 (ties to the larger).
int snapIconSize(int pixelSize);

// Glyph string of an exact catalogue name; empty otherwise.
QString catalogGlyph(const QString& name);

// Catalogue name a name or one-code-point glyph stands for (aliases first); empty otherwise.
QString resolveGlyph(const QString& nameOrGlyph);

// Glyph to draw at a pixel size, preferring the design size nearest to the snapped size.
QString iconGlyph(const QString& nameOrGlyph, int pixelSize);

// "line_horizontal_3" -> "Line Horizontal 3".
QString iconDisplayName(QString namePart);

// Splits a catalogue-form name into its base ("ic_fluent_chevron_down") and size.
bool splitIconName(const QString& name, QString* base, int* size);

}  // namespace fluent
