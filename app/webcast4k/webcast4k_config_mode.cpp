/*
 * Runs one enable or restore request given as command-line options and reports the outcome as
 * JSON. runWebcast4KConfig first vets the optional "--result" path, then calls runOperation and
 * writes its result. runOperation parses the options and resolves the version folder, either from
 * the install root or from the version folder given directly. It then runs enable4KCanvas or
 * restore4KCanvas and inspects the folder afterwards to report the counts. The exit code is 0 on
 * success, 1 when the operation threw, and 2 when the result file is refused or cannot be written.
 */
#include "app/webcast4k/webcast4k_config_mode.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "app/webcast4k/canvas_4k_change.h"
#include "app/webcast4k/file_primitives.h"
#include "app/webcast4k/inspection.h"
#include "app/webcast4k/installation_discovery.h"

namespace tovask::webcast4k {
namespace fs = std::filesystem;

namespace {

// The value after the first occurrence that has one.
std::optional<std::wstring> optionValue(const std::vector<std::wstring>& arguments, std::wstring_view name) {
    // Writing i + 1 < size avoids underflow for an empty list. An option given last has no value
    // and is ignored, and a value is taken as is even if it looks like an option name.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == name) return arguments[i + 1];
    }
    return std::nullopt;
}

nlohmann::json runOperation(const std::vector<std::wstring>& arguments, const RunningCheck& running) {
    const auto operation = optionValue(arguments, L"--webcast-4k-config");
    const auto installRootValue = optionValue(arguments, L"--webcast-install-root");
    const auto versionValue = optionValue(arguments, L"--webcast-root");
    const auto backupValue = optionValue(arguments, L"--backup-root");
    // The operation and the backup root are always required, along with at least one of the
    // install root and the version folder.
    if (!operation || !backupValue || (!installRootValue && !versionValue)) {
        throw std::runtime_error("缺少 4K 配置执行参数");
    }

    // Normalizing resolves links, so the given paths are checked as given first.
    fs::path installRoot;
    fs::path version;
    // When both an install root and a version folder are given, the install root wins.
    if (installRootValue) {
        const fs::path given = pathFromWide(*installRootValue);
        refuseRedirectedPath(given);
        if (!given.empty()) installRoot = normalizePath(given);
        version = resolveWebcastVersionDirectory(installRoot);
    } else {
        const fs::path given = pathFromWide(*versionValue);
        refuseRedirectedPath(given);
        version = normalizePath(given);
    }
    const fs::path backupRoot = pathFromWide(*backupValue);
    refuseRedirectedPath(backupRoot);

    std::string message;
    if (*operation == L"enable") {
        enable4KCanvas(version, backupRoot, running);
        message = "本地 4K 画布选项已启用；请重新打开 Webcast Mate 后在画布设置中选择 4K。";
    } else if (*operation == L"restore") {
        restore4KCanvas(version, backupRoot, running);
        message = "已从逐文件原始备份恢复官方分辨率选项。";
    } else {
        throw std::runtime_error("未知的 4K 配置操作");
    }
    // The inspection runs after the operation, so the counts describe the files as they are on
    // disk now.
    const Inspection inspection = inspectVersionDirectory(version);
    return {
        {"message", message},
        {"operation", encodeUtf8(*operation)},
        {"patchedFiles", inspection.patchedFiles},
        {"presetFiles", inspection.presetFiles},
        {"success", true},
        {"webcastInstallRoot", installRoot.empty() ? std::string() : encodeUtf8(pathWide(installRoot))},
        {"webcastRoot", encodeUtf8(pathWide(normalizePath(version)))},
    };
}

}  // namespace

int runWebcast4KConfig(const std::vector<std::wstring>& arguments) {
    return runWebcast4KConfig(arguments, tovask::isWebcastMateRunning);
}

int runWebcast4KConfig(const std::vector<std::wstring>& arguments, const RunningCheck& running) {
    const auto resultValue = optionValue(arguments, L"--result");
    std::optional<fs::path> resultPath;
    if (resultValue) {
        // A result that could not be written is refused before anything changes.
        try {
            resultPath = pathFromWide(*resultValue);
            refuseRedirectedPath(*resultPath);
            refuseLink(jsonTemporaryPath(*resultPath));
            std::error_code ec;
            const fs::file_status status = fs::symlink_status(*resultPath, ec);
            // symlink_status makes a link count as a non-regular file, so a link, like a folder,
            // is refused. A status error is not rethrown; the status then reads as absent and the
            // path is accepted.
            if (fs::exists(status) && !fs::is_regular_file(status)) return 2;
        } catch (...) {
            return 2;
        }
    }

    nlohmann::json result;
    int exitCode = 0;
    try {
        // Only std::exception is caught here.
        result = runOperation(arguments, running);
    } catch (const std::exception& error) {
        // Library messages may quote raw file bytes; the result must stay valid UTF-8.
        result = {{"error", encodeUtf8(decodeUtf8(error.what()))}, {"success", false}};
        exitCode = 1;
    }
    if (resultPath) {
        try {
            // The path is checked again because the operation ran in between.
            refuseRedirectedPath(*resultPath);
            writeJsonAtomically(*resultPath, result);
        } catch (...) {
            // A failed write turns even a successful operation into exit code 2.
            exitCode = 2;
        }
    }
    return exitCode;
}

}  // namespace tovask::webcast4k
