/*
 * Runs the one control command named by --control. First every path option is checked to stay
 * inside the per-user folder without links, then the command is chosen by name, and its outcome
 * goes as a JSON document to --result. Commands served by the recording side go through hooks, and
 * an empty hook fails with a not-available error. The two supervise commands return their own exit
 * codes and write no document on success.
 */
#include "app/output/control_dispatcher.h"

#include <exception>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "app/core/app_paths.h"
#include "app/core/json_files.h"
#include "app/output/media_sdk_pipe.h"
#include "app/output/media_service_probes.h"
#include "app/output/output_supervisor.h"
#include "app/output/spout_output_commands.h"
#include "platform/files.h"
#include "platform/kernel_objects.h"
#include "platform/strings.h"

namespace tovask {
namespace {

[[noreturn]] void notInThisBuild(const std::wstring& command) {
    throw std::runtime_error(controlWideToUtf8(command) + " is not available in this build");
}

nlohmann::json recoverNaming(const ControlArguments& arguments, const ControlCommandHooks& hooks) {
    if (!hooks.recoverUnfinishedNaming) notInThisBuild(L"recording-naming-recover");
    // The mutex exists while a segmented recording runs; recovering beside it would rename its files.
    bool existed = false;
    platform::Mutex recordingLock;
    try {
        recordingLock = platform::Mutex::create(kSegmentedRecordingMutexName, false, &existed);
    } catch (const std::exception&) {
    }
    // A failed create leaves the handle invalid, and that refuses just like an existing mutex.
    // Recovery therefore runs only while this call holds a fresh mutex, which lives until
    // recordingLock leaves scope at return.
    if (!recordingLock.valid() || existed) throw std::runtime_error("请先停止分段录制，再重试未完成的命名");
    const auto journalRoot = controlTextOption(arguments, L"--journal-root");
    if (!journalRoot) throw std::runtime_error("素材对应记录位置无效");
    const std::wstring warning = hooks.recoverUnfinishedNaming(*journalRoot);
    return {{"warning", controlWideToUtf8(warning)}};
}

// Strictly below means non-empty, not "." and not starting with ".."; e.g. "logs/a.json" passes,
// the base itself gives "." and a sibling gives "../x".
bool isStrictlyBelow(const std::filesystem::path& relative) {
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

// The control children run elevated and write where these options point, so a
// path is taken only inside the per-user folder and never through a link below
// it. The folder itself is resolved once: it may well sit behind a link (a home
// on another disk), which is the user's own setup, not an attack.
bool isPermittedControlPath(const std::filesystem::path& path) {
    if (!path.is_absolute()) return false;
    const std::filesystem::path named = appDataDirectory().lexically_normal();
    std::error_code ec;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(named, ec).lexically_normal();
    if (ec || resolved.empty()) return false;
    const std::filesystem::path normal = path.lexically_normal();
    std::filesystem::path relative = normal.lexically_relative(named);
    // The path is tried against the folder as named and then against its resolved form, so either
    // spelling is accepted; the link walk below always starts from the resolved folder.
    if (!isStrictlyBelow(relative)) relative = normal.lexically_relative(resolved);
    if (!isStrictlyBelow(relative)) return false;
    std::filesystem::path walk = resolved;
    // Every component below the folder is tested in turn, so a link at any depth refuses the path,
    // not only one at the last part.
    for (const auto& part : relative) {
        walk /= part;
        if (platform::isLinkOrReparsePoint(walk)) return false;
    }
    return true;
}

constexpr std::wstring_view kPathOptions[] = {L"--status", L"--result", L"--backup", L"--journal-root"};

// The first path option that is not permitted, as "<option> <path>" in UTF-8.
std::optional<std::string> refusedControlPath(const ControlArguments& arguments) {
    for (std::wstring_view option : kPathOptions) {
        const auto value = controlTextOption(arguments, option);
        if (!value) continue;
        const std::string text = controlWideToUtf8(*value);
        if (!isPermittedControlPath(platform::pathFromUtf8(text))) return controlWideToUtf8(option) + " " + text;
    }
    return std::nullopt;
}

}  // namespace

int dispatchControlCommand(const ControlArguments& arguments, const ControlCommandHooks& hooks) {
    const auto resultPath = controlTextOption(arguments, L"--result");
    std::optional<std::string> refusedPath;
    try {
        // A conversion failure while checking counts as a refusal too, with its message standing
        // in for the path text.
        refusedPath = refusedControlPath(arguments);
    } catch (const std::exception& error) {
        refusedPath = error.what();
    }
    // With a refused path, the error is reported only if --result itself is permitted; otherwise
    // the call returns 1 and writes nothing anywhere.
    if (refusedPath && resultPath) {
        bool resultPermitted = false;
        try {
            resultPermitted = isPermittedControlPath(platform::pathFromUtf8(controlWideToUtf8(*resultPath)));
        } catch (const std::exception&) {
        }
        if (!resultPermitted) return 1;  // nowhere to report to
    }
    nlohmann::json result = nullptr;
    int exitCode = 0;
    const std::wstring command = controlTextOption(arguments, L"--control").value_or(std::wstring());
    try {
        if (refusedPath)
            throw std::runtime_error("Control path outside the per-user folder or through a link: " + *refusedPath);
        // These two return before the result document is built, so a success writes nothing to
        // --result; an exception from them still reaches the catch below and is reported as a
        // failure.
        if (command == L"supervise") return runOutputSupervisor(arguments);
        if (command == L"recording-supervise") {
            if (!hooks.runSegmentedRecording) notInThisBuild(command);
            return hooks.runSegmentedRecording(arguments);
        }
        nlohmann::json data;
        if (command == L"recording-naming-recover") {
            data = recoverNaming(arguments, hooks);
        } else if (command == L"probe") {
            data = runVideoParameterProbe();
        } else if (command == L"recording-probe") {
            data = runRecordingProbe();
        } else if (command == L"start") {
            data = runNativeSpoutStart(arguments);
        } else if (command == L"stop") {
            data = runNativeSpoutStop(arguments);
        } else {
            throw std::runtime_error("Unknown --control command");
        }
        result = {{"data", std::move(data)}, {"ok", true}};
    } catch (const std::exception& error) {
        result = {{"error", error.what()}, {"ok", false}};
        exitCode = 1;
    }
    // A failed write replaces the command's exit code with 2, even after a successful command.
    if (resultPath) {
        try {
            writeJsonFile(platform::pathFromUtf8(controlWideToUtf8(*resultPath)), result);
        } catch (const std::exception&) {
            return 2;
        }
    }
    return exitCode;
}

}  // namespace tovask
