#include "platform/file_handle.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/posix/posix_util.h"

namespace platform {

// The file, and the folder it was opened in: Linux renames by name, so the
// folder descriptor pins where the name is looked up again.
struct FileHandle::Impl {
    posix::UniqueFd fd;
    posix::UniqueFd folder;
    std::string name;
    FileAccess access = FileAccess::Read;
};

namespace {

using posix::UniqueFd;

bool isDecimal(const char* text) {
    if (!*text) return false;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9') return false;
    }
    return true;
}

// Descriptors opened with O_PATH carry no read, write or delete access; like
// handles with only attribute access on Windows they do not count for sharing.
bool isPathOnlyDescriptor(const std::string& pidText, const char* fdText) {
    FILE* info = std::fopen(("/proc/" + pidText + "/fdinfo/" + fdText).c_str(), "re");
    if (!info) return false;
    char line[128];
    bool pathOnly = false;
    while (std::fgets(line, sizeof line, info)) {
        if (std::strncmp(line, "flags:", 6) == 0) {
            pathOnly = (std::strtoul(line + 6, nullptr, 8) & O_PATH) != 0;
            break;
        }
    }
    std::fclose(info);
    return pathOnly;
}

// Linux has no share modes. The exclusive open is reproduced by looking for any
// other open descriptor of the same file in every process we may inspect; a
// process of another user that we cannot inspect is not seen.
bool openedElsewhere(const struct stat& file, int ownFd) {
    DIR* proc = ::opendir("/proc");
    if (!proc) return false;
    const std::string self = std::to_string(::getpid());
    bool found = false;
    while (!found) {
        const dirent* process = ::readdir(proc);
        if (!process) break;
        if (!isDecimal(process->d_name)) continue;
        const std::string pidText = process->d_name;
        const std::string fdFolder = "/proc/" + pidText + "/fd";
        DIR* fds = ::opendir(fdFolder.c_str());
        if (!fds) continue;
        while (const dirent* entry = ::readdir(fds)) {
            if (!isDecimal(entry->d_name)) continue;
            if (pidText == self && std::atoi(entry->d_name) == ownFd) continue;
            struct stat other {};
            if (::stat((fdFolder + "/" + entry->d_name).c_str(), &other) != 0) continue;
            if (other.st_dev != file.st_dev || other.st_ino != file.st_ino) continue;
            if (isPathOnlyDescriptor(pidText, entry->d_name)) continue;
            found = true;
            break;
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return found;
}

// Renaming needs write and search rights on the folder and, in a sticky folder,
// ownership of the file or the folder.
bool mayRename(int folder, const struct stat& file) {
    if (::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0) return false;
    struct stat dir {};
    if (::fstat(folder, &dir) != 0) return false;
    const uid_t user = ::geteuid();
    if ((dir.st_mode & S_ISVTX) && user != 0 && user != file.st_uid && user != dir.st_uid) return false;
    return true;
}

std::filesystem::path descriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

FileHandle::FileHandle() noexcept = default;
FileHandle::FileHandle(FileHandle&&) noexcept = default;
FileHandle& FileHandle::operator=(FileHandle&&) noexcept = default;
FileHandle::~FileHandle() = default;

FileHandle FileHandle::openExisting(const std::filesystem::path& path, FileAccess access, FileSharing sharing) {
    auto impl = std::make_unique<Impl>();
    impl->access = access;
    const std::filesystem::path absolute = path.is_absolute() ? path : std::filesystem::absolute(path);
    const std::filesystem::path folderPath = absolute.parent_path();
    impl->name = absolute.filename().string();
    if (impl->name.empty() || impl->name == "." || impl->name == "..")
        posix::throwCode("FileHandle::openExisting", err::kAccessDenied);
    impl->folder =
        UniqueFd(posix::retryEintr([&] { return ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }));
    if (!impl->folder) {
        const int e = errno;
        posix::throwCode("FileHandle::openExisting", e == ENOENT ? err::kPathNotFound : posix::win32FromErrno(e));
    }
    const int flags = access == FileAccess::ReadAttributes ? O_PATH : O_RDONLY | O_NONBLOCK;
    impl->fd = UniqueFd(posix::retryEintr(
        [&] { return ::openat(impl->folder.get(), impl->name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC); }));
    if (!impl->fd && errno == ELOOP) {
        // A symbolic link: the handle stands for the link itself, which the
        // caller's information() check then reports as a reparse point.
        impl->fd = UniqueFd(posix::retryEintr(
            [&] { return ::openat(impl->folder.get(), impl->name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); }));
    }
    if (!impl->fd) posix::throwErrno("FileHandle::openExisting", errno);
    struct stat st {};
    if (::fstat(impl->fd.get(), &st) != 0) posix::throwErrno("FileHandle::openExisting", errno);
    // As CreateFileW without backup semantics, folders and devices do not open as files.
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) posix::throwCode("FileHandle::openExisting", err::kAccessDenied);
    if (access == FileAccess::ReadDelete && !mayRename(impl->folder.get(), st))
        posix::throwCode("FileHandle::openExisting", err::kAccessDenied);
    if (sharing == FileSharing::None && access != FileAccess::ReadAttributes && openedElsewhere(st, impl->fd.get()))
        posix::throwCode("FileHandle::openExisting", err::kSharingViolation);
    FileHandle handle;
    handle.m_impl = std::move(impl);
    return handle;
}

bool FileHandle::valid() const noexcept {
    return m_impl && m_impl->fd.valid();
}

void FileHandle::close() noexcept {
    m_impl.reset();
}

std::optional<FileHandleInformation> FileHandle::information() const noexcept {
    if (!valid()) return std::nullopt;
    struct statx sx {};
    if (::statx(m_impl->fd.get(), "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return std::nullopt;
    FileHandleInformation info;
    // The device number in the kernel's 32-bit encoding stands in for the volume serial.
    const uint32_t major = sx.stx_dev_major;
    const uint32_t minor = sx.stx_dev_minor;
    info.volumeSerial = (minor & 0xffu) | (major << 8) | ((minor & ~0xffu) << 12);
    info.fileIndex = sx.stx_ino;
    // Without a recorded birth time the identity rests on device and inode:
    // the change time would not survive the rename the identity is kept for.
    if (sx.stx_mask & STATX_BTIME) {
        info.creationTime =
            kFileTimeUnixEpoch + static_cast<uint64_t>(sx.stx_btime.tv_sec) * 10000000u + sx.stx_btime.tv_nsec / 100u;
    }
    info.directory = S_ISDIR(sx.stx_mode);
    info.reparsePoint = S_ISLNK(sx.stx_mode);
    return info;
}

void FileHandle::renameNoReplace(const std::filesystem::path& to) {
    if (!valid()) posix::throwCode("FileHandle::renameNoReplace", err::kInvalidHandle);
    if (m_impl->access != FileAccess::ReadDelete) posix::throwCode("FileHandle::renameNoReplace", err::kAccessDenied);
    // The name must still lead to this very file; Windows renames the file
    // behind the handle wherever it went, Linux can only rename by name.
    struct stat own {};
    struct stat named {};
    if (::fstat(m_impl->fd.get(), &own) != 0 ||
        ::fstatat(m_impl->folder.get(), m_impl->name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        own.st_dev != named.st_dev || own.st_ino != named.st_ino)
        posix::throwCode("FileHandle::renameNoReplace", err::kFileNotFound);
    platform::renameNoReplace(descriptorPath(m_impl->folder.get()) / m_impl->name, to);
    const std::filesystem::path absolute = to.is_absolute() ? to : std::filesystem::absolute(to);
    UniqueFd folder(::open(absolute.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder) m_impl->folder = std::move(folder);
    m_impl->name = absolute.filename().string();
}

void createNewFile(const std::filesystem::path& path, std::string_view bytes) {
    UniqueFd fd(posix::retryEintr(
        [&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666); }));
    if (!fd) posix::throwErrno("createNewFile", errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            posix::throwErrno("createNewFile", errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0) posix::throwErrno("createNewFile", errno);
    if (::close(fd.release()) != 0) posix::throwErrno("createNewFile", errno);
}

}  // namespace platform
