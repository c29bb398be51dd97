#include "app/updates/dialog/release_video.h"

#include <QCoreApplication>
#include <QPointer>
#include <QResizeEvent>

#include "app/updates/dialog/native_clip.h"

namespace tovask::updates {

Video::Video(double aspect, QWidget* parent) : QWidget(parent), m_aspect(aspect) {
    setObjectName(QStringLiteral("releaseVideo"));
    // Only this widget gets a native window. Qt otherwise makes every ancestor
    // and sibling native too, and on X11 those windows then stack over the
    // dialog's host and swallow its pointer input for the rest of the process.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Its native window stays inside the notes' viewport as they scroll.
    new NativeClip(this);
    setMinimumHeight(120);
    setProperty("playbackGeneration", QVariant::fromValue<quint64>(0));
    hide();
}

Video::~Video() {
    stop();
    onError = nullptr;
    onStopped = nullptr;
}

void Video::setPlayerFactoryForTesting(std::function<std::unique_ptr<VideoPlayer>()> factory) {
    m_factory = std::move(factory);
}

bool Video::play(const QString& path) {
    stop();
    m_player = m_factory ? m_factory() : createVideoPlayer();
    if (!m_player) return false;
    const quint64 generation = m_generation;
    const QPointer<Video> self(this);
    m_player->sink = [self, generation](VideoPlayer::Event event) {
        if (self && self->property("playbackGeneration").toULongLong() == generation) self->handle(event);
    };
    if (!m_player->play(path, this)) {
        stop();
        return false;
    }
    return true;
}

void Video::stop() {
    ++m_generation;
    setProperty("playbackGeneration", QVariant::fromValue<quint64>(m_generation));
    if (m_player) {
        m_player->sink = nullptr;
        m_player->stop();
        m_player.reset();
    }
}

void Video::pause() {
    if (m_player) m_player->pause();
}

void Video::resume() {
    if (m_player) m_player->resume();
}

void Video::handle(VideoPlayer::Event event) {
    // The hooks may stop or delete this widget: copies are called.
    const auto stopped = onStopped;
    const auto failed = onError;
    if (stopped) stopped();
    if (event == VideoPlayer::Event::Failed && failed) failed();
}

void Video::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setFixedHeight(std::max(1, static_cast<int>(width() * m_aspect)));
    if (m_player) m_player->fitToSurface();
}

bool Video::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    if (m_player && m_player->nativeEvent(eventType, message, result)) return true;
    return QWidget::nativeEvent(eventType, message, result);
}

}  // namespace tovask::updates
