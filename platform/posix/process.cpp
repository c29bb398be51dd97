/*
 * Implements processes on Linux using /proc and pidfds. launch starts a child with posix_spawn,
 * open attaches to an existing pid, and Process::Impl tracks whether the process has ended. A
 * child launched here is reaped with waitid, which also yields its exit code. An opened process is
 * only watched, by polling its pidfd or by comparing its start time in /proc/<pid>/stat. A process
 * identity is the pair of pid and creation time, so a reused pid does not match the old process.
 * Children dropped while still running go onto an orphan list, which launch and listProcesses
 * reap, and listProcesses keeps only processes in the caller's object namespace.
 */
#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/posix/posix_util.h"
#include "platform/strings.h"

// The calling process's environment, passed unchanged to spawned children.
extern char** environ;

#ifndef P_PIDFD
// Defined when the system headers lack it, so the pidfd form of waitid still compiles. reap falls
// back to P_PID when the kernel answers EINVAL.
#define P_PIDFD 3
#endif

namespace platform {
namespace {

using posix::UniqueFd;

// Calls the pidfd_open system call directly. Where the headers have no number for it, the call
// fails with ENOSYS, which open treats as no pidfd support rather than as an error.
int pidfdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    errno = ENOSYS;
    return -1;
#endif
}

// pidfd_send_signal with no siginfo and no flags, or ENOSYS where it is unavailable.
int pidfdSendSignal(int pidfd, int sig) {
#ifdef SYS_pidfd_send_signal
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0));
#else
    errno = ENOSYS;
    return -1;
#endif
}

// The /proc/<pid>/stat fields this file uses. Tick values are clock ticks (sysconf _SC_CLK_TCK per
// second), and startTicks counts from boot.
struct StatFields {
    char state = '?';
    uint32_t parentPid = 0;
    uint64_t userTicks = 0;
    uint64_t kernelTicks = 0;
    uint64_t startTicks = 0;
};

// /proc/<pid>/stat; the command name in parentheses may itself hold spaces and ')'.
std::optional<StatFields> readStat(uint32_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!in || !std::getline(in, text)) return std::nullopt;
    // The split point is the last ')' in the line, and the state field follows it.
    const auto close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream rest(text.substr(close + 1));
    StatFields f;
    std::string skip;
    rest >> f.state >> f.parentPid;
    // Fields 5..13, utime (14) and stime (15), 16..21, then starttime (22).
    for (int i = 5; i <= 13; ++i) rest >> skip;
    rest >> f.userTicks >> f.kernelTicks;
    for (int i = 16; i <= 21; ++i) rest >> skip;
    rest >> f.startTicks;
    // A missing or non-numeric field fails the stream, and the whole read then gives nullopt.
    if (!rest) return std::nullopt;
    return f;
}

uint64_t creationTimeFrom(const StatFields& f) {
    static const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    const uint64_t boot = posix::bootFileTime();
    if (boot == 0 || ticksPerSecond <= 0) return 0;
    // Converts the start time to the 100 ns units of boot: startTicks 250 at 100 ticks per second
    // adds 2.5 s, that is 25000000 units. Multiplying before dividing keeps fractions of a second.
    // The result is 0 when the boot time or the tick rate is unknown.
    return boot + f.startTicks * 10000000u / static_cast<uint64_t>(ticksPerSecond);
}

bool aliveState(char state) {
    // Zombie and dead states count as ended even though their /proc entry still exists.
    return state != 'Z' && state != 'X' && state != 'x';
}

// When the executable was deleted after the process started, the link target ends in " (deleted)".
// Stripping it keeps both the path and the image name usable.
std::string stripDeleted(std::string path) {
    static constexpr std::string_view kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() && path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0) {
        path.resize(path.size() - kDeleted.size());
    }
    return path;
}

std::optional<std::string> exeLink(uint32_t pid) {
    std::error_code ec;
    // Fails for processes that are gone or whose link cannot be read.
    auto target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    if (ec) return std::nullopt;
    return stripDeleted(target.string());
}

