#include "app/output/main_canvas_output.h"

#include <optional>
#include <stdexcept>
#include <thread>

#include "app/core/app_paths.h"
#include "app/core/json_files.h"
#include "app/core/output_state_texts.h"
#include "app/core/processes.h"
#include "app/core/text.h"
#include "app/core/user_events.h"
#include "app/output/output_session.h"
#include "app/output/output_supervisor.h"
#include "app/output/vcam_installation.h"
#include "app/output/vcam_occupancy.h"
#include "app/webcast4k/installation_discovery.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/errors.h"
#include "platform/kernel_objects.h"
#include "platform/strings.h"
#include "publisher/records/loomcam_records.h"

namespace tovask {
namespace fs = std::filesystem;
namespace {

constexpr uint32_t kProcessStopWaitMs = 8000;
constexpr uint32_t kLegacyStopWaitMs = 20000;

const wchar_t* const kEndedWithoutCleanExit = L"画面输出组件未能正常退出；已确认它已结束，输出会话随之释放。";
const char* const kOccupiedSuffix = " 已被其他画面来源占用";
const char* const kWaitingForSafeRelease =
    "输出仍在等待安全释放，当前会话已保留。请勿强制结束输出进程或重新启动另一份输出。";

std::string occupiedText(int32_t instance) {
    return "Loomcam " + std::to_string(instance) + kOccupiedSuffix;
}

fs::path siblingProgram(const fs::path& folder, const char* baseName) {
    return folder / (std::string(baseName) + platform::executableSuffix());
}

platform::Event createSessionEvent(const std::wstring& name) {
    bool existed = false;
    platform::Event event;
    try {
        event = platform::Event::create(wideToUtf8(name), platform::Event::Reset::Manual, false, &existed);
    } catch (const std::exception&) {
        throw std::runtime_error("无法创建本次输出会话，请退出扩展后重试");
    }
    if (!event || existed) throw std::runtime_error("无法创建本次输出会话，请退出扩展后重试");
    return event;
}

// Opens an event of the session by name and sets it; one that is gone is skipped.
void setNamedEvent(const std::string& name) {
    if (name.empty()) return;
    try {
        platform::Event event = platform::Event::open(name, platform::ObjectAccess::Full);
        if (event) event.set();
    } catch (const std::exception&) {
    }
}

StartedProcess launchSupervisor(const OutputStartOptions& options, const std::vector<std::wstring>& arguments) {
    if (options.supervisorProgram.empty()) return launchElevated(arguments);
    platform::LaunchRequest request;
    request.program = options.supervisorProgram;
    request.arguments = wideToUtf8(arguments);
    request.hidden = true;
    try {
        platform::Process process = platform::Process::launchElevated(request);
        StartedProcess started;
        started.processId = process.pid();
        started.creationTime = process.creationTime();
        started.process = std::move(process);
        return started;
    } catch (const std::exception&) {
        throw std::runtime_error("未获得所需的系统权限，操作已取消");
    }
}

void removeQuietly(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

void storeRecord(const OutputStartOptions& options, const nlohmann::json& record) {
    if (options.storeRecord) {
        options.storeRecord(record);
    } else {
        writeJsonFile(outputSessionRecordPath(), record);
    }
}

void storeRecordQuietly(const OutputStartOptions& options, const nlohmann::json& record) {
    try {
        storeRecord(options, record);
    } catch (const std::exception&) {
    }
}

// The "state" of a status document; empty for one that is not an object or
// whose state is not a string: such a document only means "keep waiting".
std::string statusState(const nlohmann::json& document) {
    if (!document.is_object()) return {};
    const auto it = document.find("state");
    return it != document.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int32_t signedMember(const nlohmann::json& document, const char* key) {
    return jsonIntegerMember<int32_t>(document, key).value_or(0);
}

// Whether Webcast Mate may still run the session's Spout output because the
// supervisor did not end with its own successful stop: it was killed while
// online, or its stop failed. `certain` tells whether the supervisor's last
// word shows an output it started (a failure of our stop then counts).
bool spoutOutputMayBeLeft(const std::optional<nlohmann::json>& status, bool& certain) {
    certain = false;
    if (!status || !status->is_object()) return true;
    const auto stateIt = status->find("state");
    const auto errorIt = status->find("error");
    const std::string state = stateIt != status->end() && stateIt->is_string() ? stateIt->get<std::string>() : "";
    const bool failed = errorIt != status->end() && errorIt->is_string() && !errorIt->get<std::string>().empty();
    if (state == kSupervisorStopped && !failed) return false;
    certain = state == kSupervisorOnline || (state == kSupervisorStopped && failed);
    return true;
}

// Has Webcast Mate stop the session's Spout output, as the supervisor would
// have: the stop command run as an elevated child of `program` (empty: the
// running program). Empty on success, else the error text of the child.
std::wstring stopSpoutOutput(const std::string& spoutName, const fs::path& program) {
    const fs::path resultPath = appDataDirectory() / L"native-control-stop.json";
    const std::vector<std::wstring> arguments = {L"--control",    L"stop",
                                                 L"--spout-name", utf8ToWide(spoutName),
                                                 L"--result",     utf8ToWide(platform::pathToUtf8(resultPath))};
    try {
        uint32_t code = 0;
        if (program.empty()) {
            code = runElevatedAndWait(arguments, kLegacyStopWaitMs);
        } else {
            platform::LaunchRequest request;
            request.program = program;
            request.arguments = wideToUtf8(arguments);
            const platform::Process child = platform::Process::launchElevated(request);
            if (child.wait(kLegacyStopWaitMs) != platform::WaitStatus::Signaled) {
                throw std::runtime_error("Child process timed out");
            }
            code = child.exitCode().value_or(1);
        }
        // The result is only read here: it would otherwise be left among the session's files.
        const std::wstring error =
            code != 0 ? readControlResultError(resultPath, L"MediaSDK stop or restore failed") : std::wstring();
        removeQuietly(resultPath);
        return error;
    } catch (const std::exception& failure) {
        return userFacingErrorText(utf8ToWide(failure.what()));
    }
}

std::optional<nlohmann::json> readSupervisorStatusQuietly() {
    try {
        return readJsonFile(supervisorStatusPath());
    } catch (...) {
        return std::nullopt;
    }
}

// What a publisher killed while writing leaves: its pending proof and its
// status file's temporary.
void removeLeftTemporaries(const nlohmann::json& record) noexcept {
    try {
        const std::string proof = record.value("safeExitProofPath", std::string());
        if (!proof.empty()) removeQuietly(platform::pathFromUtf8(loomcam::proofPendingPath(proof)));
        const uint32_t publisherPid = jsonIntegerValue<uint32_t>(record, "publisherPid", 0);
        if (publisherPid != 0) {
            removeQuietly(platform::pathFromUtf8(
                loomcam::statusTemporaryPath(platform::pathToUtf8(publisherStatusPath()), publisherPid)));
        }
    } catch (...) {
    }
}

// The start's clean-up after a failure from the first record write on: stop
// what this start launched, and remove the session's files only when both
// processes are proven gone and the stored record is still ours.
void cleanUpFailedStart(const nlohmann::json& record, const platform::Process* publisher,
                        const platform::Process* supervisor, const fs::path& controlProgram) noexcept {
    try {
        if (!signalOutputStop(record, publisher, supervisor)) return;
        // A supervisor that died before its own stop leaves Webcast Mate's
        // output running; nobody else would ever stop it.
        bool certain = false;
        if (spoutOutputMayBeLeft(readSupervisorStatusQuietly(), certain)) {
            stopSpoutOutput(record.value("spoutName", std::string()), controlProgram);
        }
        if (readJsonFile(outputSessionRecordPath()) != record) return;
        removeSafeExitProof(record);
        removeQuietly(outputSessionRecordPath());
        removeQuietly(supervisorStatusPath());
        removeQuietly(publisherStatusPath());
        removeLeftTemporaries(record);
    } catch (...) {
    }
}

// What the stop reads of a record, read before it acts: a member of the wrong
// type refuses the whole record with the type error before any event is set or
// any process launched or waited on, so nothing is stopped half-way on the word
// of a damaged record. Missing members read as 0, false or empty.
struct StopRecord {
    int64_t schema = 0;
    std::string spoutName;
    std::optional<std::string> parameterBackupPath;
    std::string userStopEventName;
    std::optional<std::string> publisherStopEventName;
    std::string stopEventName;

    // A record without the publisher's own event gives it the supervisor's.
    const std::string& publisherStopEvent() const {
        return publisherStopEventName ? *publisherStopEventName : stopEventName;
    }
};

StopRecord readStopRecord(const nlohmann::json& record) {
    if (!record.is_object()) throw nlohmann::json::type_error::create(302, "record is not an object", &record);
    auto text = [&](const char* key) { return record.value(key, std::string()); };
    auto optionalText = [&](const char* key) {
        return record.contains(key) ? std::optional<std::string>(text(key)) : std::nullopt;
    };
    // Read again by the waits, the proof test and the releases, which would
    // take a damaged one for an unproven process or skip it.
    for (const char* key : {"publisherPid", "supervisorPid"}) (void)jsonIntegerValue<uint32_t>(record, key, 0);
    for (const char* key : {"publisherCreationTime", "supervisorCreationTime"}) {
        (void)jsonIntegerValue<uint64_t>(record, key, 0);
    }
    (void)jsonIntegerValue<int64_t>(record, "instance", 0);
    (void)record.value("publisherLaunchPending", false);
    for (const char* key : {"safeExitProofPath", "safeExitSession"}) (void)text(key);

    StopRecord stop;
    stop.schema = jsonIntegerValue<int64_t>(record, "schema", 0);
    stop.spoutName = text("spoutName");
    stop.parameterBackupPath = optionalText("parameterBackupPath");
    stop.userStopEventName = text("userStopEventName");
    stop.publisherStopEventName = optionalText("publisherStopEventName");
    stop.stopEventName = text("stopEventName");
    return stop;
}

bool stopSessionProcess(const nlohmann::json& record, const platform::Process* handle, const std::string& idKey,
                        const std::string& timeKey) {
    const bool publisher = idKey == "publisherPid";
    const uint32_t pid = jsonIntegerValue<uint32_t>(record, idKey, 0);
    auto endedSafely = [&](uint32_t id, uint64_t time) {
        return publisher ? publisherEndedSafely(record, id, time) : true;
    };
    platform::Process opened;
    uint32_t openError = 0;
    if (!handle) {
        if (pid == 0) return publisher ? endedSafely(0, 0) : true;
        opened = platform::Process::open(pid, openError);
    }
    const uint64_t recordedTime = jsonIntegerValue<uint64_t>(record, timeKey, 0);
    if (!handle && !opened) {
        // Only "no such process" says it ended; access denied says nothing.
        return openError == platform::err::kInvalidParameter && endedSafely(pid, recordedTime);
    }
    const platform::Process& process = handle ? *handle : opened;
    uint32_t id = pid;
    uint64_t time = recordedTime;
    if (recordedTime != 0) {
        const uint64_t actual = process.creationTime();
        if (actual == 0) return false;
        if (actual != recordedTime) return endedSafely(pid, recordedTime);  // the id was reused
        if (handle) id = process.pid();
    } else {
        if (!handle) return false;
        id = process.pid();
        time = process.creationTime();
    }
    if (process.wait(kProcessStopWaitMs) != platform::WaitStatus::Signaled) return false;
    return endedSafely(id, time);
}

// A publisher whose proof can never appear (killed, or its launch cut short
// before its id was stored) is taken as gone only when that is certain: its
// recorded process no longer runs, or, with no id stored, nobody holds its
// session's publisher events any more; and its instance's producer lease is free.
bool publisherProvablyGone(const nlohmann::json& record, const StopRecord& stop) {
    const uint32_t pid = jsonIntegerValue<uint32_t>(record, "publisherPid", 0);
    if (pid == 0) {
        if (!record.value("publisherLaunchPending", false)) return false;
        for (const std::string& name : {stop.publisherStopEventName.value_or(std::string()), stop.userStopEventName}) {
            if (name.empty()) return false;
            try {
                if (platform::Event::open(name, platform::ObjectAccess::Synchronize)) return false;
            } catch (const std::exception&) {
                return false;
            }
        }
    } else {
        const uint64_t creationTime = jsonIntegerValue<uint64_t>(record, "publisherCreationTime", 0);
        if (creationTime == 0 || platform::isSameProcessAlive({pid, creationTime})) return false;
    }
    return isProducerLeaseFree(record);
}

// signalOutputStop of a record already read.
bool signalStop(const nlohmann::json& record, const StopRecord& stop, const platform::Process* publisher,
                const platform::Process* supervisor) {
    setNamedEvent(stop.publisherStopEvent());
    if (!stopSessionProcess(record, publisher, "publisherPid", "publisherCreationTime")) return false;
    setNamedEvent(stop.stopEventName);
    if (record.contains("supervisorPid") &&
        !stopSessionProcess(record, supervisor, "supervisorPid", "supervisorCreationTime")) {
        return false;
    }
    return true;
}

}  // namespace

StartupHealthSample startupHealthSample(const nlohmann::json& status) {
    auto u64 = [&](const char* key) { return jsonIntegerMember<uint64_t>(status, key).value_or(0); };
    auto u32 = [&](const char* key) { return jsonIntegerMember<uint32_t>(status, key).value_or(0); };
    auto flag = [&](const char* key) {
        const auto it = status.find(key);
        return it != status.end() && it->is_boolean() && it->get<bool>();
    };
    StartupHealthSample sample;
    sample.publisherPid = u32("publisherPid");
    sample.width = u32("width");
    sample.height = u32("height");
    sample.fps = u32("fps");
    sample.producerStartedQpc = u64("producerStartedQpc");
    sample.sessionGeneration = u64("sessionGeneration");
    sample.committedGeneration = u64("committedGeneration");
    sample.committedFrames = u64("committedFrames");
    sample.connected = flag("connected");
    sample.confirmedFrame = flag("confirmedFrame");
    return sample;
}

StartupHealthVerdict StartupHealthCheck::evaluate(const StartupHealthSample& s, uint64_t nowMs) {
    if (s.publisherPid != m_expectedPid) return StartupHealthVerdict::Inconsistent;
    if (s.producerStartedQpc == 0 || s.sessionGeneration == 0 || s.width < 16 || s.width > 8192 || s.height < 16 ||
        s.height > 8192 || s.fps < 1 || s.fps > 120) {
        return StartupHealthVerdict::Waiting;
    }
    if (m_counted && (s.producerStartedQpc < m_lastProducerStarted || s.committedFrames < m_lastFrames)) {
        return StartupHealthVerdict::Inconsistent;
    }
    if (!s.connected || !s.confirmedFrame || s.committedGeneration != s.sessionGeneration || s.committedFrames == 0) {
        return StartupHealthVerdict::Waiting;
    }
    if (!m_counted) {
        m_counted = true;
        m_firstFrames = s.committedFrames;
        m_firstTickMs = nowMs;
    }
    m_lastProducerStarted = s.producerStartedQpc;
    m_lastFrames = s.committedFrames;
    m_countedFrames = s.committedFrames - m_firstFrames + 1;
    const uint64_t elapsed = nowMs < m_firstTickMs ? 0 : nowMs - m_firstTickMs;
    if (elapsed < 3000) return StartupHealthVerdict::Waiting;
    return m_countedFrames * 1000 < elapsed * 15 ? StartupHealthVerdict::ReadyLowThroughput
                                                 : StartupHealthVerdict::Ready;
}

OutputStartOptions defaultOutputStartOptions() {
    OutputStartOptions options;
    if (const auto wait = platform::testSwitch("VANTREL_TEST_OUTPUT_START_WAIT_MS")) {
        try {
            options.startupWait = std::chrono::milliseconds(std::stoul(*wait));
        } catch (const std::exception&) {
        }
    }
    return options;
}

fs::path resolveSpoutLibraryPath(const AppSettings& settings) {
    if (!settings.webcastInstallRoot.empty()) {
        try {
            return webcast4k::locateSpoutLibrary(fs::path(settings.webcastInstallRoot));
        } catch (const std::exception&) {
            // A configured root that no longer holds the library: look for the installation instead.
        }
    }
    fs::path root;
    try {
        root = webcast4k::discoverWebcastInstallRoot();
    } catch (const std::exception&) {
        throw std::runtime_error("未自动找到 Webcast Mate 安装目录，请在“本地 4K 画布”页面选择 webcast_mate 根目录");
    }
    return webcast4k::locateSpoutLibrary(root);
}

void startMainCanvasOutput(const AppSettings& settings) {
    startMainCanvasOutput(settings, defaultOutputStartOptions());
}

void startMainCanvasOutput(const AppSettings& settings, const OutputStartOptions& options) {
    // Checks first; they create nothing.
    const vcam::Installation installation = vcam::probeInstallation();
    if (installation.state != vcam::Installation::State::Available) {
        throw std::runtime_error(wideToUtf8(vcam::installationGuidanceText(installation.state)));
    }
    if (!installation.isInstanceUsable(settings.instance)) {
        throw std::runtime_error("Loomcam 所选实例不可用，请重新检测并选择输出实例。");
    }
    if (!isProcessRunning(L"MediaSDK_Server.exe"))
        throw std::runtime_error("Webcast Mate 画面尚未准备完成，请稍后重试");
    if (isOutputSessionLive()) throw std::runtime_error("主画布输出已经启动");
    if (fs::exists(outputSessionRecordPath())) {
        throw std::runtime_error("上次输出尚未完成安全清理，请先停止输出；会话状态不会被覆盖。");
    }
    if (probeVcamInstance(static_cast<uint32_t>(settings.instance))) {
        throw std::runtime_error(occupiedText(settings.instance));
    }
    const fs::path programFolder = options.programFolder.empty() ? modulePath().parent_path() : options.programFolder;
    const fs::path publisherProgram = siblingProgram(programFolder, "loomcam-spout-publisher");
    if (!fs::exists(publisherProgram) || !fs::exists(siblingProgram(programFolder, "loomcam-shared-frame-probe"))) {
        throw std::runtime_error("程序文件不完整，请重新解压完整安装包");
    }

    fs::create_directories(appDataDirectory());
    const OutputSessionNames names = outputSessionNames(newOperationId());
    platform::Event spoutStop = createSessionEvent(names.spoutStopEvent);
    const platform::Event publisherStop = createSessionEvent(names.publisherStopEvent);
    const platform::Event userStop = createSessionEvent(names.userStopEvent);
    const fs::path spoutLibrary = resolveSpoutLibraryPath(settings);
    const fs::path supervisorStatus = supervisorStatusPath();
    const fs::path publisherStatus = publisherStatusPath();
    removeQuietly(supervisorStatus);
    removeQuietly(publisherStatus);

    const StartedProcess supervisor =
        launchSupervisor(options, supervisorLaunchArguments(names.spoutName, names.spoutStopEvent, supervisorStatus,
                                                            settings.offlineTimeoutSeconds));

    nlohmann::json record = {
        {"schema", kOutputSessionSchema},
        {"transport", std::string(kOutputTransport)},
        {"desiredActive", true},
        {"phase", "starting"},
        {"instance", settings.instance},
        {"offlineTimeoutSeconds", settings.offlineTimeoutSeconds},
        {"publisherPid", 0u},
        {"publisherCreationTime", uint64_t(0)},
        {"publisherLaunchPending", false},
        {"supervisorPid", supervisor.processId},
        {"supervisorCreationTime", supervisor.creationTime},
        {"spoutName", wideToUtf8(names.spoutName)},
        {"stopEventName", wideToUtf8(names.spoutStopEvent)},
        {"publisherStopEventName", wideToUtf8(names.publisherStopEvent)},
        {"safeExitProofPath", platform::pathToUtf8(names.proofPath)},
        {"safeExitSession", wideToUtf8(names.sessionId)},
        {"userStopEventName", wideToUtf8(names.userStopEvent)},
        {"spoutLibraryPath", platform::pathToUtf8(spoutLibrary)},
        {"supervisorStatusPath", platform::pathToUtf8(supervisorStatus)},
        {"publisherStatusPath", platform::pathToUtf8(publisherStatus)},
    };
    try {
        storeRecord(options, record);
    } catch (...) {
        // No record names the supervisor: stop it here, or it would run on unseen.
        try {
            spoutStop.set();
        } catch (...) {
        }
        throw;
    }

    std::optional<StartedProcess> publisher;
    try {
        // Wait for the supervisor to report the canvas.
        using Clock = std::chrono::steady_clock;
        auto deadline = Clock::now() + options.startupWait;
        std::optional<nlohmann::json> supervisorDocument;
        while (Clock::now() < deadline) {
            if (supervisor.process.wait(0) == platform::WaitStatus::Signaled) {
                throw std::runtime_error("Webcast Mate 画面读取组件意外退出");
            }
            try {
                supervisorDocument = readJsonFile(supervisorStatus);
                if (statusState(*supervisorDocument) == "online") break;
            } catch (const std::exception&) {
            }
            std::this_thread::sleep_for(options.pollInterval);
        }
        if (!supervisorDocument || statusState(*supervisorDocument) != "online") {
            throw std::runtime_error("等待 Webcast Mate 当前画布超时，请确认主画面已经出现");
        }
        const int32_t width = signedMember(*supervisorDocument, "width");
        const int32_t height = signedMember(*supervisorDocument, "height");
        const int32_t fps = signedMember(*supervisorDocument, "fps");
        if (width < 16 || height < 16 || fps < 1) throw std::runtime_error("Webcast Mate 返回的当前画布参数无效");

        const std::vector<std::wstring> publisherArguments = {
            L"--spout-name",
            names.spoutName,
            L"--spout-library",
            utf8ToWide(platform::pathToUtf8(spoutLibrary)),
            L"--instance",
            std::to_wstring(settings.instance),
            L"--fps",
            std::to_wstring(fps),
            L"--stop-event",
            names.publisherStopEvent,
            L"--upstream-stop-event",
            names.spoutStopEvent,
            L"--safe-exit-proof",
            utf8ToWide(platform::pathToUtf8(names.proofPath)),
            L"--safe-exit-session",
            names.sessionId,
            L"--user-stop-event",
            names.userStopEvent,
            L"--supervisor-status",
            utf8ToWide(platform::pathToUtf8(supervisorStatus)),
            L"--publisher-status",
            utf8ToWide(platform::pathToUtf8(publisherStatus)),
        };
        record["publisherLaunchPending"] = true;
        storeRecord(options, record);
        try {
            publisher = startProcess(publisherProgram, publisherArguments);
        } catch (...) {
            // Store the truth first: a stored pending launch could never be released.
            record["publisherLaunchPending"] = false;
            storeRecordQuietly(options, record);
            throw;
        }
        record["publisherPid"] = publisher->processId;
        record["publisherCreationTime"] = publisher->creationTime;
        record["publisherLaunchPending"] = false;
        record["outputWidth"] = width;
        record["outputHeight"] = height;
        record["fps"] = fps;
        storeRecord(options, record);

        // Wait for confirmed frames.
        StartupHealthCheck check(publisher->processId);
        StartupHealthVerdict verdict = StartupHealthVerdict::Waiting;
        deadline = Clock::now() + options.startupWait;
        while (Clock::now() < deadline) {
            if (publisher->process.wait(0) == platform::WaitStatus::Signaled) {
                const uint32_t code = publisher->process.exitCode().value_or(0);
                throw std::runtime_error("画面输出组件异常退出（错误码 " + std::to_string(code) + "），请查看诊断日志");
            }
            nlohmann::json status;
            try {
                status = readJsonFile(publisherStatus);
            } catch (const std::exception&) {
                std::this_thread::sleep_for(options.pollInterval);
                continue;
            }
            if (statusState(status) == "instance-occupied") {
                throw std::runtime_error(occupiedText(settings.instance));
            }
            if (signedMember(status, "healthSchema") == 1) {
                verdict = check.evaluate(startupHealthSample(status), platform::tickCountMs());
                if (verdict == StartupHealthVerdict::Inconsistent) {
                    throw std::runtime_error("输出会话状态不一致，请稍后重新启动输出");
                }
                if (verdict == StartupHealthVerdict::Ready || verdict == StartupHealthVerdict::ReadyLowThroughput)
                    break;
            }
            std::this_thread::sleep_for(options.pollInterval);
        }
        if (verdict != StartupHealthVerdict::Ready && verdict != StartupHealthVerdict::ReadyLowThroughput) {
            throw std::runtime_error("尚未确认首帧输出，请检查 Webcast Mate 负载后重试");
        }
        // A supervisor that died meanwhile can no longer stop Webcast Mate's
        // output: this start has failed, whatever the frames say.
        if (supervisor.process.wait(0) == platform::WaitStatus::Signaled) {
            throw std::runtime_error("Webcast Mate 画面读取组件意外退出");
        }
        record["startupLowThroughput"] = verdict == StartupHealthVerdict::ReadyLowThroughput;
        record["phase"] = "running";
        storeRecord(options, record);
        appendUserEvent(L"主画布输出已启动：" + std::to_wstring(width) + L" × " + std::to_wstring(height) + L"，" +
                        std::to_wstring(fps) + L" fps，Loomcam " + std::to_wstring(settings.instance));
    } catch (...) {
        cleanUpFailedStart(record, publisher ? &publisher->process : nullptr, &supervisor.process,
                           options.supervisorProgram);
        throw;
    }
}

std::wstring readControlResultError(const fs::path& path, const std::wstring& fallback) {
    try {
        const nlohmann::json result = readJsonFile(path);
        const auto it = result.find("error");
        if (it == result.end()) return fallback;
        return utf8ToWide(it->get<std::string>());
    } catch (...) {
        return fallback;
    }
}

bool signalOutputStop(const nlohmann::json& record, const platform::Process* publisher,
                      const platform::Process* supervisor) {
    return signalStop(record, readStopRecord(record), publisher, supervisor);
}

void stopMainCanvasOutput() {
    const fs::path recordPath = outputSessionRecordPath();
    if (!fs::exists(recordPath)) return;
    const nlohmann::json record = readJsonFile(recordPath);
    const StopRecord stop = readStopRecord(record);
    const std::string& spoutName = stop.spoutName;
    const int64_t schema = stop.schema;
    std::wstring error;

    if (schema < 3) {
        const fs::path resultPath = appDataDirectory() / L"native-control-stop.json";
        std::vector<std::wstring> arguments = {L"--control",    L"stop",
                                               L"--spout-name", utf8ToWide(spoutName),
                                               L"--result",     utf8ToWide(platform::pathToUtf8(resultPath))};
        if (stop.parameterBackupPath) {
            arguments.push_back(L"--backup");
            arguments.push_back(utf8ToWide(*stop.parameterBackupPath));
        }
        try {
            if (runElevatedAndWait(arguments, kLegacyStopWaitMs) != 0) {
                error = readControlResultError(resultPath, L"MediaSDK stop or restore failed");
            }
        } catch (const std::exception& failure) {
            error = userFacingErrorText(utf8ToWide(failure.what()));
        }
    }

    setNamedEvent(stop.userStopEventName);
    bool stopped = signalStop(record, stop, nullptr, nullptr);
    // A publisher that can never prove its exit but is certainly gone does not
    // keep the session for ever: the supervisor is stopped and the session released.
    bool endedWithoutProof = false;
    if (!stopped && schema >= kOutputSessionSchema && publisherProvablyGone(record, stop)) {
        setNamedEvent(stop.stopEventName);
        stopped = !record.contains("supervisorPid") ||
                  stopSessionProcess(record, nullptr, "supervisorPid", "supervisorCreationTime");
        endedWithoutProof = stopped;
    }
    // Alive means the recorded process itself, by id and creation time, not any
    // process that now has its id: a recycled id (likely once the supervisor is
    // long gone) would otherwise hold the session, and block every new start, for ever.
    const bool safelyEnded = stopped && !isRecordedProcessAlive(record, "publisherPid", "publisherCreationTime") &&
                             !isRecordedProcessAlive(record, "supervisorPid", "supervisorCreationTime");
    const std::optional<nlohmann::json> supervisorStatus =
        schema >= 3 ? readSupervisorStatusQuietly() : std::optional<nlohmann::json>();
    std::wstring supervisorError;
    if (schema >= 4 && supervisorStatus && supervisorStatus->is_object()) {
        const auto it = supervisorStatus->find("error");
        if (it != supervisorStatus->end() && it->is_string()) supervisorError = utf8ToWide(it->get<std::string>());
    }
    // A supervisor that did not end with its own successful Spout stop (killed,
    // gave up, or its stop failed) may leave Webcast Mate's output running: send
    // the stop here. Its success replaces the supervisor's stale error.
    bool certain = false;
    if (safelyEnded && schema >= 3 && !spoutName.empty() && spoutOutputMayBeLeft(supervisorStatus, certain)) {
        const std::wstring ownError = stopSpoutOutput(spoutName, {});
        if (ownError.empty()) {
            supervisorError.clear();
        } else if (certain && supervisorError.empty()) {
            supervisorError = ownError;
        }
    }
    if (!supervisorError.empty() && error.empty()) error = supervisorError;
    if (!safelyEnded) {
        error = utf8ToWide(kWaitingForSafeRelease);
    } else if (!error.empty() && isWebcastMateRunning()) {
        error = L"Webcast Mate 仍在运行，但未能完成画面输出清理。请重试；如问题持续，请先退出 Webcast Mate。";
    } else {
        error.clear();
    }
    if (!error.empty()) {
        appendUserEvent(L"停止主画布输出未完成，已保留恢复状态。请在界面中重试。");
        throw std::runtime_error(wideToUtf8(error));
    }
    if (!fs::exists(recordPath)) return;
    if (readJsonFile(recordPath) != record) {
        throw std::runtime_error("输出会话已经变化，当前会话与恢复资料未被修改。");
    }
    removeQuietly(recordPath);
    removeSafeExitProof(record);
    if (stop.parameterBackupPath) removeQuietly(platform::pathFromUtf8(*stop.parameterBackupPath));
    removeQuietly(supervisorStatusPath());
    removeQuietly(publisherStatusPath());
    removeLeftTemporaries(record);
    if (endedWithoutProof) appendUserEvent(kEndedWithoutCleanExit);
    appendUserEvent(L"主画布输出已停止，Loomcam 实例已经释放。");
}

}  // namespace tovask
