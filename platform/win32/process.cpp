/*
 * Starts, opens and inspects processes through Win32 handles. launch, launchElevated and open each
 * fill a Process with a handle kept in its Impl and an identity made of the process ID and its
 * creation time. A Process with no Impl stands for no process, and its methods then answer false,
 * null, nothing or Failed. The free functions open a short-lived handle through openLive, which
 * gives back nothing for a process that has already ended, so liveness checks and queries agree.
 * Pairing the ID with the creation time lets callers tell a process apart from a later one that
 * reuses the same ID.
 */
#include "platform/process.h"

#include <windows.h>
// after windows.h, which they rely on
#include <shellapi.h>
#include <tlhelp32.h>

#include "platform/environment.h"
#include "platform/strings.h"
#include "platform/win32/win32_util.h"

namespace platform {
namespace {

using win32::UniqueHandle;

// Turns the FILETIME into a single number, or gives 0 when the times can't be read; together with
// the ID it forms a process identity.
uint64_t creationTimeOf(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return win32::fileTimeValue(created);
}

// Waits with a zero timeout. A process handle becomes signalled once the process exits, so any
// result but a timeout counts as ended, a failed wait included.
bool hasEnded(HANDLE process) {
    return ::WaitForSingleObject(process, 0) != WAIT_TIMEOUT;
}

// A live process opened for waiting and querying (and ending, where allowed).
// `error` is ERROR_INVALID_PARAMETER when no such process runs (an ended one
// still held open by someone counts as none), else OpenProcess's own error.
UniqueHandle openLive(uint32_t pid, DWORD& error) {
    error = ERROR_INVALID_PARAMETER;
    if (pid == 0) return {};
    // Asks for termination rights first and retries without them where that is refused, so waiting
    // and querying still work; a handle from the second try makes terminate fail.
    HANDLE h = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, pid);
    if (!h) h = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!h) {
        error = ::GetLastError();
        return {};
    }
    UniqueHandle handle(h);
    // This check comes after opening because OpenProcess still succeeds for such a process;
    // returning the reset handle leaves error as set above.
    if (hasEnded(handle.get())) {
        handle.reset();
        return handle;
    }
    error = ERROR_SUCCESS;
    return handle;
}

// For callers that only need to know whether a live handle came back.
UniqueHandle openLive(uint32_t pid) {
    DWORD ignored = 0;
    return openLive(pid, ignored);
}

// An empty working directory falls back to the program's folder: for C:\tools\app.exe the child
// starts in C:\tools.
std::wstring workingDirectoryFor(const LaunchRequest& request, const std::filesystem::path& program) {
    const auto folder = request.workingDirectory.empty() ? program.parent_path() : request.workingDirectory;
    return folder.wstring();
}

}  // namespace

// Holds the handle a Process works through; a Process whose m_impl is null stands for no process.
struct Process::Impl {
    UniqueHandle handle;
};

// Deletes an Impl at a point where its complete type is visible.
void deleteBackendImpl(Process::Impl* impl) noexcept {
    delete impl;
}

// A program path that can't be made absolute is reported as file-not-found before CreateProcess is
// tried; the absolute path is both the application name and the start of the command line.
Process Process::launch(const LaunchRequest& request) {
    std::error_code ec;
    const auto program = std::filesystem::absolute(request.program, ec);
    if (ec) win32::throwCode("CreateProcess failed", err::kFileNotFound);
    // CreateProcessW may write into the command line buffer, so it is kept in a mutable string.
    std::wstring commandLine = win32::wide(buildCommandLine(program, request.arguments));
    const std::wstring application = program.wstring();
    const std::wstring folder = workingDirectoryFor(request, program);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // A hidden launch asks for the first window to stay hidden and, through CREATE_NO_WINDOW
    // below, keeps a console program from getting a console window.
    if (request.hidden) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
    }
    // The child gets this process's standard handles, which only reach it because inherit is TRUE
    // in the same case.
    if (request.inheritStandardStreams) {
        startup.dwFlags |= STARTF_USESTDHANDLES;
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    }
    PROCESS_INFORMATION info{};
    const DWORD flags = CREATE_UNICODE_ENVIRONMENT | (request.hidden ? CREATE_NO_WINDOW : 0);
    const BOOL inherit = request.inheritStandardStreams ? TRUE : FALSE;
    if (!::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, inherit, flags, nullptr,
                          folder.c_str(), &startup, &info)) {
        throwLastError("CreateProcess failed");
    }
    ::CloseHandle(info.hThread);
    // Only the process handle is kept; the primary thread handle was closed just above because
    // nothing here uses it.
    Process process;
    process.m_impl = std::make_unique<Impl>();
    process.m_impl->handle.reset(info.hProcess);
    // The identity is read from the launch handle right away, while that handle still refers to
    // the new process.
    process.m_identity = {info.dwProcessId, creationTimeOf(info.hProcess)};
    return process;
}

