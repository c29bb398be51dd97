#pragma once

// The main window's class, shared by the files that define it by concern:
// main_window.cpp (construction and what binds the parts) and
// main_window_<concern>.cpp for the pages, tray, settings, tick, output,
// recording, local 4K canvas and updates.

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "app/core/app_settings.h"
#include "app/core/processes.h"
#include "app/output/vcam_installation.h"
#include "app/recording/naming/account_observation.h"
#include "app/recording/naming/naming_config.h"
#include "app/webcast4k/inspection.h"
#include "app/window/button.h"
#include "app/window/main_window.h"
#include "app/window/naming_dialog.h"
#include "app/window/naming_editor.h"
#include "app/window/naming_summary.h"
#include "kit/basicinput/check_box.h"
#include "kit/basicinput/combobox/combo_box.h"
#include "kit/dialogs_flyouts/dialog.h"
#include "kit/layout/card.h"
#include "kit/textfields/line_edit.h"
#include "kit/textfields/number_box.h"
#include "platform/kernel_objects.h"

namespace tovask::ui::detail {

using fluent::basicinput::CheckBox;
using fluent::basicinput::ComboBox;
using fluent::textfields::LineEdit;
using fluent::textfields::NumberBox;

inline QString fromWide(const std::wstring& text) {
    return QString::fromStdWString(text);
}

UpdateDialogHooks& updateDialogHooks();

// Threads of the window still running; tests wait for none before they end.
inline std::atomic<int> g_windowWorkers{0};

// Moved on by tests, so that what is due after seconds is due without waiting for them.
inline std::atomic<int64_t> g_steadyClockOffsetNs{0};

inline int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count() +
           g_steadyClockOffsetNs.load();
}

// Throttling stamps: 0 means due at once.
inline bool isDue(int64_t lastNs, std::chrono::seconds interval) {
    return lastNs == 0 || steadyNowNs() - lastNs >= std::chrono::nanoseconds(interval).count();
}

