/*
 * Tests the file and text helpers. These cover size-limited whole-file reads, path normalisation,
 * refusal of paths that pass through links, and atomic JSON and resource-file writes through a
 * temporary sibling named with the process id. They also cover UTF-8 and UTF-16 conversion and
 * comparison rules. Each writer is checked for what it leaves on failure: the old file keeps its
 * contents and no temporary file remains. Paths under a non-ASCII folder name show that error
 * messages carry the full path text.
 */
#include "app/webcast4k/file_primitives.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/process.h"
#include "tests/app/webcast4k/test_helpers.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using namespace tovask::webcast4k;
using testsupport::readFile;
using testsupport::writeFile;
using webcast4ktest::errorOf;

namespace {

// The one message every link refusal carries, whether it comes from the path check or from a
// writer.
const std::string kRedirected = "资源或备份路径含重定向链接，请使用实际安装目录";

}  // namespace

TEST(Webcast4kFiles, ReadsUpToTheLimitAndNamesThePathInItsErrors) {
    testsupport::TestEnvironment env;
    // The non-ASCII folder name makes every error message below include non-ASCII path text.
    const fs::path big = env.root() / "用户" / "big.bin";
    writeFile(big, "");
    EXPECT_EQ(readWholeFile(big), "");
    // Exactly kMaxFileBytes is read whole. One byte more is refused with the size message instead
    // of being read in part.
    fs::resize_file(big, kMaxFileBytes);
    EXPECT_EQ(readWholeFile(big).size(), kMaxFileBytes);
    fs::resize_file(big, kMaxFileBytes + 1);
    EXPECT_EQ(errorOf([&] { readWholeFile(big); }), "无法读取文件大小: " + big.string());
    const fs::path missing = env.root() / "用户" / "missing.json";
    EXPECT_EQ(errorOf([&] { readWholeFile(missing); }), "无法读取文件: " + missing.string());
}

TEST(Webcast4kFiles, NormalizesMissingPartsLexicallyAndResolvesExistingOnes) {
    testsupport::TestEnvironment env;
    // The ".." is folded lexically even though neither a nor b exists, and a trailing empty
    // element is dropped.
    EXPECT_EQ(normalizePath(env.root() / "a" / "b" / ".." / "c"), env.root() / "a" / "c");
    EXPECT_EQ(normalizePath(env.root() / "a" / "b" / ""), env.root() / "a" / "b");
    fs::create_directories(env.root() / "real");
    fs::create_directory_symlink(env.root() / "real", env.root() / "link");
    // The existing link is resolved to real, and the missing rest "x/../y" is folded lexically,
    // which gives real/y.
    EXPECT_EQ(normalizePath(env.root() / "link" / "x" / ".." / "y"), env.root() / "real" / "y");
}

TEST(Webcast4kFiles, RefusesLinksAnywhereOnThePathAsGiven) {
    testsupport::TestEnvironment env;
    fs::create_directories(env.root() / "real" / "js");
    writeFile(env.root() / "real" / "js" / "a.js", "x");
    fs::create_directory_symlink(env.root() / "real", env.root() / "link");
    fs::create_symlink(env.root() / "real" / "js" / "a.js", env.root() / "real" / "js" / "b.js");

    EXPECT_NO_THROW(refuseRedirectedPath(env.root() / "real" / "js" / "a.js"));
    // Parts that do not exist yet are allowed, as long as nothing that does exist on the path is a
    // link.
    EXPECT_NO_THROW(refuseRedirectedPath(env.root() / "real" / "not" / "yet" / "there.js"));
    // The cases are a linked folder early in the path, the link itself, a file link at the end,
    // and a link that a following ".." would cancel lexically. The last case is a link above parts
    // that do not exist yet. The ".." case shows that the path is checked as given, not after
    // folding.
    for (const fs::path& path :
         {env.root() / "link" / "js" / "a.js", env.root() / "link", env.root() / "real" / "js" / "b.js",
          env.root() / "link" / ".." / "real" / "js" / "a.js", env.root() / "link" / "new" / "x.js"}) {
        EXPECT_EQ(errorOf([&] { refuseRedirectedPath(path); }), kRedirected) << path;
    }
    // Writers refuse as well and leave the real file alone.
    EXPECT_EQ(errorOf([&] { replaceResourceFile(env.root() / "link" / "js" / "a.js", "new"); }), kRedirected);
    EXPECT_EQ(readFile(env.root() / "real" / "js" / "a.js"), "x");
}

