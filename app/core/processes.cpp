/*
 * Wraps platform process calls in the program's wide-string interface and fixed error texts. It
 * launches hidden children, normal or elevated, checks for running images and makes operation ids.
 * Strings are converted to and from UTF-8 at each platform boundary. Every launched process
 * becomes a StartedProcess that owns it and records its id and creation time.
 */
#include "app/core/processes.h"

#include <array>
#include <stdexcept>

#include "app/core/app_paths.h"
#include "app/core/text.h"
#include "platform/environment.h"
#include "platform/guid.h"
#include "platform/strings.h"

namespace tovask {
namespace {

StartedProcess record(platform::Process process) {
    StartedProcess started;
    started.processId = process.pid();
    // Id and creation time are read before the process is moved into the record.
    started.creationTime = process.creationTime();
    started.process = std::move(process);
    return started;
}

// Any one of these image names counts as Webcast Mate running.
constexpr std::array<std::string_view, 3> kWebcastMateImages = {"Webcast Mate.exe", "MediaSDK_Server.exe",
                                                                "webcast_mate.exe"};

}  // namespace

std::wstring quoteArgument(std::wstring_view argument) {
    return utf8ToWide(platform::quoteArgument(wideToUtf8(argument)));
}

std::wstring buildCommandLine(const std::filesystem::path& program, const std::vector<std::wstring>& arguments) {
    return utf8ToWide(platform::buildCommandLine(program, wideToUtf8(arguments)));
}

uint64_t processCreationTime(uint32_t pid) noexcept {
    return platform::processCreationTime(pid);
}

StartedProcess startProcess(const std::filesystem::path& program, const std::vector<std::wstring>& arguments) {
    platform::LaunchRequest request;
    request.program = program;
    request.arguments = wideToUtf8(arguments);
    request.workingDirectory = program.parent_path();
    request.hidden = true;
    return record(platform::Process::launch(request));
}

StartedProcess launchElevated(const std::vector<std::wstring>& arguments) {
    platform::LaunchRequest request;
    request.program = modulePath();
    // A test program that hosts the window hands the elevated modes to the real program.
    if (const auto program = platform::testSwitch("VANTREL_TEST_ELEVATED_PROGRAM"))
        request.program = platform::pathFromUtf8(*program);
    request.arguments = wideToUtf8(arguments);
    request.workingDirectory = request.program.parent_path();
    request.hidden = true;
    try {
        return record(platform::Process::launchElevated(request));
    } catch (const std::exception&) {
        throw std::runtime_error("未获得所需的系统权限，操作已取消");
    }
}

uint32_t runElevatedAndWait(const std::vector<std::wstring>& arguments, uint32_t timeoutMs) {
    StartedProcess child = launchElevated(arguments);
    // A timeout or a failed wait both throw; the elevated child is not stopped, and its handle
    // closes when child goes out of scope.
    if (child.process.wait(timeoutMs) != platform::WaitStatus::Signaled) {
        throw std::runtime_error("Child process timed out");
    }
    // exitCode gives no value when the code cannot be read.
    const auto code = child.process.exitCode();
    if (!code) throw std::runtime_error("GetExitCodeProcess failed");
    return *code;
}

bool isProcessRunning(std::wstring_view imageName) {
    try {
        return !platform::findProcessesByImageName(wideToUtf8(imageName)).empty();
    } catch (const std::exception&) {
        return false;
    }
}

bool isWebcastMateRunning() {
    std::vector<platform::ProcessEntry> processes;
    try {
        processes = platform::listProcesses();
    } catch (const std::exception&) {
        return true;
    }
    for (const auto& entry : processes) {
        for (std::string_view image : kWebcastMateImages) {
            if (platform::equalsIgnoreAsciiCase(entry.imageName, image)) return true;
        }
    }
    return false;
}

std::wstring newOperationId() {
    platform::Guid guid;
    try {
        guid = platform::newGuid();
    } catch (const std::exception&) {
        throw std::runtime_error("CoCreateGuid failed");
    }
    const std::string text = platform::guidToString(guid);
    std::wstring id;
    // Drops braces and hyphens and keeps the first 16 characters: "{0123ABCD-4567-89EF-...}" gives
    // 0123ABCD456789EF.
    for (char c : text) {
        if (c == '{' || c == '}' || c == '-') continue;
        id.push_back(static_cast<wchar_t>(c));
        if (id.size() == 16) break;
    }
    // Shorter only when the platform's GUID text has fewer than 16 hexadecimal characters.
    if (id.size() != 16) throw std::runtime_error("无法建立本次操作标识，请重试");
    return id;
}

}  // namespace tovask
