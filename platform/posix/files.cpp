/*
 * Writes, replaces, renames and identifies files on Linux, reporting failures as Win32-style codes
 * through the posix helpers. replaceFileContents writes the bytes to a sibling temporary, syncs
 * and closes it, renames it over the target and then syncs the folder, so the target holds either
 * the old or the new bytes. renameNoReplace tries renameat2 with RENAME_NOREPLACE and falls back
 * to link plus unlink. fileIdentity builds a device, inode and birth-time identity. AppendFile
 * keeps one descriptor opened for appending.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/clock.h"
#include "platform/posix/posix_util.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace platform {
namespace {

using posix::UniqueFd;

// Yields ".<filename>.<16 hex digits>.tmp" in the target's folder. Each thread seeds its own
// generator once. A clash with an existing file makes the O_EXCL open fail rather than overwrite
// it.
std::string tempName(const std::filesystem::path& target) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(rng()));
    return "." + target.filename().string() + suffix;
}

// The folder fsync makes the finished rename durable. An empty parent means a relative name in the
// current folder, hence ".". Failure to open or sync is ignored.
void syncFolder(const std::filesystem::path& folder) {
    UniqueFd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir) ::fsync(dir.get());
}

// Goes through syscall, so the libc wrapper is not needed. When the build has no syscall number it
// reports ENOSYS, which sends the caller to its link fallback.
int renameat2Call(const char* from, const char* to, unsigned flags) {
#ifdef SYS_renameat2
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, flags));
#else
    errno = ENOSYS;
    return -1;
#endif
}

}  // namespace

// lstat does not follow the last component; a missing path yields false.
bool isLinkOrReparsePoint(const std::filesystem::path& path) noexcept {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

void replaceFileContents(const std::filesystem::path& path, std::string_view bytes,
                         const std::filesystem::path& temporary) {
    const auto folder = path.parent_path();
    const bool named = !temporary.empty();
    const auto temp = named ? temporary : folder / tempName(path);
    const auto fail = [&](ReplaceStage stage, const char* name, int e) {
        throw ReplaceFileError(std::string("replaceFileContents ") + name + ": " +
                                   std::to_string(posix::win32FromErrno(e)),
                               posix::win32FromErrno(e), stage);
    };
    // Keep the mode of the file being replaced; new files get the usual 0666 & ~umask.
    mode_t mode = 0666;
    struct stat old {};
    // Keeps all permission bits including setuid, setgid and sticky. stat follows a link, so a
    // linked target lends its mode.
    if (::stat(path.c_str(), &old) == 0) mode = old.st_mode & 07777;
    // A caller-named temporary is truncated and reused. A generated one must not exist yet.
    // O_NOFOLLOW refuses a link at the temporary's name.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (named ? O_TRUNC : O_EXCL);
    UniqueFd fd(posix::retryEintr([&] { return ::open(temp.c_str(), flags, mode); }));
    if (!fd) fail(ReplaceStage::OpenTemporary, "open_temporary", errno);
    // errno is saved before reset and unlink can change it. Every failure after the open removes
    // the temporary.
    const auto failAndRemove = [&](ReplaceStage stage, const char* name) {
        const int e = errno;
        fd.reset();
        ::unlink(temp.c_str());
        fail(stage, name, e);
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            failAndRemove(ReplaceStage::WriteTemporary, "write_temporary");
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0) failAndRemove(ReplaceStage::WriteTemporary, "write_temporary");
    // release hands the descriptor over so UniqueFd does not close it twice. A failing close is
    // reported because it can carry a late write error.
    if (::close(fd.release()) != 0) failAndRemove(ReplaceStage::WriteTemporary, "write_temporary");
    if (::rename(temp.c_str(), path.c_str()) != 0) failAndRemove(ReplaceStage::CommitReplace, "commit_replace");
    syncFolder(folder);
}

void renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (renameat2Call(from.c_str(), to.c_str(), RENAME_NOREPLACE) == 0) return;
    // ENOSYS and EINVAL mean the call or the flag is unsupported there; any other error is final.
    if (errno != ENOSYS && errno != EINVAL) {
        if (errno == EEXIST) posix::throwCode("renameNoReplace", err::kAlreadyExists);
        throwLastError("renameNoReplace");
    }
    // Filesystems without RENAME_NOREPLACE: link() fails on an existing target, atomically.
    if (::link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST) posix::throwCode("renameNoReplace", err::kAlreadyExists);
        throwLastError("renameNoReplace");
    }
    // If the old name cannot be removed, the new link is taken away again, so the file keeps only
    // its old name; the unlink's error is reported.
    if (::unlink(from.c_str()) != 0) {
        const int e = errno;
        ::unlink(to.c_str());
        posix::throwErrno("renameNoReplace", e);
    }
}

std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path) noexcept {
    FileIdentity id;
#ifdef STATX_BTIME
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_INO | STATX_BTIME, &sx) == 0) {
        // makedev joins major and minor into the same dev_t value that the stat fallback reads
        // from st_dev.
        id.volume = static_cast<uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor));
        id.fileId = sx.stx_ino;
        // Without a birth time the identity rests on device and inode alone:
        // ctime would change with the very rename the identity must survive.
        if (sx.stx_mask & STATX_BTIME) {
            id.creationTime = kFileTimeUnixEpoch + static_cast<uint64_t>(sx.stx_btime.tv_sec) * 10000000u +
                              sx.stx_btime.tv_nsec / 100u;
        }
        return id;
    }
    // Only a missing statx falls back to stat; a missing file or any other failure yields nullopt.
    if (errno != ENOSYS) return std::nullopt;
#endif
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    id.volume = static_cast<uint64_t>(st.st_dev);
    id.fileId = static_cast<uint64_t>(st.st_ino);
    return id;
}

// ---------------------------------------------------------------- appending

struct AppendFile::Impl {
    posix::UniqueFd file;
};

void deleteBackendImpl(AppendFile::Impl* impl) noexcept {
    delete impl;
}

AppendFile AppendFile::open(const std::filesystem::path& path) {
    // O_APPEND puts each write at the current end; an existing file keeps its contents, and a new
    // one gets 0644 less the umask.
    posix::UniqueFd file(
        posix::retryEintr([&] { return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644); }));
    if (!file) throwLastError("CreateFile");
    AppendFile opened;
    opened.m_impl.reset(new Impl{std::move(file)});
    return opened;
}

std::optional<uint64_t> AppendFile::size() const noexcept {
    struct stat info {};
    if (!m_impl || ::fstat(m_impl->file.get(), &info) != 0) return std::nullopt;
    return static_cast<uint64_t>(info.st_size);
}

bool AppendFile::append(std::string_view bytes) noexcept {
    if (!m_impl) return false;
    // One write only: a short write returns false without writing the rest. Empty bytes give true.
    const ssize_t written = posix::retryEintr([&] { return ::write(m_impl->file.get(), bytes.data(), bytes.size()); });
    return written >= 0 && static_cast<std::size_t>(written) == bytes.size();
}

}  // namespace platform
