#pragma once

// Playback of a local video file into a native child window: Media Foundation
// playback (MFPlay, mfplay.dll loaded from the system folder) on Windows. Other
// systems have no such player here: start() returns null, and the application
// plays with its toolkit instead.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace platform {

class NativeVideoPlayer {
public:
    enum class Event { Ended, Failed };
    // Called on a thread of the player; the receiver hands it to its own thread.
    using EventHandler = std::function<void(Event)>;

    // Opens the file (shared with readers only, for the whole playback), loads
    // the player, creates a surface window of the class
    // "TovaskReleaseVideoSurface" filling `parentWindow`, and starts playing
    // once the player has the media. Null when any of that fails; everything
    // taken so far is released.
    static std::unique_ptr<NativeVideoPlayer> start(const std::filesystem::path& file, void* parentWindow,
                                                    EventHandler onEvent);
    // Shuts the player down and releases, in this order, the player, the
    // surface window, the file and the library.
    ~NativeVideoPlayer();
    NativeVideoPlayer(const NativeVideoPlayer&) = delete;
    NativeVideoPlayer& operator=(const NativeVideoPlayer&) = delete;

    void pause();
    void resume();
    // Fits the surface to the parent's client area and redraws the frame.
    void fitToParent();
    // A message of the parent window (a native MSG on Windows): its paints
    // redraw the current frame and are answered here (true, `result` set); a
    // size change redraws the frame and is left to the caller (false).
    bool handleParentMessage(const void* message, std::intptr_t* result);

    struct Impl;

private:
    explicit NativeVideoPlayer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
