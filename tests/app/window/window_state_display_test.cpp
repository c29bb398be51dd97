// The decisions behind the window's status texts, from plain facts.

#include "app/window/window_state_display.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tovask::ui;
using State = tovask::vcam::Installation::State;

namespace {

// A fixed clock in milliseconds, passed to every function under test, so that each time stamp
// below is written as an offset from it.
constexpr uint64_t kNow = 1'800'000'000'000;

}  // namespace

// The remaining time is the timeout minus the whole seconds elapsed. For example, since = kNow -
// 65'000 with 300 s gives 300 - 65 = 235 s, shown as 3 min 55 s. A remainder under a minute drops
// the minutes part. Elapsed time at or past the timeout shows 0 s, not a negative value. A zero
// time stamp or a timeout of zero or less yields empty text.
TEST(RemainingTimeText, MinutesAndSecondsWithoutPadding) {
    struct Case {
        uint64_t since;
        int32_t seconds;
        std::wstring expected;
    };
    const std::vector<Case> cases = {
        {kNow - 65'000, 300, L"3 分 55 秒"},
        {kNow - 65'999, 300, L"3 分 55 秒"},  // whole seconds only
        {kNow - 55'000, 300, L"4 分 5 秒"},
        {kNow - 270'000, 300, L"30 秒"},
        {kNow - 299'000, 300, L"1 秒"},
        {kNow - 300'000, 300, L"0 秒"},
        {kNow - 400'000, 300, L"0 秒"},
        {kNow + 5'000, 60, L"1 分 0 秒"},  // a time stamp ahead of this clock counts as just now
        {0, 300, L""},
        {kNow - 1'000, 0, L""},
        {kNow - 1'000, -5, L""},
    };
    // The cases have no names, so the time stamp labels any failure instead.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.since);
        EXPECT_EQ(remainingTimeText(c.since, c.seconds, kNow), c.expected);
    }
}

// Each case is built so that a later rule would also match it, which proves the order. For
// example, the busy facts also carry pending state 1 and a waiting supervisor, yet the busy title
// wins.
TEST(OutputDisplay, FirstMatchingCaseWins) {
    // The session's recorded canvas, used for the canvas line when no publisher status exists, as
    // in the unreadable-beacon and no-status-files cases.
    const nlohmann::json record = {{"outputWidth", 1280}, {"outputHeight", 720}, {"fps", 60}};
    // Offline for 65 s out of 300 s, so the countdown in the detail reads 3 min 55 s.
    const nlohmann::json waiting = {
        {"state", "waiting-for-webcast"}, {"offlineTimeoutSeconds", 300}, {"offlineSinceMs", kNow - 65'000}};
    // A publisher status with its own 1920 × 1080 · 30 canvas, which takes precedence over the
    // 1280 × 720 · 60 record in the canvas line.
    const nlohmann::json healthy = {{"state", "running"},
                                    {"width", 1920},
                                    {"height", 1080},
                                    {"fps", 30},
                                    {"connected", true},
                                    {"confirmedFrame", true},
                                    {"recentSuccessfulFps", 30.0},
                                    {"lastFrameAgeMs", 20}};
    // Facts for a live session on instance 2 with the fixed clock. Only the pending state and the
    // two status objects vary between cases.
    auto live = [&](int32_t pending, std::optional<nlohmann::json> supervisor,
                    std::optional<nlohmann::json> publisher) {
        OutputFacts facts;
        facts.live = true;
        facts.record = record;
        facts.pendingState = pending;
        facts.supervisorStatus = std::move(supervisor);
        facts.publisherStatus = std::move(publisher);
        facts.instance = 2;
        facts.installationState = State::Available;
        facts.companionRunning = true;
        facts.nowMs = kNow;
        return facts;
    };
    // Facts for no live session on instance 3. nowMs, record and both statuses are left at their
    // defaults.
    auto idle = [&](State state, bool companion, std::optional<std::wstring> occupant) {
        OutputFacts facts;
        facts.instance = 3;
        facts.installationState = state;
        facts.companionRunning = companion;
        facts.occupant = std::move(occupant);
        return facts;
    };
    // The changed size is what the detail quotes as the new canvas in the consumer-must-reopen
    // case.
    nlohmann::json mismatch = healthy;
    mismatch["state"] = "online-consumer-mode-mismatch";
    mismatch["width"] = 1280;
    mismatch["height"] = 720;
    nlohmann::json occupied = healthy;
    occupied["state"] = "instance-occupied";
    // A zero timeout replaces the countdown in the detail with the reopen-and-reconnect text.
    nlohmann::json noTimeout = waiting;
    noTimeout["offlineTimeoutSeconds"] = 0;
    OutputFacts busy = live(1, waiting, healthy);
    busy.busy = true;
    busy.busyTitle = L"正在停止主画布输出";
    // Moved to instance 3 so the detail is seen to name the facts' instance, not a fixed one.
    OutputFacts mismatchOn3 = live(0, std::nullopt, mismatch);
    mismatchOn3.instance = 3;

    struct Case {
        const char* name;
        OutputFacts facts;
        std::wstring title;
        std::wstring detail;  // empty: not checked
        std::string state;
        std::wstring canvas;
    };
    // In the waiting-for-companion case, the supervisor's waiting state outranks the publisher's
    // occupied state. With a running supervisor, occupied yields the error. A status that is not
    // an object suppresses even the record fallback, so the canvas line shows the placeholder.
    const std::vector<Case> cases = {
        {"busy outranks a live session", busy, L"正在停止主画布输出",
         L"操作完成前请不要关闭程序或启动冲突的摄像机客户端。", "waiting", L"等待读取当前画布"},
        {"pending query outranks the wait", live(1, waiting, healthy), L"正在安全回收画面", L"", "waiting",
         L"1920 × 1080 · 30 fps · RGB"},
        {"unreadable beacon", live(5, std::nullopt, std::nullopt), L"无法确认输出安全状态",
         L"未能读取后台输出的安全状态，当前会话仍保留。请勿重复启动或强制结束后台输出进程。", "waiting",
         L"1280 × 720 · 60 fps · RGB"},
        {"other pending kind", live(3, waiting, healthy), L"暂时无法安全释放输出", L"", "waiting",
         L"1920 × 1080 · 30 fps · RGB"},
        {"waiting for the companion", live(0, waiting, occupied), L"等待 Webcast Mate",
         L"Loomcam 2 已释放；3 分 55 秒后停止等待。", "waiting", L"1920 × 1080 · 30 fps · RGB"},
        {"waiting without a time-out", live(0, noTimeout, std::nullopt), L"等待 Webcast Mate",
         L"Loomcam 2 已释放；重新打开 Webcast Mate 后自动接入。", "waiting", L"1280 × 720 · 60 fps · RGB"},
        {"instance occupied", live(0, nlohmann::json{{"state", "running"}}, occupied), L"实例被占用",
         L"Loomcam 2 正被其他画面生产者使用。", "error", L"1920 × 1080 · 30 fps · RGB"},
        {"consumer must reopen", mismatchOn3, L"输出已启动，客户端需刷新",
         L"当前画面已切换为 1280 × 720 · 30 fps · RGB；请在正在使用 Loomcam 3 的应用中重新打开摄像机。", "waiting",
         L"1280 × 720 · 30 fps · RGB"},
        {"healthy output", live(0, std::nullopt, healthy), L"输出中", L"", "success", L"1920 × 1080 · 30 fps · RGB"},
        {"no status files", live(0, std::nullopt, std::nullopt), L"正在重新接入画面", L"", "waiting",
         L"1280 × 720 · 60 fps · RGB"},
        {"status that is no object", live(0, nlohmann::json::array(), nlohmann::json("x")), L"正在重新接入画面", L"",
         "waiting", L"等待读取当前画布"},
        {"idle, instance held", idle(State::Available, true, L"OBS"), L"实例被占用",
         L"Loomcam 3 已被其他画面来源占用。", "error", L"等待读取当前画布"},
        {"idle, companion running", idle(State::Available, true, std::nullopt), L"已就绪", L"", "success",
         L"等待读取当前画布"},
        {"idle, companion away", idle(State::Available, false, std::nullopt), L"等待 Webcast Mate",
         L"请先打开 Webcast Mate 并等待主画布出现。", "waiting", L"等待读取当前画布"},
        {"not installed", idle(State::NotInstalled, true, std::nullopt),
         tovask::vcam::installationStatusText(State::NotInstalled),
         tovask::vcam::installationGuidanceText(State::NotInstalled), "waiting", L"等待读取当前画布"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OutputDisplay shown = outputDisplay(c.facts);
        EXPECT_EQ(shown.display.title, c.title);
        // Cases whose detail depends on text defined elsewhere leave it empty and skip this check.
        if (!c.detail.empty()) {
            EXPECT_EQ(shown.display.detail, c.detail);
        }
        EXPECT_EQ(shown.display.state, c.state);
        EXPECT_EQ(shown.canvasLine, c.canvas);
    }

    // The header follows the operation, then a live session, then the companion.
    const StateDisplay output{L"输出中", L"", "success"};
    // Busy facts override the passed display and always report waiting. A live session passes the
    // output display through unchanged. Idle facts depend only on whether the companion is
    // running.
    EXPECT_EQ(headerDisplay(busy, output), (StateDisplay{L"正在停止主画布输出", L"", "waiting"}));
    EXPECT_EQ(headerDisplay(live(0, std::nullopt, healthy), output), (StateDisplay{L"输出中", L"", "success"}));
    EXPECT_EQ(headerDisplay(idle(State::Available, true, std::nullopt), output),
              (StateDisplay{L"Webcast Mate 在线", L"", "success"}));
    EXPECT_EQ(headerDisplay(idle(State::Available, false, std::nullopt), output),
              (StateDisplay{L"等待 Webcast Mate", L"", "waiting"}));
}

// The status file counts as this run's only when both its pid and its creationTime equal the
// started supervisor's. A mismatch while the process is alive leaves the display unchanged. Once
// the process has ended, a mismatched or missing file reports the task as ended with an error. A
// pid of 0 means nothing was started, so nothing changes.
TEST(RecordingDisplay, TrustedOnlyForTheSupervisorStarted) {
    // pid 77 and creationTime 5000 match the arguments passed to recordingDisplay in the loop
    // below.
    auto status = [](const char* state, int segments, int remaining) {
        return nlohmann::json{{"pid", 77},
                              {"creationTime", 5000},
                              {"state", state},
                              {"detail", "正在录制"},
                              {"segments", segments},
                              {"remainingSeconds", remaining}};
    };
    // A saving status with a warning, which is appended to the detail after a newline.
    nlohmann::json warned = status("saving", 2, 0);
    warned["materialWarning"] = "素材未改名";
    // A different pid, a reused pid from an earlier creation time, and a status with no creation
    // time are all treated as another run's.
    nlohmann::json foreign = status("recording", 1, 10);
    foreign["pid"] = 12;
    nlohmann::json previous = status("recording", 1, 10);
    previous["creationTime"] = 4000;
    nlohmann::json unstamped = status("recording", 1, 10);
    unstamped.erase("creationTime");
    struct Case {
        const char* name;
        std::optional<nlohmann::json> file;
        uint32_t pid;
        bool alive;
        bool changed;
        std::wstring title;
        std::string state;
        std::wstring detail;
        std::wstring segments;
    };
    // One shared detail for every ended run whose status could not be matched.
    const std::wstring ended = L"录制控制没有正常完成，请在 Webcast Mate 中检查录制状态后重试。";
    // Only the recording state shows a countdown, as m:ss (65 → 1:05, 305 → 5:05). Waiting with 40
    // s left shows only the segment count. An unrecognised state word falls back to a neutral
    // ended title.
    const std::vector<Case> cases = {
        {"recording", status("recording", 3, 65), 77, true, true, L"录制中", "success", L"正在录制",
         L"已开始 3 段 · 下一段 1:05"},
        {"five minutes five", status("recording", 1, 305), 77, true, true, L"录制中", "success", L"正在录制",
         L"已开始 1 段 · 下一段 5:05"},
        {"waiting", status("waiting", 0, 40), 77, true, true, L"等待录制", "waiting", L"正在录制", L"已开始 0 段"},
        {"gap after the end", status("gap", 4, 0), 77, false, true, L"准备下一段", "neutral", L"正在录制",
         L"已开始 4 段"},
        {"failed", status("failed", 2, 0), 77, false, true, L"需要检查", "error", L"正在录制", L"已开始 2 段"},
        {"unknown word", status("stopped", 5, 0), 77, false, true, L"已结束", "neutral", L"正在录制", L"已开始 5 段"},
        {"warning appended", warned, 77, true, true, L"正在保存", "waiting", L"正在录制\n素材未改名", L"已开始 2 段"},
        {"other run, still alive", foreign, 77, true, false, L"", "", L"", L""},
        {"other run, ended", foreign, 77, false, true, L"任务已结束", "error", ended, L""},
        {"previous run under the same id, still alive", previous, 77, true, false, L"", "", L"", L""},
        {"previous run under the same id, ended", previous, 77, false, true, L"任务已结束", "error", ended, L""},
        {"no creation time, still alive", unstamped, 77, true, false, L"", "", L"", L""},
        {"no file, ended", std::nullopt, 77, false, true, L"任务已结束", "error", ended, L""},
        {"not an object, ended", nlohmann::json::array(), 77, false, true, L"任务已结束", "error", ended, L""},
        {"never started", status("recording", 3, 65), 0, false, false, L"", "", L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 5000 is the creation time of the supervisor this window started.
        const RecordingDisplay shown = recordingDisplay(c.file, c.pid, 5000, c.alive);
        EXPECT_EQ(shown.changed, c.changed);
        // An unchanged result carries no display to check.
        if (!c.changed) continue;
        EXPECT_EQ(shown.display.title, c.title);
        EXPECT_EQ(shown.display.state, c.state);
        EXPECT_EQ(shown.display.detail, c.detail);
        EXPECT_EQ(shown.segmentsLine, c.segments);
    }
}

// The field is the typed text trimmed, with the Windows separators turned into backslashes. The
// root is its lexical normalisation: repeated separators, "." and resolvable ".." are collapsed,
// and a trailing separator is dropped. ".." never climbs above a drive root ("C:\..\..\x" →
// "C:\x") or a share ("\\nas\share" stays). A relative path keeps its leading "..", "a\.." becomes
// ".", and whitespace alone gives two empty strings. On POSIX, a backslash is an ordinary
// character.
TEST(InstallRootText, WindowsAndPosixRules) {
    struct Case {
        PathStyle style;
        std::wstring typed;
        std::wstring field;
        std::wstring root;
    };
    const std::vector<Case> cases = {
        {PathStyle::Windows, L"  D:/Apps/webcast_mate  ", L"D:\\Apps\\webcast_mate", L"D:\\Apps\\webcast_mate"},
        {PathStyle::Windows, L"D:\\Apps\\\\x\\.\\..\\webcast_mate\\", L"D:\\Apps\\\\x\\.\\..\\webcast_mate\\",
         L"D:\\Apps\\webcast_mate"},
        {PathStyle::Windows, L"C:\\..\\..\\webcast_mate", L"C:\\..\\..\\webcast_mate", L"C:\\webcast_mate"},
        {PathStyle::Windows, L"C:/", L"C:\\", L"C:\\"},
        {PathStyle::Windows, L"//nas/share/../tools/webcast_mate", L"\\\\nas\\share\\..\\tools\\webcast_mate",
         L"\\\\nas\\share\\tools\\webcast_mate"},
        {PathStyle::Windows, L"apps\\..\\..\\webcast_mate", L"apps\\..\\..\\webcast_mate", L"..\\webcast_mate"},
        {PathStyle::Windows, L"a\\..", L"a\\..", L"."},
        {PathStyle::Windows, L" \t ", L"", L""},
        {PathStyle::Windows, L"", L"", L""},
        {PathStyle::Posix, L" /opt//webcast_mate/./bin/.. ", L"/opt//webcast_mate/./bin/..", L"/opt/webcast_mate"},
        {PathStyle::Posix, L"/../x", L"/../x", L"/x"},
        {PathStyle::Posix, L"back\\slash", L"back\\slash", L"back\\slash"},
    };
    // The cases have no names, so the index labels a failure.
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(normalizeInstallRootText(cases[i].typed, cases[i].style),
                  (InstallRootText{cases[i].field, cases[i].root}));
    }
}

// Read as a plain conversion, 77.5 would be supervisor 77's status and 2^32 + 1920
// a width of 1920; 1e20 is undefined. Each reads as a missing member.
TEST(StatusDisplays, NumbersTheirFieldsCannotHoldReadAsMissing) {
    // 4294967373 is 2^32 + 77. Each pid must count as missing, so the status is not matched to
    // supervisor 77 while it is alive. The segments loop below shows that a status lacking
    // creationTime is accepted when the expected creation time is 0, so here only the pid decides.
    for (const nlohmann::json& pid : {nlohmann::json(77.5), nlohmann::json(4294967373u), nlohmann::json(1e20)}) {
        SCOPED_TRACE(pid.dump());
        const nlohmann::json other = {{"pid", pid}, {"state", "recording"}, {"segments", 1}};
        EXPECT_FALSE(recordingDisplay(other, 77, 0, true).changed) << "another run's status was trusted";
    }
    // A segment count that is fractional or outside the integer range reads as 0, so the line
    // shows zero segments.
    for (const nlohmann::json& segments : {nlohmann::json(2.5), nlohmann::json(1e20), nlohmann::json(-1e20)}) {
        SCOPED_TRACE(segments.dump());
        const nlohmann::json status = {{"pid", 77}, {"state", "waiting"}, {"segments", segments}};
        EXPECT_EQ(recordingDisplay(status, 77, 0, true).segmentsLine, L"已开始 0 段");
    }
    // 4294969216 is 2^32 + 1920. With no usable width and no record, the canvas line falls back to
    // the placeholder.
    for (const nlohmann::json& width : {nlohmann::json(1920.5), nlohmann::json(4294969216u), nlohmann::json(1e20)}) {
        SCOPED_TRACE(width.dump());
        OutputFacts facts;
        facts.live = true;
        facts.publisherStatus = nlohmann::json{{"state", "running"}, {"width", width}, {"height", 1080}, {"fps", 30}};
        EXPECT_EQ(outputDisplay(facts).canvasLine, L"等待读取当前画布");
    }
    // 1920.0 is still an integer.
    OutputFacts whole;
    // A whole-valued double passes the integer check, unlike 1920.5 above.
    whole.live = true;
    whole.publisherStatus = nlohmann::json{{"state", "running"}, {"width", 1920.0}, {"height", 1080}, {"fps", 30}};
    EXPECT_EQ(outputDisplay(whole).canvasLine, L"1920 × 1080 · 30 fps · RGB");
}
