/*
 * Routes console control events to one process-wide handler, and sends Ctrl+C into another
 * process's console. setConsoleStopHandler keeps the handler in a global under a mutex. It
 * registers onConsoleControl with the system only while a handler is set. onConsoleControl copies
 * the handler out under the mutex and maps the system event to a ConsoleSignal.
 */
#include "platform/console_stop.h"

#include <windows.h>

#include <mutex>

namespace platform {

namespace {

std::mutex gHandlerMutex;
std::function<bool(ConsoleSignal)> gHandler;

// The system already calls console handlers on a thread of their own.
BOOL WINAPI onConsoleControl(DWORD type) {
    // Copying under the lock lets the handler run without holding the mutex, so the handler may
    // itself call setConsoleStopHandler.
    std::function<bool(ConsoleSignal)> handler;
    {
        std::lock_guard lock(gHandlerMutex);
        handler = gHandler;
    }
    if (!handler) return FALSE;
    ConsoleSignal signal;
    switch (type) {
        case CTRL_C_EVENT:
            signal = ConsoleSignal::Interrupt;
            break;
        case CTRL_BREAK_EVENT:
            signal = ConsoleSignal::Break;
            break;
        case CTRL_CLOSE_EVENT:
            signal = ConsoleSignal::Close;
            break;
        case CTRL_LOGOFF_EVENT:
            signal = ConsoleSignal::Logoff;
            break;
        case CTRL_SHUTDOWN_EVENT:
            signal = ConsoleSignal::Shutdown;
            break;
        // Other event types return FALSE, which leaves them to the next handler in the system's
        // chain.
        default:
            return FALSE;
    }
    return handler(signal) ? TRUE : FALSE;
}

}  // namespace

void setConsoleStopHandler(std::function<bool(ConsoleSignal)> handler) {
    std::lock_guard lock(gHandlerMutex);
    const bool had = static_cast<bool>(gHandler);
    gHandler = std::move(handler);
    // Registering only when going from no handler to a handler keeps onConsoleControl in the
    // system's list at most once.
    if (gHandler && !had) {
        ::SetConsoleCtrlHandler(onConsoleControl, TRUE);
    } else if (!gHandler && had) {
        ::SetConsoleCtrlHandler(onConsoleControl, FALSE);
    }
}

// A process can be attached to only one console, so its own console is freed before it attaches to
// the target's. If attaching fails, it returns to the parent's console.
bool sendConsoleStop(uint32_t pid) {
    // Ctrl+C reaches the processes of one console: join the target's console
    // for the moment of sending, ignoring the event ourselves meanwhile.
    static std::mutex sendMutex;
    std::lock_guard lock(sendMutex);
    ::FreeConsole();
    if (!::AttachConsole(pid)) {
        ::AttachConsole(ATTACH_PARENT_PROCESS);
        return false;
    }
    ::SetConsoleCtrlHandler(nullptr, TRUE);
    // Process group 0 sends the event to every process attached to the console; the null handler
    // set just before makes this process ignore that Ctrl+C itself.
    const bool sent = ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != FALSE;
    ::FreeConsole();
    ::AttachConsole(ATTACH_PARENT_PROCESS);
    ::SetConsoleCtrlHandler(nullptr, FALSE);
    return sent;
}

}  // namespace platform
