#pragma once

// Processes are identified by process id together with creation time, never by
// the id alone: ids are reused.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel_objects.h"

namespace platform {

struct ProcessIdentity {
    uint32_t pid = 0;
    uint64_t creationTime = 0;  // FILETIME number; 0 when it could not be read
    bool operator==(const ProcessIdentity&) const = default;
};

struct LaunchRequest {
    std::filesystem::path program;
    std::vector<std::string> arguments;      // UTF-8, quoted with quoteArgument on Windows
    std::filesystem::path workingDirectory;  // empty: the program's folder
    // SW_HIDE + CREATE_NO_WINDOW. A hidden child has no console of its own to
    // share, so a Ctrl+C or a closed terminal of the caller never reaches it; on
    // Linux it starts in a session of its own for the same reason.
    bool hidden = true;
    // Without it the child's standard input, output and error are the null
    // device, as a launch without handle inheritance gives: a caller whose
    // output is captured (out=$(vantrel ...)) is not held open by the child.
    bool inheritStandardStreams = false;
};

class Process final : public Waitable {
public:
    Process() noexcept;
    Process(Process&&) noexcept;
    Process& operator=(Process&&) noexcept;
    ~Process() override;

    // CreateProcessW; throws SystemError("CreateProcess failed: <n>", n).
    static Process launch(const LaunchRequest& request);
    // ShellExecuteExW "runas". On Linux a plain launch; setting
    // VANTREL_TEST_ELEVATION=refuse makes it fail as a declined prompt does
    // (SystemError with err::kCancelled).
    static Process launchElevated(const LaunchRequest& request);
    // OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION).
    // Invalid when no such process is alive.
    static Process open(uint32_t pid);
    // The same, telling why an open failed: err::kInvalidParameter (87) only
    // when no such process runs; any other error (access denied) means the
    // process may well run.
    static Process open(uint32_t pid, uint32_t& openError);

    bool valid() const noexcept;
    explicit operator bool() const noexcept { return valid(); }
    void close() noexcept;

    uint32_t pid() const noexcept;
    uint64_t creationTime() const noexcept;  // read once at launch/open
    ProcessIdentity identity() const noexcept { return m_identity; }

    // Signaled once the process has ended.
    WaitStatus wait(uint32_t timeoutMs) const override;
    bool running() const;
    // Exit code once ended; nullopt while running or when the system cannot
    // tell (on Linux only children we launched report one).
    std::optional<uint32_t> exitCode() const;
    // TerminateProcess / SIGKILL.
    bool terminate(uint32_t exitCode = 1) const;
    void* nativeHandle() const noexcept override;

    struct Impl;
    friend void deleteBackendImpl(Impl* impl) noexcept;

private:
    BackendImplPtr<Impl> m_impl;
    ProcessIdentity m_identity;
};

uint32_t currentProcessId() noexcept;
// GetProcessTimes creation time of a live process; 0 when none or unreadable.
uint64_t processCreationTime(uint32_t pid) noexcept;
uint64_t currentProcessCreationTime() noexcept;
// True when a live process has this id and creation time.
bool isSameProcessAlive(const ProcessIdentity& identity) noexcept;
bool isProcessAlive(uint32_t pid) noexcept;
// User plus kernel processor time a live process has used so far, in
// nanoseconds (GetProcessTimes); nullopt when none runs or it cannot be read.
std::optional<uint64_t> processCpuTimeNs(uint32_t pid) noexcept;

struct ProcessEntry {
    uint32_t pid = 0;
    uint32_t parentPid = 0;
    std::string imageName;  // executable file name, e.g. "MediaSDK_Server.exe"
};

// Toolhelp32 snapshot. On Linux the image name comes from the executable path
// (/proc/<pid>/exe), not the 15-character comm, and a snapshot lists only the
// processes of the caller's object namespace (processes without one count as
// "default"), so side-by-side test runs never see each other's stand-ins.
// Throws SystemError when no snapshot can be taken or it cannot be walked
// (Process32FirstW or Process32NextW failing other than at its end): a list
// that may be incomplete is never returned. VANTREL_TEST_PROCESS_SNAPSHOT=fail
// makes the walk fail (on Windows Process32FirstW itself, given no room for an entry).
std::vector<ProcessEntry> listProcesses();
// Processes whose image name equals `imageName` without regard to ASCII case.
std::vector<ProcessEntry> findProcessesByImageName(std::string_view imageName);
// Full path of a live process's executable (QueryFullProcessImageNameW).
std::optional<std::filesystem::path> processImagePath(uint32_t pid);
// The running program's own path (GetModuleFileNameW); throws SystemError.
std::filesystem::path modulePath();

}  // namespace platform
