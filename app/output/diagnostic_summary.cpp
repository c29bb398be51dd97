/*
 * Builds a plain-text diagnostic summary from the settings, the output session record, the
 * publisher and supervisor status files, the registry and system queries, then replaces the target
 * file in one step. writeUserDiagnosticSummary gathers the session facts and appends the computer
 * block from describeUserEnvironment. That block needs the media service's version folder, taken
 * from a running service process or else from the configured or discovered installation. Free
 * texts pass through sanitizeSummaryText. openUserDiagnosticSummaryAsync runs the whole write on a
 * detached thread, guarded by a process-wide flag so only one summary is built at a time.
 */
#include "app/output/diagnostic_summary.h"

#include <atomic>
#include <optional>
#include <thread>

#include "app/core/app_paths.h"
#include "app/core/app_settings.h"
#include "app/core/auto_start.h"
#include "app/core/json_files.h"
#include "app/core/output_state_texts.h"
#include "app/core/processes.h"
#include "app/core/text.h"
#include "app/core/user_events.h"
#include "app/output/output_session.h"
#include "app/recording/naming/naming_config.h"
#include "app/webcast4k/installation_discovery.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/system_info.h"

namespace tovask {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kWindowsVersionKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr std::string_view kCameraKey = "SOFTWARE\\Tovask\\Loomcam";
constexpr std::size_t kSummaryTextLimit = 160;

// Set while a background summary runs; openUserDiagnosticSummaryAsync tests it with exchange, so a
// second request returns at once until the thread clears it.
std::atomic<bool> gSummaryRunning{false};

std::string utf8(const std::wstring& text) {
    return wideToUtf8(text);
}

std::string versionText(const std::array<uint16_t, 4>& parts) {
    return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]) + "." +
           std::to_string(parts[3]);
}

// Goes through wide text so the control-character and length rules count characters, not bytes;
// invalid UTF-8 comes out as the fixed fallback text.
std::string cleaned(std::string_view utf8Text) {
    return utf8(sanitizeSummaryText(utf8ToWide(utf8Text)));
}

// The version folder above a running media service: the first folder holding
// "resources/app", at most 10 folders from the executable's own.
std::optional<fs::path> versionFolderOfRunningService() {
    std::vector<platform::ProcessEntry> services;
    try {
        // A failed process enumeration is treated like no running service, so the caller falls
        // back to the installation settings.
        services = platform::findProcessesByImageName("MediaSDK_Server.exe");
    } catch (const std::exception&) {
        return std::nullopt;
    }
    for (const auto& service : services) {
        const auto image = platform::processImagePath(service.pid);
        if (!image) continue;
        fs::path folder = image->parent_path();
        // Climbs at most 10 folders and stops at the root, where parent_path returns the same
        // path; e.g. for an executable in root/v1/bin, the second step checks root/v1 and returns
        // it if it holds resources/app.
        for (int i = 0; i < 10 && !folder.empty(); ++i) {
            std::error_code ec;
            if (fs::is_directory(folder / "resources" / "app", ec)) return folder;
            const fs::path parent = folder.parent_path();
            if (parent == folder) break;
            folder = parent;
        }
    }
    return std::nullopt;
}

// A running service's folder comes first, then the configured install root, then discovery. A
// configured root that fails to resolve also falls back to discovery, and a failed discovery
// throws to the caller.
fs::path findVersionFolder(const AppSettings& settings) {
    if (auto found = versionFolderOfRunningService()) return *found;
    try {
        if (!settings.webcastInstallRoot.empty()) {
            return webcast4k::resolveWebcastVersionDirectory(fs::path(settings.webcastInstallRoot));
        }
        return webcast4k::discoverWebcastVersionDirectory();
    } catch (const std::exception&) {
        return webcast4k::discoverWebcastVersionDirectory();
    }
}

std::string outputStatusText(bool live, const std::optional<nlohmann::json>& publisher,
                             const std::optional<nlohmann::json>& supervisor) {
    // The text starts from whether the session is live and is refined only while live. The
    // supervisor's waiting state sets one text, and a publisher's occupied or mode-mismatch state
    // overrides it because it is checked later.
    std::string text = live ? "运行中" : "未运行";
    if (live && supervisor && supervisor->is_object() &&
        supervisor->value("state", std::string()) == "waiting-for-webcast") {
        text = "等待 Webcast Mate";
    }
    if (live && publisher && publisher->is_object()) {
        const std::string state = publisher->value("state", std::string());
        if (state == "instance-occupied") text = "Loomcam 实例被占用";
        if (state == "consumer-mode-mismatch" || state == "online-consumer-mode-mismatch") {
            text = "输出已启动，使用画面的应用需要重新打开摄像机";
        }
    }
    return text;
}

int32_t numberOr0(const nlohmann::json& document, const char* key) {
    return jsonIntegerMember<int32_t>(document, key).value_or(0);
}

}  // namespace

