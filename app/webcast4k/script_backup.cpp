/*
 * Keeps byte-exact copies of the scripts before they are patched. prepareOriginalBackup checks
 * whether "manifest.json" exists in the backup folder. If it does, verifyExistingBackup runs,
 * starting from loadVerifiedManifest; otherwise createBackup runs. createBackup assembles the
 * copies and the manifest in a staging folder named after the backup folder plus the process id,
 * checks each copy against the text read during the scan, and then moves the folder into place
 * with platform::renameNoReplace. Any failure during creation removes the staging folder.
 * Verification checks the schema, the recorded version folder, the file names, duplicates, size
 * limits and each copy's size, then compares every listed copy with its live script.
 */
#include "app/webcast4k/script_backup.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/webcast4k/file_primitives.h"
#include "app/webcast4k/installation_discovery.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/strings.h"

namespace tovask::webcast4k {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxManifestFiles = 1024;
// 536870912 bytes is 512 MiB, the cap on the sum of all sizes a manifest lists; kMaxManifestFiles
// caps its entries at 1024.
constexpr int64_t kMaxBackupBytes = 536870912;
constexpr char kMissingOrSizeMismatch[] = "4K 原始备份缺失或大小校验失败，未恢复任何文件";

// Both a missing file and a non-folder component along the path count as absence.
bool isNotFound(const std::error_code& ec) {
    return ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
}

bool existsOrThrow(const fs::path& path) {
    std::error_code ec;
    const bool found = fs::exists(path, ec);
    if (ec && !isNotFound(ec)) throw fs::filesystem_error("exists", path, ec);
    return found;
}

// at() and get<std::string> throw the library's errors when "name" is missing or is not a string.
std::wstring entryName(const nlohmann::json& entry) {
    return decodeUtf8(entry.at("name").get<std::string>());
}

fs::path copyPathOf(const fs::path& backupDirectory, const std::wstring& name) {
    return backupDirectory / "files" / pathFromWide(name);
}

fs::path livePathOf(const fs::path& versionDirectory, const std::wstring& name) {
    return scriptDirectoryOf(versionDirectory) / pathFromWide(name);
}

uint64_t nowMs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

nlohmann::json verifyExistingBackup(const fs::path& versionDirectory, const fs::path& backupDirectory,
                                    const std::vector<PresetFile>& files) {
    nlohmann::json manifest = loadVerifiedManifest(versionDirectory, backupDirectory);
    // A live script may differ from its copy only when the current scan found that script already
    // patched. Names are compared ignoring ASCII case.
    const auto patchedInScan = [&](const std::wstring& name) {
        for (const PresetFile& file : files) {
            if (file.alreadyPatched && equalsIgnoreAsciiCase(pathWide(file.path.filename()), name)) return true;
        }
        return false;
    };
    std::set<std::wstring> listed;
    for (const nlohmann::json& entry : manifest["files"]) {
        const std::wstring name = entryName(entry);
        // Names are lowered so that the check below matches scanned files regardless of ASCII
        // case.
        listed.insert(asciiLower(name));
        const fs::path copy = copyPathOf(backupDirectory, name);
        const fs::path live = livePathOf(versionDirectory, name);
        if (!existsOrThrow(live) || !existsOrThrow(copy)) throw std::runtime_error("现有 4K 备份不完整，拒绝覆盖");
        // Both files are read in full. An unpatched live script that differs from its copy no
        // longer matches the recorded original, so the backup is not trusted.
        if (readWholeFile(live) != readWholeFile(copy) && !patchedInScan(name)) {
            throw std::runtime_error("当前官方文件与既有原始备份不一致，拒绝覆盖备份");
        }
    }
    // A script about to be patched must have its original in the backup, or
    // restoring could never bring it back.
    for (const PresetFile& file : files) {
        if (file.alreadyPatched || listed.count(asciiLower(pathWide(file.path.filename())))) continue;
        throw std::runtime_error("现有 4K 原始备份未包含待修改的资源文件，拒绝修改；请先从备份恢复并移除该备份: " +
                                 pathText(file.path));
    }
    return manifest;
}

nlohmann::json createBackup(const fs::path& versionDirectory, const fs::path& backupDirectory,
                            const std::vector<PresetFile>& files) {
    // This runs only when no manifest exists, so an existing folder here lacks its manifest and is
    // refused instead of being overwritten.
    if (existsOrThrow(backupDirectory)) throw std::runtime_error("4K 备份目录存在但缺少 manifest.json，拒绝继续");
    const fs::path staging = stagingDirectoryFor(backupDirectory);
    refuseRedirectedPath(staging);
    // A staging folder left under this process id is kept for inspection and is never reused.
    if (existsOrThrow(staging)) throw std::runtime_error("发现未完成的备份，请保留并检查该目录后重试");
    fs::create_directories(staging / "files");

    nlohmann::json manifest = {
        {"schema", 1},
        {"webcastRoot", encodeUtf8(pathWide(normalizePath(versionDirectory)))},
        {"version", encodeUtf8(pathWide(versionDirectory.filename()))},
        {"createdAtMs", nowMs()},
        {"files", nlohmann::json::array()},
    };
    try {
        for (const PresetFile& file : files) {
            // copy_options::none makes copy_file fail if the destination already exists. The copy
            // must equal currentText, so `files` must come from a scan with replacements prepared.
            const fs::path copy = staging / "files" / file.path.filename();
            fs::copy_file(file.path, copy, fs::copy_options::none);
            if (readWholeFile(copy) != file.currentText) {
                throw std::runtime_error("原始文件备份校验失败: " + pathText(file.path));
            }
            manifest["files"].push_back({{"name", encodeUtf8(pathWide(file.path.filename()))},
                                         {"size", static_cast<uint64_t>(file.currentText.size())}});
        }
        writeJsonAtomically(staging / "manifest.json", manifest);
        // The parent is created so that the rename has somewhere to land.
        if (backupDirectory.has_parent_path()) fs::create_directories(backupDirectory.parent_path());
        platform::renameNoReplace(staging, backupDirectory);
    } catch (...) {
        std::error_code ignored;
        // Cleanup errors are ignored so that the original exception is the one rethrown.
        fs::remove_all(staging, ignored);
        throw;
    }
    return manifest;
}

}  // namespace

