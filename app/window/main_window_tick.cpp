// The one-second tick and the background reads it starts.

#include <QMetaObject>
#include <QPointer>
#include <QSignalBlocker>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <tuple>
#include <utility>

#include "app/core/app_paths.h"
#include "app/core/app_settings.h"
#include "app/core/json_files.h"
#include "app/core/processes.h"
#include "app/output/main_canvas_output.h"
#include "app/output/output_session.h"
#include "app/output/vcam_installation.h"
#include "app/output/vcam_occupancy.h"
#include "app/recording/naming/account_observation.h"
#include "app/recording/naming/naming_config.h"
#include "app/recording/naming/naming_validation.h"
#include "app/updates/update_service.h"
#include "app/webcast4k/inspection.h"
#include "app/window/focus_place.h"
#include "app/window/main_window_p.h"
#include "app/window/naming_editor.h"
#include "app/window/naming_summary.h"
#include "app/window/window_state_display.h"
#include "kit/layout/card.h"
#include "kit/navigation/stack_content_host.h"
#include "kit/textfields/number_box.h"
#include "platform/clock.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"

namespace tovask::ui::detail {

namespace {

// The process image that isProcessRunning looks for to decide whether the companion's media
// service is running.
constexpr std::wstring_view kMediaServiceImage = L"MediaSDK_Server.exe";

template <typename T>
bool isFinished(const std::future<T>& future) {
    // This never blocks. An invalid future, one never started or already collected, counts as
    // unfinished, so get is called at most once per launch.
    return future.valid() && future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// After the session's processes are proven gone: removes the record and its
// files, unless the record was rewritten meanwhile (a new start). False only
// when the record stayed although it should have gone.
bool removeEndedSession(const nlohmann::json& record) {
    nlohmann::json current;
    try {
        // A missing or unreadable record counts as already gone.
        current = readJsonFile(outputSessionRecordPath());
    } catch (...) {
        return true;
    }
    // A different record means a new session began, so its files are left alone and this is not a
    // failure.
    if (current != record) return true;
    removeSafeExitProof(record);
    std::error_code error;
    // Only this removal decides the result. The shared error_code is overwritten by the
    // status-file removals, whose errors are ignored.
    std::filesystem::remove(outputSessionRecordPath(), error);
    const bool removed = !error;
    std::filesystem::remove(supervisorStatusPath(), error);
    std::filesystem::remove(publisherStatusPath(), error);
    return removed;
}

}  // namespace

// Each tick refreshes the display first, so followStart works from the companion state that this
// refresh collected.
void QtExtensionWindow::onTick() {
    ++m_uiHeartbeatCount;
    refreshUi();
    // Whether an install may start depends on output and recording, which change without an update event.
    if (m_updateDialog && updateDialogHooks().refresh) updateDialogHooks().refresh(m_updateDialog);
    followStart();
}

// The output starts by itself at most once per appearance of the companion's
// media service; the flag re-arms when the service is gone.
void QtExtensionWindow::followStart() {
    // Returns without touching the flag, so a capture path or a busy operation neither arms nor
    // spends it.
    if (m_capturePath || m_busy) return;
    const AppSettings settings = currentSettings();
    if (!m_mediaServiceRunning) {
        m_followArmed = true;
        return;
    }
    if (!m_vcamInstallation.isInstanceUsable(settings.instance) || !settings.vcamFollowWebcast || !m_followArmed)
        return;
    if (isOutputSessionLive()) return;
    // An instance that another program holds leaves the flag armed, and a later tick tries again.
    if (probeVcamInstance(static_cast<uint32_t>(settings.instance))) return;
    // Disarmed before the start, so a failed start is not retried until the media service
    // disappears and comes back.
    m_followArmed = false;
    beginBridge(true);
}

// In preview mode no background read, file read or probe is started, and the display is built only
// from the fields already held.
void QtExtensionWindow::refreshUi() {
    if (!m_previewMode) {
        refreshCompanionProcesses();
        refreshAutomaticAccount();
        refreshRecordingStatus();
        if (!m_capturePath) reconcileQtState();
        syncAutoStartControls();
        refreshVcamInstallation();
    }

    const AppSettings settings = currentSettings();
    OutputFacts facts;
    facts.busy = m_busy;
    facts.busyTitle = m_busyTitle.toStdWString();
    facts.instance = settings.instance;
    facts.installationState = m_vcamInstallation.state;
    // A negative wall clock is clamped to 0 before the unsigned cast.
    facts.nowMs = static_cast<uint64_t>(std::max<int64_t>(0, platform::wallClockMs()));
    if (!m_previewMode) {
        // Also fills facts.record with the session record that the status reads below use.
        facts.live = isOutputSessionLive(&facts.record);
        facts.companionRunning = m_mediaServiceRunning;
        if (facts.live && !m_busy) {
            facts.supervisorStatus = tryReadJsonFile(supervisorStatusPath());
            facts.publisherStatus = tryReadJsonFile(publisherStatusPath());
            facts.pendingState = readPublisherPendingState(facts.record);
        } else if (!facts.live && !m_busy && m_vcamInstallation.isInstanceUsable(settings.instance)) {
            // Never while a start or stop is in flight: the operation owns the instance then.
            facts.occupant = probeVcamInstance(static_cast<uint32_t>(settings.instance));
        }
    }
    const OutputDisplay output = outputDisplay(facts);
    const bool live = facts.live;
    const bool available = m_vcamInstallation.state == vcam::Installation::State::Available;

    setStatePill(m_outputStatePill, fromWide(output.display.title), QString::fromStdString(output.display.state));
    m_outputDetailLabel->setText(fromWide(output.display.detail));
    m_canvasInfoLabel->setText(fromWide(output.canvasLine));
    m_canvasInfoLabel->setVisible(live || available);
    // Only an output that is not live can ask for installation; a live output always offers stop.
    const bool needsInstall = !live && m_vcamInstallation.needsInstallation();
    m_outputButton->setText(needsInstall ? QStringLiteral("前往 Loomcam 官网")
                            : live       ? QStringLiteral("停止 Loomcam 主画布输出")
                                         : QStringLiteral("启动 Loomcam 主画布输出"));
    // Stop and install stay available; start also needs the companion running, no occupant and a
    // usable instance. For example, a usable instance held by another program with the companion
    // running disables start.
    const bool actionEnabled =
        !m_busy &&
        (needsInstall || live ||
         (facts.companionRunning && !facts.occupant && m_vcamInstallation.isInstanceUsable(settings.instance)));
    // Each of these keeps a keyboard user's place while the window's own work
    // takes it away, and hands the focus on when what the window shows does.
    // Last in the page first: a control that hands the focus on finds the
    // stops after it as this refresh leaves them.
    const FocusLoss why = focusLossWhile(m_busy);
    // The future stays valid until refreshVcamInstallation collects it, so the button reads
    // "checking" for the whole probe.
    const bool probing = m_installationFuture.valid();
    setEnabledKeepingFocusPlace(m_redetectButton, !m_busy && !probing);
    setVisibleKeepingFocusPlace(m_redetectButton, !live, why);
    m_redetectButton->setText(probing ? QStringLiteral("正在检测…") : QStringLiteral("重新检测"));
    setEnabledKeepingFocusPlace(m_outputButton, actionEnabled, why);
    setEnabledKeepingFocusPlace(m_offlineTimeoutCombo, !m_busy && !live, why);
    setEnabledKeepingFocusPlace(m_outputStartModeCombo, !m_busy && !live, why);
    // With no usable instance, the combo holds only the placeholder and stays disabled.
    setEnabledKeepingFocusPlace(m_instanceCombo, !m_busy && !live && !m_vcamInstallation.usableInstances.empty(), why);
    if (m_trayOutputAction) {
        m_trayOutputAction->setText(needsInstall ? QStringLiteral("安装 Loomcam（官网）")
                                    : live       ? QStringLiteral("停止 Loomcam 主画布输出")
                                                 : QStringLiteral("启动 Loomcam 主画布输出"));
        m_trayOutputAction->setEnabled(actionEnabled);
    }

    if (!m_previewMode) refresh4KPage();

    // The header is derived from the same facts and output display as the output page, so the two
    // cannot disagree within one refresh.
    const StateDisplay header = headerDisplay(facts, output.display);
    setStatePill(m_headerStatePill, fromWide(header.title), QString::fromStdString(header.state));
}

// At most one read is in flight. Its result is collected on a later tick, and because get leaves
// the future invalid, the next read starts in the same call.
void QtExtensionWindow::refreshCompanionProcesses() {
    if (isFinished(m_companionFuture)) {
        try {
            std::tie(m_mediaServiceRunning, m_webcastMateRunning) = m_companionFuture.get();
        } catch (...) {
            // Both stay as they were; the next read follows at once.
        }
    }
    if (!m_companionFuture.valid())
        m_companionFuture = std::async(std::launch::async, [] {
            return std::make_pair(isProcessRunning(kMediaServiceImage), isWebcastMateRunning());
        });
}

void QtExtensionWindow::refreshAutomaticAccount() {
    if (isFinished(m_accountFuture)) {
        materials::AccountObservation observation;
        try {
            observation = m_accountFuture.get();
        } catch (...) {
            observation = {};
            observation.process.error = "暂时无法读取账号名称";
        }
        // The held name, key and status are merged with the new observation, and the merged result
        // replaces all three.
        materials::AutomaticAccountState state{m_accountProcessKey.toStdString(), m_accountName.toStdString(),
                                               m_accountStatus.toStdString()};
        materials::mergeAccountObservation(state, observation);
        m_accountProcessKey = QString::fromStdString(state.processKey);
        m_accountName = QString::fromStdString(state.accountName);
        m_accountStatus = QString::fromStdString(state.status);
    }
    if (!m_accountFuture.valid()) {
        // Until a name is known every tick reads the store; after that only a new process does.
        const std::string held = m_accountName.isEmpty() ? std::string() : m_accountProcessKey.toStdString();
        m_accountFuture = std::async(std::launch::async, [held] { return materials::readAccountObservation(held); });
    }
    if (m_namingEditor) m_namingEditor->setAutomaticAccount(m_accountName, m_accountStatus);
    // The naming rules are not changed while a recording operation or recording process exists.
    // The name is applied on a later tick, because m_lastAppliedAccount still differs from it.
    if (m_recordingOperationBusy || m_recordingProcess) return;
    try {
        if (materials::automaticAccountSource(m_namingConfig) &&
            (!m_lastAppliedAccount || *m_lastAppliedAccount != m_accountName)) {
            m_namingConfig = materials::applyAutomaticAccount(m_namingConfig, m_accountName.toStdString());
            m_lastAppliedAccount = m_accountName;
        }
    } catch (...) {
        // Left as it was; the next tick tries again.
    }
    refreshNamingSummary();
}

void QtExtensionWindow::refreshVcamInstallation() {
    // While a probe runs, it is only collected when ready, and no second probe starts.
    if (m_installationFuture.valid()) {
        if (!isFinished(m_installationFuture)) return;
        try {
            applyVcamInstallation(m_installationFuture.get());
        } catch (...) {
            // The previous installation stays; the next probe comes after the usual pause.
        }
        // Stamped after failures too, so the five-second pause counts from each result.
        m_lastInstallationResultNs = steadyNowNs();
    }
    // Never while a start or stop is in flight, nor again while a session lives.
    if (m_busy) return;
    // A live session stops further probes, except while the state is still Checking, so that the
    // first result can arrive.
    if (m_vcamInstallation.state != vcam::Installation::State::Checking && isOutputSessionLive()) return;
    if (!isDue(m_lastInstallationResultNs, std::chrono::seconds(5))) return;
    m_installationFuture = std::async(std::launch::async, [] { return vcam::probeInstallation(); });
}

void QtExtensionWindow::applyVcamInstallation(const vcam::Installation& installation) {
    const vcam::Installation previous = m_vcamInstallation;
    m_vcamInstallation = installation;
    // The combo is rebuilt only when the usable instances change, or when the first result
    // replaces Checking.
    if (installation.usableInstances == previous.usableInstances &&
        previous.state != vcam::Installation::State::Checking)
        return;
    const QSignalBlocker block(m_instanceCombo);
    const QVariant current = m_instanceCombo->currentData();
    const int remembered = current.isValid() ? current.toInt() : -1;
    m_instanceCombo->clear();
    for (const int32_t instance : installation.usableInstances)
        m_instanceCombo->addItem(QStringLiteral("Loomcam %1").arg(instance), instance);
    if (m_instanceCombo->count() == 0) {
        // The placeholder carries no data, which makes currentSettings fall back to
        // m_selectedInstance.
        m_instanceCombo->addItem(QStringLiteral("暂无可用实例"));
        return;
    }
    // The saved instance comes first, then the previous selection, and otherwise the first entry.
    int index = m_instanceCombo->findData(m_selectedInstance);
    if (index < 0) index = m_instanceCombo->findData(remembered);
    m_instanceCombo->setCurrentIndex(std::max(index, 0));
}

// Cleans up a session record whose session is no longer live: it signals the stop, then removes
// the record and its files on a worker. Launches are spaced at least five seconds apart.
void QtExtensionWindow::reconcileQtState() {
    if (m_busy) return;
    std::error_code error;
    if (!std::filesystem::exists(outputSessionRecordPath(), error) || isOutputSessionLive()) return;
    if (!isDue(m_lastReconcileLaunchNs, std::chrono::seconds(5))) return;
    nlohmann::json record;
    try {
        record = readJsonFile(outputSessionRecordPath());
    } catch (...) {
        return;
    }
    const std::optional<nlohmann::json> status = tryReadJsonFile(supervisorStatusPath());
    // Read before the cleanup, which removes the supervisor status file.
    const bool offlineTimeoutSeen = status && status->is_object() && status->contains("state") &&
                                    (*status)["state"].is_string() && (*status)["state"] == "offline-timeout";
    m_lastReconcileLaunchNs = steadyNowNs();
    // Busy blocks followStart, installation probes, a second reconcile and the output controls
    // until onReconcileFinished.
    m_busy = true;
    m_busyTitle = QStringLiteral("正在整理输出状态");
    startWindowWorker<QtExtensionWindow>(
        this,
        [record, offlineTimeoutSeen] {
            // A throw ends in the failure below, as a refused stop does.
            const bool ok = signalOutputStop(record, nullptr, nullptr) && removeEndedSession(record);
            // The returned callable receives the window, so the result is handled by that window's
            // onReconcileFinished.
            return [ok, offlineTimeoutSeen](QtExtensionWindow& window) {
                window.onReconcileFinished(ok, offlineTimeoutSeen);
            };
        },
        [offlineTimeoutSeen](QtExtensionWindow& window, const std::string&) {
            // A failed worker ends like a refused stop, with no balloon.
            window.onReconcileFinished(false, offlineTimeoutSeen);
        });
}

void QtExtensionWindow::onReconcileFinished(bool ok, bool offlineTimeoutSeen) {
    m_busy = false;
    m_busyTitle.clear();
    // The balloon appears only when the cleanup succeeded and the supervisor had reported an
    // offline timeout.
    if (ok && offlineTimeoutSeen)
        showBalloon(QStringLiteral("主画布输出已自动停止"),
                    QStringLiteral("Webcast Mate 离线等待已超时，Loomcam 占用已经释放。"), 4000);
    refreshUi();
}

}  // namespace tovask::ui::detail