fs::path defaultDiagnosticSummaryPath() {
    return appDataDirectory() / L"user-diagnostic-summary.txt";
}

std::wstring sanitizeSummaryText(std::wstring_view text) {
    // Cuts first and replaces after, so the limit counts characters of the original text; e.g. a
    // 200-character name keeps its first 160, with any tabs or newlines among them turned into
    // blanks.
    std::wstring out(text.substr(0, kSummaryTextLimit));
    for (wchar_t& c : out) {
        if (c < 32 || c == 127) c = L' ';
    }
    return out;
}

std::wstring readWindowsVersionValue(std::string_view name) {
    try {
        const auto value = platform::readRegistryValue(platform::RegistryHive::LocalMachine, kWindowsVersionKey, name,
                                                       platform::RegistryView::Force64);
        if (!value || !std::holds_alternative<std::string>(*value)) return {};
        std::wstring text = utf8ToWide(std::get<std::string>(*value));
        if (text.size() > 255) text.resize(255);  // what a 512-byte buffer holds
        return sanitizeSummaryText(text);
    } catch (...) {
        return {};
    }
}

std::wstring fileVersionText(const fs::path& path) {
    std::error_code ec;
    // A missing file and a file without version information give distinct texts, so the summary
    // shows which of the two happened.
    if (!fs::is_regular_file(path, ec)) return L"未找到组件";
    const auto version = platform::fileVersion(path);
    if (!version) return L"文件未提供版本号";
    return utf8ToWide(versionText(*version));
}

std::wstring describeUserEnvironment(const fs::path& versionDirectory) {
    std::string out = "\r\n用户环境\r\n";
    auto line = [&out](std::string_view text, std::string_view value = {}) {
        out.append(text).append(value).append("\r\n");
    };

    if (const auto os = platform::osVersion()) {
        uint32_t revision = 0;
        try {
            const auto ubr = platform::readRegistryValue(platform::RegistryHive::LocalMachine, kWindowsVersionKey,
                                                         "UBR", platform::RegistryView::Force64);
            // The update revision is optional; an absent, non-DWORD or unreadable value leaves 0
            // as the fourth version part.
            if (ubr && std::holds_alternative<uint32_t>(*ubr)) revision = std::get<uint32_t>(*ubr);
        } catch (...) {
        }
        // Build 22000 and above is labelled Windows 11 and anything lower Windows 10; e.g.
        // 10.0.22631 reads as Windows 11.
        line(std::string(os->build >= 22000 ? "Windows 11" : "Windows 10") + "：" +
             utf8(readWindowsVersionValue("EditionID")) + " / " + utf8(readWindowsVersionValue("DisplayVersion")) +
             " / " + std::to_string(os->major) + "." + std::to_string(os->minor) + "." + std::to_string(os->build) +
             "." + std::to_string(revision));
    } else {
        line("Windows 版本：无法读取");
    }
    const platform::Architecture architecture = platform::nativeArchitecture();
    line(std::string("系统架构：") +
         (architecture == platform::Architecture::X64     ? "x64"
          : architecture == platform::Architecture::Arm64 ? "ARM64"
                                                          : "x86") +
         "；应用架构：x64");
    line("逻辑处理器：" + std::to_string(platform::logicalProcessorCount()));
    if (const auto memory = platform::memoryStatus()) {
        // Shifting right by 20 turns bytes into whole MiB, rounding down; e.g. 17179869184 bytes
        // gives 16384 MiB.
        line("内存：总计 " + std::to_string(memory->totalPhysical >> 20) + " MiB / 当前可用 " +
             std::to_string(memory->availablePhysical >> 20) + " MiB");
    }
    // 96 DPI counts as 100 percent, so e.g. 144 DPI gives 150%; integer division rounds down.
    line("系统显示缩放：" + std::to_string(platform::systemDpi() * 100 / 96) + "%");
    if (const auto zone = platform::timeZoneKeyName()) line("系统时区：" + cleaned(*zone));

    const auto adapters = platform::graphicsAdapters();
    int written = 0;
    if (adapters) {
        for (const auto& adapter : *adapters) {
            // Software adapters and adapters without a description are skipped without taking a
            // number, so the numbering counts only the listed cards.
            if (adapter.software || adapter.description.empty()) continue;
            std::string text = "显卡 " + std::to_string(++written) + "：" + cleaned(adapter.description) +
                               " / 专用显存 " + std::to_string(adapter.dedicatedVideoMemory >> 20) + " MiB";
            text += adapter.driverVersion ? " / 驱动 " + versionText(*adapter.driverVersion) : " / 驱动版本无法读取";
            line(text);
        }
    }
    // Also written when the adapter query fails, not only when every adapter was skipped.
    if (written == 0) line("显卡：无法读取");

    line("Webcast Mate 版本：" + cleaned(platform::pathToUtf8(versionDirectory.filename())));
    const fs::path lib =
        versionDirectory / "resources" / "app" / "app.content" / "node_modules" / "@vevevi" / "mediasdk-client" / "lib";
    const std::pair<const char*, const char*> components[] = {
        {"MediaSDK_Server.exe", "Webcast Mate SDK（MediaSDK 服务组件）："},
        {"MediaSDK.dll", "Webcast Mate SDK（MediaSDK）："},
        {"PipeSDK.dll", "Webcast Mate SDK（PipeSDK）："},
        {"PipeSDK2.dll", "Webcast Mate SDK（PipeSDK2）："},
    };
    for (const auto& [file, label] : components) line(label + utf8(fileVersionText(lib / file)));

    uint32_t instances = 0;
    try {
        const auto count = platform::readRegistryValue(platform::RegistryHive::LocalMachine, kCameraKey,
                                                       "InstanceCount", platform::RegistryView::Force64);
        // A count above 4, or a value of another type, is ignored and reported as 0 configured
        // instances.
        if (count && std::holds_alternative<uint32_t>(*count) && std::get<uint32_t>(*count) <= 4) {
            instances = std::get<uint32_t>(*count);
        }
    } catch (...) {
    }
    line("Loomcam 已配置实例：" + std::to_string(instances) + "（注册表记录）");
    line("诊断范围：仅本地环境与功能状态，不上传信息，不采集账号、凭据或内部调用明细。");
    return utf8ToWide(out);
}

