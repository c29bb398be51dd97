// Media Foundation playback through the platform layer, for Windows.

#include <QDir>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include "app/updates/dialog/video_player.h"
#include "platform/video_playback.h"

namespace tovask::updates {
namespace {

// Wraps the platform Media Foundation player; each play call makes a fresh QObject context that
// anchors event delivery, so events posted for an old playback die with its context.
class NativePlayer : public VideoPlayer {
public:
    ~NativePlayer() override { stop(); }

    bool play(const QString& path, QWidget* surface) override {
        // Any earlier playback and its context are released first, so at most one platform player
        // exists and its still-queued events are discarded.
        stop();
        m_context = std::make_unique<QObject>();
        // Player events arrive on a thread of the player: handed to the GUI
        // thread, where a stopped player's context no longer exists.
        const QPointer<QObject> context(m_context.get());
        auto* receiver = m_context.get();
        const auto forward = [this, receiver](platform::NativeVideoPlayer::Event event) {
            const Event mapped = event == platform::NativeVideoPlayer::Event::Ended ? Event::Ended : Event::Failed;
            // The call is posted to the receiver's thread, the GUI thread that created it; if stop
            // deletes the context before the call runs, Qt drops the pending call and the sink is
            // never reached.
            QMetaObject::invokeMethod(
                receiver,
                [this, mapped] {
                    if (sink) sink(mapped);
                },
                Qt::QueuedConnection);
        };
        m_player =
            platform::NativeVideoPlayer::start(std::filesystem::path(QDir::toNativeSeparators(path).toStdU16String()),
                                               reinterpret_cast<void*>(surface->winId()), forward);
        // stop here also clears the fresh context, so a failed start returns false and never
        // delivers events.
        if (!m_player) {
            stop();
            return false;
        }
        // Sizes the picture to the surface at once; fitToSurface repeats this on later resizes.
        m_player->fitToParent();
        return true;
    }
    void pause() override {
        if (m_player) m_player->pause();
    }
    void resume() override {
        if (m_player) m_player->resume();
    }
    void fitToSurface() override {
        if (m_player) m_player->fitToParent();
    }
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override {
        // Only Windows messages go to the player; anything else is reported as unanswered so the
        // surface handles it normally.
        if (!m_player || eventType != "windows_generic_MSG") return false;
        std::intptr_t answer = 0;
        if (!m_player->handleParentMessage(message, &answer)) return false;
        // The answer is written only when the caller supplied a place for it.
        if (result) *result = answer;
        return true;
    }
    void stop() override {
        // The player goes before its context, so any event it posts while shutting down is dropped
        // with the context.
        m_player.reset();
        m_context.reset();
    }

private:
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<platform::NativeVideoPlayer> m_player;
};

}  // namespace

std::unique_ptr<VideoPlayer> createVideoPlayer() {
    return std::make_unique<NativePlayer>();
}

}  // namespace tovask::updates
