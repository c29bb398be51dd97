/*
 * Builds, runs and tears down the main window, and exposes it to the rest of the program through
 * free functions. Each free function takes a plain QWidget pointer and casts it to
 * QtExtensionWindow; for any other widget it does nothing or returns null. The constructor sizes
 * the window to its screen and builds the pages. In preview mode it stops there. Otherwise it
 * loads settings, creates the tray and the update service, and starts a one-second tick. The
 * destructor cuts the children's signals first, then removes its files, the dialog and the
 * service.
 */
#include "app/window/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <utility>

#include "app/core/json_files.h"
#include "app/updates/update_service.h"
#include "app/window/main_window_p.h"
#include "platform/clock.h"

namespace tovask::ui {

namespace detail {

// A function-local static, shared by every window in the process and replaced as a whole by
// setUpdateDialogHooks.
UpdateDialogHooks& updateDialogHooks() {
    static UpdateDialogHooks hooks;
    return hooks;
}

QtExtensionWindow::QtExtensionWindow(bool startHidden, std::optional<std::wstring> capturePath, uint64_t startTick,
                                     int initialInspectionDelayMs, std::optional<nlohmann::json> previewNamingConfig)
    : QWidget(nullptr),
      m_capturePath(std::move(capturePath)),
      m_startTick(startTick),
      m_initialInspectionDelayMs(initialInspectionDelayMs) {
    setObjectName(QStringLiteral("appWindow"));
    setWindowTitle(QStringLiteral("Vantrel"));

    const QScreen* screen = this->screen();
    // With no screen, a 1280 by 800 area is assumed.
    const QSize available = screen ? screen->availableGeometry().size() : QSize(1280, 800);
    // For example, an available area of 1920 by 1040 gives w 1880 and h 992, so the minimum is 780
    // by 600 and the size is 860 by 720. An area of 800 by 600 gives 760 by 552 for both. The max
    // with 1 keeps both values positive on tiny screens.
    const int w = std::max(1, available.width() - 40);
    const int h = std::max(1, available.height() - 48);
    setMinimumSize(std::min(w, 780), std::min(h, 600));
    resize(std::min(w, 860), std::min(h, 720));

    const QString iconPath = QCoreApplication::applicationDirPath() + QStringLiteral("/vantrel-logo.png");
    m_windowIcon = QIcon(iconPath);
    // A missing file gives an icon without sizes, which counts as null.
    if (m_windowIcon.availableSizes().isEmpty()) m_windowIcon = QIcon();
    if (!m_windowIcon.isNull()) setWindowIcon(m_windowIcon);

    buildUi(iconPath);

    // Preview mode leaves out settings, tray, update service and timer, and the window is not
    // shown here.
    if (previewNamingConfig) {
        m_previewMode = true;
        m_namingConfig = *previewNamingConfig;
        refreshNamingSummary();
        showPage(RecordingPage);
        return;
    }

    loadSettingsIntoControls();
    createTrayIcon();
    createUpdateService();

    setStatePill(m_headerStatePill, QStringLiteral("正在准备"), QStringLiteral("waiting"));
    setStatePill(m_local4kStatePill, QStringLiteral("正在检查"), QStringLiteral("waiting"));
    // These controls stay disabled until a refresh enables them; the tray action exists only when
    // the tray was created.
    m_outputButton->setEnabled(false);
    m_local4kActionButton->setEnabled(false);
    if (m_trayOutputAction) m_trayOutputAction->setEnabled(false);

    m_tickTimer = new QTimer(this);
    m_tickTimer->setObjectName(QStringLiteral("tickTimer"));
    connect(m_tickTimer, &QTimer::timeout, this, [this] { onTick(); });
    // Every second onTick runs, for as long as the window lives, because the timer is its child.
    m_tickTimer->start(1000);

    if (!startHidden) show();
    // The first refresh runs on the event loop's first turn after the constructor has returned.
    QTimer::singleShot(0, this, [this] { refreshUi(); });
}

QtExtensionWindow::~QtExtensionWindow() {
    // The children outlive this part of the window and may still signal as
    // they are torn down (a focused field's focus-out emits editingFinished):
    // nothing of theirs may reach the window's handlers from now on.
    for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
    // Deleting the request file uses the error_code overload, so a failure is ignored and nothing
    // throws from the destructor.
    stopNamingRecoveries();
    if (!m_recordingRequestFile.empty()) {
        std::error_code ignored;
        std::filesystem::remove(m_recordingRequestFile, ignored);
    }
    // m_updateDialog is a guarded pointer, so a dialog that is already gone makes this delete a
    // no-op.
    delete m_updateDialog.data();
    if (m_updateService) {
        // The service's last notifications must not reach a half-destroyed window.
        m_updateService->onStateChanged = nullptr;
        m_updateService->onOfferWithdrawn = nullptr;
        delete m_updateService;
        m_updateService = nullptr;
    }
}

void QtExtensionWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // The zero check records the first paint only once, and only in capture runs.
    if (m_capturePath && m_firstPaintMs == 0) {
        m_firstPaintMs = static_cast<int64_t>(platform::tickCountMs() - m_startTick);
        writeCaptureDiagnostics();
    }
}

void QtExtensionWindow::closeEvent(QCloseEvent* event) {
    // The window closes to the tray; the application ends through the tray's exit entry.
    hide();
    event->ignore();
}

// Clicking the matching sidebar button runs the same path as a user's click; an index with no
// button does nothing.
void QtExtensionWindow::showPage(int pageIndex) {
    for (Button* button : std::as_const(m_navButtons)) {
        if (button->property("pageIndex").toInt() == pageIndex) {
            button->click();
            return;
        }
    }
}

void QtExtensionWindow::bringToFront() {
    showNormal();
    raise();
    activateWindow();
}

void QtExtensionWindow::showAndActivate() {
    bringToFront();
    update();
    // The update prompt opens on the next turn, after the window has been raised and activated.
    if (m_updateService && m_updateService->promptPending) QTimer::singleShot(0, this, [this] { openUpdateDialog(); });
}

void QtExtensionWindow::writeCaptureDiagnostics() {
    if (!m_capturePath) return;
    try {
        // Negative times are clamped to 0 before the unsigned cast, and a step that has not
        // happened yet is written as 0.
        const nlohmann::json record = {
            {"firstPaintMs", static_cast<uint64_t>(std::max<int64_t>(0, m_firstPaintMs))},
            {"initialInspectionDoneMs", static_cast<uint64_t>(std::max<int64_t>(0, m_initialInspectionDoneMs))},
            {"uiHeartbeatCount", m_uiHeartbeatCount},
            {"inspectionState", m_inspection.state},
            {"resolutionFiles", m_inspection.resolutionFiles},
            {"presetFiles", m_inspection.presetFiles},
            {"patchedFiles", m_inspection.patchedFiles},
        };
        writeJsonFile(std::filesystem::path(*m_capturePath), record);
    } catch (...) {
        // Capture diagnostics are best effort.
    }
}

// Showing, raising and repainting before processEvents lets pending layout and paint work finish
// before the grab. A failed save goes unreported, and the application then quits.
void QtExtensionWindow::captureWindowScreenshot(const QString& imagePath) {
    show();
    raise();
    repaint();
    QCoreApplication::processEvents();
    grab().save(imagePath);
    QCoreApplication::quit();
}

}  // namespace detail

