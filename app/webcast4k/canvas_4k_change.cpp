/*
 * Switches a Webcast Mate version folder's preset scripts between patched text and their backed-up
 * originals. enable4KCanvas checks that nothing is running and that no path on the way is
 * redirected, then scans the presets, backs up the originals and replaces each script, undoing its
 * own writes if anything fails. restore4KCanvas reads the backup's verified manifest and writes
 * each saved copy back over the live script. Each ends with an inspection, which must report
 * Enabled after enabling and NotEnabled after restoring, or the call throws.
 */
#include "app/webcast4k/canvas_4k_change.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "app/core/json_files.h"
#include "app/webcast4k/file_primitives.h"
#include "app/webcast4k/inspection.h"
#include "app/webcast4k/installation_discovery.h"
#include "app/webcast4k/preset_scripts.h"
#include "app/webcast4k/script_backup.h"

namespace tovask::webcast4k {
namespace fs = std::filesystem;

void enable4KCanvas(const fs::path& versionDirectory, const fs::path& backupRoot, const RunningCheck& running) {
    if (running()) throw std::runtime_error("必须先完全关闭 Webcast Mate 及 MediaSDK_Server，4K 选项才会生效");
    // This runs elevated: a link on the way to the scripts would redirect its writes.
    refuseRedirectedPath(scriptDirectoryOf(versionDirectory));
    PresetScan scan = scanPresetScripts(versionDirectory, true);
    if (scan.resolutionFiles == 0 || scan.files.empty()) {
        throw std::runtime_error("未识别到当前版本的分辨率预设，未修改任何文件");
    }
    const auto patched =
        std::count_if(scan.files.begin(), scan.files.end(), [](const PresetFile& file) { return file.alreadyPatched; });
    // When every scanned file is already patched there is nothing left to do: 3 of 3 patched
    // returns here, while 1 of 3 patched throws on the next line.
    if (patched == static_cast<std::ptrdiff_t>(scan.files.size())) return;
    if (patched > 0) throw std::runtime_error("4K 资源文件处于混合状态，请先使用原始备份恢复");
    // Every path this will write is checked before anything changes.
    const fs::path backup = backupDirectoryFor(backupRoot, versionDirectory);
    refuseRedirectedPath(backup);
    refuseRedirectedPath(stagingDirectoryFor(backup));
    for (const PresetFile& file : scan.files) {
        refuseRedirectedPath(file.path);
        refuseLink(resourceTemporaryPath(file.path));
    }

    // The backup is taken before the first write, so the rollback below can always read each
    // original from backup/files/<name>.
    prepareOriginalBackup(versionDirectory, backup, scan.files);

    // Holds only the files actually replaced. A file whose replacement threw is never added, so
    // the rollback touches no file the loop did not change.
    std::vector<fs::path> written;
    try {
        for (const PresetFile& file : scan.files) {
            replaceResourceFile(file.path, file.patchedText);
            written.push_back(file.path);
        }
        // A failed integrity check throws inside the try, so it rolls back every written file just
        // as a failed write would.
        if (inspectVersionDirectory(versionDirectory).state != Inspection::Enabled) {
            throw std::runtime_error("4K 写入后的完整性检查未通过");
        }
    } catch (...) {
        // The failed write has removed its own temporary file, so the rollback
        // has the space back. A failing rollback step ends the rollback and
        // its error is reported instead.
        for (const fs::path& path : written) {
            replaceResourceFile(path, readWholeFile(backup / "files" / path.filename()));
        }
        throw;
    }
}

void restore4KCanvas(const fs::path& versionDirectory, const fs::path& backupRoot, const RunningCheck& running) {
    if (running()) throw std::runtime_error("必须先完全关闭 Webcast Mate 及 MediaSDK_Server，才能恢复官方文件");
    refuseRedirectedPath(scriptDirectoryOf(versionDirectory));
    const fs::path backup = backupDirectoryFor(backupRoot, versionDirectory);
    const nlohmann::json manifest = loadVerifiedManifest(versionDirectory, backup);
    for (const nlohmann::json& entry : manifest["files"]) {
        const std::wstring name = decodeUtf8(entry.at("name").get<std::string>());
        const fs::path copy = backup / "files" / pathFromWide(name);
        const fs::path live = scriptDirectoryOf(versionDirectory) / pathFromWide(name);
        std::error_code ec;
        const bool found = fs::exists(copy, ec);
        // An error from exists is raised rather than read as "missing", so an unreadable backup is
        // not reported as an absent one.
        if (ec) throw fs::filesystem_error("exists", copy, ec);
        std::string bytes;
        if (found) bytes = readWholeFile(copy);
        // A missing copy, or one whose byte count differs from the manifest's size, stops the
        // restore. Files already written back stay written, because there is no rollback.
        if (!found || bytes.size() != requireJsonInteger<uint64_t>(entry.at("size"))) {
            throw std::runtime_error("4K 原始备份缺失或大小校验失败: " + pathText(copy));
        }
        replaceResourceFile(live, bytes);
    }
    if (inspectVersionDirectory(versionDirectory).state != Inspection::NotEnabled) {
        throw std::runtime_error("恢复完成，但官方分辨率预设检查未通过");
    }
}

}  // namespace tovask::webcast4k
