/*
 * Runs a segmented recording as a separate process. runSegmentedRecording checks the command line,
 * takes a named mutex so that a second run is refused, checks the stop event and the parent
 * process, then builds a RecordingSupervisorSystem from real clock, process, file and pipe hooks
 * and passes it to superviseSegmentedRecording. That creates a Run, whose loop reads the naming
 * config, opens a NamingJournal and calls turn repeatedly. Each turn connects to the media service
 * again, reads the live and recording state, settles the previous segment's file, asks
 * RecordingSchedule for the next action, registers a new segment with the journal and writes the
 * status file. Any exception leaves the loop through cleanUp, which tries to stop its own
 * recording and writes a final "failed" status.
 */
#include "app/recording/recording_supervisor.h"

#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

#include "app/core/json_files.h"
#include "app/core/processes.h"
#include "app/output/control_dispatcher.h"
#include "app/output/media_sdk_operations.h"
#include "app/output/media_sdk_pipe.h"
#include "app/recording/naming/naming_validation.h"
#include "app/recording/naming_journal.h"
#include "app/recording/naming_recovery.h"
#include "app/recording/recording_schedule.h"
#include "app/recording/recording_status.h"
#include "platform/clock.h"
#include "platform/file_handle.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"
#include "platform/strings.h"

namespace tovask {
namespace {

using State = RecordingSchedule::State;
using Action = RecordingSchedule::Action;

constexpr std::string_view kArgumentsIncompleteText = "录制模块启动参数不完整";
constexpr std::string_view kAlreadyRunningText = "已有分段录制任务在运行，请先停止原任务";
constexpr std::string_view kControlWindowClosedText = "录制控制窗口已关闭";
constexpr std::string_view kIntervalText = "分段间隔需为 1 至 180 分钟";
constexpr std::string_view kCompanionClosedText = "Webcast Mate 已关闭，分段录制已结束";
constexpr std::string_view kLastSegmentOpenText = "最后一段尚未确认保存，已保留原名；可在素材命名设置中重试恢复。";
constexpr std::string_view kLiveUnknownText = "暂时无法确认直播状态，已停止自动分段，请检查当前录制";
constexpr std::string_view kForeignRecordingText = "已有录制正在运行，未接管该录制。请先结束原录制再启用分段";
constexpr std::string_view kStartUnconfirmedText =
    "已有录制正在运行或开始录制未获确认。请先停止已有录制，检查录像设置后重试";
constexpr std::string_view kSaveUnconfirmedText =
    "录制状态或文件保存未在规定时间内确认，已停止自动分段。请在 Webcast Mate 中检查录制状态";
constexpr std::string_view kFileOutsideFolderText = "录像文件不在录像保存目录中，已停止自动分段";
constexpr std::string_view kGeneralFailureText = "录制模块操作失败，请检查录像保存目录、剩余空间和 Webcast Mate 状态";
constexpr std::string_view kUnsavedAfterFailureText = "有录像尚未确认保存，已保留原文件与对应记录。";
constexpr std::string_view kCheckCompanionSuffix = "；请检查 Webcast Mate，必要时手动结束录制";
// The pause between turns. Turns are at least this far apart unless a set stop event ends the wait
// early.
constexpr uint32_t kTurnWaitMs = 500;
// After a stop during cleanup, the recorder is polled up to kStopChecks times this far apart: 10 ×
// 250 ms gives it at most about 2.5 s to report that it is idle.
constexpr uint32_t kStopCheckWaitMs = 250;
constexpr int kStopChecks = 10;
// The accepted --interval-seconds range: 60 s to 10800 s, which is 1 to 180 minutes.
constexpr int32_t kMinimumIntervalSeconds = 60;
constexpr int32_t kMaximumIntervalSeconds = 10800;

[[noreturn]] void fail(std::string_view text) {
    // Every fail inside a run reaches Run::loop's catch and so cleanUp. The non-ASCII text
    // survives failureText unchanged.
    throw std::runtime_error(std::string(text));
}

std::filesystem::path reportedFile(const nlohmann::json& streamInfo) {
    // Returns an empty path when the reply is not an object or has no "file". An empty path never
    // equals a non-empty currentFile, so turn treats such a reply as someone else's recording. A
    // "file" that is not a string makes nlohmann throw, which also ends in cleanUp.
    if (!streamInfo.is_object()) return {};
    const auto file = streamInfo.find("file");
    if (file == streamInfo.end()) return {};
    return std::filesystem::path(controlUtf8ToWide(file->get<std::string>()));
}

// An English text (from the pipe client or the JSON library) means nothing to
// the user; a text with any non-ASCII byte is one of ours.
std::string failureText(const std::string& message) {
    // For example, "pipe closed" becomes the general failure text, while any text passed to fail
    // is returned as it is.
    for (const char c : message) {
        if (static_cast<unsigned char>(c) >= 0x80) return message;
    }
    return std::string(kGeneralFailureText);
}

// The supervisor runs elevated: a file the media service names is taken only
// directly inside the record folder read for that segment's start, never through a link.
bool acceptableRecordFile(const std::filesystem::path& file, const std::filesystem::path& recordFolder) {
    // Empty or relative paths are refused before any filesystem check. Otherwise the file's folder
    // must match the record folder ignoring case, so a file in a subfolder is refused too.
    if (file.empty() || !file.is_absolute() || recordFolder.empty()) return false;
    return materials::sameFolderIgnoringCase(materials::absoluteFolder(file), recordFolder) &&
           !materials::pathThroughLink(file);
}

// Each instance opens its own pipe connection. turn creates one per turn and drops it before
// waiting, so no connection is held between turns.
class PipeMediaService final : public RecordingMediaService {
public:
    PipeMediaService() : m_connection(openMediaSdkPipe()) {}
    nlohmann::json readStreamStatus() override { return readCanvasStreamStatus(m_connection); }
    bool recordingActive() override { return queryRecordingOutputStatistic(m_connection); }
    nlohmann::json recordStreamInfo() override {
        return canvasCall(m_connection, nlohmann::json::array({"getStreamInfo"}), nlohmann::json::array({"RECORD"}),
                          true);
    }
    std::string recordFolder() override {
        const nlohmann::json settings = readRecordSettings(m_connection);
        return settings.value("recordFolder", std::string());
    }
    nlohmann::json startRecord(const materials::NamingConfig& config) override {
        // The callback lets startRecordStream check the naming config against the record folder
        // before the recorder starts.
        return startRecordStream(m_connection, config, [](const nlohmann::json& naming, const std::wstring& folder) {
            return materials::namingPreflight(naming, std::wstring_view(folder));
        });
    }
    void stopRecord() override { callMediaSdkRenderer(m_connection, "stopRecord", nlohmann::json::array()); }

private:
    MediaSdkConnection m_connection;
};

// The working state of one run.
struct Run {
    // options and system are held by reference and must outlive the Run.
    // superviseSegmentedRecording keeps both alive for the whole run.
    const RecordingSupervisorOptions& options;
    const RecordingSupervisorSystem& system;
    RecordingSchedule schedule;
    std::unique_ptr<materials::NamingJournal> journal;
    std::filesystem::path currentFile;
    std::filesystem::path recordFolder;
    std::string materialWarning;
    nlohmann::json completedFiles = nlohmann::json::array();
    std::string lastState;
    bool liveSeen = false;
    // The highest segment number already registered with the journal, so each number is registered
    // only once.
    int32_t lastRegisteredSegment = 0;
    // False from a segment's registration until its file is confirmed closed or finalized. While
    // it is false, turn keeps retrying the settle step.
    bool clipSettled = true;
    // Set as soon as a start is sent, so cleanUp adds the advice to check the recorder even if the
    // schedule never saw a recording.
    bool startRequested = false;
    // Refers to the members declared above, including journal, which is still null until loop
    // creates it. It is declared last so those members exist when it is built.
    RecordingStatusContext status{lastState, options.statusPath, journal, currentFile, materialWarning, completedFiles};

