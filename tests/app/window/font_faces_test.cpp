// The MiSans face each text role is drawn in, read back from the font engine
// the platform gives the label: on Linux fontconfig's, on Windows GDI's (this
// program runs on the windows platform there, not offscreen), so a platform
// that picks another face of the family or emboldens one shows here.

#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QRawFont>
#include <QVBoxLayout>
#include <QtEndian>

#include "app/window/application_theme.h"
#include "window_test_support.h"

namespace {

// A hint of the settings pages and a few Latin letters.
const QString kSample = QStringLiteral("已占用的实例无法启动 Hint 12");

QString nameRecord(const QByteArray& table, quint16 wanted) {
    const auto* data = reinterpret_cast<const uchar*>(table.constData());
    if (table.size() < 6) return {};
    const int count = qFromBigEndian<quint16>(data + 2);
    const int strings = qFromBigEndian<quint16>(data + 4);
    for (int i = 0; i < count && 6 + (i + 1) * 12 <= table.size(); ++i) {
        const uchar* record = data + 6 + i * 12;
        const quint16 platform = qFromBigEndian<quint16>(record);
        const quint16 id = qFromBigEndian<quint16>(record + 6);
        const int length = qFromBigEndian<quint16>(record + 8);
        const int offset = strings + qFromBigEndian<quint16>(record + 10);
        if (platform != 3 || id != wanted || offset + length > table.size()) continue;
        QString text;
        for (int c = 0; c + 1 < length; c += 2) text += QChar(qFromBigEndian<quint16>(data + offset + c));
        return text;
    }
    return {};
}

// The face a font engine draws with: its style (typographic subfamily), its
// weight class and the width of the sample at the font's size.
struct Face {
    QString style;
    int weightClass = -1;
    qreal sampleWidth = 0;
};

Face faceOf(const QRawFont& raw) {
    Face face;
    const QByteArray name = raw.fontTable("name");
    face.style = nameRecord(name, 17);
    if (face.style.isEmpty()) face.style = nameRecord(name, 2);
    const QByteArray os2 = raw.fontTable("OS/2");
    if (os2.size() >= 6) face.weightClass = qFromBigEndian<quint16>(os2.constData() + 4);
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(raw.glyphIndexesForString(kSample));
    for (const QPointF& advance : advances) face.sampleWidth += advance.x();
    return face;
}

// The shipped face itself, at a size.
Face shippedFace(const QString& file, qreal pixelSize, QFont::HintingPreference hinting) {
    QFile font(QStringLiteral(":/tovask/fonts/") + file);
    if (!font.open(QIODevice::ReadOnly)) return {};
    return faceOf(QRawFont(font.readAll(), pixelSize, hinting));
}

struct RoleCase {
    const char* role;
    const char* styleSheet;     // the label's own rules, under the window's
    const char* propertyValue;  // its role property, or null
    const char* file;           // the face it must be drawn in
    const char* style;
};

// The body and hint texts in Regular; the titles and whatever asks for weight
// 600 or more in Semibold. Weight 500 lies halfway between the two faces, a tie
// each platform breaks its own way (Windows' font mapper to Regular), so the
// style sheets never ask for it.
const RoleCase kRoles[] = {
    {"regular 12 px", "font-size:12px;", nullptr, "MiSans-Regular.otf", "Regular"},
    {"hint", "", "helper", "MiSans-Regular.otf", "Regular"},
    {"weight 600 at 14 px", "font-size:14px; font-weight:600;", nullptr, "MiSans-Semibold.otf", "Semibold"},
    {"page title", "", "pageTitle", "MiSans-Semibold.otf", "Semibold"},
    {"bold 13 px", "font-size:13px; font-weight:700;", nullptr, "MiSans-Semibold.otf", "Semibold"},
};

TEST(FontFaces, EachRoleIsDrawnInItsShippedFace) {
    windowtest::useApplicationTheme();
    QWidget window;
    window.setObjectName(QStringLiteral("appWindow"));
    window.setStyleSheet(tovask::ui::windowStyleSheet() + tovask::ui::applicationStyleSheet());
    auto* layout = new QVBoxLayout(&window);
    std::vector<QLabel*> labels;
    for (const RoleCase& role : kRoles) {
        auto* label = new QLabel(kSample);
        if (role.propertyValue) label->setProperty("role", QString::fromLatin1(role.propertyValue));
        label->setStyleSheet(QString::fromLatin1(role.styleSheet));
        layout->addWidget(label);
        labels.push_back(label);
    }
    window.ensurePolished();
    for (QLabel* label : labels) label->ensurePolished();

    for (size_t i = 0; i < labels.size(); ++i) {
        const RoleCase& role = kRoles[i];
        SCOPED_TRACE(role.role);
        const QFont font = labels[i]->font();
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), QStringLiteral("MiSans"));
#ifndef Q_OS_WIN
        // Qt's Windows font database names no style for an added font; the
        // face drawn, read below, is the proof there.
        EXPECT_EQ(info.styleName(), QString::fromLatin1(role.style));
#endif

        const QRawFont raw = QRawFont::fromFont(font);
        ASSERT_TRUE(raw.isValid());
        const Face drawn = faceOf(raw);
        const Face shipped = shippedFace(QString::fromLatin1(role.file), raw.pixelSize(), font.hintingPreference());
        ASSERT_GT(shipped.weightClass, 0) << "the face is not compiled in";
        EXPECT_EQ(drawn.style, QString::fromLatin1(role.style));
        EXPECT_EQ(drawn.weightClass, shipped.weightClass);
        // An emboldened face is about a tenth wider; the faces differ by a few
        // hundredths, which the style above already tells apart.
        EXPECT_NEAR(drawn.sampleWidth, shipped.sampleWidth, shipped.sampleWidth * 0.03);
    }
}

}  // namespace