// Runs `work` on a thread of its own. What it returns is called with the
// window on the GUI thread. When the work throws (or returns nothing), `failed`
// is called there instead, with the exception's text (empty when it was no
// standard exception): a worker always ends its task on the window, whatever
// happened on its thread. The call is posted to the application object, which
// outlives every window, and the window is looked up there, so a window
// destroyed meanwhile is simply skipped.
template <typename Window>
void startWindowWorker(Window* window, std::function<std::function<void(Window&)>()> work,
                       std::function<void(Window&, const std::string& error)> failed) {
    QPointer<Window> self(window);
    ++g_windowWorkers;
    QThread* thread =
        QThread::create([self = std::move(self), work = std::move(work), failed = std::move(failed)]() mutable {
            std::function<void(Window&)> deliver;
            std::string error;
            try {
                deliver = work();
            } catch (const std::exception& thrown) {
                try {
                    error = thrown.what();
                } catch (...) {
                }
            } catch (...) {
                // No text to pass on: `failed` gets an empty one.
            }
            if (!deliver) {
                deliver = [failed = std::move(failed), error = std::move(error)](Window& target) {
                    if (failed) failed(target, error);
                };
            }
            QMetaObject::invokeMethod(
                qApp,
                [self = std::move(self), deliver = std::move(deliver)] {
                    if (self) deliver(*self);
                },
                Qt::QueuedConnection);
            --g_windowWorkers;
        });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

class QtExtensionWindow : public QWidget {
public:
    QtExtensionWindow(bool startHidden, std::optional<std::wstring> capturePath, uint64_t startTick,
                      int initialInspectionDelayMs, std::optional<nlohmann::json> previewNamingConfig);
    ~QtExtensionWindow() override;

    void showPage(int pageIndex);
    void showAndActivate();
    updates::Service* updateService() const { return m_updateService; }
    QAbstractButton* setLocal4kTargetForTesting(const std::wstring& installRoot, const std::wstring& versionDirectory,
                                                int inspectionState);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Page widgets.
    static QLabel* makeLabel(const QString& text, const QString& role);
    static fluent::layout::Card* makeCard();
    static QHBoxLayout* makeSettingRow(const QString& title, const QString& hint, QWidget* control);
    static void setStatePill(QLabel* label, const QString& text, const QString& state);
    static QScrollArea* makeScrollPage(QWidget* page, const QString& objectName);
    static QScrollArea* makePageScrollArea(const QString& objectName);
    // A card's title row with an empty state pill on the right; returns the pill.
    static QLabel* addCardTitleWithPill(QVBoxLayout* card, const QString& title);
    Button* makeNavButton(const QString& text, int pageIndex);
    void buildUi(const QString& iconPath);
    QWidget* buildOutputPage();
    QWidget* buildLocal4kPage();
    QWidget* buildSettingsPage();
    QScrollArea* buildRecordingPage();
    void switchPage(int pageIndex);
    void showRecordingNotes();
    void refreshNamingSummary();
    void editRecordingNaming();
    void saveRecordingNaming(materials::NamingDialog* dialog);
    void retryUnfinishedNaming(materials::NamingDialog* dialog);
    void endNamingRecovery(const std::filesystem::path& resultFile, bool lateOutcome);
    void showNamingRecoveryOutcomes(bool opening);
    void stopNamingRecoveries();
    void toggleRecording();
    void finishRecordingLaunch(std::shared_ptr<StartedProcess> process, const QString& error);
    void begin4KOperation();

    // Tray and settings.
    void createTrayIcon();
    void loadSettingsIntoControls();
    void syncAutoStartControls();
    void onAutoStartToggled(bool checked);
    void onTrayAutoStartToggled(bool checked);
    AppSettings currentSettings() const;
    bool saveCurrentSettings();
    void persistControlSettings();
    void saveControlSettings();
    void onRecordingIntervalChanged(double minutes);
    void applyWebcastRootField();
    void browseInstallRoot();

    // Refresh and actions.
    void onTick();
    void refreshUi();
    void openUpdateDialog();
    void createUpdateService();
    void onUpdateStateChanged();
    void openVcamInstallPage();
    void onOutputButtonClicked();
    void onTrayOutputTriggered();
    void beginBridge(bool start);
    void runAsync(const QString& title, std::function<QString()> work, bool quitOnSuccess);
    void deliverOutcome(bool ok, const QString& message, bool quitOnSuccess);
    void exitApplication();
    void showBalloon(const QString& title, const QString& message, int durationMs);
    std::function<void(const QString& title, const QString& message)> m_balloonObserver;

    OutputOperations m_outputOperations;

public:
    void setOutputOperations(OutputOperations operations) { m_outputOperations = std::move(operations); }
    void setBalloonObserver(std::function<void(const QString& title, const QString& message)> observer) {
        m_balloonObserver = std::move(observer);
    }

private:
    void bringToFront();

    // Background reads and status displays.
    void refreshAutomaticAccount();
    void refreshCompanionProcesses();
    void refreshRecordingStatus();
    void reconcileQtState();
    void onReconcileFinished(bool ok, bool offlineTimeoutSeen);
    void refreshVcamInstallation();
    void applyVcamInstallation(const vcam::Installation& installation);
    void request4KInspection();
    void apply4KInspection(uint64_t generation, const std::wstring& root, const std::wstring& versionDirectory,
                           const webcast4k::Inspection& inspection);
    void refresh4KPage();
    void followStart();
    void writeCaptureDiagnostics();

public:
    void captureWindowScreenshot(const QString& imagePath);
    void adoptRecordingSupervisor(std::shared_ptr<StartedProcess> process, platform::Event stopEvent);

private:
    QIcon m_windowIcon;
    updates::Service* m_updateService = nullptr;
    QPointer<fluent::dialogs_flyouts::Dialog> m_updateDialog;
    QLabel* m_updateStatusLabel = nullptr;
    Button* m_checkUpdateButton = nullptr;
    Button* m_viewUpdateButton = nullptr;
    NumberBox* m_recordingIntervalBox = nullptr;
    // The last valid segment length, for an entry that leaves the box empty.
    int32_t m_recordingIntervalMinutes = 5;
    ComboBox* m_recordingModeCombo = nullptr;
    QLabel* m_recordingStatePill = nullptr;
    QLabel* m_recordingDetailLabel = nullptr;
    QLabel* m_recordingSegmentsLabel = nullptr;
    Button* m_recordingButton = nullptr;
    materials::NamingSummary* m_namingSummary = nullptr;
    // The open naming dialog's editor, for the tick's account updates.
    QPointer<materials::NamingEditor> m_namingEditor;
    materials::NamingConfig m_namingConfig = materials::defaultNamingConfig();
    QString m_accountProcessKey;
    QString m_accountName;
    QString m_accountStatus = QStringLiteral("等待 Webcast Mate 读取账号名称");
    std::optional<QString> m_lastAppliedAccount;
    bool m_previewMode = false;
    std::wstring m_previewOpenedUrl;
    int m_accountStoreReads = 0;
    std::shared_ptr<StartedProcess> m_recordingProcess;
    bool m_recordingOperationBusy = false;
    uint32_t m_recordingSupervisorPid = 0;
    uint64_t m_recordingSupervisorCreationTime = 0;
    // The naming request of the running supervisor, until it has been read.
    std::filesystem::path m_recordingRequestFile;
    // Naming recoveries: set when the window goes, to end their waits; their
    // threads; result files a running one still owns; late outcomes not yet shown.
    std::shared_ptr<platform::Event> m_recoveryWindowGone =
        std::make_shared<platform::Event>(platform::Event::create("", platform::Event::Reset::Manual, false));
    QList<QPointer<QThread>> m_recoveryThreads;
    std::set<std::filesystem::path> m_recoveryResultsInUse;
    QStringList m_recoveryMessages;
    QTimer* m_tickTimer = nullptr;
    QSystemTrayIcon* m_trayIcon = nullptr;
    QAction* m_trayOutputAction = nullptr;
    QAction* m_trayAutoStartAction = nullptr;
    QStackedWidget* m_pageStack = nullptr;
    QList<Button*> m_navButtons;
    QLabel* m_pageTitleLabel = nullptr;
    QLabel* m_pageSubtitleLabel = nullptr;
    QLabel* m_headerStatePill = nullptr;
    QLabel* m_settingsErrorLabel = nullptr;
    QLabel* m_outputStatePill = nullptr;
    QLabel* m_outputDetailLabel = nullptr;
    QLabel* m_canvasInfoLabel = nullptr;
    ComboBox* m_instanceCombo = nullptr;
    ComboBox* m_outputStartModeCombo = nullptr;
    ComboBox* m_offlineTimeoutCombo = nullptr;
    Button* m_outputButton = nullptr;
    Button* m_redetectButton = nullptr;
    QLabel* m_installHintLabel = nullptr;
    vcam::Installation m_vcamInstallation;
    int64_t m_lastInstallationResultNs = 0;
    int m_selectedInstance = 2;
    QLabel* m_local4kStatePill = nullptr;
    QLabel* m_local4kMessageLabel = nullptr;
    LineEdit* m_installRootEdit = nullptr;
    Button* m_browseRootButton = nullptr;
    QLabel* m_versionLabel = nullptr;
    QLabel* m_companionClosedPill = nullptr;
    Button* m_local4kActionButton = nullptr;
    CheckBox* m_autoStartCheck = nullptr;
    QLabel* m_autoStartPill = nullptr;
    bool m_busy = false;
    bool m_followArmed = true;
    QString m_busyTitle;
    std::wstring m_webcastInstallRoot;
    std::wstring m_versionDirectory;
    webcast4k::Inspection m_inspection;
    int64_t m_lastInspectionResultNs = 0;
    int64_t m_lastReconcileLaunchNs = 0;
    std::shared_ptr<webcast4k::InspectionCache> m_inspectionCache = std::make_shared<webcast4k::InspectionCache>();
    bool m_inspectionInFlight = false;
    bool m_inspectionAvailable = false;
    uint64_t m_inspectionGeneration = 0;
    std::optional<std::wstring> m_capturePath;
    uint64_t m_startTick = 0;
    int64_t m_firstPaintMs = 0;
    int64_t m_initialInspectionDoneMs = 0;
    int m_uiHeartbeatCount = 0;
    int m_initialInspectionDelayMs = 0;
    std::future<materials::AccountObservation> m_accountFuture;
    std::future<vcam::Installation> m_installationFuture;
    platform::Event m_recordingStopEvent;
    // The companion's processes, read on a thread: a process-list snapshot
    // takes longer than a tick may spend. Unknown counts as Webcast Mate running,
    // so that nothing that needs it closed is offered blind.
    std::future<std::pair<bool, bool>> m_companionFuture;
    bool m_mediaServiceRunning = false;
    bool m_webcastMateRunning = true;
};

}  // namespace tovask::ui::detail
