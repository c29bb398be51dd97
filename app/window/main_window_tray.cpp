// The tray icon, its menu and balloons, and the application's exit.

#include <QAction>
#include <QCoreApplication>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <exception>

#include "app/core/auto_start.h"
#include "app/core/json_files.h"
#include "app/output/main_canvas_output.h"
#include "app/output/output_session.h"
#include "app/output/vcam_installation.h"
#include "app/updates/update_service.h"
#include "app/window/main_window_p.h"
#include "app/window/menu.h"
#include "app/window/naming_editor.h"
#include "app/window/output_exit_dialog.h"
#include "kit/navigation/stack_content_host.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"

namespace tovask::ui::detail {

// Builds the tray icon and its context menu, both parented to the window. The output and
// auto-start actions are kept as members so that other code can reach them later; the other
// actions exist only as locals and are reached through their connections below.
void QtExtensionWindow::createTrayIcon() {
    m_trayIcon = new QSystemTrayIcon(this);
    // Uses the window's own icon whenever m_windowIcon is null.
    m_trayIcon->setIcon(m_windowIcon.isNull() ? windowIcon() : m_windowIcon);
    m_trayIcon->setToolTip(QStringLiteral("Vantrel"));

    auto* menu = new Menu(QString(), this);
    menu->setObjectName(QStringLiteral("trayMenu"));
    QAction* open = menu->addAction(QStringLiteral("打开Vantrel"));
    m_trayOutputAction = menu->addAction(QStringLiteral("启动 Loomcam 主画布输出"));
    QAction* recording = menu->addAction(QStringLiteral("分段录制设置"));
    QAction* update = menu->addAction(QStringLiteral("检查软件更新"));
    menu->addSeparator();
    m_trayAutoStartAction = menu->addAction(QStringLiteral("登录 Windows 后自动启动"));
    m_trayAutoStartAction->setCheckable(true);
    // The initial check state is read from the current auto-start setting. The toggled signal is
    // connected only further down, so this setChecked does not run onTrayAutoStartToggled.
    m_trayAutoStartAction->setChecked(isAutoStartEnabled());
    menu->addSeparator();
    QAction* quit = menu->addAction(QStringLiteral("退出"));

    connect(open, &QAction::triggered, this, [this] { bringToFront(); });
    connect(m_trayOutputAction, &QAction::triggered, this, [this] { onTrayOutputTriggered(); });
    connect(recording, &QAction::triggered, this, [this] {
        // The page is switched before the window comes forward, so the window appears already
        // showing the recording page.
        showPage(RecordingPage);
        bringToFront();
    });
    connect(update, &QAction::triggered, this, [this] {
        // The answer appears on the settings page: show it there.
        showPage(SettingsPage);
        showAndActivate();
        // The true argument marks this as a check the user asked for, unlike the startup check in
        // createUpdateService, which passes false.
        if (m_updateService) m_updateService->check(true);
    });
    connect(m_trayAutoStartAction, &QAction::toggled, this, [this](bool checked) { onTrayAutoStartToggled(checked); });
    connect(quit, &QAction::triggered, this, [this] { exitApplication(); });
    // Only a single click or a double click on the icon shows the window; other activation reasons
    // do nothing here.
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) showAndActivate();
    });
    m_trayIcon->setContextMenu(menu);
    m_trayIcon->show();
}

// Starts the bridge at once when a session is already live or the virtual camera needs no
// installation. The argument is true only when no session is live yet. Otherwise nothing starts:
// the output page and the virtual camera install page are opened instead.
void QtExtensionWindow::onTrayOutputTriggered() {
    // Unlike the page's button, the tray leaves the follow start armed.
    if (isOutputSessionLive() || !m_vcamInstallation.needsInstallation()) {
        beginBridge(!isOutputSessionLive());
        return;
    }
    showPage(OutputPage);
    bringToFront();
    openVcamInstallPage();
}

// The balloon appears only if the icon exists, but m_balloonObserver is told the same title and
// message whether or not there is an icon.
void QtExtensionWindow::showBalloon(const QString& title, const QString& message, int durationMs) {
    if (m_trayIcon) m_trayIcon->showMessage(title, message, QSystemTrayIcon::Information, durationMs);
    if (m_balloonObserver) m_balloonObserver(title, message);
}

void QtExtensionWindow::exitApplication() {
    // While a recording is busy, exit never proceeds. The stop event is raised, the user is told,
    // and exit must be chosen again once saving ends. An exception from set() is swallowed so that
    // the message box still appears.
    if (m_recordingOperationBusy || m_recordingProcess) {
        try {
            if (m_recordingStopEvent.valid()) m_recordingStopEvent.set();
        } catch (...) {
            // The box below still tells the user; the supervisor ends with this process anyway.
        }
        QMessageBox::information(
            this, QStringLiteral("正在结束录制"),
            QStringLiteral("正在停止分段并等待文件保存。任务结束后即可退出；已保存的录像会保留。"));
        return;
    }
    // Any other operation in progress also blocks exit, with a message.
    if (m_busy) {
        QMessageBox::information(this, QStringLiteral("操作进行中"), QStringLiteral("请等待当前操作完成后再退出。"));
        return;
    }
    if (!isOutputSessionLive()) {
        // The icon is hidden before quitting so that it does not stay in the tray.
        if (m_trayIcon) m_trayIcon->hide();
        QCoreApplication::quit();
        return;
    }
    OutputExitDialog dialog(this);
    // With output live, exit continues only if the dialog is accepted. Any other result leaves
    // everything running.
    if (dialog.exec() != QDialog::Accepted) return;
    runAsync(
        QStringLiteral("正在安全停止输出"),
        [stop = m_outputOperations.stop] {
            stop ? stop() : stopMainCanvasOutput();
            return QStringLiteral("输出已安全停止。");
        },
        true);
}

}  // namespace tovask::ui::detail
