/*
 * Tests the file helpers, chiefly replaceFileContents, which writes through a temporary and swaps
 * it in. On failure it leaves the old file and no temporary, and reports the stage that failed as
 * both message text and a ReplaceStage. Further tests cover renameNoReplace and fileIdentity
 * across renames, link detection that never follows the link, and AppendFile. With AppendFile,
 * many writers each opening their own handle must keep every line whole while another handle holds
 * delete access and the file is renamed. The last test checks how lastError maps errno to system
 * codes on POSIX.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/file_handle.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

TEST(Files, ReplaceFileContentsSwapsWholeFileAndLeavesNoTemporary) {
    testsupport::TempDir dir;
    const auto file = dir.path() / "state.json";
    platform::replaceFileContents(file, "first");
    platform::replaceFileContents(file, "second, longer");
    EXPECT_EQ(testsupport::readFile(file), "second, longer");
    // Empty contents are accepted and give an empty file, not an error.
    platform::replaceFileContents(file, "");
    EXPECT_EQ(testsupport::readFile(file), "");
    // Only state.json is left, so none of the three swaps left a temporary behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(Files, ReplaceFileContentsNamesTheFailedStage) {
    testsupport::TempDir dir;
    try {
        // The parent folder is missing, so the very first stage, creating the temporary, fails and
        // the message names "open_temporary".
        platform::replaceFileContents(dir.path() / "missing" / "f", "x");
        FAIL() << "no error";
    } catch (const platform::SystemError& e) {
        EXPECT_NE(std::string(e.what()).find("open_temporary"), std::string::npos) << e.what();
#ifdef _WIN32
        // A missing folder gives path-not-found on Windows, while POSIX reports ENOENT, which maps
        // to file-not-found.
        EXPECT_EQ(e.code(), platform::err::kPathNotFound);
#else
        EXPECT_EQ(e.code(), platform::err::kFileNotFound);
#endif
    }
    // A folder in the target's place cannot be replaced by a file.
    fs::create_directory(dir.path() / "taken");
    try {
        // The temporary can be written, but swapping it over a folder fails at the commit stage.
        platform::replaceFileContents(dir.path() / "taken", "x");
        FAIL() << "no error";
    } catch (const platform::SystemError& e) {
        EXPECT_NE(std::string(e.what()).find("commit_replace"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_directory(dir.path() / "taken"));
    // The folder survives and the temporary was removed after the failed commit.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(Files, ReplaceFileContentsThroughAGivenTemporaryName) {
    testsupport::TempDir dir;
    const auto file = dir.path() / "preset.js";
    const auto temporary = dir.path() / "preset.js.42.tmp";
    // The leftover is longer than the new contents: reading back exactly "new" shows the temporary
    // was emptied before writing, not overwritten in place.
    testsupport::writeFile(temporary, "a longer leftover of an earlier run");
    platform::replaceFileContents(file, "new", temporary);
    EXPECT_EQ(testsupport::readFile(file), "new");
    // The given temporary name is used up by the swap.
    EXPECT_FALSE(fs::exists(temporary));

#ifndef _WIN32
    // A link in the temporary file's place is not followed.
    testsupport::writeFile(dir.path() / "elsewhere", "untouched");
    // The temporary name now points at another file through a link.
    fs::create_symlink(dir.path() / "elsewhere", temporary);
    try {
        platform::replaceFileContents(file, "newer", temporary);
        FAIL() << "followed the link";
    } catch (const platform::ReplaceFileError& e) {
        // Refused at OpenTemporary, so neither the link's target nor the target file changes.
        EXPECT_EQ(e.stage(), platform::ReplaceStage::OpenTemporary) << e.what();
    }
    EXPECT_EQ(testsupport::readFile(dir.path() / "elsewhere"), "untouched");
    EXPECT_EQ(testsupport::readFile(file), "new");
#endif
}

TEST(Files, ReplaceFileContentsOnAFullDiskLeavesTheOldFileAndNoTemporary) {
    // A 64 KiB file system of its own, skipped where one cannot be made.
    testsupport::SmallFileSystem disk(64 * 1024);
    if (!disk.available()) GTEST_SKIP() << disk.unavailableReason();
    const auto file = disk.path() / "state.json";
    platform::replaceFileContents(file, "old");
    // Leaves 4096 bytes free, while the write below needs 3 × 4096 = 12288, so it must fail while
    // writing the temporary.
    disk.fillLeaving(4096);
    try {
        platform::replaceFileContents(file, std::string(3 * 4096, 'x'), disk.path() / "state.json.7.tmp");
        FAIL() << "wrote past a full disk";
    } catch (const platform::ReplaceFileError& e) {
        EXPECT_EQ(e.stage(), platform::ReplaceStage::WriteTemporary) << e.what();
        EXPECT_EQ(e.code(), platform::err::kDiskFull) << e.what();
    }
    EXPECT_EQ(testsupport::readFile(file), "old");
    // The partly written temporary was removed after the failure.
    EXPECT_FALSE(fs::exists(disk.path() / "state.json.7.tmp"));
    // The space the failed write took is free again.
    platform::replaceFileContents(file, std::string(4096, 'y'));
}

TEST(Files, RenameNoReplaceNeverOverwrites) {
    testsupport::TempDir dir;
    const auto a = dir.path() / "a", b = dir.path() / "b", c = dir.path() / "c";
    testsupport::writeFile(a, "A");
    testsupport::writeFile(b, "B");
    try {
        platform::renameNoReplace(a, b);
        FAIL() << "replaced an existing file";
    } catch (const platform::SystemError& e) {
        // Only kAlreadyExists is expected here, unlike the handle-based rename test, which also
        // accepts kFileExists.
        EXPECT_EQ(e.code(), platform::err::kAlreadyExists);
    }
    EXPECT_EQ(testsupport::readFile(a), "A");
    EXPECT_EQ(testsupport::readFile(b), "B");
    platform::renameNoReplace(a, c);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(testsupport::readFile(c), "A");
    // The source was already moved to c, so renaming it again throws.
    EXPECT_THROW(platform::renameNoReplace(a, dir.path() / "d"), platform::SystemError);
}

TEST(Files, IdentitySurvivesRenameAndTellsFilesApart) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.path() / "one", "1");
    testsupport::writeFile(dir.path() / "two", "2");
    const auto before = platform::fileIdentity(dir.path() / "one");
    ASSERT_TRUE(before);
    platform::renameNoReplace(dir.path() / "one", dir.path() / "renamed");
    // The identity compares equal across a rename, differs between two files, and is empty for a
    // name that no longer exists.
    EXPECT_EQ(platform::fileIdentity(dir.path() / "renamed"), before);
    EXPECT_NE(platform::fileIdentity(dir.path() / "two"), before);
    EXPECT_FALSE(platform::fileIdentity(dir.path() / "one"));
}

TEST(Files, LinksAreRecognisedWithoutFollowing) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.path() / "file", "x");
    fs::create_directory(dir.path() / "folder");
    std::error_code ec;
    fs::create_symlink(dir.path() / "file", dir.path() / "link", ec);
    if (ec && testsupport::runningUnderWine()) GTEST_SKIP() << "Wine makes no symbolic links: " << ec.message();
    ASSERT_FALSE(ec) << ec.message();
    fs::create_directory_symlink(dir.path() / "folder", dir.path() / "folder-link");
    // The target "nowhere" never exists, so this link dangles.
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "dangling");
    const struct {
        const char* name;
        bool link;
    } cases[] = {{"file", false}, {"folder", false},     {"missing", false},
                 {"link", true},  {"folder-link", true}, {"dangling", true}};
    // Each case is judged on the entry itself, never its target: a dangling link counts as a link,
    // and a missing path is simply false.
    for (const auto& c : cases) EXPECT_EQ(platform::isLinkOrReparsePoint(dir.path() / c.name), c.link) << c.name;
}

// Writers with handles of their own append whole lines, none over another's;
// the file may meanwhile be open with delete access, and be renamed, by others.
TEST(Files, AppendsOfManyWritersKeepEveryLine) {
    testsupport::TempDir dir;
    const auto file = dir.path() / "trace.jsonl";
    // Opening does not create missing folders and throws instead.
    EXPECT_THROW(platform::AppendFile::open(dir.path() / "missing" / "f"), platform::SystemError);
    {
        auto first = platform::AppendFile::open(file);
        EXPECT_EQ(first.size(), 0u);
        ASSERT_TRUE(first.append("first\n"));
        // Size counts bytes, and "first\n" is 6.
        EXPECT_EQ(first.size(), 6u);
    }
    // A renamer's handle: read and delete access, every sharing.
    auto renamer = platform::FileHandle::openExisting(file, platform::FileAccess::ReadDelete,
                                                      platform::FileSharing::ReadWriteDelete);
    // Wine's append-only handles are not atomic: concurrent writers there lose
    // one another's lines now and then, which Windows never does.
    const int kWriters = testsupport::runningUnderWine() ? 1 : 6;
    constexpr int kLines = 300;
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (int w = 0; w < kWriters; ++w) {
        // Each writer opens a new AppendFile for every line, so the lines interleave through
        // separate handles.
        writers.emplace_back([&, w] {
            for (int i = 0; i < kLines; ++i) {
                try {
                    // A file of its own each time, as the window and the supervisor do.
                    auto out = platform::AppendFile::open(file);
                    if (!out.append("writer " + std::to_string(w) + " line " + std::to_string(i) + "\n")) ++failures;
                } catch (const platform::SystemError&) {
                    ++failures;
                }
            }
        });
    }
    for (auto& t : writers) t.join();
    // A false return from append and a throw from open both count as failures.
    EXPECT_EQ(failures.load(), 0);
    renamer.close();

    // Opened before the rename, so this handle outlives the file's old name.
    auto held = platform::AppendFile::open(file);
    const auto moved = dir.path() / "trace.old";
    fs::rename(file, moved);  // possible only with delete sharing
    // The append lands in the moved file, because the handle follows the file, not its name.
    EXPECT_TRUE(held.append("after the rename\n"));

    std::istringstream lines(testsupport::readFile(moved));
    std::set<std::string> seen;
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        seen.insert(line);
    }
    // Every writer line plus "first" and "after the rename": with 6 writers, 6 × 300 + 2 = 1802
    // lines, and as many distinct ones, so no line was lost, duplicated or torn.
    EXPECT_EQ(count, kWriters * kLines + 2);
    EXPECT_EQ(seen.size(), std::size_t(kWriters * kLines + 2));
    // The last line of the last writer is present.
    EXPECT_TRUE(seen.count("writer " + std::to_string(kWriters - 1) + " line 299"));
    EXPECT_TRUE(seen.count("after the rename"));
}

TEST(Errors, ErrnoMapsToSystemNumbers) {
#ifdef _WIN32
    // On Windows the errors are passed through unmapped, so there is nothing to check.
    GTEST_SKIP() << "errno is mapped only on POSIX; Windows passes GetLastError() through";
#endif
    const struct {
        int e;
        uint32_t code;
    } cases[] = {{ENOENT, platform::err::kFileNotFound},  {EACCES, platform::err::kAccessDenied},
                 {EEXIST, platform::err::kAlreadyExists}, {EINVAL, platform::err::kInvalidParameter},
                 {EPIPE, platform::err::kBrokenPipe},     {ETIMEDOUT, platform::err::kTimeout}};
    for (const auto& c : cases) {
        // errno is set directly so that lastError reads exactly this value.
        errno = c.e;
        EXPECT_EQ(platform::lastError(), c.code) << c.e;
    }
    errno = ENOENT;
    try {
        platform::throwLastError("opening x");
    } catch (const platform::SystemError& e) {
        // The message is the context, a colon and the mapped code in decimal; ENOENT maps to 2.
        EXPECT_STREQ(e.what(), "opening x: 2");
        EXPECT_EQ(e.code(), 2u);
    }
}

}  // namespace