Process Process::launchElevated(const LaunchRequest& request) {
    // A test switch set to refuse raises the same cancelled error as a declined elevation prompt,
    // without showing one.
    if (auto mode = testSwitch("VANTREL_TEST_ELEVATION"); mode && *mode == "refuse") {
        win32::throwCode("ShellExecuteEx runas declined", err::kCancelled);
    }
    std::error_code ec;
    const auto program = std::filesystem::absolute(request.program, ec);
    if (ec) win32::throwCode("ShellExecuteEx failed", err::kFileNotFound);
    // ShellExecuteEx takes the program separately, so the parameters hold only the arguments, each
    // passed through quoteArgument and joined by single spaces.
    std::string parameters;
    for (const auto& argument : request.arguments) {
        if (!parameters.empty()) parameters += ' ';
        parameters += quoteArgument(argument);
    }
    const std::wstring file = program.wstring();
    const std::wstring wparameters = win32::wide(parameters);
    const std::wstring folder = workingDirectoryFor(request, program);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // NOCLOSEPROCESS asks for a process handle, NOASYNC makes the call finish its work before
    // returning, and FLAG_NO_UI keeps error dialogs from appearing.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"runas";
    info.lpFile = file.c_str();
    info.lpParameters = wparameters.c_str();
    info.lpDirectory = folder.c_str();
    info.nShow = request.hidden ? SW_HIDE : SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&info)) throwLastError("ShellExecuteEx failed");
    // ShellExecuteEx can succeed without a process handle; there would then be nothing to wait on
    // or identify, so that is an error.
    if (!info.hProcess) win32::throwCode("ShellExecuteEx gave no process", err::kInvalidHandle);
    Process process;
    process.m_impl = std::make_unique<Impl>();
    process.m_impl->handle.reset(info.hProcess);
    // The ID is read back from the handle because ShellExecuteEx gives only the handle.
    process.m_identity = {::GetProcessId(info.hProcess), creationTimeOf(info.hProcess)};
    return process;
}

Process Process::open(uint32_t pid) {
    uint32_t ignored = 0;
    return open(pid, ignored);
}

// openError gets openLive's code: ERROR_SUCCESS for a live process, otherwise the reason, and the
// returned Process then has no Impl.
Process Process::open(uint32_t pid, uint32_t& openError) {
    Process process;
    DWORD error = 0;
    UniqueHandle handle = openLive(pid, error);
    openError = error;
    if (!handle) return process;
    process.m_impl = std::make_unique<Impl>();
    process.m_identity = {pid, creationTimeOf(handle.get())};
    process.m_impl->handle = std::move(handle);
    return process;
}

// waitOn decides the status; a Process with no handle reports Failed without waiting.
WaitStatus Process::wait(uint32_t timeoutMs) const {
    if (!m_impl) return WaitStatus::Failed;
    return win32::waitOn(m_impl->handle.get(), timeoutMs);
}

bool Process::running() const {
    return m_impl && !hasEnded(m_impl->handle.get());
}

// Gives nothing while the process runs, so GetExitCodeProcess's still-active value is never taken
// for a real exit code.
std::optional<uint32_t> Process::exitCode() const {
    if (!m_impl || !hasEnded(m_impl->handle.get())) return std::nullopt;
    DWORD code = 0;
    if (!::GetExitCodeProcess(m_impl->handle.get(), &code)) return std::nullopt;
    return code;
}

// False for an empty or already ended process, and also when the handle was opened without
// termination rights.
bool Process::terminate(uint32_t exitCode) const {
    if (!m_impl || hasEnded(m_impl->handle.get())) return false;
    return ::TerminateProcess(m_impl->handle.get(), exitCode) != FALSE;
}

