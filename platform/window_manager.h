#pragma once

// The desktop window manager's services for a frameless top-level window: the
// system version that gates the system backdrop, window attributes (dark
// caption, backdrop material), the frame extension, the composition flush and
// the frame/caption requests the kit's title bar makes.
//
// On Windows these are dwmapi (loaded at run time, kept for the life of the
// process) and user32. Elsewhere there is no such service: the version reads
// as "not known" and every entry point as missing, so callers take the
// fallback they take on a Windows without dwmapi.
//
// The table is plain data so that callers can be tested with a fake.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/system_info.h"

namespace platform::wm {

// The window's native id (an HWND on Windows).
using NativeWindow = std::uintptr_t;

struct FrameMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Window attributes the kit sets.
inline constexpr std::uint32_t kAttributeImmersiveDarkMode = 20;
inline constexpr std::uint32_t kAttributeSystemBackdropType = 38;
// Values of kAttributeSystemBackdropType.
inline constexpr std::uint32_t kBackdropNone = 1;
inline constexpr std::uint32_t kBackdropMainWindow = 2;
inline constexpr std::uint32_t kBackdropTransientWindow = 3;

// What the frame's message handling asks of the window it serves.
struct FrameMessageContext {
    // The hit-test code (HTCLIENT, HTCAPTION, ...) of a point in logical widget pixels.
    std::function<int(int x, int y)> hitTestCode;
    // A client point in physical pixels to logical widget pixels, given the client
    // size and the same point on the screen (for when the sizes say nothing).
    std::function<std::pair<int, int>(int clientX, int clientY, int clientWidth, int clientHeight, int screenX,
                                      int screenY)>
        toWidget;
    int minimumWidth = 0;  // logical; 0: none
    int minimumHeight = 0;
    double devicePixelRatio = 1.0;
};

// One entry per service; an empty member is a service the system lacks.
// Results that are HRESULTs are negative on failure.
struct WindowManagerApi {
    // The Windows version; none when unknown (and on other systems).
    std::function<std::optional<OsVersion>()> osVersion;
    std::function<std::int32_t(NativeWindow, std::uint32_t attribute, std::uint32_t value)> setWindowAttribute;
    std::function<std::int32_t(NativeWindow, const FrameMargins&)> extendFrameIntoClientArea;
    // Blocks until the compositor presented its next frame.
    std::function<std::int32_t()> flush;
    // Re-lays the non-client frame: no move, size, z-order or activation change.
    std::function<void(NativeWindow)> refreshFrame;
    std::function<bool(NativeWindow)> isActiveWindow;
    // Sends the deactivate/activate pair that makes the caption area repaint.
    std::function<void(NativeWindow)> redrawCaption;
    // Caption style off, resize frame, system menu, minimise and maximise boxes
    // on; refreshes the frame when that changed anything.
    std::function<void(NativeWindow)> enforceFrameStyles;
    // The top margin last passed to the frame extension, kept on the window; -1 when none.
    std::function<int(NativeWindow)> storedTopMargin;
    std::function<void(NativeWindow, int)> storeTopMargin;
    // A system move by the caption, begun at a screen point (the fallback when Qt cannot).
    std::function<bool(NativeWindow, int x, int y)> beginCaptionMove;
    // The caption double-click: the system toggles maximise and restore itself.
    std::function<bool(NativeWindow)> sendCaptionDoubleClick;
    // The system menu at a screen point, its items matched to the window's state;
    // the chosen command is posted to the window.
    std::function<bool(NativeWindow, int x, int y)> showSystemMenu;
    // Answers the non-client messages of a window whose whole rectangle is client
    // area: hit testing, the client size, the maximised placement, activation
    // without a caption. `eventType` and `message` are what the toolkit hands its
    // native-event hook; true when answered, with the answer in *result.
    std::function<bool(std::string_view eventType, void* message, std::intptr_t* result,
                       const FrameMessageContext& context)>
        handleFrameMessage;
};

// The system's table (built once).
const WindowManagerApi& systemWindowManager();

// The system backdrop exists from Windows 10.0 build 22621 on.
bool supportsSystemBackdrop(const std::optional<OsVersion>& version);

}  // namespace platform::wm
