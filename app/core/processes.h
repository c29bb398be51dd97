#pragma once

// How vantrel starts its children, identifies processes (id plus creation
// time) and names one operation.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace tovask {

// A launched child. The handle closes when the record is destroyed.
struct StartedProcess {
    platform::Process process;
    uint32_t processId = 0;
    uint64_t creationTime = 0;  // 0 when it could not be read

    platform::ProcessIdentity identity() const { return {processId, creationTime}; }
};

// The one quoting rule of every command line: the form CommandLineToArgvW
// splits back into exactly `argument`. Every argument is quoted, an empty one too.
std::wstring quoteArgument(std::wstring_view argument);
std::wstring buildCommandLine(const std::filesystem::path& program, const std::vector<std::wstring>& arguments);

// Creation time of a live process, 0 when none or unreadable.
uint64_t processCreationTime(uint32_t pid) noexcept;

// A hidden console child, not elevated, started in the program's folder.
// Throws std::runtime_error("CreateProcess failed: <n>").
StartedProcess startProcess(const std::filesystem::path& program, const std::vector<std::wstring>& arguments);
// The running program itself, elevated and hidden. Any refusal throws
// std::runtime_error("未获得所需的系统权限，操作已取消").
StartedProcess launchElevated(const std::vector<std::wstring>& arguments);
// launchElevated, then waits for the child's exit code. Throws
// "Child process timed out" (the child keeps running) or "GetExitCodeProcess failed".
uint32_t runElevatedAndWait(const std::vector<std::wstring>& arguments, uint32_t timeoutMs);

// Whether a process with this image name runs (ASCII case ignored); false when
// the process list cannot be read.
bool isProcessRunning(std::wstring_view imageName);
// Whether any of Webcast Mate's processes runs; true when the process list
// cannot be read, so that a blind check never lets an action through.
bool isWebcastMateRunning();

// 16 upper-case hexadecimal characters from a fresh GUID.
std::wstring newOperationId();

}  // namespace tovask
