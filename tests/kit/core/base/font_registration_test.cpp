/*
 * Checks that kit start-up registers each bundled font face under its expected family, and that
 * later calls stay silent on the kit's own log categories. It also checks that registerFontFaces
 * refuses a face whose family does not match, warns about it and a missing file, and still
 * registers the rest. Finally it checks the kit's logging category names and default levels, and
 * that prepareHighDpiApplication only warns once an application exists. Each test creates a
 * kittest::MessageLog before calling kit code, so every message emitted during the call is
 * captured.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

#include "kit/core/kit_resources.h"
#include "kit/core/logging_categories.h"
#include "kit/core/typography.h"
#include "kit_test_helpers.h"

namespace {

// Resource paths of three bundled faces, passed directly to registerFontFaces in the refusal test.
const QString kTextRegular = QStringLiteral(":/res/fonts/OmbrekitUIText-Regular.ttf");
const QString kHeading = QStringLiteral(":/res/fonts/OmbrekitUIHeading-Semibold.ttf");
const QString kDisplay = QStringLiteral(":/res/fonts/OmbrekitUIDisplay-Semibold.ttf");

}  // namespace

// The log is created before initializeResources so that any typography warning from the first
// registration is captured.
TEST(KitFonts, EveryFaceRegistersUnderItsFamily) {
    kittest::MessageLog log;
    EXPECT_TRUE(fluent::initializeResources());
    EXPECT_TRUE(log.warnings(QStringLiteral("ombrekit.typography")).isEmpty());

    // All four families, including the icon family, must be present in the font database after
    // initialisation.
    const QStringList families = QFontDatabase::families();
    for (const char* family :
         {fluent::kTextFontFamily, fluent::kHeadingFontFamily, fluent::kDisplayFontFamily, fluent::kIconFontFamily})
        EXPECT_TRUE(families.contains(QString::fromLatin1(family))) << family;
    const QStringList textStyles = QFontDatabase::styles(QString::fromLatin1(fluent::kTextFontFamily));
    EXPECT_TRUE(textStyles.contains(QStringLiteral("Regular"))) << textStyles.join(", ").toStdString();
    EXPECT_TRUE(textStyles.contains(QStringLiteral("Semibold"))) << textStyles.join(", ").toStdString();
    // A Semibold face is expected to map to Qt weight 600 (QFont::DemiBold).
    EXPECT_EQ(QFontDatabase::weight(QString::fromLatin1(fluent::kDisplayFontFamily), QStringLiteral("Semibold")), 600);

    // Some platforms report no general font family, so the substitute check runs only when one is
    // known. It expects initialisation to list the system font as a fallback for the heading
    // family.
    const QString system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    if (!system.isEmpty()) {
        EXPECT_TRUE(
            QFont::substitutes(QString::fromLatin1(fluent::kHeadingFontFamily)).contains(system, Qt::CaseInsensitive));
    }

    // Later calls return the stored result without registering or warning again;
    // the kit says nothing at all (the platform's font database may, e.g. under Wine).
    const qsizetype logged = log.entries.size();
    // An unchanged entry count after the second call shows that no registration message of any
    // category was emitted again.
    EXPECT_TRUE(fluent::initializeResources());
    EXPECT_EQ(log.entries.size(), logged);
    for (const auto& entry : log.entries)
        EXPECT_FALSE(entry.category.startsWith(QLatin1String("ombrekit."))) << entry.text.toStdString();
    // The optional CJK face is absent and costs nothing.
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/res/fonts/OmbrekitUISimplifiedChinese-Regular.otf")));
}

// Four faces in order: a real face declared under the wrong family, a missing file, and two
// correct faces. One bad face must not stop the others.
TEST(KitFonts, FaceWithAnotherFamilyIsRefusedAndTheOthersStillRegister) {
    kittest::MessageLog log;
    const bool ok = fluent::registerFontFaces({
        {kTextRegular, QStringLiteral("Wrong Family")},
        {QStringLiteral(":/res/fonts/Missing.ttf"), QString::fromLatin1(fluent::kTextFontFamily)},
        {kHeading, QString::fromLatin1(fluent::kHeadingFontFamily)},
        {kDisplay, QString::fromLatin1(fluent::kDisplayFontFamily)},
    });
    // The overall result is false because at least one face failed.
    EXPECT_FALSE(ok);

    const auto warnings = log.warnings(QStringLiteral("ombrekit.typography"));
    // One warning per bad face, in input order: the wrong-family refusal first, then the missing
    // file.
    ASSERT_EQ(warnings.size(), 2);
    const QString& refused = warnings[0].text;
    for (const QString& part :
         {QStringLiteral("Bundled font"), kTextRegular, QStringLiteral("registered unexpected families"),
          QStringLiteral("Ombrekit UI Text"), QStringLiteral("instead of"), QStringLiteral("Wrong Family")})
        EXPECT_TRUE(refused.contains(part)) << refused.toStdString();
    // The message names the family actually registered before the expected family that followed
    // "instead of".
    EXPECT_LT(refused.indexOf(QStringLiteral("registered unexpected families")),
              refused.indexOf(QStringLiteral("instead of")));
    EXPECT_TRUE(warnings[1].text.startsWith(QStringLiteral("Could not register bundled font")))
        << warnings[1].text.toStdString();

    const QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains(QString::fromLatin1(fluent::kHeadingFontFamily)));
    EXPECT_TRUE(families.contains(QString::fromLatin1(fluent::kDisplayFontFamily)));
    // The refused face stays registered.
    EXPECT_TRUE(families.contains(QString::fromLatin1(fluent::kTextFontFamily)));

    // The family comparison ignores case.
    EXPECT_TRUE(fluent::registerBundledFont(kTextRegular, QStringLiteral("ombrekit ui TEXT")));
}

// Each kit category must have warnings enabled and info and debug disabled by default.
TEST(KitFonts, LoggingCategoriesAndLateHighDpiPreparation) {
    struct Case {
        const QLoggingCategory& category;
        const char* name;
    };
    for (const Case& c :
         {Case{fluent::lcTypography(), "ombrekit.typography"}, Case{fluent::lcWindowing(), "ombrekit.windowing"},
          Case{fluent::lcLayout(), "ombrekit.layout"}, Case{fluent::lcCommandBar(), "ombrekit.commandbar"}}) {
        EXPECT_STREQ(c.category.categoryName(), c.name);
        EXPECT_TRUE(c.category.isWarningEnabled());
        EXPECT_FALSE(c.category.isInfoEnabled());
        EXPECT_FALSE(c.category.isDebugEnabled());
    }

    kittest::MessageLog log;
    // The policy is read before the call. A QGuiApplication already exists in this test, so the
    // call must leave the policy alone and emit exactly one windowing warning.
    const auto policy = QGuiApplication::highDpiScaleFactorRoundingPolicy();
    fluent::prepareHighDpiApplication();
    EXPECT_EQ(QGuiApplication::highDpiScaleFactorRoundingPolicy(), policy);
    const auto warnings = log.warnings(QStringLiteral("ombrekit.windowing"));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0].text, QStringLiteral("prepareHighDpiApplication must be called before QApplication"));
}