using detail::QtExtensionWindow;
using detail::updateDialogHooks;

void setUpdateDialogHooks(UpdateDialogHooks hooks) {
    updateDialogHooks() = std::move(hooks);
}

// Returns null for any widget that is not the main window.
updates::Service* mainWindowUpdateServiceForTesting(QWidget* window) {
    auto* main = dynamic_cast<QtExtensionWindow*>(window);
    return main ? main->updateService() : nullptr;
}

std::unique_ptr<QWidget> createMainWindow(const MainWindowOptions& options) {
    return std::make_unique<QtExtensionWindow>(options.startHidden, options.capturePath, options.startTick,
                                               options.initialInspectionDelayMs, options.previewNamingConfig);
}

void showAndActivateMainWindow(QWidget* window) {
    if (auto* main = dynamic_cast<QtExtensionWindow*>(window)) main->showAndActivate();
}

QAbstractButton* setLocal4kTargetForTesting(QWidget* window, const std::wstring& installRoot,
                                            const std::wstring& versionDirectory, int inspectionState) {
    auto* main = dynamic_cast<QtExtensionWindow*>(window);
    return main ? main->setLocal4kTargetForTesting(installRoot, versionDirectory, inspectionState) : nullptr;
}

void setMainWindowOutputOperationsForTesting(QWidget* window, OutputOperations operations) {
    if (auto* main = dynamic_cast<QtExtensionWindow*>(window)) main->setOutputOperations(std::move(operations));
}

void showMainWindowPage(QWidget* window, int pageIndex) {
    if (auto* main = dynamic_cast<QtExtensionWindow*>(window)) main->showPage(pageIndex);
}

void scheduleMainWindowScreenshot(QWidget* window, const QString& imagePath) {
    auto* main = dynamic_cast<QtExtensionWindow*>(window);
    if (!main) return;
    // The one-second delay lets the window settle before the screenshot. Because the timer's
    // context object is the window, the capture is dropped if the window is destroyed first.
    QTimer::singleShot(1000, main, [main, imagePath] { main->captureWindowScreenshot(imagePath); });
}

void setMainWindowBalloonObserverForTesting(
    QWidget* window, std::function<void(const QString& title, const QString& message)> observer) {
    if (auto* main = dynamic_cast<QtExtensionWindow*>(window)) main->setBalloonObserver(std::move(observer));
}

int runningMainWindowWorkersForTesting() {
    return detail::g_windowWorkers.load();
}

void advanceMainWindowClockForTesting(std::chrono::nanoseconds by) {
    // Offsets add up across calls; they are never reset.
    detail::g_steadyClockOffsetNs += by.count();
}

void adoptRecordingSupervisorForTesting(QWidget* window, std::shared_ptr<StartedProcess> process,
                                        platform::Event&& stopEvent) {
    if (auto* main = dynamic_cast<QtExtensionWindow*>(window))
        main->adoptRecordingSupervisor(std::move(process), std::move(stopEvent));
}

}  // namespace tovask::ui
