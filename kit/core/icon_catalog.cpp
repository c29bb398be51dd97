/*
 * Loads two bundled JSON tables and answers lookups on them: icon name to code point, and hex code
 * point to alias name. Each table and index is a function-local static built on its first call.
 * The indexes hold positions into entries(), which is sorted after loading. resolveGlyph maps a
 * glyph back to a name, and iconGlyph combines it with snapIconSize and sizeVariants to pick the
 * design size nearest the drawn size.
 */
#include "kit/core/icon_catalog.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>

#include "kit/core/kit_resources.h"
#include "kit/core/logging_categories.h"

namespace fluent {
namespace {

const QRegularExpression& nameForm() {
    // The greedy capture backtracks, so the size is the last digit group before "_regular":
    // "ic_fluent_chevron_down_16_regular" gives "ic_fluent_chevron_down" and 16.
    static const QRegularExpression rx(QStringLiteral("^(ic_fluent_.+)_([0-9]+)_regular$"));
    return rx;
}

QString glyphOf(quint32 codePoint) {
    const char32_t cp = codePoint;
    // fromUcs4 writes code points above U+FFFF as a surrogate pair.
    return QString::fromUcs4(&cp, 1);
}

// Reads one of the bundled JSON tables; logs once and gives an empty object on failure.
QJsonObject readTable(const QString& path, const char* openFailure, const char* parseFailure) {
    registerResources();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcTypography) << openFailure;
        return {};
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // A valid document whose top level is not an object is also rejected, and is logged as "not an
    // object".
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCWarning(lcTypography).noquote()
            << parseFailure
            << (error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object"));
        return {};
    }
    return doc.object();
}

QList<IconCatalogEntry> loadEntries() {
    const QJsonObject table =
        readTable(QStringLiteral(":/res/icons/OmbrekitIcons.json"), "Could not open the bundled Fluent icon catalog",
                  "Could not parse the bundled Fluent icon catalog");
    QList<IconCatalogEntry> entries;
    entries.reserve(table.size());
    for (auto it = table.begin(); it != table.end(); ++it) {
        IconCatalogEntry entry;
        entry.name = it.key();
        // A value that is not a number gives code point 0.
        entry.codePoint = static_cast<quint32>(it.value().toInteger());
        const QRegularExpressionMatch m = nameForm().match(entry.name);
        if (m.hasMatch()) {
            // sizeof counts the terminating NUL, so the -1 strips exactly the 10-character prefix:
            // "ic_fluent_arrow_up" becomes "arrow_up", shown as "Arrow Up".
            entry.displayName = iconDisplayName(m.captured(1).mid(int(sizeof("ic_fluent_") - 1)));
            entry.size = m.captured(2).toInt();
        } else {
            // Keys outside the name form keep size 0 and use the whole key.
            entry.displayName = iconDisplayName(entry.name);
        }
        entries.append(std::move(entry));
    }
    // The sort is stable, so entries equal in both display name and size keep the JSON object's
    // key order.
    std::stable_sort(entries.begin(), entries.end(), [](const IconCatalogEntry& a, const IconCatalogEntry& b) {
        const int c = QString::compare(a.displayName, b.displayName, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.size < b.size;
    });
    return entries;
}

QHash<quint32, QString> loadAliases() {
    const QJsonObject table = readTable(QStringLiteral(":/res/icons/OmbrekitIconAliases.json"),
                                        "Could not open the bundled Fluent semantic icon aliases",
                                        "Could not parse the bundled Fluent semantic icon aliases");
    QHash<quint32, QString> aliases;
    for (auto it = table.begin(); it != table.end(); ++it) {
        bool ok = false;
        // Keys are read as hex; entries with an unreadable key or a non-string value are dropped.
        const uint code = it.key().toUInt(&ok, 16);
        if (ok && it.value().isString()) aliases.insert(code, it.value().toString());
    }
    return aliases;
}

// The one code point of a one-character glyph string.
bool singleCodePoint(const QString& text, quint32* codePoint) {
    if (text.size() == 1) {
        *codePoint = text.at(0).unicode();
        return true;
    }
    if (text.size() == 2 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate()) {
        *codePoint = QChar::surrogateToUcs4(text.at(0), text.at(1));
        return true;
    }
    return false;
}

}  // namespace

const IconCatalog& IconCatalog::instance() {
    static const IconCatalog catalog;
    return catalog;
}

const QList<IconCatalogEntry>& IconCatalog::entries() const {
    static const QList<IconCatalogEntry> entries = loadEntries();
    return entries;
}

const QHash<QString, int>& IconCatalog::nameIndex() const {
    // Captures this only to reach entries(); the index is built once, from the sorted list.
    static const QHash<QString, int> index = [this] {
        QHash<QString, int> h;
        const auto& list = entries();
        for (int i = 0; i < list.size(); ++i) h.insert(list[i].name, i);
        return h;
    }();
    return index;
}

const QHash<quint32, int>& IconCatalog::codePointIndex() const {
    static const QHash<quint32, int> index = [this] {
        QHash<quint32, int> h;
        const auto& list = entries();
        // Names that share a code point overwrite each other, so the last one in sorted order
        // wins.
        for (int i = 0; i < list.size(); ++i) h.insert(list[i].codePoint, i);
        return h;
    }();
    return index;
}

const QHash<QString, QList<int>>& IconCatalog::sizeVariants() const {
    static const QHash<QString, QList<int>> index = [this] {
        QHash<QString, QList<int>> h;
        const auto& list = entries();
        for (int i = 0; i < list.size(); ++i) {
            QString base;
            int size = 0;
            // Only names in catalogue form are grouped; positions are added in entry order.
            if (splitIconName(list[i].name, &base, &size)) h[base].append(i);
        }
        return h;
    }();
    return index;
}

const QHash<quint32, QString>& IconCatalog::aliases() const {
    static const QHash<quint32, QString> aliases = loadAliases();
    return aliases;
}

const IconCatalogEntry* IconCatalog::find(const QString& name) const {
    const auto it = nameIndex().constFind(name);
    // The pointer points into the static list and stays valid for the rest of the program.
    return it == nameIndex().cend() ? nullptr : &entries()[*it];
}

bool splitIconName(const QString& name, QString* base, int* size) {
    const QRegularExpressionMatch m = nameForm().match(name);
    if (!m.hasMatch()) return false;
    *base = m.captured(1);
    *size = m.captured(2).toInt();
    return true;
}

int snapIconSize(int pixelSize) {
    if (pixelSize < 1) return 16;
    if (pixelSize < 12) return pixelSize;
    static constexpr std::array<int, 9> kSizes{12, 16, 20, 24, 28, 32, 40, 48, 64};
    int best = kSizes[0];
    for (int s : kSizes) {
        // 14 is 2 away from both 12 and 16 and snaps to 16; 36 snaps to 40; 100 snaps to 64.
        if (std::abs(s - pixelSize) <= std::abs(best - pixelSize))
            best = s;  // ascending order, so an equal distance picks the larger
    }
    return best;
}

QString catalogGlyph(const QString& name) {
    const IconCatalogEntry* entry = IconCatalog::instance().find(name);
    return entry ? glyphOf(entry->codePoint) : QString();
}

QString resolveGlyph(const QString& nameOrGlyph) {
    const IconCatalog& catalog = IconCatalog::instance();
    if (catalog.find(nameOrGlyph)) return nameOrGlyph;
    quint32 cp = 0;
    if (!singleCodePoint(nameOrGlyph, &cp)) return {};
    // Aliases are checked before the catalogue's own code points, so an alias wins over a matching
    // entry.
    if (const auto alias = catalog.aliases().constFind(cp); alias != catalog.aliases().cend()) return *alias;
    if (const auto pos = catalog.codePointIndex().constFind(cp); pos != catalog.codePointIndex().cend())
        return catalog.entries()[*pos].name;
    return {};
}

QString iconGlyph(const QString& nameOrGlyph, int pixelSize) {
    const IconCatalog& catalog = IconCatalog::instance();
    // The fallback is the name's own glyph, or else the text as given, so an unknown legacy glyph
    // is still drawn.
    QString fallback = nameOrGlyph;
    if (const IconCatalogEntry* entry = catalog.find(nameOrGlyph)) fallback = glyphOf(entry->codePoint);
    if (pixelSize <= 0) return fallback;

    const int snapped = snapIconSize(pixelSize);
    QString base;
    int size = 0;
    // Glyphs are first mapped back to a name; anything not in catalogue form is drawn as the
    // fallback.
    if (!splitIconName(resolveGlyph(nameOrGlyph), &base, &size)) return fallback;
    // Tries the exact snapped size first: pixel size 18 snaps to 20, so "<base>_20_regular" is
    // looked up.
    if (const IconCatalogEntry* exact =
            catalog.find(base + u'_' + QString::number(snapped) + QStringLiteral("_regular")))
        return glyphOf(exact->codePoint);

    const auto variants = catalog.sizeVariants().constFind(base);
    if (variants == catalog.sizeVariants().cend() || variants->isEmpty()) return fallback;
    const IconCatalogEntry* best = nullptr;
    // Picks the nearest design size, with ties going to the larger. With sizes 12 and 24 and a
    // snapped 16, 12 (4 away) wins over 24 (8 away).
    for (int pos : *variants) {
        const IconCatalogEntry& e = catalog.entries()[pos];
        if (!best) {
            best = &e;
            continue;
        }
        const int d = std::abs(e.size - snapped);
        const int bestD = std::abs(best->size - snapped);
        if (d < bestD || (d == bestD && e.size > best->size)) best = &e;
    }
    return glyphOf(best->codePoint);
}

QString iconDisplayName(QString namePart) {
    namePart.replace(u'_', u' ');
    // Upper-cases the first character and each character after a space; digits pass through
    // unchanged.
    bool upper = true;
    for (qsizetype i = 0; i < namePart.size(); ++i) {
        if (upper) namePart[i] = namePart[i].toUpper();
        upper = namePart[i].isSpace();
    }
    return namePart;
}

}  // namespace fluent
