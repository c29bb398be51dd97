/*
 * Reads the virtual camera's registration from the 64-bit registry view and from the disk, then
 * turns those facts into one installation state and a list of usable instances.
 * readInstallationFacts gathers facts for each instance and folds every unexpected read failure
 * into a single probeError flag instead of throwing. evaluateInstallation depends only on those
 * facts, so hand-built facts can be passed to it. probeInstallation chains the two and maps any
 * exception to Unknown. The two text functions map each state to the user-facing status line and
 * guidance paragraph.
 */
#include "app/output/vcam_installation.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <variant>

#include "app/output/vcam_identifiers.h"
#include "platform/environment.h"
#include "platform/registry.h"
#include "platform/strings.h"

namespace tovask::vcam {
namespace {

using platform::RegistryHive;
using platform::RegistryView;

// ExpandEnvironmentStrings: %NAME% of a defined variable is replaced, anything else stays.
std::string expandEnvironment(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto open = text.find('%', i);
        if (open == std::string::npos) break;
        const auto close = text.find('%', open + 1);
        if (close == std::string::npos) break;
        // Text before the opening % is copied as is; for example, "a%X%b" with X set to "1" gives
        // "a1b".
        out.append(text, i, open - i);
        const std::string name = text.substr(open + 1, close - open - 1);
        // An empty name (from "%%") is never looked up, so it stays in the output with its %
        // signs.
        const auto value = name.empty() ? std::nullopt : platform::environmentVariable(name.c_str());
        if (value) {
            out += *value;
            i = close + 1;
        } else {
            out.append(text, open, close - open);
            i = close;  // the closing % may open the next name
        }
    }
    // Whatever follows the last pair, including an unmatched %, is copied unchanged.
    out.append(text, i, std::string::npos);
    return out;
}

struct StringRead {
    std::string text;
    bool found = false;
};

// A REG_SZ or REG_EXPAND_SZ (expanded) under HKEY_CLASSES_ROOT; the empty
// value name is the key's default value. Anything but found or missing is an error.
StringRead readClassesRootString(const std::string& subKey, std::string_view valueName, bool& probeError) {
    StringRead result;
    try {
        const auto value =
            platform::readRegistryValue(RegistryHive::ClassesRoot, subKey, valueName, RegistryView::Force64);
        // A missing value leaves found false and does not mark a probe error.
        if (!value) return result;
        if (const auto* text = std::get_if<std::string>(&*value)) {
            result.text = *text;
        } else if (const auto* expand = std::get_if<platform::RegistryExpandString>(&*value)) {
            result.text = expandEnvironment(expand->text);
        } else {
            probeError = true;  // a value of another type is not ours to read
            return result;
        }
        // Only the two string types reach this line, so found always comes with readable text.
        result.found = true;
    } catch (...) {
        probeError = true;
    }
    return result;
}

// A usable REG_DWORD mask, or none (with the probe error set unless it is just missing).
std::optional<uint32_t> readMask(std::string_view valueName, bool& probeError) {
    try {
        const auto value = platform::readRegistryValue(RegistryHive::LocalMachine, kCameraSettingsKey, valueName,
                                                       RegistryView::Force64);
        if (!value) return std::nullopt;
        // Only the low four bits are kept, one per instance; for example, 0x13 reads as 0x3, which
        // is instances 1 and 2.
        if (const auto* mask = std::get_if<uint32_t>(&*value)) return *mask & 0xFu;
        probeError = true;
    } catch (...) {
        probeError = true;
    }
    return std::nullopt;
}

bool serverFileExists(std::string serverPath, bool& probeError) {
    // The server path may be stored quoted, so one pair of surrounding quotes is removed before
    // the disk is checked.
    if (serverPath.size() >= 2 && serverPath.front() == '"' && serverPath.back() == '"') {
        serverPath = serverPath.substr(1, serverPath.size() - 2);
    }
    if (serverPath.empty()) return false;
    std::error_code ec;
    const auto status = std::filesystem::status(platform::pathFromUtf8(serverPath), ec);
    // not_found is checked before the error code because a missing path is not a probe error.
    if (status.type() == std::filesystem::file_type::not_found) return false;
    if (ec) {
        // Errors meaning that the path or one of its parents does not exist count as missing; any
        // other error marks the probe as failed.
        if (ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) probeError = true;
        return false;
    }
    // A directory or any other non-regular file at the path does not count as present.
    return status.type() == std::filesystem::file_type::regular;
}

}  // namespace

bool Installation::isInstanceUsable(int32_t instance) const {
    return std::find(usableInstances.begin(), usableInstances.end(), instance) != usableInstances.end();
}

