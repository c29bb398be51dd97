#pragma once

// File operations whose semantics the product relies on and which the
// standard library does not give on every system.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/common/backend_impl.h"
#include "platform/errors.h"

namespace platform {

// True when the path itself (not followed) is a symbolic link, junction or other
// reparse point. False when it does not exist.
bool isLinkOrReparsePoint(const std::filesystem::path& path) noexcept;

enum class ReplaceStage { OpenTemporary, WriteTemporary, CommitReplace };

// A failed replaceFileContents: the system's error number and the stage it
// failed in, also named in the text ("open_temporary", "write_temporary",
// "commit_replace").
class ReplaceFileError : public SystemError {
public:
    ReplaceFileError(const std::string& what, uint32_t code, ReplaceStage stage)
        : SystemError(what, code), m_stage(stage) {}
    ReplaceStage stage() const noexcept { return m_stage; }

private:
    ReplaceStage m_stage;
};

// Replaces the file's whole content or leaves the old file untouched: a
// temporary file in the same folder is written, flushed and renamed over the
// target (MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH).
// The temporary file is removed whenever writing or renaming it fails, so a
// failure leaves nothing behind (a full disk gets its space back). The folder
// must exist. `temporary` names the temporary file (in the target's folder;
// an existing file of that name is truncated, a link there is not followed);
// empty: a fresh name of its own. Throws ReplaceFileError.
void replaceFileContents(const std::filesystem::path& path, std::string_view bytes,
                         const std::filesystem::path& temporary = {});

// Renames without ever replacing an existing target (MoveFileExW without
// MOVEFILE_REPLACE_EXISTING; renameat2 RENAME_NOREPLACE). Throws SystemError,
// err::kAlreadyExists when the target exists.
void renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Identity that survives a rename: volume serial, file id, creation time.
struct FileIdentity {
    uint64_t volume = 0;
    uint64_t fileId = 0;
    uint64_t creationTime = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path) noexcept;

// A file opened for appending only: the system puts every write at the file's
// end in the same step, so writers in several processes never overwrite each
// other (a stream opened "for appending" only seeks to the end and then writes
// on Windows). Windows: CreateFileW with FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
// read, write and delete sharing, OPEN_ALWAYS; Linux: open with O_APPEND | O_CREAT.
class AppendFile {
public:
    AppendFile() noexcept = default;
    AppendFile(AppendFile&&) noexcept = default;
    AppendFile& operator=(AppendFile&&) noexcept = default;
    ~AppendFile() = default;

    // Opens or creates the file (not its folder). Throws SystemError.
    static AppendFile open(const std::filesystem::path& path);
    bool valid() const noexcept { return m_impl != nullptr; }

    // The file's size now; nullopt when it cannot be read.
    std::optional<uint64_t> size() const noexcept;
    // One write call (WriteFile; write) of all bytes at the end; true when all were written.
    bool append(std::string_view bytes) noexcept;

    struct Impl;
    friend void deleteBackendImpl(Impl* impl) noexcept;

private:
    BackendImplPtr<Impl> m_impl;
};

}  // namespace platform
