// Updates: the window's update service and its dialog.

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include "app/core/app_paths.h"
#include "app/core/json_files.h"
#include "app/core/processes.h"
#include "app/output/output_session.h"
#include "app/updates/release_identity.h"
#include "app/updates/update_service.h"
#include "app/window/focus_place.h"
#include "app/window/main_window_p.h"
#include "app/window/naming_summary.h"
#include "kit/scrolling/scroll_bar.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"

namespace tovask::ui::detail {

// Creates the update service, rooted at the app-data directory and parented to the window, then
// wires its hooks. canInstall allows installing only while no window operation, no recording
// operation or process, no live output session and no loomcam-spout-publisher.exe process is
// present.
void QtExtensionWindow::createUpdateService() {
    m_updateService = new updates::Service(fromWide(appDataDirectory().wstring()), this);
    m_updateService->canInstall = [this] {
        return !m_busy && !m_recordingOperationBusy && !m_recordingProcess && !isOutputSessionLive() &&
               !isProcessRunning(L"loomcam-spout-publisher.exe");
    };
    m_updateService->onInstallerLaunched = [this] {
        // After the installer starts, the tray icon is hidden and the event loop is told to quit.
        if (m_trayIcon) m_trayIcon->hide();
        QCoreApplication::quit();
    };
    m_updateService->onOfferWithdrawn = [this] {
        // A withdrawn offer closes any open update dialog by rejecting it.
        if (m_updateDialog) m_updateDialog->reject();
    };
    m_updateService->onStateChanged = [this] { onUpdateStateChanged(); };
    // The first check is a quiet one (false), run two seconds after creation. The timer's context
    // is the service, so the check is dropped if the service is destroyed first.
    QTimer::singleShot(2000, m_updateService, [service = m_updateService] { service->check(false); });
}

void QtExtensionWindow::onUpdateStateChanged() {
    const updates::Service& service = *m_updateService;
    // The line keeps its last words until the service has new ones: a check
    // under way and a quiet failure have none, and an empty line says nothing.
    if (m_updateStatusLabel && !service.message.isEmpty()) m_updateStatusLabel->setText(service.message);
    if (m_checkUpdateButton) {
        // The check button is disabled only while the state is "checking", "downloading" or
        // "installing". Every other state enables it again.
        const bool working = service.state == QLatin1String("checking") ||
                             service.state == QLatin1String("downloading") ||
                             service.state == QLatin1String("installing");
        setEnabledKeepingFocusPlace(m_checkUpdateButton, !working);
    }
    // An offer that goes does not come back with the work's end.
    setVisibleKeepingFocusPlace(m_viewUpdateButton, updates::isNewerRelease(service.offer), FocusLoss::StateChange);
    if (m_updateDialog && updateDialogHooks().refresh) updateDialogHooks().refresh(m_updateDialog);
    // A pending prompt opens the dialog only when the window is visible, not minimized, not busy,
    // and no modal widget is active. Otherwise promptPending stays set and is tried again on a
    // later state change.
    if (service.promptPending && isVisible() && !isMinimized() && !m_busy && !QApplication::activeModalWidget())
        openUpdateDialog();
}

void QtExtensionWindow::openUpdateDialog() {
    // promptPending is cleared only after every guard has passed, so a prompt skipped here remains
    // pending. An existing dialog is shown again rather than rebuilt.
    if (!m_updateService || !updates::isNewerRelease(m_updateService->offer) || !isVisible() || isMinimized()) return;
    m_updateService->promptPending = false;
    if (m_updateDialog) {
        m_updateDialog->show();
        return;
    }
    if (!updateDialogHooks().create) return;
    m_updateDialog = updateDialogHooks().create(m_updateService, this);
    // The dialog deletes itself when closed. open() shows it window-modal without blocking, unlike
    // exec().
    m_updateDialog->setAttribute(Qt::WA_DeleteOnClose);
    m_updateDialog->open();
}

}  // namespace tovask::ui::detail
