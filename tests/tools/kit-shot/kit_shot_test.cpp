/*
 * Runs the built kit-shot program as a child process and checks its exit codes, its listing
 * output, and the light and dark PNG images it writes.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/support/test_env.h"

namespace {

struct ShotRun {
    int exitCode = -1;
    QByteArray out;
};

ShotRun kitShot(const QStringList& args) {
    QProcess process;
    process.start(QString::fromStdString(testsupport::program("kit-shot").string()), args);
    // A timeout of up to 60 s is recorded as a non-fatal failure, and whatever result exists is
    // still returned. Only standard output is captured.
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), process.readAllStandardOutput()};
}

}  // namespace

TEST(KitShot, RendersScenarioInBothThemes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The wildcards select font-icon/sizes. The expected file names below replace "/" with "_" and
    // add the theme.
    const ShotRun run = kitShot({"--out", dir.path(), "*/siz?s"});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString();
    const QImage light(dir.filePath("font-icon_sizes-light.png"));
    const QImage dark(dir.filePath("font-icon_sizes-dark.png"));
    ASSERT_FALSE(light.isNull());
    ASSERT_FALSE(dark.isNull());
    EXPECT_EQ(light.size(), dark.size());
    EXPECT_GT(qGray(light.pixel(1, 1)), 200);  // light canvas
    EXPECT_LT(qGray(dark.pixel(1, 1)), 60);    // dark canvas
    // Icons were drawn: something differs from the canvas colour.
    bool ink = false;
    // The middle row is scanned for any pixel that differs from the canvas sample taken at (1, 1).
    for (int x = 0; x < light.width() && !ink; ++x) ink = light.pixel(x, light.height() / 2) != light.pixel(1, 1);
    EXPECT_TRUE(ink);
}

TEST(KitShot, ListsAndRefusesUnknownNames) {
    const ShotRun list = kitShot({"--list"});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_TRUE(list.out.contains("font-icon/sizes"));
    // Exit code 2 covers an unknown scenario, an unknown theme and a call with no arguments.
    EXPECT_EQ(kitShot({"no-such/scenario"}).exitCode, 2);
    EXPECT_EQ(kitShot({"--theme", "sepia", "font-icon/sizes"}).exitCode, 2);
    EXPECT_EQ(kitShot({}).exitCode, 2);
}