    Run(const RecordingSupervisorOptions& o, const RecordingSupervisorSystem& s) : options(o), system(s) {
        // Seconds to milliseconds, widened before multiplying: 300 becomes 300000.
        schedule.segmentMs = static_cast<uint64_t>(options.intervalSeconds) * 1000;
        schedule.waitForLive = options.followLive;
    }

    void trace(std::string_view event) {
        traceRecordingStatusEvent(options.statusPath, event, lastState, schedule.segments);
    }

    void writeStatus(std::string_view state, std::string_view detail, uint64_t remainingMs = 0) {
        // While the schedule is still waiting, the status reports 0 segments.
        writeRecordingStatus(status, state, detail, schedule.state == State::Waiting ? 0 : schedule.segments,
                             remainingMs);
    }

    int loop();
    int turn(bool& done);
    int cleanUp(const std::string& message);
};

int Run::loop() {
    try {
        materials::NamingConfig config = materials::defaultNamingConfig();
        // The default naming config is used unless a naming request file was given.
        if (options.namingRequest) config = controlReadJsonFile(*options.namingRequest);
        // The journal folder sits next to the status file, so each status location keeps its own
        // naming sessions.
        const std::filesystem::path journalFolder = options.statusPath.parent_path() / "naming-sessions";
        journal = std::make_unique<materials::NamingJournal>(config, journalFolder);
        // With naming enabled, any unfinished naming in that folder is handled once before the
        // first turn, and its warning is kept for the status.
        if (config.at("enabled").get<bool>()) materialWarning = materials::recoverUnfinishedNaming(journalFolder);
        // Repeats until turn sets done. An exception here or in the setup above goes to cleanUp,
        // which returns 1.
        for (;;) {
            bool done = false;
            const int exitCode = turn(done);
            if (done) return exitCode;
        }
    } catch (const std::exception& error) {
        return cleanUp(error.what());
    }
}

int Run::turn(bool& done) {
    // Taken once at the start of the turn. The live check below can also set it.
    bool stop = system.stopRequested();
    // If the companion process is gone, the run ends "finished" with exit code 0 and no stop
    // attempt. A clip still open in the journal leaves a warning that it kept its name.
    if (!system.companionRunning()) {
        if (journal->hasOpenClip()) materialWarning = kLastSegmentOpenText;
        writeRecordingStatus(status, "finished", kCompanionClosedText, schedule.segments, 0);
        done = true;
        return 0;
    }
    std::unique_ptr<RecordingMediaService> media = system.connect();
    const nlohmann::json streamStatus = media->readStreamStatus();
    const nlohmann::json rtmp = streamStatus.value("rtmp", nlohmann::json::object());
    // A missing rtmp object or "action" reads as 0, which matches none of the cases below.
    const int64_t liveAction = truncatedJsonIntegerMember<int64_t>(rtmp, "action").value_or(0);
    if (options.followLive) {
        // An action of 2 or 5 marks the live as seen. The first one clears waitForLive while the
        // schedule is still waiting, so it may start recording.
        if (liveAction == 2 || liveAction == 5) {
            liveSeen = true;
            if (schedule.state == State::Waiting) schedule.waitForLive = false;
        }
        // Only after the live has been seen: an action of 3 or 4 requests a stop, and a status
        // without an "rtmp" member fails the run rather than let it keep segmenting blind.
        if (liveSeen) {
            if (liveAction == 3 || liveAction == 4) stop = true;
            if (!streamStatus.contains("rtmp")) fail(kLiveUnknownText);
        }
    }

    // Any active recording whose reported file is not currentFile fails the run, including one
    // running before this run started anything (currentFile empty). cleanUp then stops nothing,
    // because currentFile is empty.
    const bool recording = media->recordingActive();
    if (recording) {
        const nlohmann::json info = media->recordStreamInfo();
        if (currentFile.empty() || !info.is_object() || reportedFile(info) != currentFile) fail(kForeignRecordingText);
    }

    // Defaults to true, so the schedule sees "closed" whenever no segment file is waiting to
    // settle.
    bool closed = true;
    // Settling happens only when the recorder is idle and a registered segment is unsettled. With
    // an open journal clip, finalizeClip does the naming; without one, the file only has to be
    // free of other handles. If neither succeeds, the next turn tries again.
    if (!recording && !currentFile.empty() && !clipSettled) {
        if (journal->hasOpenClip()) {
            closed = journal->finalizeClip(system.now(), system.tickMs());
            if (!journal->lastWarning().empty()) materialWarning = journal->lastWarning();
        } else {
            closed = system.fileClosed(currentFile);
        }
        if (closed) {
            trace("segment_file_closed");
            // The journal's file is used when it has one, otherwise the file the recorder
            // reported.
            const std::filesystem::path settled = journal->currentFile().empty() ? currentFile : journal->currentFile();
            completedFiles.push_back(platform::pathToUtf8(settled));
            clipSettled = true;
        }
    }

    const uint64_t nowMs = system.tickMs();
    // closed tells the schedule whether the previous file is done, so it does not run ahead of an
    // unsaved segment.
    const Action action = schedule.step(nowMs, recording, stop, closed);

    // Runs after step, so a segment the schedule has just counted is registered in the same turn.
    // For example, segments going from 1 to 2 registers currentFile as clip 2 and marks it
    // unsettled.
    if (recording && schedule.segments > lastRegisteredSegment) {
        lastRegisteredSegment = schedule.segments;
        const std::string warning =
            journal->registerClip(currentFile, schedule.segments, system.now(), system.tickMs());
        if (!warning.empty()) materialWarning = warning;
        clipSettled = false;
    }

    if (action == Action::StartRecording) {
        trace("recording_start_request");
        // Read again for every segment: a folder the user changed applies from the next one.
        recordFolder = std::filesystem::path(controlUtf8ToWide(media->recordFolder()));
        // The folder is read before the start, so the reply's file is checked against the folder
        // that applied to this segment.
        const nlohmann::json reply = media->startRecord(journal->config());
        trace("recording_start_returned");
        // Set before the folder check, so a refused file still makes cleanUp advise checking the
        // recorder.
        startRequested = true;
        currentFile = reportedFile(reply);
        if (!acceptableRecordFile(currentFile, recordFolder)) fail(kFileOutsideFolderText);
    } else if (action == Action::StopRecording) {
        trace("recording_stop_request");
        media->stopRecord();
        trace("recording_stop_returned");
    }

    const State state = schedule.state;
    // Zero segments means no recording was ever confirmed, so the failure is about the start.
    // Otherwise it is about saving a segment.
    if (state == State::Failed) fail(schedule.segments == 0 ? kStartUnconfirmedText : kSaveUnconfirmedText);
    // A remaining time is reported only while recording.
    writeStatus(recordingStateWord(state), recordingStateDetail(state),
                state == State::Recording ? schedule.remainingMs(nowMs) : 0);
    if (state == State::Finished) {
        done = true;
        return 0;
    }
    // The connection is closed before waiting, so none is held open between turns.
    media.reset();
    // When a stop is already requested, a plain sleep keeps the turns 500 ms apart while the
    // schedule winds down. Otherwise the wait ends early when the stop event is set, so the next
    // turn reacts at once.
    if (stop) {
        system.sleep(kTurnWaitMs);
    } else {
        system.waitForStop(kTurnWaitMs);
    }
    return 0;
}

// Every step is guarded: whatever fails here, the run still ends with its
// final "failed" status, so the window never waits on a dead supervisor.
int Run::cleanUp(const std::string& message) {
    // The steps run in this order: stop and confirm, then finalize the journal, then write the
    // status.
    trace("recording_exception");
    bool confirmed = false;
    // Only a recording whose reported file is this run's currentFile is stopped. The recorder is
    // then polled up to 10 times. Errors are swallowed because the status must still be written.
    if (!currentFile.empty()) {
        try {
            std::unique_ptr<RecordingMediaService> media = system.connect();
            const nlohmann::json info = media->recordStreamInfo();
            if (info.is_object() && reportedFile(info) == currentFile && media->recordingActive()) {
                media->stopRecord();
                for (int check = 0; check < kStopChecks; ++check) {
                    if (!media->recordingActive()) {
                        confirmed = true;
                        break;
                    }
                    system.sleep(kStopCheckWaitMs);
                }
            }
        } catch (const std::exception&) {
        }
    }
    std::string text = failureText(message);
    try {
        // journal is null if the failure came before it was created, for example while reading the
        // naming request.
        if (journal && journal->hasOpenClip()) {
            // A clip is finalized only after the recorder has confirmed the stop. Otherwise the
            // file and its record are left as they are, with a warning.
            if (confirmed) {
                trace("cleanup_stop_confirmed");
                journal->finalizeClip(system.now(), system.tickMs());
                materialWarning = journal->lastWarning();
                trace("cleanup_file_observed");
            } else {
                materialWarning = kUnsavedAfterFailureText;
            }
        }
    } catch (const std::exception&) {
        materialWarning = kUnsavedAfterFailureText;
    }
    // The recorder may still be running when no stop was confirmed and a start was sent or a
    // recording was seen, so the user is told to check it.
    if (!confirmed && (schedule.recordingSeen || startRequested)) text += kCheckCompanionSuffix;
    try {
        writeRecordingStatus(status, "failed", text, schedule.segments, 0);
    } catch (const std::exception&) {
    }
    return 1;
}

// The parent given on the command line must be the process that started us:
// a reused process id must not keep a recording running.
bool isOwnParent(const platform::Process& parent) {
    // Looks up this process in the process list. The recorded parent pid must match, and the
    // parent must have a non-zero creation time no later than this process's own; a process
    // started later under a reused pid fails that check. A missing entry or a failed listing
    // counts as no.
    const uint32_t self = platform::currentProcessId();
    try {
        for (const auto& entry : platform::listProcesses()) {
            if (entry.pid != self) continue;
            if (entry.parentPid != parent.pid()) return false;
            return parent.creationTime() != 0 && parent.creationTime() <= platform::currentProcessCreationTime();
        }
    } catch (const std::exception&) {
    }
    return false;
}

void writeStartupRefusal(const std::filesystem::path& statusPath, std::string_view text) {
    // Writes a "failed" status before any Run exists, with an empty journal, file, warning and
    // file list.
    std::string lastState;
    std::unique_ptr<materials::NamingJournal> noJournal;
    const std::filesystem::path noFile;
    const std::string noWarning;
    const nlohmann::json noFiles = nlohmann::json::array();
    RecordingStatusContext context{lastState, statusPath, noJournal, noFile, noWarning, noFiles};
    writeRecordingStatus(context, "failed", text, 0, 0);
}

}  // namespace

int superviseSegmentedRecording(const RecordingSupervisorOptions& options, const RecordingSupervisorSystem& system) {
    Run run(options, system);
    // The begin event is traced before loop reads any config, so even an early failure has a
    // traced start.
    run.trace("recording_session_begin");
    return run.loop();
}

int runSegmentedRecording(const ControlArguments& arguments) {
    const auto statusText = controlTextOption(arguments, L"--status");
    const auto stopEventText = controlTextOption(arguments, L"--stop-event");
    // These two are checked before anything else. Without --status there is nowhere to write a
    // refusal, so this throws instead.
    if (!statusText || !stopEventText) fail(kArgumentsIncompleteText);
    installRecordingStatusTrace();
    RecordingSupervisorOptions options;
    options.statusPath = platform::pathFromUtf8(controlWideToUtf8(*statusText));

    bool existed = false;
    // A mutex that cannot be created counts the same as one that already exists. Either way the
    // run is refused with a status rather than racing another run.
    platform::Mutex lock;
    try {
        lock = platform::Mutex::create(kSegmentedRecordingMutexName, false, &existed);
    } catch (const std::exception&) {
    }
    if (!lock.valid() || existed) {
        writeStartupRefusal(options.statusPath, kAlreadyRunningText);
        return 1;
    }

    platform::Event stopEvent;
    try {
        // Only synchronize access is asked for, which is all wait needs. A failed open leaves the
        // event invalid, and the check below refuses the run.
        stopEvent = platform::Event::open(controlWideToUtf8(*stopEventText), platform::ObjectAccess::Synchronize);
    } catch (const std::exception&) {
    }
    // A missing or non-positive --parent-pid leaves parent invalid, which is refused just like a
    // parent that is not ours.
    const int32_t parentPid = controlIntOption(arguments, L"--parent-pid", 0);
    platform::Process parent;
    if (parentPid > 0) parent = platform::Process::open(static_cast<uint32_t>(parentPid));
    if (!stopEvent.valid() || !parent.valid() || !isOwnParent(parent)) {
        writeStartupRefusal(options.statusPath, kControlWindowClosedText);
        return 1;
    }

    options.intervalSeconds = controlIntOption(arguments, L"--interval-seconds", 300);
    // For example, 30 or 10801 is refused and 10800 is accepted. The check runs before any
    // recording is attempted.
    if (options.intervalSeconds < kMinimumIntervalSeconds || options.intervalSeconds > kMaximumIntervalSeconds) {
        writeStartupRefusal(options.statusPath, kIntervalText);
        return 1;
    }
    // Following the live is on unless --follow-live is given as 0.
    options.followLive = controlIntOption(arguments, L"--follow-live", 1) != 0;
    if (const auto request = controlTextOption(arguments, L"--naming-request"))
        options.namingRequest = platform::pathFromUtf8(controlWideToUtf8(*request));

    RecordingSupervisorSystem system;
    system.tickMs = [] { return platform::tickCountMs(); };
    system.now = [] { return materials::DateTime::currentLocal(); };
    system.companionRunning = [] { return isWebcastMateRunning(); };
    system.connect = [] { return std::make_unique<PipeMediaService>(); };
    // Any parent wait result other than a timeout counts as a stop: an ended parent, and also a
    // wait that fails.
    system.stopRequested = [&] {
        return stopEvent.wait(0) == platform::WaitStatus::Signaled || parent.wait(0) != platform::WaitStatus::Timeout;
    };
    system.waitForStop = [&](uint32_t ms) { stopEvent.wait(ms); };
    system.sleep = [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    // An open with no sharing succeeds only when no other handle holds the file. The handle is
    // released at once because the temporary is never kept.
    system.fileClosed = [](const std::filesystem::path& file) {
        try {
            platform::FileHandle::openExisting(file, platform::FileAccess::Read, platform::FileSharing::None);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    return superviseSegmentedRecording(options, system);
}

}  // namespace tovask