bool writeUserDiagnosticSummary(const fs::path& path) {
    fs::create_directories(appDataDirectory());
    const AppSettings settings = loadSettings();
    nlohmann::json record = nlohmann::json::object();
    const bool live = isOutputSessionLive(&record);
    const auto publisher = tryReadJsonFile(publisherStatusPath());
    const auto supervisor = tryReadJsonFile(supervisorStatusPath());

    int64_t instance = settings.instance;
    // A live session's recorded instance replaces the configured one; a record without that member
    // keeps the setting.
    if (live) instance = jsonIntegerMember<int64_t>(record, "instance").value_or(instance);
    // Canvas numbers come from the publisher status under width/height when that file is readable,
    // and otherwise from the session record under outputWidth/outputHeight; fps has the same name
    // in both.
    const nlohmann::json& canvasSource = publisher ? *publisher : record;
    const int32_t width = numberOr0(canvasSource, publisher ? "width" : "outputWidth");
    const int32_t height = numberOr0(canvasSource, publisher ? "height" : "outputHeight");
    const int32_t fps = numberOr0(canvasSource, "fps");

    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    // Built whole and then replaced at once: a summary that fails half-way
    // leaves the user's file as it was.
    std::string out = "\xEF\xBB\xBF";
    auto line = [&out](std::string_view text, std::string_view value = {}) {
        out.append(text).append(value).append("\r\n");
    };
    line("Vantrel 用户诊断摘要");
    line("");
    line("生成时间：" + localTimeStamp());
    line("Webcast Mate：", isProcessRunning(L"MediaSDK_Server.exe") ? "已打开" : "未打开");
    line("主画布输出：" + outputStatusText(live, publisher, supervisor));
    line("Windows 登录自启动：", isAutoStartEnabled() ? "开启" : "关闭");
    line("主画布启动方式：", settings.vcamFollowWebcast ? "跟随 Webcast Mate" : "手动");
    line("离线等待超时：" + std::to_string(settings.offlineTimeoutSeconds) + " 秒（0 表示不限时）");
    line("分段时长：" + std::to_string(settings.recordingIntervalMinutes) + " 分钟");
    line("自定义素材命名：", materials::namingEnabled(settings.recordingNaming) ? "开启" : "关闭");
    line("输出实例：Loomcam " + std::to_string(instance));
    const std::wstring canvas = outputParameterText(width, height, fps);
    line(canvas.empty() ? std::string("当前画布：尚未读取") : "当前画布：" + utf8(canvas));
    line("调试模式：关闭");
    // Finding the version folder can throw; that escapes before the replace, so the target file is
    // left untouched.
    out += utf8(describeUserEnvironment(findVersionFolder(settings)));
    try {
        platform::replaceFileContents(path, out);
    } catch (const platform::ReplaceFileError&) {
        return false;
    }
    return true;
}

void openUserDiagnosticSummaryAsync(std::function<void(const fs::path&)> open) {
    // exchange returns the old flag, so only the caller that moves it from false to true starts a
    // thread.
    if (gSummaryRunning.exchange(true)) return;
    try {
        std::thread([open = std::move(open)] {
            try {
                const fs::path path = defaultDiagnosticSummaryPath();
                if (writeUserDiagnosticSummary(path) && open) open(path);
            } catch (...) {
            }
            // Cleared only after the write and the open call, so a request made while the viewer
            // is being launched is still dropped.
            gSummaryRunning = false;
        }).detach();
    } catch (...) {
        // If the thread cannot be created, the flag is released before rethrowing; otherwise every
        // later request would be dropped.
        gSummaryRunning = false;
        throw;
    }
}

}  // namespace tovask
