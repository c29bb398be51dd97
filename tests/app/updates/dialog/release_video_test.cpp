/*
 * Tests the release video widget against its player layer: the real sample file played to its end,
 * a damaged file, a scripted player whose events the test raises by hand, and a factory that
 * yields no player. Hooks counts the widget's stop and error callbacks, and each test checks those
 * counts along with isPlaying. The scripted cases install their player through
 * setPlayerFactoryForTesting before calling play, so the player that play starts is the test's
 * own.
 */
#include "app/updates/dialog/release_video.h"

#include <gtest/gtest.h>

#include <QTest>

#include "tests/support/test_env.h"

namespace {

using tovask::updates::Video;
using tovask::updates::VideoPlayer;

// A player whose events the test sends itself.
class ScriptedPlayer : public VideoPlayer {
public:
    explicit ScriptedPlayer(std::function<void(VideoPlayer::Event)>* sinkOut) : m_sinkOut(sinkOut) {}
    // Hands the inherited event sink back to the test through the pointer given at construction,
    // so the test can raise events later, and reports that playback started.
    bool play(const QString&, QWidget*) override {
        *m_sinkOut = sink;
        return true;
    }
    void pause() override {}
    void resume() override {}
    void stop() override {}

private:
    // Points at the test's own std::function; each play overwrites it, so after a second play it
    // holds the newest sink.
    std::function<void(VideoPlayer::Event)>* m_sinkOut;
};

QString sampleVideo() {
    return QString::fromStdString((testsupport::sourceDir() / "tests/app/updates/dialog/sample_video.mp4").string());
}

struct Hooks {
    int stopped = 0;
    int errors = 0;
    // The stop handler also calls video.stop(), so each stop the widget reports ends its playback
    // as well.
    void attach(Video& video) {
        video.onStopped = [this, &video] {
            ++stopped;
            video.stop();
        };
        video.onError = [this] { ++errors; };
    }
};

TEST(ReleaseVideoTest, SampleVideoPlaysToItsEnd) {
    QWidget window;
    window.resize(320, 240);
    Video video(0.5625, &window);
    video.setGeometry(0, 0, 320, 180);
    video.show();
    window.show();
    Hooks hooks;
    hooks.attach(video);
    ASSERT_TRUE(video.play(sampleVideo()));
    // Waits up to 30 s for the 2 s sample to stop by itself; the stop counter is the signal.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hooks.stopped > 0; }, 30000));
    EXPECT_EQ(hooks.errors, 0);
    EXPECT_FALSE(video.isPlaying());
    // Width 320 at aspect 0.5625 gives 320 × 0.5625 = 180, so playing leaves the height the layout
    // gave it.
    EXPECT_EQ(video.height(), 180);
}

TEST(ReleaseVideoTest, DamagedFileReportsAPlaybackError) {
    testsupport::TempDir dir;
    const std::filesystem::path damaged = dir.path() / "damaged.mp4";
    std::string bytes = testsupport::readFile(sampleVideo().toStdString());
    bytes.replace(bytes.size() / 3, bytes.size() / 3, std::string(bytes.size() / 3, '\0'));
    // Keeps only the first 64 bytes of the sample, then 4000 filler bytes, so the file opens like
    // the sample but its data cannot be decoded.
    testsupport::writeFile(damaged, bytes.substr(0, 64) + std::string(4000, 'x'));
    QWidget window;
    Video video(0.5625, &window);
    video.show();
    window.show();
    Hooks hooks;
    hooks.attach(video);
    // play may refuse the file at once; only if it starts must an error arrive, together with
    // exactly one stop.
    if (video.play(QString::fromStdString(damaged.string()))) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return hooks.errors > 0; }, 30000));
        EXPECT_EQ(hooks.stopped, 1);
    }
    EXPECT_FALSE(video.isPlaying());
}

TEST(ReleaseVideoTest, EventsOfAStoppedPlayerAreDropped) {
    Video video(0.5625);
    std::function<void(VideoPlayer::Event)> sink;
    video.setPlayerFactoryForTesting([&] { return std::make_unique<ScriptedPlayer>(&sink); });
    Hooks hooks;
    hooks.attach(video);
    ASSERT_TRUE(video.play("any.mp4"));
    const auto oldSink = sink;
    // stop raises the generation by one, so an event from the old sink carries a stale generation
    // and is dropped without reaching either hook.
    const quint64 generation = video.playbackGeneration();
    video.stop();
    EXPECT_EQ(video.property("playbackGeneration").toULongLong(), generation + 1);
    oldSink(VideoPlayer::Event::Failed);
    EXPECT_EQ(hooks.stopped, 0);
    EXPECT_EQ(hooks.errors, 0);

    // After a new play the fresh sink reaches the hooks: one failure counts as one error and one
    // stop.
    ASSERT_TRUE(video.play("any.mp4"));
    sink(VideoPlayer::Event::Failed);
    EXPECT_EQ(hooks.stopped, 1);
    EXPECT_EQ(hooks.errors, 1);
}

TEST(ReleaseVideoTest, NoPlayerMeansItCannotPlay) {
    Video video(0.5625);
    // An empty pointer from the factory means there is no player at all, and play then returns
    // false.
    video.setPlayerFactoryForTesting([] { return std::unique_ptr<VideoPlayer>(); });
    EXPECT_FALSE(video.play(sampleVideo()));
    EXPECT_FALSE(video.isPlaying());
}

}  // namespace
