#include "platform/window_manager.h"

#include <gtest/gtest.h>

#include "platform/process.h"
#include "platform/video_playback.h"

#ifdef _WIN32
#include <windows.h>

namespace {

using platform::wm::NativeWindow;

// Qt platforms other than Windows' own hand out handles that are no window of
// the system's, or that happen to name another program's window.
TEST(WindowManager, NativeCallsOnlyReachThisProgramsWindows) {
    const auto& wm = platform::wm::systemWindowManager();
    for (const NativeWindow foreign :
         {NativeWindow(0), NativeWindow(0x12345), NativeWindow(reinterpret_cast<std::uintptr_t>(::GetDesktopWindow()))}) {
        SCOPED_TRACE(foreign);
        EXPECT_FALSE(wm.sendCaptionDoubleClick(foreign));
        EXPECT_FALSE(wm.beginCaptionMove(foreign, 10, 10));
        EXPECT_FALSE(wm.isActiveWindow(foreign));
    }
    // The video player neither draws into nor restyles a window that is not ours.
    const HWND desktop = ::GetDesktopWindow();
    const LONG_PTR style = ::GetWindowLongPtrW(desktop, GWL_STYLE);
    EXPECT_EQ(platform::NativeVideoPlayer::start(platform::modulePath(), desktop, [](auto) {}), nullptr);
    EXPECT_EQ(::GetWindowLongPtrW(desktop, GWL_STYLE), style);

    const HWND own = ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                       nullptr, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(wm.sendCaptionDoubleClick(reinterpret_cast<std::uintptr_t>(own)));
    ::DestroyWindow(own);
}

}  // namespace
#endif
