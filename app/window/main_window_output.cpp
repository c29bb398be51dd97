// The canvas output: its button, the bridge's start and stop, and their outcome.

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QUrl>
#include <exception>
#include <functional>
#include <utility>

#include "app/core/app_settings.h"
#include "app/core/json_files.h"
#include "app/core/output_state_texts.h"
#include "app/core/text.h"
#include "app/output/main_canvas_output.h"
#include "app/output/output_session.h"
#include "app/output/vcam_installation.h"
#include "app/webcast4k/inspection.h"
#include "app/window/main_window_p.h"
#include "kit/dialogs_flyouts/dialog.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"

namespace tovask::ui::detail {

namespace {

// The virtual camera's product page, where its installation is explained.
const QString kVcamInstallPageUrl = QStringLiteral("https://loomcam.tovask.example/install");

}  // namespace

// In preview mode the address is only recorded, so no browser is ever started.
void QtExtensionWindow::openVcamInstallPage() {
    if (m_previewMode) {
        m_previewOpenedUrl = kVcamInstallPageUrl.toStdWString();
        return;
    }
    const bool opened = QDesktopServices::openUrl(QUrl(kVcamInstallPageUrl));
    // When the browser cannot be opened, the hint shows the address to visit by hand. After a
    // successful open it is cleared and hidden.
    m_installHintLabel->setText(opened ? QString()
                                       : QStringLiteral("无法打开浏览器，请手动访问：") + kVcamInstallPageUrl);
    m_installHintLabel->setVisible(!opened);
}

// A live session is stopped. Otherwise the output starts when the camera is installed, and the
// install page opens when it is not. A click disarms m_followArmed.
void QtExtensionWindow::onOutputButtonClicked() {
    if (isOutputSessionLive() || !m_vcamInstallation.needsInstallation()) {
        m_followArmed = false;
        beginBridge(!isOutputSessionLive());
    } else {
        openVcamInstallPage();
    }
}

void QtExtensionWindow::beginBridge(bool start) {
    // A start checks that the selected instance is usable. If it is not, the output page comes
    // forward, and the install page opens only when the installation itself is missing.
    if (start && !m_vcamInstallation.isInstanceUsable(currentSettings().instance)) {
        showPage(OutputPage);
        bringToFront();
        if (m_vcamInstallation.needsInstallation()) openVcamInstallPage();
        return;
    }
    // Settings are saved before the operation starts; a failed save does not stop it.
    const AppSettings settings = currentSettings();
    try {
        saveSettings(settings);
    } catch (...) {
        // The operation does not depend on the saved copy.
    }
    if (start) {
        // A test-supplied start replaces the session's own start when one is set. It is copied
        // into the lambda, so the worker never reads the window.
        runAsync(
            QStringLiteral("正在启动主画布输出"),
            [settings, start = m_outputOperations.start] {
                start ? start(settings) : startMainCanvasOutput(settings);
                return QStringLiteral("Loomcam 主画布输出已经启动。");
            },
            false);
    } else {
        runAsync(
            QStringLiteral("正在停止主画布输出"),
            [stop = m_outputOperations.stop] {
                stop ? stop() : stopMainCanvasOutput();
                return QStringLiteral("Loomcam 主画布输出已停止，实例已经释放。");
            },
            false);
    }
}

// A request made while busy is dropped, not queued. The busy state is shown before the worker
// starts.
void QtExtensionWindow::runAsync(const QString& title, std::function<QString()> work, bool quitOnSuccess) {
    if (m_busy) return;
    m_busy = true;
    m_busyTitle = title;
    refreshUi();
    startWindowWorker<QtExtensionWindow>(
        this,
        [work = std::move(work), quitOnSuccess] {
            const QString message = work();
            return [message, quitOnSuccess](QtExtensionWindow& window) {
                window.deliverOutcome(true, message, quitOnSuccess);
            };
        },
        [quitOnSuccess](QtExtensionWindow& window, const std::string& error) {
            // The raw text is never shown: the user gets the guidance it leads to.
            window.deliverOutcome(false, fromWide(userFacingErrorText(utf8ToWide(error))), quitOnSuccess);
        });
}

// A success with quitOnSuccess hides the tray icon and quits without refreshing.
void QtExtensionWindow::deliverOutcome(bool ok, const QString& message, bool quitOnSuccess) {
    m_busy = false;
    m_busyTitle.clear();
    if (ok && quitOnSuccess) {
        if (m_trayIcon) m_trayIcon->hide();
        QCoreApplication::quit();
        return;
    }
    // The operation may have changed files, so any pending inspection is dropped, and the next one
    // is due at once and clears the cache.
    ++m_inspectionGeneration;
    m_inspectionAvailable = false;
    m_lastInspectionResultNs = 0;
    refreshUi();
    // A failure shows a modal error box and then brings the window back; a success shows a 4500 ms
    // balloon.
    if (!ok) {
        QMessageBox::critical(this, QStringLiteral("操作失败"), message, QMessageBox::Ok);
        showNormal();
        raise();
        return;
    }
    showBalloon(QStringLiteral("Vantrel"), message, 4500);
}

}  // namespace tovask::ui::detail
