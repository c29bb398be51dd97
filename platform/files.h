#pragma once

// File operations whose semantics the product relies on and which the
// standard library does not give on every system.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// True when the path itself (not followed) is a symbolic link, junction or other
// reparse point. False when it does not exist.
bool isLinkOrReparsePoint(const std::filesystem::path& path) noexcept;

// Replaces the file's whole content or leaves the old file untouched: a
// temporary file in the same folder is written, flushed and renamed over the
// target (MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH).
// The folder must exist. Throws SystemError naming the failed stage
// ("open_temporary", "write_temporary", "commit_replace") in its text.
void replaceFileContents(const std::filesystem::path& path, std::string_view bytes);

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

}  // namespace platform
