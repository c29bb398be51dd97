/*
 * Checks start-up order in a process that has no application yet. Bundled resources must be
 * readable before main, with faces stored uncompressed and icon tables zlib-compressed.
 * prepareHighDpiApplication must take effect when called early. initializeResources must fail with
 * one warning both with no application and with only a QCoreApplication. With an offscreen
 * QGuiApplication it must then register the fonts and stay silent on the following call.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>
#include <memory>

#include "kit/core/kit_resources.h"
#include "kit_test_helpers.h"

namespace {

// The exact text expected for each failed call made without a GUI application.
const QString kNoGuiWarning = QStringLiteral(
    "initializeResources requires a QGuiApplication instance; bundled resources are registered, but fonts will be "
    "retried after the application is created.");

// Static storage, because the application objects keep references to argc and argv for their whole
// lifetime.
int gArgc = 1;
char gArg0[] = "fluent_core_startup_tests";
char* gArgv[] = {gArg0, nullptr};

}  // namespace

TEST(KitStartup, ResourcesBeforeAndAfterTheApplication) {
    // The test needs a fresh process in which no application has been created yet.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    // Readable before anything was called: the data registers itself before main.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/res/fonts/OmbrekitUIText-Regular.ttf")));
    // Faces are stored as they are; the icon tables zlib-compressed.
    EXPECT_EQ(QResource(QStringLiteral(":/res/fonts/OmbrekitUIText-Regular.ttf")).compressionAlgorithm(),
              QResource::NoCompression);
    for (const char* table : {":/res/icons/OmbrekitIcons.json", ":/res/icons/OmbrekitIconAliases.json"}) {
        const QResource resource{QString::fromLatin1(table)};
        EXPECT_TRUE(resource.isValid()) << table;
        EXPECT_EQ(resource.compressionAlgorithm(), QResource::ZlibCompression) << table;
    }

    // Called before any application exists, so the PassThrough rounding policy is applied.
    fluent::prepareHighDpiApplication();
    EXPECT_EQ(QGuiApplication::highDpiScaleFactorRoundingPolicy(), Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);

    kittest::MessageLog log;
    EXPECT_FALSE(fluent::initializeResources());
    ASSERT_EQ(log.warnings(QStringLiteral("ombrekit.typography")).size(), 1);
    EXPECT_EQ(log.warnings(QStringLiteral("ombrekit.typography"))[0].text, kNoGuiWarning);
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/res/fonts/OmbrekitUIDisplay-Semibold.ttf")));

    {
        // A QCoreApplication is not a QGuiApplication, so the call fails again and adds a second
        // warning. The inner scope destroys it before the GUI application is created.
        QCoreApplication core(gArgc, gArgv);
        EXPECT_FALSE(fluent::initializeResources());
        EXPECT_EQ(log.warnings(QStringLiteral("ombrekit.typography")).size(), 2);
    }

    // The offscreen platform must be chosen before QGuiApplication is constructed, so no display
    // is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(gArgc, gArgv);
    // Earlier warnings are cleared so the final check sees only what the successful and repeated
    // calls logged.
    log.entries.clear();
    EXPECT_TRUE(fluent::initializeResources());
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Ombrekit UI Text")));
    EXPECT_TRUE(fluent::initializeResources());
    EXPECT_TRUE(log.entries.isEmpty());
}
