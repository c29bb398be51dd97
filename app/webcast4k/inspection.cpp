/*
 * Derives a version folder's 4K state from the counts that the preset scan reports. It also caches
 * that answer against a fingerprint of the js folder's script files. inspectLocal4KCanvas takes
 * the fingerprint first and returns the cached Inspection only when both the folder and every
 * stamp match; otherwise it scans again and stores the new answer with its stamps.
 */
#include "app/webcast4k/inspection.h"

#include <algorithm>
#include <chrono>

#include "app/webcast4k/file_primitives.h"
#include "app/webcast4k/installation_discovery.h"
#include "app/webcast4k/preset_scripts.h"

namespace tovask::webcast4k {
namespace fs = std::filesystem;

namespace {

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kFileTimeUnixOffset = 116444736000000000LL;

// Converts a file time into Windows FILETIME units by going to system time, counting 100 ns ticks
// since the Unix epoch and adding the 1601 offset. The Unix epoch itself becomes
// 116444736000000000.
uint64_t fileTimeOf(fs::file_time_type time) {
    const auto sinceUnix = std::chrono::file_clock::to_sys(time).time_since_epoch();
    const auto ticks = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(sinceUnix);
    return static_cast<uint64_t>(ticks.count() + kFileTimeUnixOffset);
}

void describe(Inspection& inspection) {
    // The checks run in order. With no resolution file the state is Unrecognised, however many
    // presets there are. With 3 presets, 0 patched gives NotEnabled, 3 gives Enabled, and 1 or 2
    // give Inconsistent.
    if (inspection.resolutionFiles == 0 || inspection.presetFiles == 0) {
        inspection.state = Inspection::Unrecognised;
        inspection.message = L"未识别到可安全修改的分辨率预设";
    } else if (inspection.patchedFiles == 0) {
        inspection.state = Inspection::NotEnabled;
        inspection.message = L"本地 4K 画布选项未启用";
    } else if (inspection.patchedFiles == inspection.presetFiles) {
        inspection.state = Inspection::Enabled;
        inspection.message = L"本地 4K 画布选项已启用";
    } else {
        inspection.state = Inspection::Inconsistent;
        inspection.message = L"4K 资源文件状态不一致，请从备份恢复";
    }
}

}  // namespace

Inspection inspectVersionDirectory(const fs::path& versionDirectory) {
    Inspection inspection;
    // The folder is normalized so that the cache compares cached answers against the same form it
    // stores.
    inspection.versionDirectory = normalizePath(versionDirectory);
    inspection.jsDirectory = scriptDirectoryOf(inspection.versionDirectory);
    const PresetScan scan = scanPresetScripts(inspection.versionDirectory, false);
    inspection.resolutionFiles = scan.resolutionFiles;
    inspection.presetFiles = static_cast<int32_t>(scan.files.size());
    inspection.patchedFiles = static_cast<int32_t>(
        std::count_if(scan.files.begin(), scan.files.end(), [](const PresetFile& f) { return f.alreadyPatched; }));
    describe(inspection);
    return inspection;
}

std::vector<ScriptStamp> scriptStamps(const fs::path& jsDirectory) {
    std::vector<ScriptStamp> stamps;
    // directory_iterator, file_size and last_write_time all throw on failure, so a folder that
    // cannot be listed yields no partial fingerprint.
    for (const fs::directory_entry& entry : fs::directory_iterator(jsDirectory)) {
        if (!entry.is_regular_file() || !isScriptFileName(entry.path().filename())) continue;
        stamps.push_back({entry.path(), static_cast<uint64_t>(entry.file_size()), fileTimeOf(entry.last_write_time())});
    }
    // Sorting by UTF-16 name makes two fingerprints of an unchanged folder compare equal, whatever
    // order the listing returned.
    std::sort(stamps.begin(), stamps.end(), [](const ScriptStamp& a, const ScriptStamp& b) {
        return utf16Less(pathWide(a.path.filename()), pathWide(b.path.filename()));
    });
    return stamps;
}

Inspection InspectionCache::inspectLocal4KCanvas(const fs::path& versionDirectory) {
    const fs::path version = normalizePath(versionDirectory);
    std::vector<ScriptStamp> stamps;
    try {
        stamps = scriptStamps(scriptDirectoryOf(version));
    } catch (const std::exception&) {
        // Without a fingerprint nothing cached can be trusted; the scan reports why.
        clear();
        return inspectVersionDirectory(version);
    }
    // A hit needs a valid cache, the same normalized folder and identical stamps, so any change in
    // a script's name, size or write time forces a rescan.
    if (valid && inspection.versionDirectory == version && files == stamps) return inspection;
    Inspection fresh = inspectVersionDirectory(version);
    inspection = fresh;
    files = std::move(stamps);
    // An Unrecognised answer is stored but not marked valid, so the next request scans again even
    // if no file changed.
    valid = fresh.state != Inspection::Unrecognised;
    return fresh;
}

void InspectionCache::clear() {
    valid = false;
    files.clear();
}

}  // namespace tovask::webcast4k
