#include "platform/posix/object_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel_objects.h"
#include "platform/strings.h"

namespace platform {
namespace {

std::string escapeName(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '/' || c == '%' || c == 0 || (i == 0 && c == '.')) {
            static const char hex[] = "0123456789ABCDEF";
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

}  // namespace

namespace posix {

void makePrivateFolder(const std::filesystem::path& dir, bool mustOwn) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) throwLastError("runtime folder " + dir.string());
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) throwLastError("runtime folder " + dir.string());
    // In a shared temporary folder anyone could have made the folder first.
    if (!S_ISDIR(st.st_mode) || (mustOwn && (st.st_uid != ::getuid() || (st.st_mode & 077) != 0))) {
        posix::throwCode("runtime folder is not private: " + dir.string(), err::kAccessDenied);
    }
}

std::string objectFileStem(std::string_view name) {
    for (std::string_view prefix : {"Local\\", "Global\\"}) {
        if (name.size() >= prefix.size() && equalsIgnoreAsciiCase(name.substr(0, prefix.size()), prefix)) {
            name.remove_prefix(prefix.size());
            break;
        }
    }
    if (name.empty()) throwCode("object name", err::kInvalidName);
    return escapeName(name);
}

std::string escapeObjectName(std::string_view name) {
    return escapeName(name);
}

NamespaceLock::NamespaceLock() : NamespaceLock(runtimeObjectDirectory()) {}

NamespaceLock::NamespaceLock(const std::filesystem::path& folder) {
    const auto path = folder / ".lock";
    m_fd.reset(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!m_fd) throwLastError("namespace lock");
    if (retryEintr([&] { return ::flock(m_fd.get(), LOCK_EX); }) != 0) throwLastError("namespace lock");
}

HeldFile& HeldFile::operator=(HeldFile&& o) noexcept {
    if (this != &o) {
        release();
        m_fd = std::move(o.m_fd);
        m_path = std::move(o.m_path);
    }
    return *this;
}

HeldFile HeldFile::acquire(const std::filesystem::path& path, Mode mode, bool writable, bool* fresh) {
    HeldFile held;
    const int access = (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW;
    const auto openFile = [&](int flags) { return retryEintr([&] { return ::open(path.c_str(), flags, 0600); }); };
    const auto fail = [&](const char* what) { throwLastError(std::string(what) + " " + path.filename().string()); };
    UniqueFd fd;
    bool created = false;
    for (int attempt = 0; !fd; ++attempt) {
        if (mode == Mode::Create) {
            fd.reset(openFile(access | O_CREAT | O_EXCL));
            created = fd.valid();
            if (!fd && errno != EEXIST) fail("create");
        }
        if (!fd) {
            fd.reset(openFile(access));
            if (!fd && errno == ENOENT) {
                if (mode == Mode::Open) return held;
                if (attempt < 3) continue;  // removed by someone not taking the namespace lock
            }
            if (!fd) fail("open");
        }
        if (created) break;
        // Exclusive without waiting succeeds exactly when no one else holds the file.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK) fail("lock");
            break;  // held: the object exists
        }
        // Left behind by a holder that died. Remove it rather than reuse it, so
        // no stale mapping of the old file ever sees the new object.
        ::unlink(path.c_str());
        fd.reset();
        if (mode == Mode::Open) return held;
    }
    // Converting to shared is not atomic, which is fine: all converters hold the namespace lock.
    if (retryEintr([&] { return ::flock(fd.get(), LOCK_SH); }) != 0) fail("lock");
    if (fresh) *fresh = created;
    held.m_fd = std::move(fd);
    held.m_path = path;
    return held;
}

void HeldFile::release() noexcept {
    if (!m_fd) return;
    try {
        NamespaceLock lock(m_path.parent_path());
        if (::flock(m_fd.get(), LOCK_EX | LOCK_NB) == 0) ::unlink(m_path.c_str());
        m_fd.reset();
    } catch (...) {
        m_fd.reset();  // the file stays; the next creator finds it stale
    }
}

}  // namespace posix
}  // namespace platform
