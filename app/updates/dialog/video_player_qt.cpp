// Qt Multimedia playback for systems without Media Foundation.

#include <QFile>
#include <QImage>
#include <QMediaPlayer>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

#include "app/updates/dialog/video_player.h"

namespace tovask::updates {
namespace {

// The picture's own native child window inside the video widget, as the
// Windows player's surface window is; it shows the latest frame, letterboxed.
class FrameSurface : public QWidget {
public:
    // The surface gets its own native window without making its ancestors native, and lets mouse
    // input through to the video widget beneath it.
    explicit FrameSurface(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("releaseVideoSurface"));
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void showFrame(const QVideoFrame& frame) {
        QImage image = QVideoFrame(frame).toImage();
        // A frame that cannot become an image is skipped, and the last good frame stays on screen.
        if (image.isNull()) return;
        m_frame = std::move(image);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (m_frame.isNull()) return;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // For example, a 1920×1080 frame in a 400×300 surface becomes 400×225, drawn at y = (300 −
        // 225) / 2 = 37, with black bars above and below.
        const QSize fitted = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.drawImage(target, m_frame);
    }

private:
    QImage m_frame;
};

class QtVideoPlayer : public VideoPlayer {
public:
    ~QtVideoPlayer() override { stop(); }

    bool play(const QString& path, QWidget* surface) override {
        // Setup runs in order: open the file, check the player, then build the surface, sink and
        // connections; any failure calls stop to undo what was made.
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
        m_host = surface;
        // The host widget is the parent, so it can also delete the surface; the QPointer member
        // then reads null.
        m_surface = new FrameSurface(surface);
        m_surface->setGeometry(surface->rect());
        m_surface->show();
        m_sink = std::make_unique<QVideoSink>();
        m_player->setVideoSink(m_sink.get());
        const QPointer<FrameSurface> target(m_surface);
        QObject::connect(m_sink.get(), &QVideoSink::videoFrameChanged, m_sink.get(),
                         [target](const QVideoFrame& frame) {
                             // Frames can still arrive after the surface is gone; the guard drops
                             // them.
                             if (target) target->showFrame(frame);
                         });
        QMediaPlayer* player = m_player.get();
        QObject::connect(player, &QMediaPlayer::errorOccurred, player, [this] { deliver(Event::Failed); });
        QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia) deliver(Event::Ended);
            if (status == QMediaPlayer::InvalidMedia) deliver(Event::Failed);
        });
        // The data is read from the held file, and the local-file URL goes alongside it as the
        // source address.
        m_player->setSourceDevice(m_file.get(), QUrl::fromLocalFile(path));
        m_player->play();
        return true;
    }

    void pause() override {
        if (m_player) m_player->pause();
    }
    void resume() override {
        // QMediaPlayer has no separate resume; play continues from the paused position.
        if (m_player) m_player->play();
    }
    void fitToSurface() override {
        if (m_surface && m_host) m_surface->setGeometry(m_host->rect());
    }

    void stop() override {
        if (m_player) {
            // Disconnecting first keeps stop and the sink change from emitting status signals into
            // deliver during teardown.
            m_player->disconnect();
            m_player->stop();
            m_player->setVideoSink(nullptr);
            m_player.reset();
        }
        m_sink.reset();
        // If the host already deleted the surface, the pointer is null and the delete does
        // nothing.
        delete m_surface.data();
        // The file is closed only after the player, which read from it, is gone.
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
    std::unique_ptr<QVideoSink> m_sink;
    QPointer<QWidget> m_host;
    QPointer<FrameSurface> m_surface;
};

}  // namespace

std::unique_ptr<VideoPlayer> createVideoPlayer() {
    return std::make_unique<QtVideoPlayer>();
}

}  // namespace tovask::updates