std::string imageNameOf(uint32_t pid) {
    if (auto exe = exeLink(pid)) return std::filesystem::path(*exe).filename().string();
    // The executable link is unreadable for other users' processes: argv[0] instead.
    std::ifstream cmd("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string argv0;
    if (cmd && std::getline(cmd, argv0, '\0') && !argv0.empty()) {
        return std::filesystem::path(argv0).filename().string();
    }
    // The last fallback is the kernel's comm name. It is empty when that file cannot be read
    // either.
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// Children whose handles closed while they still ran; reaped later so they do
// not linger as zombies (Windows has no such state to clean up).
std::mutex gOrphansMutex;
std::vector<pid_t> gOrphans;

// An entry leaves the list once waitpid collects it or reports ECHILD (no such child to wait for).
// Entries for children that are still running stay for the next call.
void reapOrphans() {
    std::lock_guard lock(gOrphansMutex);
    std::erase_if(gOrphans, [](pid_t pid) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

// A normal exit gives the exit status itself, and anything else gives 128 plus the signal number.
// For example, SIGTERM (15) gives 143.
uint32_t exitCodeFromStatus(int code, int why) {
    if (why == CLD_EXITED) return static_cast<uint32_t>(code);
    return 128u + static_cast<uint32_t>(code);  // ended by a signal, as shells report it
}

}  // namespace

namespace posix {

uint64_t bootFileTime() noexcept {
    // Reads btime, the boot time in seconds since the Unix epoch, from /proc/stat on first use and
    // caches it. For example, btime 100 gives kFileTimeUnixEpoch plus 1000000000. The result is 0
    // when btime is not found, and callers treat 0 as unknown.
    static const uint64_t boot = [] {
        std::ifstream in("/proc/stat");
        std::string key;
        uint64_t seconds = 0;
        while (in >> key) {
            if (key == "btime") {
                in >> seconds;
                break;
            }
            // Skips the rest of any line whose first word is not btime.
            in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        }
        return seconds ? kFileTimeUnixEpoch + seconds * 10000000u : 0;
    }();
    return boot;
}

}  // namespace posix

struct Process::Impl {
    // Kept here too: the state reaps its child and checks it has ended by itself.
    uint32_t pid = 0;
    // The creation time in FILETIME units, or 0 when /proc could not be read.
    uint64_t creationTime = 0;
    // Invalid when pidfd_open failed. Every user then falls back to pid-based calls.
    UniqueFd pidfd;
    bool child = false;  // launched by us: we reap it and know its exit code
    mutable std::mutex mutex;
    // Only reap sets this, so only children ever have an exit code.
    mutable std::optional<uint32_t> exitCode;
    mutable bool ended = false;
    // Set by terminate, so a SIGKILL death reports the code passed to terminate instead of 128 +
    // 9.
    mutable std::optional<uint32_t> requestedExitCode;

    // A child still running at destruction goes onto the orphan list, so a later reapOrphans
    // collects it instead of leaving a zombie.
    ~Impl() {
        if (child && !ended) {
            if (!reap(false)) {
                std::lock_guard lock(gOrphansMutex);
                gOrphans.push_back(static_cast<pid_t>(pid));
            }
        }
    }

    // Collects a child's exit status; true once it has ended. Caller need not hold mutex.
    bool reap(bool block) const {
        std::lock_guard lock(mutex);
        if (ended) return true;
        siginfo_t info{};
        const int options = WEXITED | (block ? 0 : WNOHANG);
        int rc;
        if (pidfd) {
            rc = posix::retryEintr(
                [&] { return ::waitid(static_cast<idtype_t>(P_PIDFD), pidfd.get(), &info, options); });
            // EINVAL here means waitid does not take P_PIDFD on this kernel, so the pid is waited
            // on instead.
            if (rc != 0 && errno == EINVAL) {
                rc = posix::retryEintr([&] { return ::waitid(P_PID, pid, &info, options); });
            }
        } else {
            rc = posix::retryEintr([&] { return ::waitid(P_PID, pid, &info, options); });
        }
        if (rc != 0) {
            if (errno == ECHILD) {  // someone else reaped it
                ended = true;
                return true;
            }
            // Other errors leave ended false, so a later call tries again.
            return false;
        }
        // With WNOHANG and a running child, waitid succeeds but leaves si_pid at 0, which is why
        // info starts zeroed.
        if (info.si_pid == 0) return false;  // still running
        ended = true;
        // Only a SIGKILL death after terminate takes the requested code. A child that died any
        // other way keeps its real status.
        if (requestedExitCode && info.si_code == CLD_KILLED && info.si_status == SIGKILL) {
            exitCode = requestedExitCode;
        } else {
            exitCode = exitCodeFromStatus(info.si_status, info.si_code);
        }
        return true;
    }

    bool hasEnded() const {
        // Children are checked through reap, so their exit status is collected at the same moment.
        // Other processes cannot be reaped and are only observed.
        if (child) return reap(false);
        {
            std::lock_guard lock(mutex);
            if (ended) return true;
        }
        bool gone;
        if (pidfd) {
            pollfd p{pidfd.get(), POLLIN, 0};
            // A pidfd turns readable once its process has exited, and the zero timeout makes this
            // a check that does not block.
            gone = ::poll(&p, 1, 0) > 0;
        } else {
            // Without a pidfd, the process counts as gone once its pid no longer shows the
            // recorded creation time.
            gone = !isSameProcessAlive({pid, creationTime});
        }
        if (gone) {
            std::lock_guard lock(mutex);
            ended = true;
        }
        return gone;
    }
};

void deleteBackendImpl(Process::Impl* impl) noexcept {
    delete impl;
}

Process Process::launch(const LaunchRequest& request) {
    // Collects earlier orphans first, so their zombies do not pile up.
    reapOrphans();
    std::error_code ec;
    // A relative program path is resolved against the current directory, not PATH. A failure to
    // resolve it is reported as file not found.
    const auto program = std::filesystem::absolute(request.program, ec);
    if (ec) posix::throwCode("CreateProcess failed", err::kFileNotFound);
    // Without a working directory, the child starts in the program's own folder.
    const auto workingDirectory = request.workingDirectory.empty() ? program.parent_path() : request.workingDirectory;

    std::vector<std::string> args;
    // argv[0] is the absolute program path, followed by the request's arguments. argv points into
    // args, so args must outlive the posix_spawn call.
    args.push_back(program.string());
    args.insert(args.end(), request.arguments.begin(), request.arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // The _np file actions are glibc extensions that run in the child before exec.
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    // Only the standard streams are inherited, as without bInheritHandles,
    // whatever other code opened without close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // Without inheritance, the three standard streams are reopened on /dev/null rather than left
    // closed, so the child's first opened file does not take descriptor 0, 1 or 2.
    if (!request.inheritStandardStreams) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // The child starts with default signal handling and nothing blocked,
    // whatever this process has set up for itself.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // exec already resets caught signals, but ignored ones would stay ignored. These six are
    // forced back to their default handling.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    // A hidden launch puts the child in a new session, detached from any controlling terminal.
    if (request.hidden) flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attr, flags);

    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // posix_spawn returns its error number instead of setting errno.
    if (rc != 0) {
        const uint32_t code = posix::win32FromErrno(rc);
        throw SystemError("CreateProcess failed: " + std::to_string(code), code);
    }

    Process process;
    process.m_impl = std::make_unique<Impl>();
    auto& impl = *process.m_impl;
    impl.pid = static_cast<uint32_t>(pid);
    impl.child = true;
    // When pidfd_open fails, pidfd stays invalid and the pid-based paths are used.
    impl.pidfd.reset(pidfdOpen(pid));
    if (impl.pidfd) ::fcntl(impl.pidfd.get(), F_SETFD, FD_CLOEXEC);
    // A child cannot be reaped before we reap it, so its stat is readable here.
    if (auto f = readStat(impl.pid)) impl.creationTime = creationTimeFrom(*f);
    // creationTime stays 0 when stat could not be read. Such an identity never passes
    // isSameProcessAlive, which requires a non-zero time.
    process.m_identity = {impl.pid, impl.creationTime};
    return process;
}

Process Process::launchElevated(const LaunchRequest& request) {
    // A test switch can make elevation fail as if the user had declined it. Otherwise this
    // launches exactly like launch.
    if (auto mode = testSwitch("VANTREL_TEST_ELEVATION"); mode && *mode == "refuse") {
        posix::throwCode("ShellExecuteEx runas declined", err::kCancelled);
    }
    return launch(request);
}

Process Process::open(uint32_t pid) {
    uint32_t ignored = 0;
    return open(pid, ignored);
}

Process Process::open(uint32_t pid, uint32_t& openError) {
    Process process;
    // openError becomes kSuccess only when a valid Process is returned. A pid of 0, a zombie, a
    // vanished process (ESRCH) or a reused pid all keep kInvalidParameter.
    openError = err::kInvalidParameter;
    if (pid == 0) return process;
    const auto before = readStat(pid);
    if (!before || !aliveState(before->state)) return process;
    UniqueFd fd(pidfdOpen(static_cast<pid_t>(pid)));
    // ENOSYS means there is no pidfd support, so opening goes on without a pidfd.
    if (!fd && errno != ENOSYS) {
        if (errno != ESRCH) openError = posix::win32FromErrno(errno);
        return process;
    }
    // The id may have been reused between the two reads: trust it only when unchanged.
    const auto after = readStat(pid);
    // The process is accepted only when startTicks is the same in both reads and the process is
    // still alive.
    if (!after || after->startTicks != before->startTicks || !aliveState(after->state)) return process;
    openError = err::kSuccess;
    process.m_impl = std::make_unique<Impl>();
    process.m_impl->pid = pid;
    process.m_impl->creationTime = creationTimeFrom(*after);
    process.m_impl->pidfd = std::move(fd);
    process.m_identity = {pid, process.m_impl->creationTime};
    return process;
}

WaitStatus Process::wait(uint32_t timeoutMs) const {
    if (!m_impl) return WaitStatus::Failed;
    // Loops on hasEnded. With a pidfd it sleeps in poll for at most 1000 ms per round, so
    // timeoutMs 2500 polls for 1000, 1000 and then 500 ms, rechecking each time.
    const uint64_t start = tickCountMs();
    while (true) {
        if (m_impl->hasEnded()) return WaitStatus::Signaled;
        const uint64_t elapsed = tickCountMs() - start;
        if (timeoutMs != kWaitInfinite && elapsed >= timeoutMs) return WaitStatus::Timeout;
        const uint64_t left = timeoutMs == kWaitInfinite ? 1000 : timeoutMs - elapsed;
        if (m_impl->pidfd) {
            pollfd p{m_impl->pidfd.get(), POLLIN, 0};
            const int n = ::poll(&p, 1, static_cast<int>(std::min<uint64_t>(left, 1000)));
            // EINTR just loops. When the pidfd turns readable, poll wakes up and the next hasEnded
            // call sees the exit.
            if (n < 0 && errno != EINTR) return WaitStatus::Failed;
        } else {
            // No pidfd on this kernel: poll in small steps.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint64_t>(left, 2)));
        }
    }
}

bool Process::running() const {
    return m_impl && !m_impl->hasEnded();
}

std::optional<uint32_t> Process::exitCode() const {
    // Only children have an exit code. Opened processes always give nullopt, and so does a child
    // that is still running.
    if (!m_impl || !m_impl->child || !m_impl->hasEnded()) return std::nullopt;
    std::lock_guard lock(m_impl->mutex);
    return m_impl->exitCode;
}

bool Process::terminate(uint32_t exitCode) const {
    if (!m_impl) return false;
    // A process that has already ended is not signalled, and the call returns false.
    if (m_impl->hasEnded()) return false;
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->requestedExitCode = exitCode;
    }
    // The pidfd targets this exact process even if its pid was reused. Without a pidfd, the
    // identity is rechecked just before kill.
    if (m_impl->pidfd) return pidfdSendSignal(m_impl->pidfd.get(), SIGKILL) == 0;
    if (!isSameProcessAlive(identity())) return false;
    return ::kill(static_cast<pid_t>(m_impl->pid), SIGKILL) == 0;
}

// The Impl pointer serves as an opaque handle, and it is null for an empty Process.
void* Process::nativeHandle() const noexcept {
    return m_impl.get();
}

uint32_t currentProcessId() noexcept {
    return static_cast<uint32_t>(::getpid());
}

uint64_t processCreationTime(uint32_t pid) noexcept {
    try {
        // 0 means the process is not alive or its stat is unreadable. Any exception from the
        // stream reads is swallowed to keep the function noexcept.
        const auto f = readStat(pid);
        if (!f || !aliveState(f->state)) return 0;
        return creationTimeFrom(*f);
    } catch (...) {
        return 0;
    }
}

uint64_t currentProcessCreationTime() noexcept {
    // Computed on first call and then cached for the life of the process.
    static const uint64_t time = processCreationTime(currentProcessId());
    return time;
}

bool isSameProcessAlive(const ProcessIdentity& identity) noexcept {
    if (identity.pid == 0) return false;
    const uint64_t now = processCreationTime(identity.pid);
    return now != 0 && now == identity.creationTime;
}

bool isProcessAlive(uint32_t pid) noexcept {
    return pid != 0 && processCreationTime(pid) != 0;
}

std::optional<uint64_t> processCpuTimeNs(uint32_t pid) noexcept {
    static const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (pid == 0 || ticksPerSecond <= 0) return std::nullopt;
    try {
        const auto f = readStat(pid);
        if (!f || !aliveState(f->state)) return std::nullopt;
        // User plus kernel ticks, converted to nanoseconds: 150 ticks at 100 per second gives
        // 1500000000 ns.
        return (f->userTicks + f->kernelTicks) * 1000000000u / static_cast<uint64_t>(ticksPerSecond);
    } catch (...) {
        return std::nullopt;
    }
}

// The object namespace a process runs in, as its environment says; nullopt when
// its environment cannot be read (another user's process).
static std::optional<std::string> processObjectNamespace(uint32_t pid) {
    // The environment is a NUL-separated list that the process started with, read one entry at a
    // time.
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    if (!in) return std::nullopt;
    static constexpr std::string_view kKey = "VANTREL_OBJECT_NAMESPACE=";
    std::string entry;
    while (std::getline(in, entry, '\0')) {
        if (entry.compare(0, kKey.size(), kKey) == 0) {
            std::string value = entry.substr(kKey.size());
            // An empty value and a missing key both mean "default".
            return value.empty() ? std::string("default") : value;
        }
    }
    // bad() after the loop means a read error, so the environment counts as unreadable.
    if (in.bad()) return std::nullopt;
    return std::string("default");
}

std::vector<ProcessEntry> listProcesses() {
    reapOrphans();
    // A snapshot sees only the processes of our object namespace, so that tests
    // running side by side never see each other's stand-in processes.
    const std::string ownNamespace = objectNamespace();
    // A test switch that forces the snapshot to fail.
    if (auto mode = testSwitch("VANTREL_TEST_PROCESS_SNAPSHOT"); mode && *mode == "fail") {
        posix::throwCode("Process32First", err::kInvalidParameter);
    }
    DIR* dir = ::opendir("/proc");
    if (!dir) throwLastError("CreateToolhelp32Snapshot");
    std::vector<ProcessEntry> list;
    while (dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        // Only all-digit entries in /proc are processes.
        if (!*name || !std::all_of(name, name + std::strlen(name), [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        const uint32_t pid = static_cast<uint32_t>(std::strtoul(name, nullptr, 10));
        const auto f = readStat(pid);
        if (!f || !aliveState(f->state)) continue;
        const auto ns = processObjectNamespace(pid);
        // A process whose environment cannot be read is kept only when this process is in the
        // default namespace.
        if (ns ? *ns != ownNamespace : ownNamespace != "default") continue;
        list.push_back({pid, f->parentPid, imageNameOf(pid)});
    }
    ::closedir(dir);
    return list;
}

std::vector<ProcessEntry> findProcessesByImageName(std::string_view imageName) {
    auto list = listProcesses();
    // Case-insensitive match on the image name, applied to the namespace-filtered list.
    std::erase_if(list, [&](const ProcessEntry& p) { return !equalsIgnoreAsciiCase(p.imageName, imageName); });
    return list;
}

std::optional<std::filesystem::path> processImagePath(uint32_t pid) {
    if (!isProcessAlive(pid)) return std::nullopt;
    // Also nullopt when the exe link cannot be read, as with another user's process.
    if (auto exe = exeLink(pid)) return std::filesystem::path(*exe);
    return std::nullopt;
}

std::filesystem::path modulePath() {
    auto exe = exeLink(currentProcessId());
    // Throws when this process's own exe link cannot be read.
    if (!exe) throwLastError("GetModuleFileName");
    return *exe;
}

}  // namespace platform
