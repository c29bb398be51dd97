// The GUI-thread work of one refresh tick of the main window, with a live
// output session, its status files, a recording status, the stand-in media
// service and an installed virtual camera. Background reads run on their own
// threads and are not part of the figure; posting them is.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMetaObject>
#include <QTimer>
#include <memory>

#include "app/core/app_paths.h"
#include "app/core/processes.h"
#include "app/output/output_session.h"
#include "app/output/vcam_identifiers.h"
#include "app/window/application_theme.h"
#include "app/window/main_window.h"
#include "platform/clock.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "publisher/records/loomcam_records.h"
#include "tests/app/output/supervisor/media_sim_process.h"
#include "tests/app/window/refresh_stand_ins.h"
#include "tests/support/test_env.h"

namespace {

// The timed part of each iteration is the emitted timeout, which runs the tick slots directly on
// this thread, including posting the background reads; delivering their answers through the event
// loop is paused.
void BM_WindowTick(benchmark::State& state) {
    testsupport::TestEnvironment env;
    windowtest::installCamera(15);
    testsupport::MediaSimProcess media(env.temp() / "media", testsupport::defaultMediaScript());
    // Nothing has been written or launched yet, so skipping here leaves no supervisor process
    // behind.
    if (!media.ready()) {
        state.SkipWithError("media service stand-in did not start");
        return;
    }
    // A long-lived sleep process gives the session record a real running process to name as its
    // supervisor; it is terminated at the end.
    platform::LaunchRequest sleeper;
    sleeper.program = "/bin/sleep";
    sleeper.arguments = {"600"};
    platform::Process supervisor = platform::Process::launch(sleeper);

    // The beacon and the session record get the same pid and time.
    const uint32_t publisherPid = 4242;
    const uint64_t publisherTime = 99;
    const platform::FileMapping beacon = windowtest::quietBeacon(publisherPid, publisherTime);
    // All status files are written before the window exists, so its first reads find them.
    windowtest::writeJson(tovask::outputSessionRecordPath(),
                          windowtest::sessionRecord(supervisor, publisherPid, publisherTime));
    windowtest::writeJson(tovask::supervisorStatusPath(), {{"state", "running"}});
    windowtest::writeJson(tovask::publisherStatusPath(), {{"state", "running"},
                                                          {"width", 1920},
                                                          {"height", 1080},
                                                          {"fps", 60},
                                                          {"connected", true},
                                                          {"confirmedFrame", true},
                                                          {"recentSuccessfulFps", 60.0},
                                                          {"lastFrameAgeMs", 16}});
    windowtest::writeJson(tovask::appDataDirectory() / "segmented-recording-status.json",
                          {{"pid", 1}, {"state", "recording"}, {"segments", 3}, {"remainingSeconds", 305}});

    {
        auto window = tovask::ui::createMainWindow({});
        auto* timer = window->findChild<QTimer*>(QStringLiteral("tickTimer"));
        // Stopping the timer leaves the benchmark's own timeout emissions as the only ticks, so no
        // extra ticks land between iterations.
        timer->stop();
        // Let the first background reads answer, so the ticks below see a settled window.
        const uint64_t settle = platform::tickCountMs() + 1500;
        while (platform::tickCountMs() < settle) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

        for (auto _ : state) {
            QMetaObject::invokeMethod(timer, "timeout");
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        window.reset();
        testsupport::waitUntil([] { return tovask::ui::runningMainWindowWorkersForTesting() == 0; });
        QCoreApplication::processEvents();
    }
    supervisor.terminate();
    supervisor.wait(10000);
}
// A fixed count of 300 iterations keeps each run's sample size the same.
BENCHMARK(BM_WindowTick)->Unit(benchmark::kMicrosecond)->Iterations(300);

// The process-list reads one tick makes, on their own.
void BM_ProcessListReads(benchmark::State& state) {
    // Each iteration times three process checks, the same ones one tick makes.
    for (auto _ : state) {
        benchmark::DoNotOptimize(tovask::isProcessRunning(L"MediaSDK_Server.exe"));
        benchmark::DoNotOptimize(tovask::isWebcastMateRunning());
        benchmark::DoNotOptimize(tovask::isOutputSessionLive());
    }
}
BENCHMARK(BM_ProcessListReads)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The platform must be chosen before QApplication is constructed, so the window runs without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The theme is set up once, before any window is created.
    tovask::ui::initializeApplicationTheme();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