InstallationFacts readInstallationFacts() noexcept {
    InstallationFacts facts;
    // A missing settings key is not an error; only an exception from the existence check is.
    try {
        facts.keyFound =
            platform::registryKeyExists(RegistryHive::LocalMachine, kCameraSettingsKey, RegistryView::Force64);
    } catch (...) {
        facts.probeError = true;
    }
    // Without the key, both masks keep their default of 15, so every instance counts as enabled
    // and visible.
    if (facts.keyFound) {
        const auto enabled = readMask("EnabledMask", facts.probeError);
        facts.enabledMask = enabled.value_or(15);
        // VisibleMask falls back to the enabled mask just read, not to 15.
        facts.visibleMask = readMask("VisibleMask", facts.probeError).value_or(facts.enabledMask);
    }
    for (std::size_t i = 0; i < kInstanceClassIds.size(); ++i) {
        const std::string_view classId = kInstanceClassIds[i];
        auto& instance = facts.instances[i];
        // The key's default value is the server path; when it is missing the text is empty, which
        // serverFileExists treats as absent.
        const auto server = readClassesRootString(serverKeyPath(classId), "", facts.probeError);
        instance.serverRegistered = server.found;
        instance.serverFilePresent = serverFileExists(server.text, facts.probeError);
        const auto device = readClassesRootString(deviceKeyPath(classId), "CLSID", facts.probeError);
        // The device entry counts only when its CLSID value names this same instance, compared
        // ignoring ASCII case.
        instance.deviceRegistered = device.found && platform::equalsIgnoreAsciiCase(device.text, classId);
    }
    return facts;
}

Installation evaluateInstallation(const InstallationFacts& facts) {
    Installation result;
    // The camera counts as present when the settings key or any server or device registration
    // exists, even if nothing is usable.
    bool present = facts.keyFound;
    bool anyComplete = false;
    bool anyCompleteSwitchedOn = false;
    for (int32_t n = 1; n <= 4; ++n) {
        const auto& instance = facts.instances[static_cast<std::size_t>(n - 1)];
        const uint32_t bit = 1u << (n - 1);
        present = present || instance.serverRegistered || instance.deviceRegistered;
        // Complete means registered with the server file on disk; device registration is needed
        // only for an instance to be usable.
        const bool complete = instance.serverRegistered && instance.serverFilePresent;
        const bool switchedOn = (facts.enabledMask & bit) && (facts.visibleMask & bit);
        anyComplete = anyComplete || complete;
        anyCompleteSwitchedOn = anyCompleteSwitchedOn || (complete && switchedOn);
        // Instances are pushed in ascending order 1 to 4, which keeps usableInstances sorted with
        // no repeats.
        if (complete && switchedOn && instance.deviceRegistered) result.usableInstances.push_back(n);
    }
    using State = Installation::State;
    // The order of these checks sets priority: a usable instance wins even over a probe error, and
    // a probe error hides the finer states below it. Example: instance 2 complete and
    // device-registered but EnabledMask 0x1 leaves anyCompleteSwitchedOn false, giving
    // NoInstanceEnabled.
    if (!result.usableInstances.empty()) {
        result.state = State::Available;
    } else if (facts.probeError) {
        result.state = State::Unknown;
    } else if (anyComplete && !anyCompleteSwitchedOn) {
        result.state = State::NoInstanceEnabled;
    } else if (present) {
        result.state = State::Incomplete;
    } else {
        result.state = State::NotInstalled;
    }
    return result;
}

Installation probeInstallation() noexcept {
    try {
        // readInstallationFacts catches its own failures; this catch covers anything
        // evaluateInstallation throws.
        return evaluateInstallation(readInstallationFacts());
    } catch (...) {
        return Installation{Installation::State::Unknown, {}};
    }
}

std::wstring installationStatusText(Installation::State state) {
    switch (state) {
        case Installation::State::Checking:
            return L"正在检测 Loomcam";
        case Installation::State::NotInstalled:
            return L"未安装 Loomcam";
        case Installation::State::Incomplete:
            return L"Loomcam 安装不完整";
        case Installation::State::NoInstanceEnabled:
            return L"Loomcam 实例未启用";
        case Installation::State::Unknown:
            return L"暂时无法检测 Loomcam";
        case Installation::State::Available:
            return L"已检测到 Loomcam";
    }
    // Reached only for a value outside the six enumerators, which gets the empty text.
    return {};
}

std::wstring installationGuidanceText(Installation::State state) {
    switch (state) {
        case Installation::State::Checking:
            return L"正在检查虚拟摄像机是否已安装。";
        case Installation::State::NotInstalled:
            return L"主画布输出需要安装 Loomcam。请前往官网查看安装说明，安装完成后点击“重新检测”。";
        case Installation::State::Incomplete:
            return L"未找到完整可用的 Loomcam 虚拟摄像机。请前往官网查看安装说明，修复安装后重新检测。";
        case Installation::State::NoInstanceEnabled:
            return L"请在 Loomcam 中启用并显示至少一个虚拟摄像机，再点击“重新检测”。";
        case Installation::State::Unknown:
            return L"暂时无法读取虚拟摄像机的安装状态，请稍后重新检测。";
        case Installation::State::Available:
            return L"已检测到可用的 Loomcam 虚拟摄像机。";
    }
    // Same empty fallback as the status text.
    return {};
}

}  // namespace tovask::vcam
