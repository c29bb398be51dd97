#pragma once

// Where named objects live on Linux and how their lifetime is kept: every
// holder keeps a shared flock on the object's file through an open file
// description of its own; a namespace-wide lock file serialises create, open
// and close; a file no one holds is stale, i.e. the object does not exist.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/posix/posix_util.h"

namespace platform::posix {

// "Local\X", "Global\X" or "X" -> the file-name stem for X ('/' and '%' escaped,
// a leading '.' escaped). Throws SystemError(kInvalidName) for an empty name.
std::string objectFileStem(std::string_view name);
// The escaping alone, for names without a session prefix (pipes).
std::string escapeObjectName(std::string_view name);

// Creates the folder 0700 when missing; with `mustOwn` it must also belong to
// us and be closed to others (a shared temporary folder). Throws SystemError.
void makePrivateFolder(const std::filesystem::path& dir, bool mustOwn);

// Holds the namespace lock while alive.
class NamespaceLock {
public:
    NamespaceLock();
    // The lock of a namespace folder found earlier (objects remember theirs).
    explicit NamespaceLock(const std::filesystem::path& folder);

private:
    UniqueFd m_fd;
};

// A holder's reference to an object file: the shared flock through its own
// open file description. Dropping it (close) unlinks the file when it was the
// last holder.
class HeldFile {
public:
    HeldFile() = default;
    HeldFile(HeldFile&&) noexcept = default;
    HeldFile& operator=(HeldFile&& o) noexcept;
    ~HeldFile() { release(); }

    enum class Mode { Create, Open };
    // Create: opens or creates the file; `fresh` tells whether no one held it
    // (the caller then initialises it while the namespace lock is held).
    // Open: an invalid HeldFile when the file is missing or stale.
    // The caller holds the NamespaceLock.
    static HeldFile acquire(const std::filesystem::path& path, Mode mode, bool writable, bool* fresh);

    bool valid() const noexcept { return m_fd.valid(); }
    int fd() const noexcept { return m_fd.get(); }
    const std::filesystem::path& path() const noexcept { return m_path; }
    void release() noexcept;

private:
    UniqueFd m_fd;
    std::filesystem::path m_path;
};

// A private stand-in for the thread's last error (errors the system reports
// in Win32 numbers only, such as kNotOwner).
void setLastErrorCode(uint32_t code) noexcept;

}  // namespace platform::posix
