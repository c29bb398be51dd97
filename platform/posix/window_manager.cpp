#include "platform/window_manager.h"

namespace platform::wm {

// No window manager offers these services here: the version is unknown and
// every entry point is missing, as on a Windows without dwmapi.
const WindowManagerApi& systemWindowManager() {
    static const WindowManagerApi api = [] {
        WindowManagerApi a;
        a.osVersion = [] { return std::optional<OsVersion>(); };
        return a;
    }();
    return api;
}

}  // namespace platform::wm
