/*
 * Supplies the Win32 table of window functions for frameless windows that draw their own title
 * bar. makeTable binds whichever DWM entry points the running system exports and leaves the
 * missing ones unset. Each table entry passes its handle through hwnd, so a handle that is not one
 * of this process's windows becomes null. frameMessage filters native messages: it keeps the
 * caption style off, turns the whole window into client area, limits maximised size to the work
 * area, and hands hit tests and caption right-clicks to the caller's callbacks. Messages it leaves
 * alone are offered to DWM. A top margin is kept as a window property and removed at WM_NCDESTROY.
 */
#include "platform/window_manager.h"

#include <windowsx.h>

#include <cmath>

#include "platform/win32/win32_util.h"

namespace platform::wm {

namespace {

// The layout of MARGINS, so that no theme header is needed.
struct Margins {
    // Field order follows MARGINS: left, right, top, bottom.
    int cxLeftWidth;
    int cxRightWidth;
    int cyTopHeight;
    int cyBottomHeight;
};

// Frame changed, and no move, size, z-order change or activation.
constexpr UINT kFrameChangedFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;
constexpr wchar_t kTopMarginProperty[] = L"FluentWindowChromeTopMargin";

// Calls on a handle that is no window of this process go nowhere and fail.
HWND hwnd(NativeWindow window) {
    return win32::ownWindow(reinterpret_cast<const void*>(window));
}

// dwmapi is loaded once and kept: the program runs without it on systems that lack it.
HMODULE dwmapi() {
    // Loaded on first use, once per process, and never freed.
    static const HMODULE module = ::LoadLibraryW(L"dwmapi.dll");
    return module;
}

// Returns null when the library or the export is missing, which makeTable treats as the feature
// being absent.
template <typename Function>
Function dwmFunction(const char* name) {
    const HMODULE module = dwmapi();
    if (!module) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// Drops WS_CAPTION while keeping the resizing frame, the window menu and the minimise and maximise
// boxes. The frame is refreshed only when the style actually changes, so repeated hit tests cost
// one style read.
void enforceStyles(HWND window) {
    const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
    const LONG_PTR wanted =
        (style & ~LONG_PTR(WS_CAPTION)) | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    if (wanted == style) return;
    ::SetWindowLongPtrW(window, GWL_STYLE, wanted);
    ::SetWindowPos(window, nullptr, 0, 0, 0, 0, kFrameChangedFlags);
}

// Restore is enabled only when maximised or minimised. Move and maximise are enabled only when not
// maximised, and size also needs a thick frame.
bool systemMenu(HWND window, int x, int y) {
    const HMENU menu = ::GetSystemMenu(window, FALSE);
    if (!menu) return false;
    const bool zoomed = ::IsZoomed(window);
    const bool iconic = ::IsIconic(window);
    const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
    auto enable = [menu](UINT command, bool enabled) {
        ::EnableMenuItem(menu, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    };
    enable(SC_RESTORE, zoomed || iconic);
    enable(SC_MOVE, !zoomed);
    enable(SC_SIZE, !zoomed && (style & WS_THICKFRAME));
    enable(SC_MINIMIZE, true);
    enable(SC_MAXIMIZE, !zoomed);
    enable(SC_CLOSE, true);
    ::SetForegroundWindow(window);
    // TPM_RETURNCMD returns the choice instead of sending it. The choice is posted as
    // WM_SYSCOMMAND so the window acts on it after the menu closes, and 0 means nothing was
    // chosen.
    const BOOL command = ::TrackPopupMenu(menu, TPM_RETURNCMD, x, y, 0, window, nullptr);
    if (command != 0) ::PostMessageW(window, WM_SYSCOMMAND, WPARAM(command), 0);
    return true;
}

std::pair<int, int> widgetPoint(HWND window, LPARAM lParam, const FrameMessageContext& context) {
    POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    POINT client = screen;
    RECT rect{};
    // If either call fails, toWidget receives 0 for the client point and size, along with the
    // screen point.
    if (::ScreenToClient(window, &client) && ::GetClientRect(window, &rect))
        return context.toWidget(client.x, client.y, rect.right - rect.left, rect.bottom - rect.top, screen.x, screen.y);
    return context.toWidget(0, 0, 0, 0, screen.x, screen.y);
}

bool monitorInfo(HWND window, MONITORINFO* info) {
    // Uses the nearest monitor, so a window that is partly off-screen still gets one.
    const HMONITOR monitor = ::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    info->cbSize = sizeof(MONITORINFO);
    return monitor && ::GetMonitorInfoW(monitor, info);
}

bool frameMessage(std::string_view type, void* message, std::intptr_t* result, const FrameMessageContext& context) {
    if (!message || !result) return false;
    // Only the two Windows MSG event types are handled; anything else returns false.
    if (type != "windows_generic_MSG" && type != "windows_dispatcher_MSG") return false;
    const MSG* msg = static_cast<const MSG*>(message);
    const HWND window = msg->hwnd;
    switch (msg->message) {
        case WM_NCHITTEST:
            // Styles are re-applied on each hit test. The message then goes on to the hit-test
            // callback below.
            enforceStyles(window);
            break;
        case WM_NCDESTROY:
            ::RemovePropW(window, kTopMarginProperty);
            break;
        case WM_NCRBUTTONUP:
            // A right click on a point the caller reports as HTCAPTION opens the window menu at
            // the click's screen position and consumes the message.
            if (context.hitTestCode && context.toWidget) {
                const auto [x, y] = widgetPoint(window, msg->lParam, context);
                if (context.hitTestCode(x, y) == HTCAPTION) {
                    systemMenu(window, GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam));
                    *result = 0;
                    return true;
                }
            }
            break;
        case WM_GETMINMAXINFO: {
            MONITORINFO info{};
            if (msg->lParam && monitorInfo(window, &info)) {
                auto* mmi = reinterpret_cast<MINMAXINFO*>(msg->lParam);
                const RECT& work = info.rcWork;
                const RECT& whole = info.rcMonitor;
                // ptMaxPosition is relative to the monitor, so it is the work area's offset from
                // the monitor's corner: a taskbar 40 px high at the top gives y = 40.
                mmi->ptMaxPosition = {work.left - whole.left, work.top - whole.top};
                mmi->ptMaxSize = {work.right - work.left, work.bottom - work.top};
                // Logical minimum sizes are scaled to device pixels: 400 at ratio 1.5 gives 600.
                if (context.minimumWidth > 0)
                    mmi->ptMinTrackSize.x = LONG(std::lround(context.minimumWidth * context.devicePixelRatio));
                if (context.minimumHeight > 0)
                    mmi->ptMinTrackSize.y = LONG(std::lround(context.minimumHeight * context.devicePixelRatio));
                *result = 0;
                return true;
            }
            break;
        }
        case WM_NCCALCSIZE: {
            // With wParam FALSE, the result 0 keeps the window rectangle as the client rectangle.
            if (!msg->wParam) {
                *result = 0;
                return true;
            }
            // A null lParam falls through to DWM and the remaining handling.
            if (!msg->lParam) break;
            // The whole window is client area; maximised, it stops at the work area (the taskbar stays visible).
            if (!::IsZoomed(window)) {
                *result = 0;
                return true;
            }
            MONITORINFO info{};
            if (monitorInfo(window, &info)) {
                // A maximised window reaches past the monitor by its frame width; setting rgrc[0]
                // to rcWork keeps the content on screen.
                reinterpret_cast<NCCALCSIZE_PARAMS*>(msg->lParam)->rgrc[0] = info.rcWork;
                *result = 0;
                return true;
            }
            break;
        }
        default:
            break;
    }
    // WM_NCHITTEST is never offered to DWM; the caller's callback decides hit tests.
    if (msg->message != WM_NCHITTEST) {
        using DefWindowProcFunction = BOOL(WINAPI*)(HWND, UINT, WPARAM, LPARAM, LRESULT*);
        if (const auto dwmDef = dwmFunction<DefWindowProcFunction>("DwmDefWindowProc")) {
            LRESULT answer = 0;
            if (dwmDef(window, msg->message, msg->wParam, msg->lParam, &answer)) {
                *result = answer;
                return true;
            }
        }
    }
    if (msg->message == WM_NCACTIVATE) {
        // Updates the activation state without painting a caption.
        *result = ::DefWindowProcW(window, WM_NCACTIVATE, msg->wParam, -1);
        return true;
    }
    // Without both callbacks the hit test returns false and is left to the caller's default
    // handling.
    if (msg->message == WM_NCHITTEST && context.hitTestCode && context.toWidget) {
        const auto [x, y] = widgetPoint(window, msg->lParam, context);
        *result = context.hitTestCode(x, y);
        return true;
    }
    return false;
}

// Entries backed by DWM stay empty when their export is missing, so callers check them before
// calling. Their HRESULTs are returned as int32.
WindowManagerApi makeTable() {
    WindowManagerApi a;
    a.osVersion = [] { return platform::osVersion(); };

    using SetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    if (const auto set = dwmFunction<SetAttribute>("DwmSetWindowAttribute")) {
        a.setWindowAttribute = [set](NativeWindow w, std::uint32_t attribute, std::uint32_t value) {
            // The value is copied into a DWORD, so the attribute always receives 4 bytes.
            const DWORD v = value;
            return std::int32_t(set(hwnd(w), attribute, &v, sizeof(v)));
        };
    }
    using Extend = HRESULT(WINAPI*)(HWND, const Margins*);
    if (const auto extend = dwmFunction<Extend>("DwmExtendFrameIntoClientArea")) {
        a.extendFrameIntoClientArea = [extend](NativeWindow w, const FrameMargins& m) {
            const Margins margins{m.left, m.right, m.top, m.bottom};
            return std::int32_t(extend(hwnd(w), &margins));
        };
    }
    using Flush = HRESULT(WINAPI*)();
    if (const auto flush = dwmFunction<Flush>("DwmFlush")) a.flush = [flush] { return std::int32_t(flush()); };

    a.refreshFrame = [](NativeWindow w) { ::SetWindowPos(hwnd(w), nullptr, 0, 0, 0, 0, kFrameChangedFlags); };
    a.isActiveWindow = [](NativeWindow w) {
        const HWND window = hwnd(w);
        return window && ::GetActiveWindow() == window;
    };
    // Sending inactive and then active makes the window redo its activation drawing.
    a.redrawCaption = [](NativeWindow w) {
        ::SendMessageW(hwnd(w), WM_NCACTIVATE, FALSE, 0);
        ::SendMessageW(hwnd(w), WM_NCACTIVATE, TRUE, 0);
    };
    a.enforceFrameStyles = [](NativeWindow w) { enforceStyles(hwnd(w)); };
    // Stored plus one, so that a stored 0 differs from no property.
    a.storedTopMargin = [](NativeWindow w) {
        // storeTopMargin(w, 0) stores 1, which reads back as 0. A missing property reads as 0 and
        // gives -1.
        const auto stored = reinterpret_cast<std::intptr_t>(::GetPropW(hwnd(w), kTopMarginProperty));
        return stored > 0 ? int(stored - 1) : -1;
    };
    a.storeTopMargin = [](NativeWindow w, int top) {
        // A negative top removes the property.
        if (top < 0)
            ::RemovePropW(hwnd(w), kTopMarginProperty);
        else
            ::SetPropW(hwnd(w), kTopMarginProperty, reinterpret_cast<HANDLE>(std::intptr_t(top) + 1));
    };
    a.beginCaptionMove = [](NativeWindow w, int x, int y) {
        const HWND window = hwnd(w);
        if (!window) return false;
        ::ReleaseCapture();
        // Packs x and y as 16-bit halves, as in a mouse lParam. A negative coordinate keeps its
        // low 16 bits, which GET_X_LPARAM and GET_Y_LPARAM read back with their sign.
        const LPARAM point = LPARAM(std::uint16_t(x)) | (LPARAM(std::uint16_t(y)) << 16);
        ::SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, point);
        return true;
    };
    a.sendCaptionDoubleClick = [](NativeWindow w) {
        const HWND window = hwnd(w);
        if (!window) return false;
        ::SendMessageW(window, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
        return true;
    };
    a.showSystemMenu = [](NativeWindow w, int x, int y) { return systemMenu(hwnd(w), x, y); };
    a.handleFrameMessage = frameMessage;
    return a;
}

}  // namespace

const WindowManagerApi& systemWindowManager() {
    // Built once, on the first call, and shared by every later call.
    static const WindowManagerApi api = makeTable();
    return api;
}

}  // namespace platform::wm
