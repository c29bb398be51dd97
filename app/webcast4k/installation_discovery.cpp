/*
 * Finds the Webcast Mate install root and its current version folder. Candidate roots come from
 * running Webcast Mate processes (searched upward for launcher_config.json), the ProgramFiles
 * variables, a fixed path and each fixed drive. firstResolvingInstallRoot normalizes each
 * candidate, skips repeats and returns the first one that resolveWebcastVersionDirectory accepts.
 * Resolving a root reads cur_path from launcher_config.json, requires it to be a single folder
 * name and checks that the version's js folder exists.
 */
#include "app/webcast4k/installation_discovery.h"

#include <set>
#include <stdexcept>
#include <system_error>

#include "app/webcast4k/file_primitives.h"
#include "platform/environment.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/strings.h"

namespace tovask::webcast4k {
namespace fs = std::filesystem;

namespace {

constexpr const char* kProcessNames[] = {"Webcast Mate.exe", "MediaSDK_Server.exe", "webcast_mate.exe"};
constexpr char kLauncherConfig[] = "launcher_config.json";
constexpr int kMaxFoldersAboveImage = 16;

bool isRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool isDirectory(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// A path the system refuses for its length is no missing file: the user must
// hear that the folder itself is out of reach.
bool isOverLengthLimit(const fs::path& path) {
    std::error_code ec;
    (void)fs::status(path, ec);
    // Only a length error counts; a missing file or any other error returns false.
    return ec == std::errc::filename_too_long;
}

}  // namespace

fs::path scriptDirectoryOf(const fs::path& versionDirectory) {
    return versionDirectory / "resources" / "app" / "app.content" / "resource" / "js";
}

fs::path spoutLibraryPathOf(const fs::path& versionDirectory) {
    return versionDirectory / "resources" / "app" / "app.content" / "node_modules" / "@vevevi" / "mediasdk-client" /
           "lib" / "SpoutLibrary.dll";
}

bool isSingleFolderName(std::wstring_view value) noexcept {
    // Refuses anything that could leave the root. "1.0" passes, while "", "..", "a\b" and "C:x"
    // are refused; the drive-letter case would otherwise turn root / name into a path on another
    // drive.
    if (value.empty() || value == L"." || value == L"..") return false;
    if (value.find_first_of(L"\\/") != std::wstring_view::npos) return false;
    const auto isLetter = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); };
    if (value.size() >= 2 && isLetter(value[0]) && value[1] == L':') return false;
    return true;
}

bool isWebcastMateProcessName(std::string_view imageName) noexcept {
    for (const char* name : kProcessNames) {
        if (platform::equalsIgnoreAsciiCase(imageName, name)) return true;
    }
    return false;
}

fs::path resolveWebcastVersionDirectory(const fs::path& installRoot) {
    if (installRoot.empty()) throw std::runtime_error("Webcast Mate 安装根目录为空");
    const fs::path root = normalizePath(installRoot);
    const fs::path config = root / kLauncherConfig;
    if (!isRegularFile(config)) {
        // The length check runs only when the config is not found, so an overlong root gets its
        // own message instead of "not a root".
        if (isOverLengthLimit(config))
            throw std::runtime_error("所选安装根目录的路径超出系统允许的长度: " + pathText(root));
        throw std::runtime_error("所选目录不是 webcast_mate 根目录（缺少 launcher_config.json）: " + pathText(root));
    }
    // A malformed file throws. A missing cur_path gives an empty string, which the name check
    // below refuses.
    const nlohmann::json document = nlohmann::json::parse(readWholeFile(config), nullptr, true, false);
    const std::wstring current = decodeUtf8(document.value("cur_path", std::string()));
    if (!isSingleFolderName(current)) throw std::runtime_error("launcher_config.json 中的 cur_path 无效");
    const fs::path version = root / pathFromWide(current);
    if (!isDirectory(scriptDirectoryOf(version))) {
        throw std::runtime_error("当前 Webcast Mate 版本路径不存在: " + pathText(version));
    }
    return version;
}

