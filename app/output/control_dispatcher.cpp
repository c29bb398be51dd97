#include "app/output/control_dispatcher.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/core/json_files.h"
#include "app/output/media_sdk_pipe.h"
#include "app/output/media_service_probes.h"
#include "app/output/output_supervisor.h"
#include "app/output/spout_output_commands.h"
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
    if (!recordingLock.valid() || existed) throw std::runtime_error("请先停止分段录制，再重试未完成的命名");
    const auto journalRoot = controlTextOption(arguments, L"--journal-root");
    if (!journalRoot) throw std::runtime_error("素材对应记录位置无效");
    const std::wstring warning = hooks.recoverUnfinishedNaming(*journalRoot);
    return {{"warning", controlWideToUtf8(warning)}};
}

}  // namespace

int dispatchControlCommand(const ControlArguments& arguments, const ControlCommandHooks& hooks) {
    const auto resultPath = controlTextOption(arguments, L"--result");
    nlohmann::json result = nullptr;
    int exitCode = 0;
    const std::wstring command = controlTextOption(arguments, L"--control").value_or(std::wstring());
    try {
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
