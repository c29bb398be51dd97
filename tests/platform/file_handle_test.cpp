// The handle the recording side renames through: identity across a rename,
// exclusive opening against other processes, and never replacing a file.

#include "platform/file_handle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/errors.h"
#include "tests/platform/child_process.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using platform::FileAccess;
using platform::FileHandle;
using platform::FileSharing;

namespace {

// Turns openExisting's outcome into a code: the thrown SystemError's code, or kSuccess when the
// open works and the handle is discarded at once.
uint32_t openError(const fs::path& path, FileAccess access, FileSharing sharing) {
    try {
        FileHandle::openExisting(path, access, sharing);
    } catch (const platform::SystemError& error) {
        return error.code();
    }
    return platform::err::kSuccess;
}

}  // namespace

TEST(FileHandle, IdentitySurvivesRenameThroughTheHandleAndTellsRecreatedFilesApart) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.path() / "a.mp4", "one");
    testsupport::writeFile(dir.path() / "taken.mp4", "not ours");

    // Read and delete access with no sharing, which is the access the rename through this handle
    // below is done with.
    FileHandle handle = FileHandle::openExisting(dir.path() / "a.mp4", FileAccess::ReadDelete, FileSharing::None);
    const auto before = handle.information();
    ASSERT_TRUE(before);
    EXPECT_FALSE(before->directory);
    EXPECT_FALSE(before->reparsePoint);

    try {
        handle.renameNoReplace(dir.path() / "taken.mp4");
        FAIL() << "replaced an existing file";
    } catch (const platform::SystemError& error) {
        // Either of the two already-exists codes is accepted here.
        EXPECT_TRUE(error.code() == platform::err::kAlreadyExists || error.code() == platform::err::kFileExists);
    }
    EXPECT_EQ(testsupport::readFile(dir.path() / "taken.mp4"), "not ours");

    // Renaming through the handle moves the open file itself, so after close the old name no
    // longer exists.
    handle.renameNoReplace(dir.path() / "b.mp4");
    handle.close();
    EXPECT_FALSE(fs::exists(dir.path() / "a.mp4"));
    EXPECT_EQ(testsupport::readFile(dir.path() / "b.mp4"), "one");

    const auto after =
        FileHandle::openExisting(dir.path() / "b.mp4", FileAccess::Read, FileSharing::None).information();
    ASSERT_TRUE(after);
    // Volume serial, file index and creation time together identify the file, and none of them
    // changes with the rename.
    EXPECT_EQ(after->volumeSerial, before->volumeSerial);
    EXPECT_EQ(after->fileIndex, before->fileIndex);
    EXPECT_EQ(after->creationTime, before->creationTime);

    // A new file under the old name is another file.
    testsupport::writeFile(dir.path() / "a.mp4", "one");
    const auto recreated =
        FileHandle::openExisting(dir.path() / "a.mp4", FileAccess::Read, FileSharing::None).information();
    ASSERT_TRUE(recreated);
    // Same name and same contents, yet a different file index, so identity does not come from the
    // path.
    EXPECT_NE(recreated->fileIndex, before->fileIndex);
}

TEST(FileHandle, ExclusiveOpenFailsWhileAnotherProcessHoldsTheFile) {
    testsupport::TestEnvironment env;
    const fs::path file = env.temp() / "recording.mp4";
    fs::create_directories(env.temp());
    testsupport::writeFile(file, "growing");
    const fs::path ready = env.temp() / "ready";
    // The child opens the file for reading, writes the ready file, then hangs, so it keeps the
    // file open until it is terminated.
    platformtest::Child holder = platformtest::startChild({"open", file.string(), "touch", ready.string(), "hang"});
    // Probing before the ready file appears would race the child's open.
    ASSERT_TRUE(platformtest::waitForFile(ready));

    // While the child holds the file, an open that shares nothing fails with a sharing violation,
    // with or without delete access.
    EXPECT_EQ(openError(file, FileAccess::ReadDelete, FileSharing::None), platform::err::kSharingViolation);
    EXPECT_EQ(openError(file, FileAccess::Read, FileSharing::None), platform::err::kSharingViolation);
    // Sharing everything, or asking for attributes only, never conflicts.
    EXPECT_EQ(openError(file, FileAccess::Read, FileSharing::ReadWriteDelete), platform::err::kSuccess);
    EXPECT_EQ(openError(file, FileAccess::ReadAttributes, FileSharing::ReadWriteDelete), platform::err::kSuccess);

    // Terminating the holder releases its open, after which the same exclusive request that failed
    // above succeeds.
    holder.process.terminate();
    holder.process.wait(10000);
    EXPECT_EQ(openError(file, FileAccess::ReadDelete, FileSharing::None), platform::err::kSuccess);
}

TEST(FileHandle, RefusesWhatIsNotAPlainFile) {
    testsupport::TempDir dir;
    EXPECT_EQ(openError(dir.path() / "missing", FileAccess::Read, FileSharing::None), platform::err::kFileNotFound);
    EXPECT_EQ(openError(dir.path() / "no" / "file", FileAccess::Read, FileSharing::None), platform::err::kPathNotFound);
    // A folder is refused with access denied instead of being opened as a file.
    EXPECT_EQ(openError(dir.path(), FileAccess::Read, FileSharing::None), platform::err::kAccessDenied);

    testsupport::writeFile(dir.path() / "real.mp4", "x");
    std::error_code ec;
    fs::create_symlink(dir.path() / "real.mp4", dir.path() / "link.mp4", ec);
    // Where a symbolic link cannot be made, the rest of the test is skipped instead of failing.
    if (ec) GTEST_SKIP() << "no symbolic links here";
    // The link is never followed: its handle reports a reparse point.
    const auto info =
        FileHandle::openExisting(dir.path() / "link.mp4", FileAccess::ReadAttributes, FileSharing::ReadWriteDelete)
            .information();
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->reparsePoint);
}

#ifndef _WIN32
TEST(FileHandle, DeleteAccessNeedsTheRightToRenameInTheFolder) {
    // Root bypasses folder permissions, so the denial could not be seen.
    if (::geteuid() == 0) GTEST_SKIP() << "root may rename anywhere";
    testsupport::TempDir dir;
    const fs::path folder = dir.path() / "locked";
    fs::create_directories(folder);
    testsupport::writeFile(folder / "a.mp4", "x");
    // The folder loses write permission: its file can still be read but not renamed or removed.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    // Delete access is refused when the handle is opened, not later when a rename is tried.
    EXPECT_EQ(openError(folder / "a.mp4", FileAccess::ReadDelete, FileSharing::None), platform::err::kAccessDenied);
    EXPECT_EQ(openError(folder / "a.mp4", FileAccess::Read, FileSharing::None), platform::err::kSuccess);
    // Gives back full owner rights so the folder and its file can be removed afterwards.
    fs::permissions(folder, fs::perms::owner_all);
}
#endif

TEST(FileHandle, CreateNewFileNeverOverwrites) {
    testsupport::TempDir dir;
    platform::createNewFile(dir.path() / "list.csv", "first");
    try {
        platform::createNewFile(dir.path() / "list.csv", "second");
        FAIL() << "overwrote an existing file";
    } catch (const platform::SystemError& error) {
        EXPECT_TRUE(error.code() == platform::err::kAlreadyExists || error.code() == platform::err::kFileExists);
    }
    // The failed second call left the first contents as they were.
    EXPECT_EQ(testsupport::readFile(dir.path() / "list.csv"), "first");
}