fs::path backupDirectoryFor(const fs::path& backupRoot, const fs::path& versionDirectory) {
    // A trailing separator leaves the filename empty, so "C:/x/1.2.3/" falls back to its parent's
    // name and still gives "1.2.3".
    const fs::path name =
        versionDirectory.has_filename() ? versionDirectory.filename() : versionDirectory.parent_path().filename();
    return backupRoot / name;
}

fs::path stagingDirectoryFor(const fs::path& backupDirectory) {
    fs::path staging = backupDirectory;
    // The suffix is appended to the last component, giving a sibling such as
    // "B/1.2.3.creating-4242" for pid 4242.
    staging += platform::pathFromUtf8(".creating-" + std::to_string(platform::currentProcessId()));
    return staging;
}

bool isSafeScriptName(std::wstring_view name) noexcept {
    const std::size_t length = utf16Length(name);
    // The length is counted in UTF-16 units. Characters below 0x20 and the listed reserved
    // characters are refused.
    if (length < 1 || length > 255) return false;
    for (const wchar_t c : name) {
        if (c < 0x20 || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos) return false;
    }
    if (name.back() == L'.' || name.back() == L' ') return false;
    return hasScriptExtension(name);
}

nlohmann::json loadVerifiedManifest(const fs::path& versionDirectory, const fs::path& backupDirectory) {
    const fs::path manifestPath = backupDirectory / "manifest.json";
    refuseRedirectedPath(manifestPath);
    nlohmann::json manifest = readJsonDocument(manifestPath);

    const auto invalid = [] { return std::runtime_error("4K 原始备份清单无效或不属于当前版本"); };
    if (!manifest.is_object()) throw invalid();
    // A missing schema is treated as 0 and fails the check. Because the comparison is a JSON
    // comparison, a schema of 1.0 equals 1.
    const nlohmann::json schema = manifest.contains("schema") ? manifest["schema"] : nlohmann::json(0);
    if (!schema.is_number()) (void)schema.get<int64_t>();  // the library's type error
    if (schema != nlohmann::json(1)) throw invalid();
    // A missing "webcastRoot" becomes empty. Both sides are normalized and compared ignoring ASCII
    // case.
    const std::wstring recorded = decodeUtf8(manifest.value("webcastRoot", std::string()));
    if (!equalsIgnoreAsciiCase(pathWide(normalizePath(pathFromWide(recorded))),
                               pathWide(normalizePath(versionDirectory)))) {
        throw invalid();
    }
    const auto files = manifest.find("files");
    if (files == manifest.end() || !files->is_array() || files->empty() || files->size() > kMaxManifestFiles) {
        throw invalid();
    }

    int64_t total = 0;
    std::set<std::wstring> seen;
    for (const nlohmann::json& entry : *files) {
        const std::wstring name = entryName(entry);
        if (!isSafeScriptName(name)) throw std::runtime_error("4K 备份包含无效资源文件名，未恢复任何文件");
        // Duplicates are detected after ASCII lowering, so "A.js" and "a.JS" in one manifest are
        // refused.
        if (!seen.insert(asciiLower(name)).second) throw std::runtime_error("4K 备份包含重复资源文件，未恢复任何文件");
        const fs::path copy = copyPathOf(backupDirectory, name);
        const fs::path live = livePathOf(versionDirectory, name);
        refuseRedirectedPath(copy);
        refuseRedirectedPath(live);

        const auto size = entry.find("size");
        if (size == entry.end() || !size->is_number_integer()) throw std::runtime_error("4K 原始备份大小无效");
        // -1 stays for unsigned values above the int64 maximum, so the range check below rejects
        // them.
        int64_t bytes = -1;
        if (size->is_number_unsigned()) {
            const uint64_t value = size->get<uint64_t>();
            if (value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                bytes = static_cast<int64_t>(value);
        } else {
            bytes = size->get<int64_t>();
        }
        if (bytes < 0 || bytes > static_cast<int64_t>(kMaxFileBytes)) throw std::runtime_error(kMissingOrSizeMismatch);
        total += bytes;
        // The running total is checked after each entry, so the limit applies to the sum of all
        // sizes, not to each file.
        if (total > kMaxBackupBytes) throw std::runtime_error(kMissingOrSizeMismatch);

        std::error_code ec;
        const fs::file_status copyStatus = fs::status(copy, ec);
        if (ec) {
            // A missing copy gets the size-mismatch message; any other status error is rethrown.
            if (isNotFound(ec)) throw std::runtime_error(kMissingOrSizeMismatch);
            throw fs::filesystem_error("status", copy, ec);
        }
        const fs::file_status liveStatus = fs::status(live, ec);
        if (ec && !isNotFound(ec)) throw fs::filesystem_error("status", live, ec);
        // A missing live script has a not-found status, which is not a regular file, so it ends
        // here with the same message.
        if (!fs::is_regular_file(copyStatus) || !fs::is_regular_file(liveStatus)) {
            throw std::runtime_error(kMissingOrSizeMismatch);
        }
        // Only the copy's size is checked, since the live script may legitimately be patched.
        const uintmax_t onDisk = fs::file_size(copy, ec);
        if (ec || onDisk != static_cast<uintmax_t>(bytes)) throw std::runtime_error(kMissingOrSizeMismatch);
    }
    return manifest;
}

nlohmann::json prepareOriginalBackup(const fs::path& versionDirectory, const fs::path& backupDirectory,
                                     const std::vector<PresetFile>& files) {
    // Only the presence of the manifest decides which path runs; a backup folder without one goes
    // to createBackup.
    if (existsOrThrow(backupDirectory / "manifest.json")) {
        return verifyExistingBackup(versionDirectory, backupDirectory, files);
    }
    return createBackup(versionDirectory, backupDirectory, files);
}

}  // namespace tovask::webcast4k