void* Process::nativeHandle() const noexcept {
    return m_impl ? m_impl->handle.get() : nullptr;
}

uint32_t currentProcessId() noexcept {
    return ::GetCurrentProcessId();
}

// 0 when the process can't be opened or has ended, the same value creationTimeOf gives on failure.
uint64_t processCreationTime(uint32_t pid) noexcept {
    UniqueHandle handle = openLive(pid);
    return handle ? creationTimeOf(handle.get()) : 0;
}

uint64_t currentProcessCreationTime() noexcept {
    return creationTimeOf(::GetCurrentProcess());
}

// Guards against ID reuse: if process 4120 exits and a new process gets ID 4120, its creation time
// differs and the answer is false.
bool isSameProcessAlive(const ProcessIdentity& identity) noexcept {
    UniqueHandle handle = openLive(identity.pid);
    return handle && creationTimeOf(handle.get()) == identity.creationTime;
}

// Any process that can't be opened counts as not alive, refused access included.
bool isProcessAlive(uint32_t pid) noexcept {
    return openLive(pid).valid();
}

// FILETIME counts 100-nanosecond units, so kernel plus user time of 15,000,000 units, 1.5 s,
// becomes 1,500,000,000 ns.
std::optional<uint64_t> processCpuTimeNs(uint32_t pid) noexcept {
    UniqueHandle handle = openLive(pid);
    FILETIME created, exited, kernel, user;
    if (!handle || !::GetProcessTimes(handle.get(), &created, &exited, &kernel, &user)) return std::nullopt;
    return (win32::fileTimeValue(kernel) + win32::fileTimeValue(user)) * 100u;
}

std::vector<ProcessEntry> listProcesses() {
    UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) throwLastError("CreateToolhelp32Snapshot");
    std::vector<ProcessEntry> entries;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    // A test switch set to fail clears dwSize so Process32FirstW fails and the error path runs.
    if (auto mode = testSwitch("VANTREL_TEST_PROCESS_SNAPSHOT"); mode && *mode == "fail") entry.dwSize = 0;
    // A snapshot always holds this process; an empty walk is a failed one.
    if (!::Process32FirstW(snapshot.get(), &entry)) throwLastError("Process32First");
    // A do-while loop, because Process32FirstW has already filled the first entry.
    do {
        entries.push_back({entry.th32ProcessID, entry.th32ParentProcessID, win32::narrow(entry.szExeFile)});
    } while (::Process32NextW(snapshot.get(), &entry));
    // Process32NextW also returns false on errors; only ERROR_NO_MORE_FILES marks a complete walk.
    if (::GetLastError() != ERROR_NO_MORE_FILES) throwLastError("Process32Next");
    return entries;
}

// Compares only the executable file name from the snapshot, ignoring ASCII case, and moves each
// match out of the temporary list.
std::vector<ProcessEntry> findProcessesByImageName(std::string_view imageName) {
    std::vector<ProcessEntry> found;
    for (auto& entry : listProcesses()) {
        if (equalsIgnoreAsciiCase(entry.imageName, imageName)) found.push_back(std::move(entry));
    }
    return found;
}

std::optional<std::filesystem::path> processImagePath(uint32_t pid) {
    UniqueHandle handle = openLive(pid);
    if (!handle) return std::nullopt;
    // Starts at 1024 characters and doubles on ERROR_INSUFFICIENT_BUFFER through 2048, 4096 and on
    // to 32768; a buffer still too small at that size gives nothing.
    std::wstring buffer(1024, L'\0');
    while (true) {
        DWORD size = static_cast<DWORD>(buffer.size());
        if (::QueryFullProcessImageNameW(handle.get(), 0, buffer.data(), &size)) {
            // On success size holds the characters written, without the terminator.
            buffer.resize(size);
            return std::filesystem::path(buffer);
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || buffer.size() >= 32768) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

// A null module makes GetModuleFileNameW report this program's executable path.
std::filesystem::path modulePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) throwLastError("GetModuleFileName");
        // A result as long as the buffer means the path was cut short, so only a shorter one is
        // complete; otherwise the buffer doubles from MAX_PATH and the call repeats.
        if (n < buffer.size()) {
            buffer.resize(n);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace platform
