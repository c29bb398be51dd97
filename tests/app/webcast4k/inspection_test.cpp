/*
 * Tests how inspectVersionDirectory classifies a version folder's scripts, and how InspectionCache
 * reuses results. Each case builds a fake installation with chosen script texts. The inspection
 * counts scripts carrying the resolution marker, scripts with a recognisable preset list, and
 * scripts already patched, and derives the state and message from those counts. The cache tests
 * change scripts with and without moving their last write time. They show that a stored result is
 * served while size and time stay the same, and that unrecognised results and missing folders
 * leave the cache invalid.
 */
#include "app/webcast4k/inspection.h"

#include <gtest/gtest.h>

#include "tests/support/test_env.h"
#include "tools/fake_webcast/fake_webcast_installation.h"

namespace fs = std::filesystem;
using namespace tovask::webcast4k;

namespace {

// The marker comment and two named constants, shared by the unpatched and the patched script text.
const std::string kConstants = "// resolutionPresets\nvar A=[1280,720],B=[1920,1080];\n";
const std::string kList = kConstants + "L=[A,B]            ;\n";
// The padding spaces keep both texts the same size, so a rewrite that keeps the old write time
// cannot be told apart by size and time.
const std::string kPatched = kConstants + "L=[A,B,[3840,2160]];\n";  // same length as kList

fakewebcast::FakeWebcastInstallation treeWith(const fs::path& parent, std::map<std::string, std::string> scripts,
                                              const std::string& version = "1.0.0") {
    fakewebcast::FakeWebcastOptions options;
    options.version = version;
    options.jsFiles = std::move(scripts);
    return fakewebcast::createFakeWebcastInstallation(parent, options);
}

}  // namespace

TEST(Webcast4kInspection, StateFollowsTheCounts) {
    testsupport::TestEnvironment env;
    struct Case {
        std::map<std::string, std::string> scripts;
        int32_t state, resolutionFiles, presetFiles, patchedFiles;
        std::wstring message;
    };
    // The cases give state 0 when no preset list is recognised, with or without the marker. State
    // 1 is the standard tree, where 3 files carry the marker and 2 hold lists, none patched. State
    // 2 is when every preset file is patched, and state 3 when 1 of 3 preset files is patched.
    const std::vector<Case> cases = {
        {{{"a.js", "var x=[1,2];"}}, 0, 0, 0, 0, L"未识别到可安全修改的分辨率预设"},
        {{{"a.js", "// resolutionPresets\nvar x=[1,2];"}}, 0, 1, 0, 0, L"未识别到可安全修改的分辨率预设"},
        {fakewebcast::standardScripts(), 1, 3, 2, 0, L"本地 4K 画布选项未启用"},
        {{{"a.js", kPatched}, {"b.js", kPatched}}, 2, 2, 2, 2, L"本地 4K 画布选项已启用"},
        {{{"a.js", kList}, {"b.js", kPatched}, {"c.js", kList}}, 3, 3, 3, 1, L"4K 资源文件状态不一致，请从备份恢复"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto tree = treeWith(env.root() / std::to_string(i), cases[i].scripts);
        // The missing "x" followed by ".." shows that the given path is normalised before the
        // folders are recorded.
        const Inspection inspection = inspectVersionDirectory(tree.versionDirectory / "x" / "..");
        EXPECT_EQ(inspection.versionDirectory, tree.versionDirectory);
        EXPECT_EQ(inspection.jsDirectory, tree.jsDirectory);
        EXPECT_EQ(inspection.state, cases[i].state) << i;
        EXPECT_EQ(inspection.resolutionFiles, cases[i].resolutionFiles) << i;
        EXPECT_EQ(inspection.presetFiles, cases[i].presetFiles) << i;
        EXPECT_EQ(inspection.patchedFiles, cases[i].patchedFiles) << i;
        EXPECT_EQ(inspection.message, cases[i].message) << i;
    }
}

TEST(Webcast4kInspection, CacheServesUntilTheFingerprintMoves) {
    testsupport::TestEnvironment env;
    const auto tree = treeWith(env.root() / "one", {{"a.js", kList}, {"b.js", kList}});
    const auto other = treeWith(env.root() / "two", {{"a.js", kPatched}}, "2.0.0");
    InspectionCache cache;
    EXPECT_EQ(cache.inspectLocal4KCanvas(tree.versionDirectory).state, Inspection::NotEnabled);
    EXPECT_TRUE(cache.valid);

    // Same size and time: served from the cache, so the change is not seen yet.
    const auto stamp = fs::last_write_time(tree.script("a.js"));
    tree.writeScript("a.js", kPatched);
    fs::last_write_time(tree.script("a.js"), stamp);
    tree.writeScript("notes.txt", "not a script");
    EXPECT_EQ(cache.inspectLocal4KCanvas(tree.versionDirectory).state, Inspection::NotEnabled);

    // A new last write time makes it scan again.
    fs::last_write_time(tree.script("a.js"), stamp + std::chrono::seconds(5));
    EXPECT_EQ(cache.inspectLocal4KCanvas(tree.versionDirectory).state, Inspection::Inconsistent);
    // Another version folder is inspected on its own.
    EXPECT_EQ(cache.inspectLocal4KCanvas(other.versionDirectory).state, Inspection::Enabled);
    // The cache holds one inspection only, so asking about other replaces the stored one.
    EXPECT_EQ(cache.inspection.versionDirectory, other.versionDirectory);

    // clear() forces a scan.
    tree.writeScript("b.js", kPatched);
    // The cache now holds other's folder, so the next call scans tree again and finds both scripts
    // patched.
    fs::last_write_time(tree.script("b.js"), fs::last_write_time(tree.script("a.js")));
    EXPECT_EQ(cache.inspectLocal4KCanvas(tree.versionDirectory).state, Inspection::Enabled);
    cache.clear();
    EXPECT_FALSE(cache.valid);
    EXPECT_TRUE(cache.files.empty());
}

TEST(Webcast4kInspection, UnrecognisedResultsAndMissingFoldersAreNeverServed) {
    testsupport::TestEnvironment env;
    // A lone script with no marker or list gives Unrecognised, and that result is not stored.
    const auto tree = treeWith(env.root(), {{"a.js", "var x=[1,2];"}});
    InspectionCache cache;
    EXPECT_EQ(cache.inspectLocal4KCanvas(tree.versionDirectory).state, Inspection::Unrecognised);
    EXPECT_FALSE(cache.valid);

    tree.writeScript("a.js", kList);
    tree.writeScript("b.js", kList);
    EXPECT_EQ(cache.inspectLocal4KCanvas(tree.versionDirectory).state, Inspection::NotEnabled);
    EXPECT_TRUE(cache.valid);
    // The cache is valid when the js folder goes. The next call still checks the folder, throws
    // and empties the cache instead of serving the stored result.
    fs::remove_all(tree.jsDirectory);
    try {
        cache.inspectLocal4KCanvas(tree.versionDirectory);
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Webcast Mate 版本目录无效，未找到 resource\\js");
    }
    EXPECT_FALSE(cache.valid);
    EXPECT_TRUE(cache.files.empty());
}
