// Console stop signals. The signal handler only writes the signal number into
// a pipe; a thread of our own reads it and runs the installed handler, so the
// handler may do anything (take locks, allocate, log).

#include "platform/console_stop.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "platform/posix/posix_util.h"

namespace platform {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

int gPipe[2] = {-1, -1};
std::mutex gHandlerMutex;
std::function<bool(ConsoleSignal)> gHandler;

extern "C" void onStopSignal(int sig) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] const auto n = ::write(gPipe[1], &byte, 1);
    errno = saved;
}

ConsoleSignal toConsoleSignal(int sig) {
    switch (sig) {
        case SIGINT:
            return ConsoleSignal::Interrupt;
        case SIGHUP:
            return ConsoleSignal::Close;
        default:
            return ConsoleSignal::Shutdown;
    }
}

void setDisposition(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(sig, &sa, nullptr);
}

void dispatchLoop() {
    while (true) {
        unsigned char byte = 0;
        const ssize_t n = ::read(gPipe[0], &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        std::function<bool(ConsoleSignal)> handler;
        {
            std::lock_guard lock(gHandlerMutex);
            handler = gHandler;
        }
        if (handler && handler(toConsoleSignal(byte))) continue;
        // Not handled: the default action ends the process, as the system's
        // default handler does.
        setDisposition(byte, SIG_DFL);
        ::raise(byte);
    }
}

void startDispatcher() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (::pipe2(gPipe, O_CLOEXEC) != 0) throwLastError("SetConsoleCtrlHandler");
        // Signals must never block in the handler; a full pipe drops surplus repeats.
        ::fcntl(gPipe[1], F_SETFL, O_NONBLOCK);
        std::thread(dispatchLoop).detach();
    });
}

}  // namespace

void setConsoleStopHandler(std::function<bool(ConsoleSignal)> handler) {
    const bool install = static_cast<bool>(handler);
    if (install) startDispatcher();
    {
        std::lock_guard lock(gHandlerMutex);
        gHandler = std::move(handler);
    }
    for (int sig : kStopSignals) setDisposition(sig, install ? onStopSignal : SIG_DFL);
}

bool sendConsoleStop(uint32_t pid) {
    return pid != 0 && ::kill(static_cast<pid_t>(pid), SIGINT) == 0;
}

}  // namespace platform
