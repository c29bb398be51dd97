#pragma once

// The release video of the update dialog: plays one local file inside the
// release notes. Every stop bumps the playback generation, so events of a
// stopped player are dropped when they arrive.

#include <QWidget>
#include <functional>
#include <memory>

#include "app/updates/dialog/video_player.h"

namespace tovask::updates {

class Video : public QWidget {
    Q_OBJECT
public:
    // aspect: height / width of the video.
    explicit Video(double aspect, QWidget* parent = nullptr);
    ~Video() override;

    // False when the file cannot be played here at all.
    bool play(const QString& path);
    void stop();
    void pause();
    void resume();
    bool isPlaying() const { return m_player != nullptr; }
    quint64 playbackGeneration() const { return m_generation; }

    // Playback stopped, ended or failed.
    std::function<void()> onStopped;
    // A playback event reported a failure (after onStopped).
    std::function<void()> onError;

    // Replaces the system's player (tests).
    void setPlayerFactoryForTesting(std::function<std::unique_ptr<VideoPlayer>()> factory);

    // The player draws into this widget's own native window; Qt never paints it.
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void handle(VideoPlayer::Event event);

    std::unique_ptr<VideoPlayer> m_player;
    double m_aspect;
    quint64 m_generation = 0;
    std::function<std::unique_ptr<VideoPlayer>()> m_factory;
};

}  // namespace tovask::updates