fs::path locateSpoutLibrary(const fs::path& installRoot) {
    const fs::path library = spoutLibraryPathOf(resolveWebcastVersionDirectory(installRoot));
    if (!isRegularFile(library)) {
        throw std::runtime_error("当前 Webcast Mate 版本缺少画面输出组件，请检查或重新安装 Webcast Mate");
    }
    return library;
}

std::optional<fs::path> installRootAboveImage(const fs::path& imagePath) {
    fs::path folder = imagePath.parent_path();
    for (int checked = 0; checked < kMaxFoldersAboveImage && !folder.empty(); ++checked) {
        if (isRegularFile(folder / kLauncherConfig)) return folder;
        const fs::path parent = folder.parent_path();
        if (parent == folder) break;
        folder = parent;
    }
    return std::nullopt;
}

DiscoverySources currentDiscoverySources() {
    DiscoverySources sources;
    try {
        for (const platform::ProcessEntry& entry : platform::listProcesses()) {
            if (!isWebcastMateProcessName(entry.imageName)) continue;
            // A process whose image path cannot be obtained is skipped rather than ending the
            // search.
            if (auto image = platform::processImagePath(entry.pid)) sources.processImages.push_back(*image);
        }
    } catch (const std::exception&) {
        // Without a process list the other sources still count.
    }
    // ProgramFiles(x86) comes before ProgramFiles, so the 32-bit location is tried first. A
    // variable that is unset or empty is skipped.
    for (const char* name : {"ProgramFiles(x86)", "ProgramFiles"}) {
        const auto value = platform::environmentVariable(name);
        if (value && !value->empty()) sources.programFolders.push_back(platform::pathFromUtf8(*value));
    }
#ifdef _WIN32
    sources.fixedPaths.push_back(fs::path(L"C:\\Program Files (x86)\\webcast_mate"));
#endif
    try {
        // If the drives cannot be listed, that source stays empty and the others still count.
        sources.fixedDriveRoots = platform::fixedDriveRoots();
    } catch (const std::exception&) {
    }
    return sources;
}

// The order is the order of trial: a root above a running process comes before any default
// location, and drive-wide guesses come last.
std::vector<fs::path> installRootCandidates(const DiscoverySources& sources) {
    std::vector<fs::path> candidates;
    for (const fs::path& image : sources.processImages) {
        if (auto root = installRootAboveImage(image)) candidates.push_back(*root);
    }
    for (const fs::path& folder : sources.programFolders) candidates.push_back(folder / "webcast_mate");
    for (const fs::path& path : sources.fixedPaths) candidates.push_back(path);
    for (const fs::path& drive : sources.fixedDriveRoots) {
        candidates.push_back(drive / "Program Files (x86)" / "webcast_mate");
        candidates.push_back(drive / "Program Files" / "webcast_mate");
        candidates.push_back(drive / "webcast_mate");
    }
    return candidates;
}

fs::path firstResolvingInstallRoot(const std::vector<fs::path>& candidates,
                                   const std::function<void(const fs::path&)>& resolve) {
    // Candidates are keyed by the exact native text of the normalized path, so two spellings that
    // normalize alike are tried only once.
    std::set<fs::path::string_type> tried;
    for (const fs::path& candidate : candidates) {
        const fs::path normalized = normalizePath(candidate);
        if (!tried.insert(normalized.native()).second) continue;
        try {
            resolve(normalized);
            return normalized;
        } catch (const std::exception&) {
            // Any failure of one candidate only moves on to the next.
        }
    }
    throw std::runtime_error("未自动找到 Webcast Mate；请手动选择包含 launcher_config.json 的 webcast_mate 根目录");
}

fs::path discoverWebcastInstallRoot() {
    // The resolved version folder is discarded; only whether resolving throws decides whether a
    // root is accepted.
    return firstResolvingInstallRoot(installRootCandidates(currentDiscoverySources()),
                                     [](const fs::path& root) { resolveWebcastVersionDirectory(root); });
}

fs::path discoverWebcastVersionDirectory() {
    return resolveWebcastVersionDirectory(discoverWebcastInstallRoot());
}

}  // namespace tovask::webcast4k
