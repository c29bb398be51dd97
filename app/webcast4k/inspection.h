#pragma once

// Whether the local 4K canvas option is available, off, on or inconsistent
// for one version folder, and the main window's cache of the last answer,
// keyed by a fingerprint of the js folder (names, sizes, last write times).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tovask::webcast4k {

struct Inspection {
    enum State : int32_t { Unrecognised = 0, NotEnabled = 1, Enabled = 2, Inconsistent = 3 };

    std::filesystem::path versionDirectory;  // normalized
    std::filesystem::path jsDirectory;
    int32_t state = Unrecognised;
    int32_t resolutionFiles = 0;
    int32_t presetFiles = 0;
    int32_t patchedFiles = 0;
    std::wstring message;
};

struct ScriptStamp {
    std::filesystem::path path;
    uint64_t size = 0;
    uint64_t lastWriteTime = 0;  // 100 ns units since 1601-01-01 UTC
    bool operator==(const ScriptStamp&) const = default;
};

// Never cached; throws what the scan throws.
Inspection inspectVersionDirectory(const std::filesystem::path& versionDirectory);

// Not thread-safe: the window's single worker operation is its only user.
class InspectionCache {
public:
    // From the cache while the js folder's fingerprint is unchanged.
    Inspection inspectLocal4KCanvas(const std::filesystem::path& versionDirectory);
    // Forces the next request to scan.
    void clear();

    std::vector<ScriptStamp> files;
    Inspection inspection;
    bool valid = false;
};

// The js folder's fingerprint, sorted by path; throws on any listing or query failure.
std::vector<ScriptStamp> scriptStamps(const std::filesystem::path& jsDirectory);

}  // namespace tovask::webcast4k
