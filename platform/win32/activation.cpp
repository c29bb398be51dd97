/*
 * Lets one process ask another, found by a shared name, to come forward. listen registers a window
 * class and a message, both derived from the name, then starts a thread that creates a hidden
 * window of that class and runs its message loop. listen waits until that thread reports either
 * the window or its error. postActivation finds the window by class, lets its process take the
 * foreground, and sends the registered message; it counts as success only the acknowledgement
 * value the window procedure returns. The callback then runs later on the listener's own thread.
 */
#include "platform/activation.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/common/foreground_grant.h"
#include "platform/win32/win32_util.h"

namespace platform {
namespace {

// The listener answers the registered message with this value, so a sender
// knows a listener (not some other window of that class) took the request.
constexpr LRESULT kAcknowledged = 0x564E5452;  // "VNTR"
// The window posts this to itself, so the callback runs after the sender's SendMessageTimeoutW has
// already returned.
constexpr UINT kRunCallback = WM_APP + 1;
// How long postActivation waits for the listener's answer, in milliseconds.
constexpr UINT kExchangeMs = 5000;

// The class name and the message name are both built from the same scoped name, so a sender and a
// listener agree when they pass the same name.
std::wstring className(std::string_view name) {
    return L"Vantrel.Activation." + win32::scopedObjectName(name);
}

// RegisterWindowMessageW returns the same number for the same string in every process of the
// session. A result of 0 means failure, and both callers check for it.
UINT activationMessage(std::string_view name) {
    return ::RegisterWindowMessageW((L"Vantrel.Activate." + win32::scopedObjectName(name)).c_str());
}

}  // namespace

// listen reads window and startError under the mutex shared with run. After that handshake, window
// is only read.
struct ActivationListener::Impl {
    std::wstring windowClass;
    UINT message = 0;
    std::function<void()> onActivate;
    std::thread thread;
    HWND window = nullptr;
    DWORD startError = 0;

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        // GWLP_USERDATA is 0 until run stores this pointer, so messages that arrive during
        // CreateWindowExW see a null self and get default handling.
        auto* self = reinterpret_cast<Impl*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && msg == self->message) {
            // Answer first, then act: the sender never waits for the action.
            ::PostMessageW(hwnd, kRunCallback, 0, 0);
            return kAcknowledged;
        }
        if (self && msg == kRunCallback) {
            if (self->onActivate) self->onActivate();
            return 0;
        }
        // The destructor posts WM_CLOSE, which destroys the window; WM_DESTROY then posts the quit
        // message that ends the GetMessageW loop.
        if (msg == WM_CLOSE) {
            ::DestroyWindow(hwnd);
            return 0;
        }
        if (msg == WM_DESTROY) {
            ::PostQuitMessage(0);
            return 0;
        }
        return ::DefWindowProcW(hwnd, msg, wp, lp);
    }

    // Runs on the listener thread, because only the thread that created a window dispatches its
    // messages. The three arguments live on listen's stack and are used only until started is set.
    void run(std::mutex& m, std::condition_variable& cv, bool& started) {
        HINSTANCE instance = ::GetModuleHandleW(nullptr);
        WNDCLASSW wc{};
        wc.lpfnWndProc = windowProc;
        wc.hInstance = instance;
        wc.lpszClassName = windowClass.c_str();
        HWND hwnd = nullptr;
        if (::RegisterClassW(&wc)) {
            // A hidden top-level window: FindWindowW does not see message-only ones.
            hwnd = ::CreateWindowExW(WS_EX_TOOLWINDOW, windowClass.c_str(), L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                     instance, nullptr);
        }
        {
            // started is set on both paths, so listen never waits forever; on failure, startError
            // carries the error code to it.
            std::lock_guard lock(m);
            if (hwnd) {
                ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
                window = hwnd;
            } else {
                startError = ::GetLastError();
            }
            started = true;
            cv.notify_all();
        }
        if (!hwnd) {
            ::UnregisterClassW(windowClass.c_str(), instance);
            return;
        }
        MSG msg;
        // GetMessageW returns 0 after WM_QUIT and -1 on an error; either value ends the loop.
        while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::UnregisterClassW(windowClass.c_str(), instance);
    }

    // Posting WM_CLOSE lets the listener thread destroy its own window. The join waits until the
    // loop has ended and the class is unregistered.
    ~Impl() {
        if (window) ::PostMessageW(window, WM_CLOSE, 0, 0);
        if (thread.joinable()) thread.join();
    }
};

void deleteBackendImpl(ActivationListener::Impl* impl) noexcept {
    delete impl;
}

ActivationListener ActivationListener::listen(std::string_view name, std::function<void()> onActivate) {
    auto impl = std::make_unique<Impl>();
    impl->windowClass = className(name);
    impl->message = activationMessage(name);
    if (impl->message == 0) throwLastError("RegisterWindowMessage");
    // A window of this class already exists, so another listener holds the name.
    if (::FindWindowW(impl->windowClass.c_str(), nullptr)) {
        win32::throwCode("activation listener exists", err::kAlreadyExists);
    }
    impl->onActivate = std::move(onActivate);
    std::mutex m;
    std::condition_variable cv;
    bool started = false;
    // m, cv and started are captured by reference; they stay alive long enough because listen does
    // not go on until started is true.
    impl->thread = std::thread([&, p = impl.get()] { p->run(m, cv, started); });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return started; });
    }
    if (!impl->window) {
        // A failure without an error code is reported as ERROR_INVALID_HANDLE.
        // ERROR_CLASS_ALREADY_EXISTS maps to the same kAlreadyExists code that the FindWindowW
        // check throws.
        const DWORD error = impl->startError ? impl->startError : ERROR_INVALID_HANDLE;
        impl->thread.join();
        win32::throwCode("activation window", error == ERROR_CLASS_ALREADY_EXISTS ? err::kAlreadyExists : error);
    }
    ActivationListener listener;
    listener.m_impl = std::move(impl);
    return listener;
}

bool postActivation(std::string_view name) {
    HWND window = ::FindWindowW(className(name).c_str(), nullptr);
    const UINT message = activationMessage(name);
    if (!window || message == 0) return false;
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != 0) {
        // The result does not matter: without the right the window still shows, only behind.
        ::AllowSetForegroundWindow(owner);
        detail::reportForegroundGrant(owner);
    }
    DWORD_PTR result = 0;
    // SMTO_ABORTIFHUNG gives up at once on a hung listener; otherwise kExchangeMs bounds the wait.
    // A failure or a timeout returns false.
    if (!::SendMessageTimeoutW(window, message, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kExchangeMs, &result)) {
        return false;
    }
    return static_cast<LRESULT>(result) == kAcknowledged;
}

}  // namespace platform
