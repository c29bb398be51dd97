// Segmented recording: naming rules, start and stop, the supervisor's status.

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/core/app_paths.h"
#include "app/core/app_settings.h"
#include "app/core/json_files.h"
#include "app/core/processes.h"
#include "app/core/text.h"
#include "app/recording/naming/account_observation.h"
#include "app/recording/naming/naming_config.h"
#include "app/recording/naming/naming_validation.h"
#include "app/recording/recording_status.h"
#include "app/webcast4k/inspection.h"
#include "app/window/application_theme.h"
#include "app/window/focus_place.h"
#include "app/window/main_window_p.h"
#include "app/window/naming_dialog.h"
#include "app/window/naming_editor.h"
#include "app/window/naming_summary.h"
#include "app/window/window_state_display.h"
#include "kit/navigation/stack_content_host.h"
#include "kit/textfields/number_box.h"
#include "platform/environment.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"

namespace tovask::ui::detail {

namespace {

// How long a recovery that outlasted the dialog's wait is still watched.
constexpr uint32_t kLateRecoveryWaitMs = 600000;

// Written by this supervisor, not by the previous one whose id it may have got:
// by process id and creation time.
bool statusOfSupervisor(const std::optional<nlohmann::json>& status, const StartedProcess& supervisor) {
    // A creation time of 0 means the supervisor's identity is unknown, so no status counts as its
    // own. A process id alone could belong to an earlier process whose id was reused.
    if (!status || supervisor.creationTime == 0) return false;
    return jsonIntegerMember<uint32_t>(*status, "pid") == supervisor.processId &&
           jsonIntegerMember<uint64_t>(*status, "creationTime") == supervisor.creationTime;
}

// Request and result files hold the naming rules with the account name: each
// goes as soon as the other side is done with it.
void removeRequestOrResultFile(const std::filesystem::path& file) {
    // The `error_code` overload never throws. A file that is already gone, or one that cannot be
    // removed, is ignored.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

}  // namespace

void QtExtensionWindow::refreshNamingSummary() {
    // The summary gets the account status only when not in preview mode, the rules need the
    // automatic account name, and no name is known yet. In every other case it gets an empty
    // status.
    const bool waitingForAccount =
        !m_previewMode && materials::needsAutomaticAccount(m_namingConfig) && m_accountName.isEmpty();
    m_namingSummary->refresh(m_namingConfig, waitingForAccount ? m_accountStatus : QString());
}

void QtExtensionWindow::editRecordingNaming() {
    // No editing while a launch is in flight or a supervisor process is held, since the running
    // task already received its rules.
    if (m_recordingOperationBusy || m_recordingProcess) return;
    // A QPointer, so the lambdas below and the delete after exec see null if the dialog was
    // destroyed in the meantime.
    QPointer<materials::NamingDialog> dialog = new materials::NamingDialog(m_namingConfig, this);
    // Set only while the dialog lives. Recovery outcomes that arrive in that time go to this
    // editor, and it is cleared before the dialog is deleted.
    m_namingEditor = dialog->editor();
    m_namingEditor->setAutomaticAccount(m_accountName, m_accountStatus);
    // Called before exec, so pending outcomes are already in the dialog when it first appears.
    showNamingRecoveryOutcomes(true);
    // With the dialog as context object, these connections end with it. `dialog->accept` is
    // reached only through `saveRecordingNaming`, after validation and saving succeed.
    connect(dialog->buttonBox(), &QDialogButtonBox::accepted, dialog, [this, dialog] { saveRecordingNaming(dialog); });
    connect(dialog->retryButton(), &QAbstractButton::clicked, dialog,
            [this, dialog] { retryUnfinishedNaming(dialog); });
    dialog->exec();
    m_namingEditor = nullptr;
    delete dialog;
}

namespace {

// Shared by `retryUnfinishedNaming`, which names result files with it, and
// `showNamingRecoveryOutcomes`, which finds leftover files by it.
const wchar_t* const kRecoveryResultPrefix = L"naming-recovery-";

// The message of a recovery's result file, as the retry shows it.
QString recoveryMessage(const std::filesystem::path& resultFile) {
    // On success the message is `data.warning`, or a default completion text. On failure it is the
    // error member, or a default failure text. A missing or unreadable file, malformed JSON, or
    // "ok" without a "data" member throws and ends in the generic retry text.
    try {
        const nlohmann::json result = readJsonFile(resultFile);
        QString message;
        if (result.value("ok", false)) {
            message = QString::fromStdString(result.at("data").value("warning", std::string()));
            if (message.isEmpty()) message = QStringLiteral("已检查对应记录，已关闭且身份一致的文件已处理。");
        } else {
            message = QString::fromStdString(result.value("error", std::string()));
            if (message.isEmpty()) message = QStringLiteral("素材整理失败，请稍后重试");
        }
        return message;
    } catch (...) {
        return QStringLiteral("未完成整理，请确认系统权限或关闭占用程序后重试。");
    }
}

uint32_t recoveryWaitMs() {
    // The test switch overrides the default 30000 ms wait; a value that does not parse as a number
    // falls back to that default.
    if (const auto wait = platform::testSwitch("VANTREL_TEST_RECOVERY_WAIT_MS")) {
        try {
            return uint32_t(std::stoul(*wait));
        } catch (const std::exception&) {
        }
    }
    return 30000;
}

// True when the child ended; false on the time-out, a failed wait, or the window going.
bool waitForRecovery(const StartedProcess& child, const platform::Event& windowGone, uint32_t timeoutMs) {
    // `waitAny` returns the index of the object that signalled, and the child is index 0. The
    // window's event (index 1), a time-out or a failed wait all give false.
    const platform::Waitable* const objects[] = {&child.process, &windowGone};
    return platform::waitAny(objects, timeoutMs) == 0;
}

}  // namespace

// The recovery runs elevated on a thread of its own; its message goes to the
// editor and the button comes back, each only while it still exists. One that
// outlasts the wait goes on being watched: its outcome is shown when it comes,
// or, with the dialog closed or the window gone meanwhile, the next time the
// dialog opens. The window's end stops the watch; the result file then waits.
void QtExtensionWindow::retryUnfinishedNaming(materials::NamingDialog* dialog) {
    // QPointers because the dialog may close before the worker reports back; the queued lambda
    // checks each one before use.
    QPointer<materials::NamingEditor> editor = dialog->editor();
    QPointer<QAbstractButton> button = dialog->retryButton();
    // A second elevated child would only meet the first one's hold on the
    // recordings, and its refusal speaks of a recording that does not run.
    if (!m_recoveryResultsInUse.empty()) {
        editor->showNotice(QStringLiteral("素材整理仍在进行，请稍后查看结果"));
        return;
    }
    disableKeepingFocusPlace(button);
    // Each retry gets a unique result file in the app data directory. Its prefix and .json
    // extension are what `showNamingRecoveryOutcomes` scans for.
    const std::filesystem::path resultFile = appDataDirectory() / (kRecoveryResultPrefix + newOperationId() + L".json");
    const std::filesystem::path journalRoot = appDataDirectory() / L"naming-sessions";
    QPointer<QtExtensionWindow> self(this);
    // The shared event outlives the window, so the worker can still wait on it after the window
    // has been destroyed.
    const std::shared_ptr<platform::Event> windowGone = m_recoveryWindowGone;
    // Marked as in use, so a directory scan leaves this file alone until `endNamingRecovery`
    // releases it.
    m_recoveryResultsInUse.insert(resultFile);
    // Counts live workers; the thread lowers the count again as its last step.
    ++g_windowWorkers;
    QThread* thread = QThread::create([self, editor, button, resultFile, journalRoot, windowGone] {
        QString message;
        StartedProcess child;
        // Starts true so that a failed launch, which skips the wait, takes the ended path. Any
        // result file is removed and no late watch follows.
        bool ended = true;
        try {
            child = launchElevated({L"--control", L"recording-naming-recover", L"--journal-root", journalRoot.wstring(),
                                    L"--result", resultFile.wstring()});
            ended = waitForRecovery(child, *windowGone, recoveryWaitMs());
            message = ended ? recoveryMessage(resultFile) : QStringLiteral("素材整理仍在进行，请稍后查看结果");
        } catch (...) {
            message = QStringLiteral("未完成整理，请确认系统权限或关闭占用程序后重试。");
        }
        QMetaObject::invokeMethod(
            qApp,
            [editor, button, message] {
                // The button first, so that the focus it takes back is where the message is shown beside.
                if (button) button->setEnabled(true);
                if (editor) editor->showNotice(message);
            },
            Qt::QueuedConnection);
        bool lateOutcome = false;
        if (ended) {
            removeRequestOrResultFile(resultFile);
        } else {
            // A second, long wait. It gives true only if the child ends within
            // `kLateRecoveryWaitMs`; a time-out or the window's end leaves the file for a later
            // scan.
            lateOutcome = waitForRecovery(child, *windowGone, kLateRecoveryWaitMs);
        }
        QMetaObject::invokeMethod(
            qApp,
            [self, resultFile, lateOutcome] {
                // Queued to the GUI thread and skipped if the window is gone; the result file then
                // stays on disk for a later dialog.
                if (self) self->endNamingRecovery(resultFile, lateOutcome);
            },
            Qt::QueuedConnection);
        --g_windowWorkers;
    });
    // Drops entries that were nulled when finished threads deleted themselves, so the list does
    // not grow with every retry.
    m_recoveryThreads.removeAll(QPointer<QThread>());
    m_recoveryThreads.append(thread);
    // The thread deletes itself after finishing, and its QPointer in `m_recoveryThreads` then
    // becomes null.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void QtExtensionWindow::endNamingRecovery(const std::filesystem::path& resultFile, bool lateOutcome) {
    // Releases the file either way. Without a late outcome, any result file stays on disk for the
    // next scan.
    m_recoveryResultsInUse.erase(resultFile);
    if (!lateOutcome) return;
    std::error_code error;
    // A child that ended late without writing its result file gets the generic failure text
    // instead.
    if (!std::filesystem::exists(resultFile, error)) {
        m_recoveryMessages.append(QStringLiteral("未完成整理，请确认系统权限或关闭占用程序后重试。"));
    }
    // With no dialog open this returns at once; the queued message and the file then wait for the
    // next time the dialog opens.
    showNamingRecoveryOutcomes(false);
}

// Outcomes nobody has seen: the late ones of this window, and result files a
// recovery wrote after its window had gone. Each file goes once it is shown.
// As the dialog opens they are its first word; into an open dialog they come
// without taking the focus from where the user is.
void QtExtensionWindow::showNamingRecoveryOutcomes(bool opening) {
    if (!m_namingEditor) return;
    // Pairs of write time and path, so sorting shows outcomes oldest first. A file whose time
    // cannot be read gets `file_time_type::min()` and sorts first.
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> files;
    std::error_code error;
    // A directory error ends the scan quietly; messages already queued are still shown.
    for (std::filesystem::directory_iterator it(appDataDirectory(), error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().filename().wstring().rfind(kRecoveryResultPrefix, 0) != 0 || it->path().extension() != ".json") {
            continue;
        }
        if (m_recoveryResultsInUse.count(it->path()) != 0) continue;
        std::error_code timeError;
        files.emplace_back(it->last_write_time(timeError), it->path());
    }
    std::sort(files.begin(), files.end());
    // Queued messages come first, and the queue is emptied so that each one is shown only once.
    QStringList messages = std::exchange(m_recoveryMessages, {});
    for (const auto& file : files) {
        messages.append(recoveryMessage(file.second));
        // Removed as soon as its message has been read, so each file is reported a single time.
        removeRequestOrResultFile(file.second);
    }
    if (messages.isEmpty()) return;
    const QString message = messages.join(QLatin1Char('\n'));
    if (opening)
        m_namingEditor->showValidationError(message);
    else
        m_namingEditor->showNotice(message);
}

void QtExtensionWindow::stopNamingRecoveries() {
    // Setting the event ends both waits in every worker at once, because `waitAny` then returns 1.
    // The joins below therefore do not sit out the ten-minute late wait.
    m_recoveryWindowGone->set();
    for (const QPointer<QThread>& thread : std::as_const(m_recoveryThreads)) {
        // Joins each thread that still exists; finished threads have already nulled their
        // pointers.
        if (thread) thread->wait();
    }
    m_recoveryThreads.clear();
}

void QtExtensionWindow::saveRecordingNaming(materials::NamingDialog* dialog) {
    materials::NamingEditor* editor = dialog->editor();
    const materials::NamingConfig edited = editor->config();
    // An empty string means the rules are valid; otherwise the text is shown in the editor and
    // this method returns.
    const std::string error = materials::validateNamingConfig(edited);
    if (!error.empty()) {
        editor->showValidationError(QString::fromStdString(error));
        return;
    }
    const materials::NamingConfig kept = m_namingConfig;
    // Assigned before `currentSettings` so that the saved settings carry the edited rules. If
    // saving throws, the previous rules are put back.
    m_namingConfig = edited;
    try {
        saveSettings(currentSettings());
    } catch (...) {
        m_namingConfig = kept;
        editor->showValidationError(QStringLiteral("设置未保存，请检查权限后重试。"));
        return;
    }
    m_lastAppliedAccount.reset();
    refreshNamingSummary();
    dialog->accept();
}

void QtExtensionWindow::showRecordingNotes() {
    QMessageBox box(QMessageBox::Information, QStringLiteral("录制说明"),
                    QStringLiteral("跟随模式随主直播开始和结束；立即模式只开始录像，不会开播。\n"
                                   "录像格式、质量和目录沿用 Webcast Mate 设置，变更从下一段生效。\n"
                                   "不会接管已有录制；手动结束录像或关闭 Webcast Mate 会停止本次任务。\n"
                                   "连线及游戏等特殊模式尚未验证，重要录制请先测试。"),
                    QMessageBox::NoButton, this);
    // A custom style and a single accept button take the place of the standard buttons.
    box.setStyleSheet(messageBoxStyleSheet());
    box.addButton(QStringLiteral("知道了"), QMessageBox::AcceptRole);
    box.exec();
}

void QtExtensionWindow::refreshRecordingStatus() {
    // Returns before the recording page exists and while a launch is in flight.
    // `finishRecordingLaunch` calls this again once it has cleared the busy flag.
    if (!m_recordingStatePill || m_recordingOperationBusy) return;
    // Alive means a held, valid process handle whose zero-time wait times out, that is, the
    // process has not ended.
    const bool alive = m_recordingProcess && m_recordingProcess->process.valid() &&
                       m_recordingProcess->process.wait(0) == platform::WaitStatus::Timeout;
    // A supervisor id of 0 means none has been launched or adopted, and then the status file is
    // not read.
    if (m_recordingSupervisorPid != 0) {
        const std::optional<nlohmann::json> status =
            tryReadJsonFile(appDataDirectory() / std::string(kRecordingStatusFileName));
        // The supervisor writes its first status after it read the request, or refused to start.
        if (!m_recordingRequestFile.empty() && (!alive || statusOfSupervisor(status, *m_recordingProcess))) {
            removeRequestOrResultFile(m_recordingRequestFile);
            m_recordingRequestFile.clear();
        }
        // `recordingDisplay` reports whether anything changed, and the labels are rewritten only
        // then. An empty segments line keeps the last count shown.
        const RecordingDisplay shown =
            recordingDisplay(status, m_recordingSupervisorPid, m_recordingSupervisorCreationTime, alive);
        if (shown.changed) {
            setStatePill(m_recordingStatePill, fromWide(shown.display.title),
                         QString::fromStdString(shown.display.state));
            m_recordingDetailLabel->setText(fromWide(shown.display.detail));
            if (!shown.segmentsLine.empty()) m_recordingSegmentsLabel->setText(fromWide(shown.segmentsLine));
        }
    }
    bool stopping = false;
    // Once the supervisor has ended, its handle and stop event are released, so the next toggle
    // starts a new launch.
    if (!alive) {
        m_recordingProcess.reset();
        m_recordingStopEvent = platform::Event();
    } else {
        // A stop is in progress while the supervisor is alive and its stop event is already
        // signalled.
        stopping = m_recordingStopEvent.valid() && m_recordingStopEvent.wait(0) == platform::WaitStatus::Signaled;
    }
    bool accountReady = true;
    // If the check throws, `accountReady` stays true and the button acts as if the account were
    // ready.
    try {
        accountReady = !(materials::needsAutomaticAccount(m_namingConfig) && m_accountName.isEmpty());
    } catch (...) {
    }
    // Enabled when no stop is pending and either a supervisor is running, so it can be stopped, or
    // a new start could go ahead.
    setEnabledKeepingFocusPlace(m_recordingButton, !stopping && (alive || accountReady),
                                focusLossWhile(stopping || m_recordingOperationBusy));
    // The text follows this priority: stopping, then running, then ready to start, and otherwise
    // waiting for the account name.
    m_recordingButton->setText(stopping       ? QStringLiteral("正在停止并保存…")
                               : alive        ? QStringLiteral("停止分段录制")
                               : accountReady ? QStringLiteral("启用分段录制")
                                              : QStringLiteral("等待账号名称"));
    const FocusLoss why = focusLossWhile(m_recordingOperationBusy);
    // The interval, the mode and the naming rules cannot change while a supervisor runs, since it
    // was launched with their values.
    setEnabledKeepingFocusPlace(m_recordingIntervalBox, !alive, why);
    setEnabledKeepingFocusPlace(m_recordingModeCombo, !alive, why);
    if (m_namingSummary)
        setEnabledKeepingFocusPlace(m_namingSummary->editButton(), !alive && !m_recordingOperationBusy, why);
}

// Takes over a supervisor started outside `toggleRecording`. A null process gives pid 0, which
// leaves the status file unread.
void QtExtensionWindow::adoptRecordingSupervisor(std::shared_ptr<StartedProcess> process, platform::Event stopEvent) {
    m_recordingSupervisorPid = process ? process->processId : 0;
    m_recordingSupervisorCreationTime = process ? process->creationTime : 0;
    m_recordingProcess = std::move(process);
    m_recordingStopEvent = std::move(stopEvent);
    refreshRecordingStatus();
}

void QtExtensionWindow::toggleRecording() {
    if (m_recordingOperationBusy) return;
    if (m_recordingProcess) {
        try {
            // Only signals the event; the supervisor ends on its own, and a later refresh notices.
            if (m_recordingStopEvent.valid()) m_recordingStopEvent.set();
        } catch (...) {
            // The supervisor also ends with this process; the refresh shows what happened.
        }
        disableKeepingFocusPlace(m_recordingButton);
        m_recordingButton->setText(QStringLiteral("正在停止并保存…"));
        return;
    }
    // Starting needs the account name when the rules use it; the current account status text
    // explains why it is missing.
    if (materials::needsAutomaticAccount(m_namingConfig) && m_accountName.isEmpty()) {
        QMessageBox::information(this, QStringLiteral("等待账号名称"), m_accountStatus);
        return;
    }
    if (const std::string readiness = materials::namingReadinessError(m_namingConfig); !readiness.empty()) {
        QMessageBox::warning(this, QStringLiteral("请检查素材命名设置"), QString::fromStdString(readiness));
        return;
    }

    const std::filesystem::path statusFile = appDataDirectory() / L"segmented-recording-status.json";
    traceRecordingStatusEvent(statusFile, "recording_launch_requested", "", 0);
    // The stop event and the request file are named by separate ids, so knowing
    // one name never lets anyone guess the other.
    const std::string stopEventName = "Local\\Tovask.RecordingStop." + wideToUtf8(newOperationId());
    // Any earlier event is closed before a new one is created under the new name.
    m_recordingStopEvent.close();
    try {
        // Manual reset, initially unset. Once set it stays signalled, so the supervisor sees the
        // stop however often it checks.
        m_recordingStopEvent = platform::Event::create(stopEventName, platform::Event::Reset::Manual, false);
    } catch (...) {
        m_recordingStopEvent.close();
    }
    if (!m_recordingStopEvent.valid()) {
        QMessageBox::critical(this, QStringLiteral("无法启动"), QStringLiteral("无法建立录制控制，请重试"));
        return;
    }

    // The busy flag blocks `refreshRecordingStatus` and a second toggle until
    // `finishRecordingLaunch` clears it.
    m_recordingOperationBusy = true;
    disableKeepingFocusPlace(m_recordingButton);
    disableKeepingFocusPlace(m_recordingIntervalBox);
    disableKeepingFocusPlace(m_recordingModeCombo);
    disableKeepingFocusPlace(m_namingSummary->editButton());
    m_recordingButton->setText(QStringLiteral("正在启动…"));
    // Cleared so that a refresh cannot read a previous supervisor's status as this one's.
    m_recordingSupervisorPid = 0;
    m_recordingSupervisorCreationTime = 0;
    m_recordingDetailLabel->setText(QStringLiteral("正在检查录制设置，可能需要确认系统权限。"));

    // Whole minutes to seconds: 5 gives 300 and 180 gives 10800.
    const int intervalSeconds = static_cast<int>(std::trunc(m_recordingIntervalBox->value())) * 60;
    const bool followLive = m_recordingModeCombo->currentIndex() == 0;
    // The request file hands the naming rules to the supervisor. `refreshRecordingStatus` removes
    // it once the supervisor has read it or has ended.
    const std::filesystem::path requestFile = appDataDirectory() / (L"recording-naming-" + newOperationId() + L".json");
    m_recordingRequestFile = requestFile;
    const std::vector<std::wstring> arguments = {L"--control",          L"recording-supervise",
                                                 L"--status",           statusFile.wstring(),
                                                 L"--stop-event",       utf8ToWide(stopEventName),
                                                 L"--parent-pid",       std::to_wstring(platform::currentProcessId()),
                                                 L"--interval-seconds", std::to_wstring(intervalSeconds),
                                                 L"--follow-live",      followLive ? L"1" : L"0",
                                                 L"--naming-request",   requestFile.wstring()};
    // Copies for the worker, which runs off the GUI thread and reads none of the window's members.
    const materials::NamingConfig naming = m_namingConfig;
    const std::string accountKey = m_accountProcessKey.toStdString();
    startWindowWorker<QtExtensionWindow>(
        this,
        [arguments, naming, requestFile, accountKey]() -> std::function<void(QtExtensionWindow&)> {
            std::shared_ptr<StartedProcess> process;
            QString error;
            // When the rules need the automatic account and the observed process key differs from
            // `m_accountProcessKey`, the launch is refused.
            if (materials::needsAutomaticAccount(naming) && materials::observeWebcastMateProcess().key != accountKey) {
                error = QStringLiteral("Webcast Mate 已重新启动，正在更新账号名称，请稍后重试。");
            } else {
                try {
                    // Written before the launch, so the file exists when the supervisor starts. If
                    // either step throws, the file is removed and a missing-permission error is
                    // reported.
                    writeJsonFile(requestFile, naming);
                    process = std::make_shared<StartedProcess>(launchElevated(arguments));
                } catch (...) {
                    error = QStringLiteral("未获得所需的系统权限，录制任务没有启动");
                    removeRequestOrResultFile(requestFile);
                }
            }
            // The returned function runs with the window and hands the process or the error to
            // `finishRecordingLaunch`.
            return [process, error](QtExtensionWindow& window) { window.finishRecordingLaunch(process, error); };
        },
        [requestFile](QtExtensionWindow& window, const std::string&) {
            removeRequestOrResultFile(requestFile);
            window.finishRecordingLaunch(nullptr, QStringLiteral("未获得所需的系统权限，录制任务没有启动"));
        });
}

// Ends the busy state set by `toggleRecording` on both paths, then refreshes once, which can now
// run.
void QtExtensionWindow::finishRecordingLaunch(std::shared_ptr<StartedProcess> process, const QString& error) {
    m_recordingOperationBusy = false;
    // On success, the supervisor's id and creation time are stored, so only its own status entries
    // are taken as its own.
    if (error.isEmpty()) {
        m_recordingProcess = std::move(process);
        m_recordingSupervisorPid = m_recordingProcess->processId;
        m_recordingSupervisorCreationTime = m_recordingProcess->creationTime;
    } else {
        m_recordingDetailLabel->setText(error);
        // On error, the stop event is closed and the request file's name is forgotten.
        m_recordingStopEvent.close();
        m_recordingRequestFile.clear();
    }
    refreshRecordingStatus();
}

}  // namespace tovask::ui::detail
