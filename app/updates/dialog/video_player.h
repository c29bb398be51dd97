#pragma once

// The small playback interface behind the release video: Media Foundation
// playback on Windows, Qt Multimedia elsewhere.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace tovask::updates {

class VideoPlayer {
public:
    enum class Event { Ended, Failed };

    virtual ~VideoPlayer() = default;
    // Starts playing a local file inside `surface`; false when it cannot start.
    // Events arrive later, on the GUI thread, through the sink.
    virtual bool play(const QString& path, QWidget* surface) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Releases the player and everything it holds; safe when nothing plays.
    virtual void stop() = 0;
    // The surface changed size.
    virtual void fitToSurface() {}
    // A message of the surface's native window; true when the player answered it.
    virtual bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
        (void)eventType;
        (void)message;
        (void)result;
        return false;
    }

    std::function<void(Event)> sink;
};

// The player this system has; null when it has none.
std::unique_ptr<VideoPlayer> createVideoPlayer();

}  // namespace tovask::updates
