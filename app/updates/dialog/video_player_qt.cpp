// Qt Multimedia playback for systems without Media Foundation.

#include <QFile>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

#include "app/updates/dialog/video_player.h"

namespace tovask::updates {
namespace {

class QtVideoPlayer : public VideoPlayer {
public:
    ~QtVideoPlayer() override { stop(); }

    bool play(const QString& path, QWidget* surface) override {
        stop();
        // Held open for reading while it plays, as the Windows player does.
        m_file = std::make_unique<QFile>(path);
        if (!m_file->open(QIODevice::ReadOnly)) {
            stop();
            return false;
        }
        m_player = std::make_unique<QMediaPlayer>();
        if (!m_player->isAvailable()) {
            stop();
            return false;
        }
        m_view = new QVideoWidget(surface);
        if (!surface->layout()) {
            auto* layout = new QVBoxLayout(surface);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        surface->layout()->addWidget(m_view);
        m_view->show();
        m_player->setVideoOutput(m_view);
        QMediaPlayer* player = m_player.get();
        QObject::connect(player, &QMediaPlayer::errorOccurred, player, [this] { deliver(Event::Failed); });
        QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia) deliver(Event::Ended);
            if (status == QMediaPlayer::InvalidMedia) deliver(Event::Failed);
        });
        m_player->setSourceDevice(m_file.get(), QUrl::fromLocalFile(path));
        m_player->play();
        return true;
    }

    void pause() override {
        if (m_player) m_player->pause();
    }
    void resume() override {
        if (m_player) m_player->play();
    }

    void stop() override {
        if (m_player) {
            m_player->disconnect();
            m_player->stop();
            m_player.reset();
        }
        delete m_view.data();
        m_file.reset();
    }

private:
    // Queued, as the Windows player's events are: a handler may stop this player.
    void deliver(Event event) {
        if (!sink) return;
        QMetaObject::invokeMethod(
            m_player.get(), [sink = sink, event] { sink(event); }, Qt::QueuedConnection);
    }

    std::unique_ptr<QFile> m_file;
    std::unique_ptr<QMediaPlayer> m_player;
    QPointer<QVideoWidget> m_view;
};

}  // namespace

std::unique_ptr<VideoPlayer> createVideoPlayer() {
    return std::make_unique<QtVideoPlayer>();
}

}  // namespace tovask::updates
