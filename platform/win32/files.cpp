/*
 * Replaces files whole through a temporary sibling, and answers a few questions about paths on
 * Windows. replaceFileContents creates the temporary, writes it, flushes it, closes it and then
 * moves it over the target. Any failure after the temporary exists deletes it and throws
 * ReplaceFileError naming the stage. fileIdentity reads the volume serial, file index and creation
 * time through an opened handle. AppendFile keeps one append-only handle in its Impl, which size
 * and append use for the object's lifetime.
 */
#include "platform/files.h"

#include <random>

#include "platform/win32/win32_util.h"

namespace platform {
namespace {

using win32::UniqueHandle;

// Builds "." + target filename + "." + 16 hex digits + ".tmp"; for example, "report.txt" gives
// ".report.txt.00000000000000ff.tmp". Each thread seeds its own generator once.
std::wstring tempName(const std::filesystem::path& target) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    wchar_t suffix[24];
    // The 24 wide characters hold ".", 16 hex digits and ".tmp" (21 in all) plus the terminator.
    swprintf(suffix, 24, L".%016llx.tmp", static_cast<unsigned long long>(rng()));
    return L"." + target.filename().wstring() + suffix;
}

}  // namespace

// An unreadable path, such as a missing one, gives false.
bool isLinkOrReparsePoint(const std::filesystem::path& path) noexcept {
    const DWORD attributes = ::GetFileAttributesW(path.wstring().c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// With an empty temporary, a random name in the target's folder is created with CREATE_NEW, so a
// clash fails instead of overwriting. A named temporary is created or truncated with
// CREATE_ALWAYS. Share mode 0 keeps anyone else from opening the temporary while it is written.
void replaceFileContents(const std::filesystem::path& path, std::string_view bytes,
                         const std::filesystem::path& temporary) {
    const auto folder = path.parent_path();
    const bool named = !temporary.empty();
    const std::filesystem::path temp = named ? temporary : folder / tempName(path);
    // Every failure throws here, with the message "replaceFileContents <name>: <code>", the Win32
    // code and the stage.
    const auto fail = [](ReplaceStage stage, const char* name, DWORD code) {
        throw ReplaceFileError(std::string("replaceFileContents ") + name + ": " + std::to_string(code), code, stage);
    };
    // A reparse point in the temporary file's place is opened as itself, never followed.
    UniqueHandle file(::CreateFileW(temp.wstring().c_str(), GENERIC_WRITE, 0, nullptr,
                                    named ? CREATE_ALWAYS : CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) fail(ReplaceStage::OpenTemporary, "open_temporary", ::GetLastError());
    // The code is read before the handle is closed and the file deleted, since those calls can
    // change the last error. The exclusive handle has to close first, or the delete cannot open
    // the file.
    const auto failAndRemove = [&](ReplaceStage stage, const char* name) {
        const DWORD code = ::GetLastError();
        file.reset();
        ::DeleteFileW(temp.wstring().c_str());
        fail(stage, name, code);
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        // At most 2^30 bytes go per call so the count fits a DWORD; for example, 3.5 GiB takes
        // four calls. A short write loops on the remainder.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file.get(), bytes.data() + done, chunk, &written, nullptr)) {
            failAndRemove(ReplaceStage::WriteTemporary, "write_temporary");
        }
        done += written;
    }
    // Flushing before the move puts the new contents on disk before the target name points at
    // them.
    if (!::FlushFileBuffers(file.get())) failAndRemove(ReplaceStage::WriteTemporary, "write_temporary");
    // Closed before the move, because the share-mode-0 handle would block it.
    file.reset();
    // MOVEFILE_REPLACE_EXISTING lets the temporary take an existing target's name.
    // MOVEFILE_WRITE_THROUGH returns only after the move reaches disk.
    if (!::MoveFileExW(temp.wstring().c_str(), path.wstring().c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        failAndRemove(ReplaceStage::CommitReplace, "commit_replace");
    }
}

// Without MOVEFILE_REPLACE_EXISTING, an existing target makes the move fail. ERROR_FILE_EXISTS
// becomes err::kAlreadyExists, and other codes pass unchanged.
void renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!::MoveFileExW(from.wstring().c_str(), to.wstring().c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = ::GetLastError();
        win32::throwCode("renameNoReplace", code == ERROR_FILE_EXISTS ? err::kAlreadyExists : code);
    }
}

// Access 0 with full sharing reads metadata only, and FILE_FLAG_BACKUP_SEMANTICS lets directories
// open too. Any failure gives nullopt.
std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path) noexcept {
    UniqueHandle file(::CreateFileW(path.wstring().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
    FileIdentity id;
    id.volume = info.dwVolumeSerialNumber;
    // The high index half goes in the upper 32 bits.
    id.fileId = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id.creationTime = win32::fileTimeValue(info.ftCreationTime);
    return id;
}

// ---------------------------------------------------------------- appending

struct AppendFile::Impl {
    UniqueHandle file;
};

void deleteBackendImpl(AppendFile::Impl* impl) noexcept {
    delete impl;
}

// OPEN_ALWAYS creates a missing file and keeps existing contents. FILE_APPEND_DATA without write
// access puts every write at the end. Full sharing lets other handles read, write, rename or
// delete meanwhile.
AppendFile AppendFile::open(const std::filesystem::path& path) {
    UniqueHandle file(::CreateFileW(path.wstring().c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) throwLastError("CreateFile");
    AppendFile opened;
    opened.m_impl.reset(new Impl{std::move(file)});
    return opened;
}

std::optional<uint64_t> AppendFile::size() const noexcept {
    LARGE_INTEGER size{};
    // An object with no Impl, or a failed size query, gives nullopt.
    if (!m_impl || !::GetFileSizeEx(m_impl->file.get(), &size)) return std::nullopt;
    return static_cast<uint64_t>(size.QuadPart);
}

bool AppendFile::append(std::string_view bytes) noexcept {
    // Refuses an object with no Impl, or more than MAXDWORD bytes in one call. The call succeeds
    // only when a single WriteFile took the whole buffer.
    if (!m_impl || bytes.size() > MAXDWORD) return false;
    DWORD written = 0;
    return ::WriteFile(m_impl->file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

}  // namespace platform
