#pragma once

// Finding Webcast Mate: the install root (the "webcast_mate" folder holding
// "launcher_config.json"), its current version folder and the Spout library
// inside it. Nothing is cached; every call looks at the disk again.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovask::webcast4k {

// The version folder named by "cur_path" of the root's "launcher_config.json"
// (the normalized root joined with it). Throws the user messages of a missing
// root, a root over the system's path length limit, a missing configuration,
// an invalid "cur_path" or a missing js folder.
std::filesystem::path resolveWebcastVersionDirectory(const std::filesystem::path& installRoot);
// The normalized install root of the first candidate that resolves: running
// Webcast Mate processes, the program-files folders, then every fixed drive.
std::filesystem::path discoverWebcastInstallRoot();
std::filesystem::path discoverWebcastVersionDirectory();
// Full path of "SpoutLibrary.dll" in the root's current version.
std::filesystem::path locateSpoutLibrary(const std::filesystem::path& installRoot);

// Places inside a version folder.
std::filesystem::path scriptDirectoryOf(const std::filesystem::path& versionDirectory);
std::filesystem::path spoutLibraryPathOf(const std::filesystem::path& versionDirectory);

// True when a "cur_path" value names exactly one relative folder under Windows
// rules: no root, drive form, separator (either kind), "." or "..".
bool isSingleFolderName(std::wstring_view value) noexcept;

// Executable names of a running Webcast Mate, compared ignoring ASCII case.
bool isWebcastMateProcessName(std::string_view imageName) noexcept;

// What discovery looks at, gathered separately so the walk can be checked on
// its own.
struct DiscoverySources {
    std::vector<std::filesystem::path> processImages;    // image paths of Webcast Mate processes
    std::vector<std::filesystem::path> programFolders;   // "ProgramFiles(x86)", then "ProgramFiles"
    std::vector<std::filesystem::path> fixedPaths;       // the well-known folder (Windows only)
    std::vector<std::filesystem::path> fixedDriveRoots;  // in the order the system returns them
};
DiscoverySources currentDiscoverySources();

// The folder holding "launcher_config.json" among the image's folder and its
// ancestors, at most 16 folders in all.
std::optional<std::filesystem::path> installRootAboveImage(const std::filesystem::path& imagePath);
// Candidates in discovery order, duplicates kept.
std::vector<std::filesystem::path> installRootCandidates(const DiscoverySources& sources);
// Normalizes each candidate, tries each distinct one once with `resolve`, and
// returns the first that resolves; throws the "not found" message otherwise.
std::filesystem::path firstResolvingInstallRoot(const std::vector<std::filesystem::path>& candidates,
                                                const std::function<void(const std::filesystem::path&)>& resolve);

}  // namespace tovask::webcast4k