TEST(Webcast4kFiles, WritesJsonSortedWithRawUtf8AndCreatesFolders) {
    testsupport::TestEnvironment env;
    const fs::path target = env.root() / "new" / "folder" / "result.json";
    // Keys are given out of order and one value is nested, to show both the sorting and the
    // indentation.
    writeJsonAtomically(target, {{"z", 1}, {"a", "直播"}, {"m", {{"k", true}}}});
    // Keys are sorted, indented by two spaces and written as raw UTF-8 instead of escapes, with a
    // trailing newline.
    EXPECT_EQ(readFile(target), "{\n  \"a\": \"直播\",\n  \"m\": {\n    \"k\": true\n  },\n  \"z\": 1\n}\n");
    EXPECT_EQ(readJsonDocument(target)["a"], "直播");

    // Invalid UTF-8 is refused by the library before any file is touched.
    EXPECT_THROW(writeJsonAtomically(target, {{"a", std::string("\xff")}}), nlohmann::json::type_error);
    // The throw comes while the text is being built, so the file from the earlier write still
    // reads back with z equal to 1.
    EXPECT_EQ(readJsonDocument(target)["z"], 1);

    // A target that cannot be replaced leaves no temporary file behind.
    const fs::path folderTarget = env.root() / "taken";
    // A non-empty folder sits at the target path, so it cannot be replaced by a file.
    fs::create_directories(folderTarget / "inside");
    EXPECT_EQ(errorOf([&] { writeJsonAtomically(folderTarget, {{"a", 1}}); }), "无法原子替换 JSON 文件");
    // JSON temporaries are named target, ".", process id, ".tmp", without the ".tovask4k" part
    // that resource-file temporaries carry.
    EXPECT_FALSE(fs::exists(env.root() / ("taken." + std::to_string(platform::currentProcessId()) + ".tmp")));

    // Comments are not JSON.
    writeFile(env.root() / "c.json", "{\"a\": 1 /* no */}");
    EXPECT_THROW(readJsonDocument(env.root() / "c.json"), nlohmann::json::parse_error);
}

TEST(Webcast4kFiles, ReplacesResourceFilesWholeAndClearsReadOnly) {
    testsupport::TestEnvironment env;
    const fs::path script = env.root() / "js" / "main.js";
    writeFile(script, "old");
    // The file is left read-only for everyone. The replacement must still succeed and leave the
    // owner able to write.
    fs::permissions(script, fs::perms::owner_read | fs::perms::group_read, fs::perm_options::replace);
    replaceResourceFile(script, "new bytes");
    EXPECT_EQ(readFile(script), "new bytes");
    EXPECT_NE(fs::status(script).permissions() & fs::perms::owner_write, fs::perms::none);

    const fs::path missingFolder = env.root() / "nowhere" / "main.js";
    // The temporary is made in the target's own folder, so a missing folder makes the create step
    // fail and name that path.
    const fs::path temporary =
        env.root() / "nowhere" / ("main.js.tovask4k." + std::to_string(platform::currentProcessId()) + ".tmp");
    EXPECT_EQ(errorOf([&] { replaceResourceFile(missingFolder, "x"); }), "无法创建临时文件: " + temporary.string());

    // A replacement that cannot be committed keeps the old file and removes its temporary.
    const fs::path folder = env.root() / "js" / "dir.js";
    fs::create_directories(folder / "child");
    EXPECT_EQ(errorOf([&] { replaceResourceFile(folder, "x"); }), "无法替换 Webcast Mate 资源文件: " + folder.string());
    EXPECT_FALSE(fs::exists(folder.string() + ".tovask4k." + std::to_string(platform::currentProcessId()) + ".tmp"));
}

TEST(Webcast4kFiles, TextRules) {
    EXPECT_EQ(decodeUtf8(""), L"");
    // The literal is split so that "b" is not read as part of the \xff hex escape.
    EXPECT_EQ(decodeUtf8("a\xff"
                         "b"),
              L"a\uFFFDb");
    EXPECT_EQ(decodeUtf8("\xe7\x9b\xb4"), L"直");
    EXPECT_EQ(encodeUtf8(L"直播"), "直播");
    // Each byte of an overlong, truncated or surrogate sequence stands alone; a lone surrogate is replaced.
    EXPECT_EQ(decodeUtf8("\xc0\xaf|\xe7\x9b|\xed\xa0\x80"), L"\uFFFD\uFFFD|\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(decodeUtf8("\xf0\x9f\x98\x80"), L"\U0001F600");
    // A lone high surrogate in the wide string is written as the UTF-8 replacement character.
    EXPECT_EQ(encodeUtf8(std::wstring{L'a', wchar_t(0xD800), L'b'}), "a\uFFFDb");
    EXPECT_EQ(encodeUtf8(L"\U0001F600"), "\xf0\x9f\x98\x80");
    EXPECT_TRUE(equalsIgnoreAsciiCase(L"Main.JS", L"main.js"));
    EXPECT_FALSE(equalsIgnoreAsciiCase(L"\u00C4.js", L"\u00E4.js"));  // only A-Z fold
    struct Case {
        const wchar_t* name;
        bool script;
    };
    // A name needs something before ".js" to count as a script, so "..js" counts while ".js" alone
    // does not, and matching ignores ASCII case.
    for (const Case& c : {Case{L"Main.JS", true}, Case{L"a.js", true}, Case{L"..js", true}, Case{L".js", false},
                          Case{L"a.jsx", false}, Case{L"a.js.txt", false}, Case{L"js", false}}) {
        EXPECT_EQ(hasScriptExtension(c.name), c.script) << encodeUtf8(c.name);
    }
    // UTF-16 order puts a supplementary character (surrogates) before U+FFxx.
    EXPECT_TRUE(utf16Less(L"\U0001F600.js", L"\uFF21.js"));
    // Comparison is by code unit without case folding, so 'B' (0x42) comes before 'a' (0x61).
    EXPECT_TRUE(utf16Less(L"B.js", L"a.js"));
    // Length is counted in UTF-16 units: two for the surrogate pair plus one for 'a', which gives
    // 3.
    EXPECT_EQ(utf16Length(L"\U0001F600a"), 3u);
}
