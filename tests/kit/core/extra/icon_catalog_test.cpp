/*
 * Tests the icon catalogue and the icon font helpers. The catalogue tests cover size snapping,
 * display names, pinned entry counts and code point ranges, sort order, name splitting, and how
 * glyphs resolve from legacy code points, names and catalogue glyphs. The font tests load the
 * bundled TTF straight from the resources into a QRawFont and check that every catalogue code
 * point and every legacy alias maps to a real glyph. They also cover the attributes of iconFont,
 * rectangle alignment to device pixels, and drawIconGlyph, which must draw nothing on degenerate
 * input and always restore the painter's font.
 */
#include "kit/core/icon_catalog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>
#include <QResource>

#include "kit/core/icon_font.h"

using namespace fluent;

namespace {

// Above U+FFFF the result is a surrogate pair of two UTF-16 units.
QString cp(char32_t c) {
    return QString::fromUcs4(&c, 1);
}

// Looks up a full catalogue name. Tests compare the result against other lookups, never against a
// literal.
QString glyph(const char* name) {
    return catalogGlyph(QString::fromLatin1(name));
}

// Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in void functions. On
// failure readAll gives an empty array, and callers then see an invalid QRawFont.
QRawFont bundledIconFont(int pixelSize = 16) {
    QFile file(QStringLiteral(":/res/icons/OmbrekitIcons.ttf"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QRawFont(file.readAll(), pixelSize, QFont::PreferNoHinting);
}

// Returns 0, the font's missing-glyph index, unless the text maps to exactly one glyph index.
// Callers treat 0 as "no glyph".
quint32 glyphIndex(const QRawFont& font, const QString& text) {
    const QList<quint32> indexes = font.glyphIndexesForString(text);
    return indexes.size() == 1 ? indexes.first() : 0;
}

}  // namespace

TEST(IconCatalog, SnapIconSizeTable) {
    // Sizes of 0 or below become 16, and 1 to 12 stay as given. Larger sizes move up to the next
    // step in the table: 14 to 16, 18 to 20, 22 to 24, 30 to 32, 36 to 40, 44 to 48 and 56 to 64.
    // Anything above that caps at 64, as 100 and 1000 show.
    const std::pair<int, int> cases[] = {{0, 16},  {-5, 16}, {1, 1},   {11, 11}, {12, 12}, {14, 16},  {18, 20},
                                         {22, 24}, {30, 32}, {36, 40}, {44, 48}, {56, 64}, {100, 64}, {1000, 64}};
    // Streaming the input names the failing row.
    for (auto [in, out] : cases) EXPECT_EQ(snapIconSize(in), out) << in;
}

TEST(IconCatalog, DisplayNames) {
    // Underscores and spaces both split words, each word is capitalised, and digits are kept as
    // their own words.
    EXPECT_EQ(iconDisplayName("arrow_clockwise"), "Arrow Clockwise");
    EXPECT_EQ(iconDisplayName("line_horizontal_3"), "Line Horizontal 3");
    EXPECT_EQ(iconDisplayName("ic_fluent_odd key"), "Ic Fluent Odd Key");
}

TEST(IconCatalog, CountsRangesAndOrdering) {
    const IconCatalog& catalog = IconCatalog::instance();
    const auto& entries = catalog.entries();
    // ASSERT because the loops below index into the entries. The counts are pinned to the bundled
    // table: 9558 entries over 2862 base names.
    ASSERT_EQ(entries.size(), 9558);
    EXPECT_EQ(catalog.sizeVariants().size(), 2862);

    QMap<int, int> sizes;
    int pua = 0, plane15 = 0;
    for (const auto& e : entries) {
        ++sizes[e.size];
        // The two ranges account for 6264 + 3294 = 9558 entries, so every code point lies in the
        // BMP private-use area or in the plane-15 range.
        if (e.codePoint >= 0xE000 && e.codePoint <= 0xF8FF)
            ++pua;
        else if (e.codePoint >= 0xF0000 && e.codePoint <= 0xF0CDD)
            ++plane15;
        // No catalogue code point is also an alias key, so aliases only ever name legacy code
        // points.
        EXPECT_FALSE(catalog.aliases().contains(e.codePoint)) << e.name.toStdString();
    }
    const QMap<int, int> expected{{10, 8},    {12, 206}, {16, 1677}, {20, 2766},
                                  {24, 2446}, {28, 925}, {32, 833},  {48, 697}};
    EXPECT_EQ(sizes, expected);
    EXPECT_EQ(pua, 6264);
    EXPECT_EQ(plane15, 3294);
    int singleSize = 0;
    // Adding the bool counts the base names that have only one size, 275 of them.
    for (const auto& positions : catalog.sizeVariants()) singleSize += positions.size() == 1;
    EXPECT_EQ(singleSize, 275);

    // Entries are sorted case-insensitively by display name, with equal names in ascending size.
    // ASSERT stops at the first break instead of reporting every later pair.
    for (qsizetype i = 1; i < entries.size(); ++i) {
        const int c = QString::compare(entries[i - 1].displayName, entries[i].displayName, Qt::CaseInsensitive);
        ASSERT_TRUE(c < 0 || (c == 0 && entries[i - 1].size <= entries[i].size))
            << entries[i - 1].name.toStdString() << " before " << entries[i].name.toStdString();
    }
    // find returns null for an unknown name, hence the ASSERT before dereferencing.
    const IconCatalogEntry* chevron = catalog.find("ic_fluent_chevron_down_20_regular");
    ASSERT_TRUE(chevron);
    EXPECT_EQ(chevron->displayName, "Chevron Down");
    EXPECT_EQ(chevron->size, 20);
    // The first catalogue icon keeps the first private-use code point.
    EXPECT_EQ(glyph("ic_fluent_access_time_20_regular"), cp(0xE000));
    // A base ending in a number: the last "_<digits>_regular" is the size.
    QString base;
    int size = 0;
    // The base may itself end in a number, so only the last number before "_regular" is taken as
    // the size.
    ASSERT_TRUE(splitIconName("ic_fluent_skip_back_15_32_regular", &base, &size));
    EXPECT_EQ(base, "ic_fluent_skip_back_15");
    EXPECT_EQ(size, 32);
    // sizeVariants maps a base name to positions in entries, and value() gives an empty list for
    // an unknown base. The ordering check above makes the sizes ascend.
    const QList<int> chevronSizes = [&] {
        QList<int> s;
        for (int pos : catalog.sizeVariants().value("ic_fluent_chevron_down")) s << entries[pos].size;
        return s;
    }();
    EXPECT_EQ(chevronSizes, (QList<int>{12, 16, 20, 24, 28, 32, 48}));
}

TEST(IconCatalog, GlyphResolutionTable) {
    const QString chevron20 = glyph("ic_fluent_chevron_down_20_regular");
    ASSERT_FALSE(chevron20.isEmpty());
    struct Case {
        QString input;
        int pixelSize;
        QString expected;
    };
    // Ties go to the larger design size: 14 is 2 away from both 12 and 16 and gets 16, and 40 is 8
    // away from both 32 and 48 and gets 48. A pixel size of 0 leaves a legacy glyph as it is.
    // Input that is neither a catalogue name nor a known glyph comes back unchanged.
    const Case cases[] = {
        {cp(0xE70D), 0, cp(0xE70D)},                                   // legacy glyph, no size: unchanged
        {cp(0xE70D), 14, glyph("ic_fluent_chevron_down_16_regular")},  // alias, then nearest design size
        {cp(0xE70D), 20, chevron20},
        {"ic_fluent_access_time_20_regular", 16, glyph("ic_fluent_access_time_20_regular")},  // no 16 variant
        {"ic_fluent_access_time_20_regular", 28, glyph("ic_fluent_access_time_24_regular")},
        {"ic_fluent_chevron_down_20_regular", 40, glyph("ic_fluent_chevron_down_48_regular")},  // 32/48 tie
        {"ic_fluent_chevron_down_20_regular", 0, chevron20},
        {chevron20, 16, glyph("ic_fluent_chevron_down_16_regular")},  // a catalogue glyph
        {"Add", 16, "Add"},                                           // neither name nor glyph
        {cp(0xE65F), 12, glyph("ic_fluent_checkmark_12_regular")},
        {cp(0xE8BB), 20, glyph("ic_fluent_dismiss_20_regular")},                      // alias to 16, drawn at 20
        {"ic_fluent_dismiss_20_regular", 10, glyph("ic_fluent_dismiss_12_regular")},  // 10 stays; nearest is 12
        {"ic_fluent_no_such_icon_20_regular", 20, "ic_fluent_no_such_icon_20_regular"},
        {cp(0x41), 16, cp(0x41)},
    };
    // Each failure reports the input and the pixel size.
    for (const Case& c : cases)
        EXPECT_EQ(iconGlyph(c.input, c.pixelSize), c.expected) << c.input.toStdString() << " @" << c.pixelSize;
}

TEST(IconCatalog, ResolveAndCatalogGlyph) {
    const QString name = "ic_fluent_chevron_down_20_regular";
    // resolveGlyph turns a legacy code point, a catalogue glyph or a name into the canonical
    // catalogue name.
    EXPECT_EQ(resolveGlyph(cp(0xE70D)), name);
    EXPECT_EQ(resolveGlyph(glyph("ic_fluent_chevron_down_20_regular")), name);
    EXPECT_EQ(resolveGlyph(name), name);
    // Empty input and strings of two code points resolve to nothing.
    EXPECT_EQ(resolveGlyph(""), "");
    EXPECT_EQ(resolveGlyph(cp(0xE70D) + cp(0xE70D)), "");
    EXPECT_EQ(resolveGlyph(cp(0xE77B)), "ic_fluent_person_20_regular");
    // A bare word is not a full catalogue name, so no glyph comes back.
    EXPECT_EQ(catalogGlyph("dismiss"), "");
    // Code points above U+FFFF come back as a surrogate pair and resolve again.
    const QString anyPlane15 = [] {
        for (const auto& e : IconCatalog::instance().entries())
            if (e.codePoint >= 0x10000) return e.name;
        return QString();
    }();
    ASSERT_FALSE(anyPlane15.isEmpty());
    // Two UTF-16 units make a surrogate pair, and resolveGlyph must read it back as the one code
    // point.
    EXPECT_EQ(catalogGlyph(anyPlane15).size(), 2);
    EXPECT_EQ(resolveGlyph(catalogGlyph(anyPlane15)), anyPlane15);
}

// Every alias names a catalogue icon, and the font file maps every legacy code
// point to the very glyph of that icon; every catalogue code point has a glyph.
TEST(IconCatalog, FontMapsEveryCatalogueAndLegacyCodePoint) {
    const IconCatalog& catalog = IconCatalog::instance();
    // Pinned to the bundled alias table.
    ASSERT_EQ(catalog.aliases().size(), 136);
    const QRawFont font = bundledIconFont();
    ASSERT_TRUE(font.isValid());
    EXPECT_EQ(font.familyName(), "Ombrekit Icons");
    // Each legacy code point must map to the very glyph index of its target's code point, not
    // merely to some glyph.
    for (auto it = catalog.aliases().begin(); it != catalog.aliases().end(); ++it) {
        const IconCatalogEntry* target = catalog.find(it.value());
        ASSERT_TRUE(target) << it.value().toStdString();
        const quint32 legacyGlyph = glyphIndex(font, cp(it.key()));
        EXPECT_NE(legacyGlyph, 0u) << std::hex << it.key();
        EXPECT_EQ(legacyGlyph, glyphIndex(font, cp(target->codePoint))) << std::hex << it.key();
    }
    // ASSERT stops at the first catalogue code point the font lacks.
    for (const auto& e : catalog.entries()) ASSERT_NE(glyphIndex(font, cp(e.codePoint)), 0u) << e.name.toStdString();
    // Both tables are held zlib-compressed and read back plain.
    for (const char* path : {":/res/icons/OmbrekitIcons.json", ":/res/icons/OmbrekitIconAliases.json"})
        EXPECT_EQ(QResource(QString::fromLatin1(path)).compressionAlgorithm(), QResource::ZlibCompression) << path;
    // Reading through QFile gives the decompressed text, so a plain substring search works.
    QFile aliases(QStringLiteral(":/res/icons/OmbrekitIconAliases.json"));
    ASSERT_TRUE(aliases.open(QIODevice::ReadOnly));
    EXPECT_TRUE(aliases.readAll().contains("\"E70D\": \"ic_fluent_chevron_down_20_regular\""));
}

TEST(IconFont, FontAttributes) {
    // The requested size snaps like snapIconSize, so 14 becomes 16 and 0 becomes the default 16.
    const QFont font = iconFont(14);
    EXPECT_EQ(font.family(), "Ombrekit Icons");
    EXPECT_EQ(font.pixelSize(), 16);
    EXPECT_EQ(font.hintingPreference(), QFont::PreferNoHinting);
    EXPECT_EQ(int(font.styleStrategy()), 0x8C0);
    EXPECT_FALSE(font.italic());
    EXPECT_EQ(iconFont(0).pixelSize(), 16);
}

TEST(IconFont, DevicePixelAlignment) {
    const QRectF r = alignRectToDevicePixels(QRectF(10.2, 4.0, 20.0, 20.0), 1.5);
    EXPECT_DOUBLE_EQ(r.left(), 10.0);  // 15.3 device pixels round to 15
    // A ratio of 0 leaves the rectangle untouched.
    EXPECT_DOUBLE_EQ(alignRectToDevicePixels(QRectF(10.2, 0, 5, 5), 0).left(), 10.2);
}

namespace {
// Bounding box of the non-transparent pixels.
QRect ink(const QImage& image) {
    // Grows the box by every pixel with non-zero alpha. An image with no ink gives a null rect.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) box |= QRect(x, y, 1, 1);
    return box;
}
}  // namespace

TEST(IconFont, DrawIconGlyph) {
    QImage image(64, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QFont marker("Marker");
    marker.setPixelSize(7);
    painter.setFont(marker);
    painter.setPen(Qt::black);

    // An empty rectangle, a zero size and an empty glyph each draw nothing, and none of them may
    // leave the icon font on the painter.
    drawIconGlyph(&painter, QRectF(), cp(0xE710), 16, Qt::AlignCenter);
    drawIconGlyph(&painter, QRectF(0, 0, 32, 32), cp(0xE710), 0, Qt::AlignCenter);
    drawIconGlyph(&painter, QRectF(0, 0, 32, 32), QString(), 16, Qt::AlignCenter);
    EXPECT_TRUE(ink(image).isNull());
    EXPECT_EQ(painter.font(), marker);

    // Left-aligned, the "add" icon still sits centred vertically in the 32 px row.
    drawIconGlyph(&painter, QRectF(0, 0, 64, 32), cp(0xE710), 16, Qt::AlignLeft);
    EXPECT_EQ(painter.font(), marker);
    painter.end();
    const QRect box = ink(image);
    ASSERT_FALSE(box.isNull());
    // The glyph hugs the left edge. +0.5 turns the integer centre row of the box into a
    // pixel-space coordinate, compared with the row's centre at 16. A height of at most 16 shows
    // it was drawn at the 16 px size.
    EXPECT_LT(box.left(), 4);
    EXPECT_NEAR(box.center().y() + 0.5, 16.0, 1.5);
    EXPECT_LE(box.height(), 16);
}
