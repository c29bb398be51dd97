#pragma once

// Byte-exact copies of the scripts the 4K canvas changes: one backup folder
// per version folder ("manifest.json" plus the copies in "files"), created
// through a staging folder and one rename, so a folder with a manifest is
// always complete. Existing backups are verified, never rewritten.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "app/webcast4k/preset_scripts.h"

namespace tovask::webcast4k {

// The backup root joined with the version folder's own name.
std::filesystem::path backupDirectoryFor(const std::filesystem::path& backupRoot,
                                         const std::filesystem::path& versionDirectory);

// The folder a new backup is assembled in before its one rename into place.
std::filesystem::path stagingDirectoryFor(const std::filesystem::path& backupDirectory);

// A file name a manifest may list: 1 to 255 UTF-16 units, ".js", no root,
// separator, reserved or control character, no trailing dot or blank.
bool isSafeScriptName(std::wstring_view name) noexcept;

// The manifest after checking it and every listed copy against the version folder.
nlohmann::json loadVerifiedManifest(const std::filesystem::path& versionDirectory,
                                    const std::filesystem::path& backupDirectory);

// The manifest in force: the verified existing one, or a newly created backup
// of `files` (a scan made with replacements prepared).
nlohmann::json prepareOriginalBackup(const std::filesystem::path& versionDirectory,
                                     const std::filesystem::path& backupDirectory,
                                     const std::vector<PresetFile>& files);

}  // namespace tovask::webcast4k
