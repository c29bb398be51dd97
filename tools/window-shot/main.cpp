// window-shot: takes the main window's four pages (dark, the only theme the
// application has), its dialogs, message boxes and popups from the screen, as
// PNG, built exactly as vantrel builds them. Every picture is the pixels the
// window system holds for the window (on X: what `xwd -id` dumps), never a
// widget painted again into an image; each window must also show on the
// screen as it painted itself (screen_probe.h), or the run fails saying whose
// fault it is. Run it on a real display (run_under_xvfb.sh starts Xvfb with a
// tray host) or offscreen.
//
//   window-shot [--out DIR] [--suffix NAME] [--live-output | --update-offer]
//
// Files: DIR/window_<page>-dark.png, DIR/window_tray-menu-dark.png,
// DIR/window_exit-dialog-dark.png, DIR/window_naming-dialog-dark.png,
// DIR/window_naming-editor-dark.png, DIR/window_naming-editor-drag-dark.png and
// DIR/window_naming-editor-error-dark.png. The
// per-user folders point at a fresh temporary folder, so the shots never read
// or write the user's settings. With --live-output the per-user folders are
// the environment's (vantrel-output-demo --window-shot points them at a running
// output session) and only DIR/window_output-live-dark.png is written, once the
// output page shows the output live. With --update-offer a local HTTPS update
// server in this process offers the sample release (notes, picture, video) to
// the window's own update service, and DIR/window_update-offer-dark.png and
// DIR/window_update-offer-media-dark.png show the dialog it opens, then
// DIR/window_update-video-playing-dark.png while its release video plays,
// DIR/window_update-video-scrolled-dark.png still playing with the notes
// scrolled half the video's height past it,
// DIR/window_update-video-ended-dark.png after it ended, with the pointer over
// "稍后更新", and DIR/window_update-download-before-dark.png and
// DIR/window_update-download-after-dark.png round a click on "下载更新" with
// the notes read halfway down. The plain run also shoots that click as
// DIR/window_update-held-download-before-dark.png and -after-dark.png, on a
// dialog over an offer held with no server behind it (its download fails
// checking the release), so that Wine, whose TLS fails, has them too. It
// also writes both 4K confirmations (DIR/window_confirm-4k-enable-dark.png,
// DIR/window_confirm-4k-restore-dark.png),
// the recording notes box (DIR/window_recording-notes-dark.png), the folder
// picker of the local 4K page (DIR/window_folder-picker-dark.png; under
// Windows the system's dialog, taken from the screen around the window), the
// output page's combo list (DIR/window_combo-popup-dark.png),
// a Tab cycle of the output page and of the exit dialog
// (DIR/window_tab-output-<n>-dark.png, DIR/window_tab-exit-<n>-dark.png), the
// sidebar at rest and with an entry under the pointer
// (DIR/window_sidebar-rest-dark.png, DIR/window_sidebar-hover-dark.png), the
// settings page scrolled down and entered with Tab from the sidebar, its
// product link ringed (DIR/window_settings-link-keyboard-dark.png), the
// recording page as a recording starts (DIR/window_recording-starting-dark.png),
// and the output button after a start and after a stop, each begun with the
// Space key (DIR/window_output-keyboard-started-dark.png,
// DIR/window_output-keyboard-stopped-dark.png), against stand-ins for the
// output chain.
// --suffix names the pictures window_<page>-NAME.png instead of -dark (the
// Windows build under Wine writes -wine, beside Linux's). Exit codes: 0
// written, 1 a file could not be written, a window does not show on the
// screen as it painted itself, or MiSans is not the font in use, 2 bad
// arguments.

#include <sodium.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSslCertificate>
#include <QSslKey>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/core/app_paths.h"
#include "app/core/app_settings.h"
#include "app/core/json_files.h"
#include "app/output/vcam_identifiers.h"
#include "app/recording/naming/naming_config.h"
#include "app/updates/dialog/release_video.h"
#include "app/updates/dialog/update_dialog.h"
#include "app/updates/update_service.h"
#include "app/updates/verifier/release_setup.h"
#include "app/updates/verifier/release_setup_values.h"
#include "app/window/application_theme.h"
#include "app/window/button.h"
#include "app/window/main_window.h"
#include "app/window/naming_dialog.h"
#include "app/window/naming_editor.h"
#include "app/window/output_exit_dialog.h"
#include "kit/core/focus_visual.h"
#include "kit/core/motion_policy.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "tools/update_server/sample_release.h"
#include "tools/update_server/update_server.h"
#include "tools/window-shot/screen_probe.h"

namespace {

struct Page {
    int index;
    const char* name;
};
// In sidebar order.
constexpr Page kPages[] = {{tovask::ui::OutputPage, "output"},
                           {tovask::ui::Local4KPage, "local-4k"},
                           {tovask::ui::RecordingPage, "recording"},
                           {tovask::ui::SettingsPage, "settings"}};

// Ends every picture's name: the theme, or the system that drew it.
QString g_suffix = QStringLiteral("dark");

// Lets layouts, polish and deferred work settle before a picture.
void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Runs the event loop until `done` or the time is up.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

bool write(const QImage& image, const QString& outDir, const QString& stem) {
    const QString file = QDir(outDir).filePath(stem + QLatin1Char('-') + g_suffix + QStringLiteral(".png"));
    if (image.isNull() || !image.save(file, "PNG")) {
        std::fprintf(stderr, "window-shot: could not write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

// Takes the picture from the screen: the pixels the window system holds for
// the widget's window (on X what `xwd -id` dumps), cut to the widget. The
// window must also show on the screen as it painted itself; a dialog whose
// place on the screen stays one colour fails the run, saying whose fault it is.
bool save(QWidget* widget, const QString& outDir, const QString& stem) {
    settle();
    QWidget* window = widget->window();
    windowshot::WindowReading reading;
    windowshot::Verdict verdict = windowshot::Verdict::NotPainted;
    // A window just shown is painted once the window system exposed it.
    waitFor(
        [&] {
            reading = windowshot::readWindow(window->winId());
            verdict = windowshot::judge(reading);
            return verdict == windowshot::Verdict::Shown;
        },
        3000);
    // Nothing was read: no picture, and no verdict on the program or the display.
    if (verdict == windowshot::Verdict::ReadingFailed) {
        std::fprintf(stderr, "window-shot: %s: %s\n", qPrintable(stem),
                     qPrintable(windowshot::describe(verdict, reading)));
        return false;
    }
    std::printf("%s: %s\n", qPrintable(stem), qPrintable(windowshot::describe(verdict, reading)));
    QImage image = reading.own;
    if (widget != window) {
        const qreal ratio = image.width() / qreal(qMax(1, window->width()));
        // The screen holds only what lies inside the window.
        const QRect area = QRect(widget->mapTo(window, QPoint()), widget->size()) & window->rect();
        image = image.copy(QRectF(area.topLeft() * ratio, area.size() * ratio).toRect());
    }
    return write(image, outDir, stem) && verdict == windowshot::Verdict::Shown;
}

void isolateUserFolders(const QTemporaryDir& root) {
    for (const char* name : {"VANTREL_LOCAL_APPDATA", "VANTREL_ROAMING_APPDATA", "VANTREL_REGISTRY_DIR",
                             "VANTREL_RUNTIME_DIR", "VANTREL_TEMP", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        qputenv(name, QDir(root.path()).filePath(QString::fromLatin1(name)).toLocal8Bit());
    qputenv("VANTREL_OBJECT_NAMESPACE", "window-shot");
}

bool showsPill(QWidget* window, const QString& text) {
    for (auto* pill : window->findChildren<QLabel*>(QStringLiteral("statusPill")))
        if (pill->text() == text) return true;
    return false;
}

// The output page once the session's refresh shows frames flowing to a reader.
bool shootLiveOutput(QWidget* window, const QString& outDir) {
    tovask::ui::showMainWindowPage(window, tovask::ui::OutputPage);
    if (!waitFor([window] { return showsPill(window, QStringLiteral("输出中")); }, 20000)) {
        std::fprintf(stderr, "window-shot: the output page never showed the output live\n");
        return false;
    }
    return save(window, outDir, QStringLiteral("window_output-live"));
}

// Shoots the next modal dialog or message box once it is up, then cancels it with Escape.
QPointer<QTimer> shootNextMessageBox(const QString& outDir, const QString& stem, bool* ok) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, outDir, stem, ok] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        timer->deleteLater();
        *ok = save(box, outDir, stem) && *ok;
        QTest::keyClick(box, Qt::Key_Escape);
        if (box->isVisible()) box->reject();
    });
    timer->start(50);
    return timer;
}

QAbstractButton* buttonWithText(QWidget* window, const QString& text) {
    for (auto* button : window->findChildren<tovask::ui::Button*>())
        if (button->text() == text) return button;
    return nullptr;
}

// The recording page's notes ("更多说明") and the local 4K page's folder picker ("选择目录").
bool shootPageDialogs(QWidget* window, const QString& outDir) {
    bool ok = true;
    tovask::ui::showMainWindowPage(window, tovask::ui::RecordingPage);
    QAbstractButton* notes = buttonWithText(window, QStringLiteral("更多说明"));
    if (!notes) return false;
    QPointer<QTimer> shot = shootNextMessageBox(outDir, QStringLiteral("window_recording-notes"), &ok);
    notes->click();
    delete shot;  // when the box never came

    tovask::ui::showMainWindowPage(window, tovask::ui::Local4KPage);
    QAbstractButton* browse = buttonWithText(window, QStringLiteral("选择目录"));
    if (!browse) return false;
    if (QGuiApplication::platformName() == QLatin1String("xcb") ||
        QGuiApplication::platformName() == QLatin1String("offscreen")) {
        shot = shootNextMessageBox(outDir, QStringLiteral("window_folder-picker"), &ok);
    } else {
        // The system's own folder dialog is no window of this program: the
        // picture is the screen around the main window, and closing the
        // QFileDialog that drives it closes it.
        auto* timer = new QTimer(qApp);
        shot = timer;
        QObject::connect(timer, &QTimer::timeout, timer, [timer, window, outDir, &ok] {
            auto* picker = window->findChild<QFileDialog*>();
            if (!picker) return;
            timer->deleteLater();
            waitFor([] { return false; }, 1500);
            const QRect around = window->frameGeometry().adjusted(-40, -40, 40, 40) & window->screen()->geometry();
            ok = write(
                     window->screen()->grabWindow(0, around.x(), around.y(), around.width(), around.height()).toImage(),
                     outDir, QStringLiteral("window_folder-picker")) &&
                 ok;
            picker->reject();
        });
        timer->start(50);
    }
    browse->click();
    delete shot;
    return ok;
}

// The output page's first combo box with its list open (a flyout inside the window).
bool shootComboPopup(QWidget* window, const QString& outDir) {
    tovask::ui::showMainWindowPage(window, tovask::ui::OutputPage);
    QComboBox* combo = nullptr;
    for (auto* candidate : window->findChildren<QComboBox*>())
        if (!combo && candidate->isVisible() && candidate->isEnabled()) combo = candidate;
    if (!combo) return false;
    combo->showPopup();
    QWidget* popup = nullptr;
    const bool open = waitFor(
        [&] { return (popup = window->findChild<QWidget*>(QStringLiteral("ComboBoxPopup"))) && popup->isVisible(); },
        2000);
    const bool ok = open && save(popup->isWindow() ? popup : window, outDir, QStringLiteral("window_combo-popup"));
    combo->hidePopup();
    return ok;
}

// Both confirmations of the local 4K page, over a fake installation folder.
bool shootLocal4kConfirmations(QWidget* window, const QTemporaryDir& userRoot, const QString& outDir) {
    tovask::ui::showMainWindowPage(window, tovask::ui::Local4KPage);
    const std::filesystem::path root = std::filesystem::path(userRoot.path().toStdString()) / "webcast_mate";
    std::filesystem::create_directories(root / "1.2.3");
    bool ok = true;
    const struct {
        int state;
        const char* stem;
    } confirmations[] = {{1, "window_confirm-4k-enable"}, {0, "window_confirm-4k-restore"}};
    for (const auto& c : confirmations) {
        shootNextMessageBox(outDir, QString::fromLatin1(c.stem), &ok);
        QAbstractButton* action =
            tovask::ui::setLocal4kTargetForTesting(window, root.wstring(), (root / "1.2.3").wstring(), c.state);
        if (!action) return false;
        action->click();
    }
    return ok;
}

// Tab through `root` from its start until the focus comes round again, one shot per stop.
bool shootTabCycle(QWidget* root, QWidget* shot, const QString& outDir, const QString& stem) {
    bool ok = true;
    QList<QWidget*> seen;
    root->activateWindow();
    settle();
    for (int step = 0; step < 30; ++step) {
        QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : root;
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        if (!focus || seen.contains(focus)) break;
        seen.append(focus);
        std::printf("%s stop %lld: %s %s\n", qPrintable(stem), static_cast<long long>(seen.size()),
                    focus->metaObject()->className(), qPrintable(focus->objectName()));
        ok = save(shot, outDir, QStringLiteral("%1-%2").arg(stem).arg(seen.size())) && ok;
    }
    return ok && !seen.isEmpty();
}

// The sidebar at rest and with its second entry under the pointer.
bool shootSidebar(QWidget* window, const QString& outDir) {
    auto* sidebar = window->findChild<QWidget*>(QStringLiteral("sidebar"));
    if (!sidebar) return false;
    QList<tovask::ui::Button*> entries = sidebar->findChildren<tovask::ui::Button*>(QStringLiteral("navButton"));
    if (entries.size() < 2) return false;
    QCursor::setPos(window->mapToGlobal(QPoint(window->width() - 4, window->height() - 4)));
    waitFor([] { return false; }, 300);
    bool ok = save(sidebar, outDir, QStringLiteral("window_sidebar-rest"));
    QCursor::setPos(entries.at(1)->mapToGlobal(entries.at(1)->rect().center()));
    // Offscreen there is no pointer: the entry is put in its hover state directly.
    if (!waitFor([&] { return entries.at(1)->underMouse(); }, 1000))
        entries.at(1)->setInteractionState(fluent::basicinput::Button::Hover);
    ok = save(sidebar, outDir, QStringLiteral("window_sidebar-hover")) && ok;
    entries.at(1)->setInteractionState(fluent::basicinput::Button::Rest);
    return ok;
}

// The settings page scrolled to its end, then Tab from the sidebar's last
// entry: the product link at the top of the page comes into view, ringed.
bool shootLinkFromSidebar(QWidget* window, const QString& outDir) {
    tovask::ui::showMainWindowPage(window, tovask::ui::SettingsPage);
    auto* page = window->findChild<QScrollArea*>(QStringLiteral("settingsPageScroll"));
    auto* sidebar = window->findChild<QWidget*>(QStringLiteral("sidebar"));
    if (!page || !sidebar) return false;
    QList<tovask::ui::Button*> entries = sidebar->findChildren<tovask::ui::Button*>(QStringLiteral("navButton"));
    if (entries.isEmpty()) return false;
    window->activateWindow();
    settle();
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    const int scrolled = page->verticalScrollBar()->value();
    entries.last()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(entries.last(), Qt::Key_Tab);
    settle();
    auto* link = qobject_cast<QLabel*>(QApplication::focusWidget());
    const QWidget* ring = fluent::FocusVisual::visibleRingForTesting();
    std::printf("window_settings-link-keyboard: page scrolled %d, then %d; focus on %s; ring %s\n", scrolled,
                page->verticalScrollBar()->value(),
                link && link->text().contains(QStringLiteral("<a ")) ? "the product link" : "something else",
                ring && link && ring->geometry().contains(link->geometry()) ? "around it" : "not on it");
    return save(window, outDir, QStringLiteral("window_settings-link-keyboard")) && link && scrolled > 0;
}

// The recording page right after "启用分段录制": its controls disabled while it starts.
bool shootRecordingStart(QWidget* window, const QString& outDir) {
    tovask::ui::showMainWindowPage(window, tovask::ui::RecordingPage);
    QAbstractButton* record = nullptr;
    for (auto* button : window->findChildren<tovask::ui::Button*>())
        if (button->text() == QStringLiteral("启用分段录制")) record = button;
    if (!record || !waitFor([record] { return record->isEnabled(); }, 5000)) return false;
    auto* page = window->findChild<QScrollArea*>(QStringLiteral("recordingPageScroll"));
    record->setFocus(Qt::TabFocusReason);
    if (page) page->ensureWidgetVisible(record);
    settle();
    const int before = page ? page->verticalScrollBar()->value() : 0;
    // Whether the window is active decides where Qt moves the focus of a disabled control: say which case this is.
    const bool active = window->isActiveWindow();
    QTest::keyClick(record, Qt::Key_Space);
    const bool ok = save(window, outDir, QStringLiteral("window_recording-starting"));
    std::printf("recording start: page scroll %d before, %d after (window %s)\n", before,
                page ? page->verticalScrollBar()->value() : 0, active ? "active" : "not active");
    // This program is no recording supervisor: the start fails. Its answer is
    // dismissed and the worker let finish before the window goes.
    auto* dismiss = new QTimer(qApp);
    QObject::connect(dismiss, &QTimer::timeout, dismiss, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->done(0);
    });
    dismiss->start(50);
    waitFor([] { return tovask::ui::runningMainWindowWorkersForTesting() == 0; }, 20000);
    waitFor([] { return false; }, 500);
    delete dismiss;
    return ok;
}

// The release video while it plays and once it ended, the pointer then over "稍后更新".
bool shootReleaseVideo(tovask::updates::Dialog* dialog, QWidget* window, const QString& outDir) {
    QScrollArea* notes = dialog->notesAreaForTesting();
    QAbstractButton* load = nullptr;
    for (auto* button : notes->widget()->findChildren<tovask::ui::Button*>())
        if (button->text().startsWith(QStringLiteral("加载并播放视频"))) load = button;
    auto* video = notes->widget()->findChild<tovask::updates::Video*>();
    if (!load || !video) {
        std::fprintf(stderr, "window-shot: the notes hold no release video\n");
        return false;
    }
    notes->ensureWidgetVisible(load);
    load->click();
    if (!waitFor([video] { return video->isPlaying(); }, 20000)) {
        std::fprintf(stderr, "window-shot: the release video never played\n");
        return false;
    }
    waitFor([] { return false; }, 700);
    bool ok = save(window, outDir, QStringLiteral("window_update-video-playing"));
    // Still playing, the notes scrolled so that the video's upper half lies above their view.
    QScrollBar* bar = notes->verticalScrollBar();
    bar->setValue(bar->value() + video->mapTo(notes->viewport(), QPoint()).y() + video->height() / 2);
    waitFor([] { return false; }, 700);
    std::printf("mid-playback: notes scrolled to %d of %d, video %s\n", bar->value(), bar->maximum(),
                video->isPlaying() ? "playing" : "stopped");
    ok = save(window, outDir, QStringLiteral("window_update-video-scrolled")) && ok;
    if (!waitFor([video] { return !video->isPlaying(); }, 30000)) {
        std::fprintf(stderr, "window-shot: the release video never ended\n");
        return false;
    }
    int native = 0;
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (!widget->isWindow() && widget->internalWinId()) ++native;
    std::printf("after the video: %d native child windows in the main window\n", native);
    QAbstractButton* later = dialog->secondaryButtonForTesting();
    QCursor::setPos(later->mapToGlobal(later->rect().center()));
    const bool hovered = waitFor([later] { return later->underMouse(); }, 2000);
    std::printf("after the video: pointer over \"稍后更新\" %s\n", hovered ? "seen by the button" : "not seen");
    ok = save(window, outDir, QStringLiteral("window_update-video-ended")) && ok;
    return ok;
}

// A click on "下载更新" while the notes are read halfway down: the download
// takes the button away for a while, and neither the notes nor a focus ring
// may move. Before the click and once the installer is ready.
bool shootDownloadClick(tovask::updates::Dialog* dialog, QWidget* window, const QString& outDir,
                        const tovask::updates::Service& service, const QString& stem) {
    QScrollBar* bar = dialog->notesAreaForTesting()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QAbstractButton* download = dialog->primaryButtonForTesting();
    QCursor::setPos(download->mapToGlobal(download->rect().center()));
    waitFor([download] { return download->underMouse(); }, 2000);
    const int before = bar->value();
    bool ok = save(window, outDir, stem + QStringLiteral("-before"));
    QTest::mouseClick(download, Qt::LeftButton);
    if (!waitFor([&service] { return service.state != QLatin1String("downloading"); }, 20000)) {
        std::fprintf(stderr, "window-shot: the download never ended\n");
        return false;
    }
    waitFor([] { return false; }, 500);
    // The window's own focus widget: without a window manager the window may not be the active one.
    const QWidget* focus = window->focusWidget();
    std::printf("download clicked: notes at %d before, %d after; state %s; focus on \"%s\"; ring %s\n", before,
                bar->value(), qPrintable(service.state), focus ? qPrintable(focus->property("text").toString()) : "",
                fluent::FocusVisual::visibleRingForTesting() ? "shown" : "none");
    ok = save(window, outDir, stem + QStringLiteral("-after")) && ok;
    return ok;
}

// The same click on a dialog over an offer the service holds with no update
// server behind it (under Wine the loopback server's TLS fails): the download
// begins, and its check of the release fails at once.
bool shootHeldOfferDownload(QWidget* window, const QTemporaryDir& userRoot, const QString& outDir) {
    tovask::updates::Service service(QDir(userRoot.path()).filePath(QStringLiteral("held-offer")), nullptr);
    service.offer = QJsonObject{{"version", "1.0.3"},
                                {"publishedAt", "2026-12-01T08:00:00Z"},
                                {"sizeBytes", 4096},
                                {"releaseNotes", QJsonObject{{"zh-CN", "修复若干问题。"}}}};
    service.message = QStringLiteral("发现新版本");
    auto* dialog = new tovask::updates::Dialog(&service, window);
    // As the window does for its own service: every change reaches the dialog.
    service.onStateChanged = [dialog] { dialog->refresh(); };
    const auto paragraph = [](const QString& text, const QString& link = QString()) {
        QJsonObject span{{"text", text}};
        if (!link.isEmpty()) span[QStringLiteral("href")] = link;
        return QJsonObject{{"type", "paragraph"}, {"content", QJsonArray{span}}};
    };
    QJsonArray blocks{
        QJsonObject{{"type", "heading"}, {"level", 2}, {"content", QJsonArray{QJsonObject{{"text", "新功能"}}}}},
        paragraph(QStringLiteral("帮助中心"),
                  QString::fromLatin1(tovask::updates::release_setup::kHelpWebOrigin) + QStringLiteral("/help"))};
    for (int i = 1; i <= 24; ++i) blocks.append(paragraph(QStringLiteral("第 %1 段说明：改进与修复。").arg(i)));
    dialog->renderDocumentForTesting({{"locale", "zh-CN"}, {"resources", QJsonArray{}}, {"blocks", blocks}});
    dialog->open();
    waitFor([] { return false; }, 300);
    const bool ok = shootDownloadClick(dialog, window, outDir, service, QStringLiteral("window_update-held-download"));
    service.onStateChanged = nullptr;
    dialog->done(0);
    delete dialog;
    return ok;
}

// The output chain cannot run here (under Wine least of all), so the output
// button drives stand-ins: the camera in the registry, this program copied
// under the media service's name, and a start and stop that only write and
// remove a session record naming this process. What is shot is the window's
// own keyboard focus through its start and stop.
constexpr char kStandInFlag[] = "--stand-in-process";
constexpr char kStandInEnd[] = "Local\\Tovask.WindowShot.StandInEnd";

class OutputStandIns {
public:
    bool start(const QTemporaryDir& root) {
        using platform::RegistryHive;
        const auto write = [](RegistryHive hive, std::string_view key, std::string_view name,
                              const platform::RegistryValue& value) {
            platform::writeRegistryValue(hive, key, name, value, platform::RegistryView::Force64);
        };
        try {
            write(RegistryHive::LocalMachine, tovask::vcam::kCameraSettingsKey, "EnabledMask", uint32_t{15});
            write(RegistryHive::LocalMachine, tovask::vcam::kCameraSettingsKey, "VisibleMask", uint32_t{15});
            const std::string server = platform::pathToUtf8(platform::modulePath());
            for (const auto classId : tovask::vcam::kInstanceClassIds) {
                write(RegistryHive::ClassesRoot, tovask::vcam::serverKeyPath(classId), "", server);
                write(RegistryHive::ClassesRoot, tovask::vcam::deviceKeyPath(classId), "CLSID", std::string(classId));
            }
            m_end = platform::Event::create(kStandInEnd, platform::Event::Reset::Manual, false);
            const std::filesystem::path media =
                std::filesystem::path(root.path().toStdWString()) / L"MediaSDK_Server.exe";
            std::filesystem::copy_file(platform::modulePath(), media,
                                       std::filesystem::copy_options::overwrite_existing);
            platform::LaunchRequest request;
            request.program = media;
            request.arguments = {kStandInFlag};
            m_media = platform::Process::launch(request);
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "window-shot: the output stand-ins cannot start: %s\n", failure.what());
            return false;
        }
        return true;
    }
    ~OutputStandIns() {
        if (!m_media.valid()) return;
        m_end.set();
        m_media.wait(10000);
    }
    static tovask::ui::OutputOperations operations() {
        return {[](const tovask::AppSettings& settings) {
                    // Long enough for the window to show the start under way.
                    QThread::msleep(400);
                    tovask::writeJsonFile(tovask::outputSessionRecordPath(),
                                          {{"schema", 5},
                                           {"phase", "running"},
                                           {"instance", settings.instance},
                                           {"supervisorPid", platform::currentProcessId()},
                                           {"supervisorCreationTime", platform::currentProcessCreationTime()},
                                           {"publisherPid", platform::currentProcessId()},
                                           {"publisherCreationTime", platform::currentProcessCreationTime()},
                                           {"publisherLaunchPending", false}});
                },
                [] {
                    QThread::msleep(400);
                    std::filesystem::remove(tovask::outputSessionRecordPath());
                }};
    }
    // The media service's stand-in: waits for the end of the run (at most two minutes).
    static int serve() {
        platform::Event end = platform::Event::open(kStandInEnd);
        if (end) end.wait(120000);
        return 0;
    }

private:
    platform::Event m_end;
    platform::Process m_media;
};

// The output button after a start and after a stop, each begun with Space on it.
bool shootOutputFromKeyboard(const QTemporaryDir& userRoot, const QString& outDir) {
    OutputStandIns standIns;
    if (!standIns.start(userRoot)) return false;
    std::unique_ptr<QWidget> window = tovask::ui::createMainWindow({});
    tovask::ui::setMainWindowOutputOperationsForTesting(window.get(), OutputStandIns::operations());
    window->show();
    window->activateWindow();
    QAbstractButton* output = buttonWithText(window.get(), QStringLiteral("启动 Loomcam 主画布输出"));
    if (!output || !waitFor([output] { return output->isEnabled(); }, 20000)) {
        std::fprintf(stderr, "window-shot: the output button never offered a start\n");
        return false;
    }
    output->setFocus(Qt::TabFocusReason);
    settle();
    bool ok = true;
    const struct {
        const char* stem;
        const char* until;
    } steps[] = {{"window_output-keyboard-started", "停止 Loomcam 主画布输出"},
                 {"window_output-keyboard-stopped", "启动 Loomcam 主画布输出"}};
    for (const auto& step : steps) {
        QTest::keyClick(output, Qt::Key_Space);
        const bool done = waitFor(
            [&] {
                return output->text() == QString::fromUtf8(step.until) && output->isEnabled() &&
                       window->focusWidget() == output && tovask::ui::runningMainWindowWorkersForTesting() == 0;
            },
            20000);
        QWidget* focus = window->focusWidget();
        const QWidget* ring = fluent::FocusVisual::visibleRingForTesting();
        std::printf("%s: button \"%s\", focus on %s \"%s\", ring %s\n", step.stem, qPrintable(output->text()),
                    focus ? focus->metaObject()->className() : "nothing",
                    qPrintable(focus ? focus->property("text").toString() : QString()),
                    ring && ring->geometry().intersects(output->geometry()) ? "around the button" : "not on it");
        ok = save(window.get(), outDir, QString::fromLatin1(step.stem)) && done && ok;
    }
    return ok;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool shootUpdateOffer(const QTemporaryDir& userRoot, const QString& outDir) {
    namespace setup = tovask::updates::release_setup;
    const QString pki = QDir(userRoot.path()).filePath(QStringLiteral("pki"));
    const std::string command = "sh '" + std::string(VANTREL_SOURCE_DIR) + "/tools/update_server/make_test_pki.sh' '" +
                                pki.toStdString() + "' >/dev/null";
    if (std::system(command.c_str()) != 0 || sodium_init() < 0) {
        std::fprintf(stderr, "window-shot: could not make the update server's certificates\n");
        return false;
    }
    updateserver::UpdateServer server(QSslCertificate(readAll(pki + QStringLiteral("/server.pem"))),
                                      QSslKey(readAll(pki + QStringLiteral("/server.key")), QSsl::Ec));
    if (!server.start()) {
        std::fprintf(stderr, "window-shot: the update server cannot listen\n");
        return false;
    }
    const std::string origin = server.origin().toStdString();
    const updateserver::OfferSigner signer{updateserver::SigningKey::generate(), setup::kKeyId, origin,
                                           setup::kTokenAudience};
    updateserver::publishSampleRelease(server, signer, QString::fromLatin1(setup::kInstallerAppId),
                                       updateserver::demoAssets(VANTREL_SOURCE_DIR));
    const tovask::updates::verifier::ScopedReleaseSetup releaseSetup({signer.key.publicKeyPem(), setup::kKeyId, origin,
                                                                      setup::kTokenAudience, setup::kInstallerAppId,
                                                                      origin, setup::kHelpWebOrigin});

    tovask::updates::installMainWindowUpdateDialog();
    std::unique_ptr<QWidget> window = tovask::ui::createMainWindow({});
    tovask::updates::Service* service = tovask::ui::mainWindowUpdateServiceForTesting(window.get());
    if (!service) return false;
    // The window's first check, 2 s after it opens, goes to this server only.
    service->setTrustedCertificatesForTesting({QSslCertificate(readAll(pki + QStringLiteral("/ca.pem")))});
    window->show();
    const auto dialog = [&window] { return window->findChild<tovask::updates::Dialog*>(); };
    if (!waitFor([&] { return dialog() && dialog()->isVisible(); }, 20000)) {
        std::fprintf(stderr, "window-shot: no update dialog opened (service: %s)\n", qPrintable(service->message));
        return false;
    }
    // The notes document and the picture in view arrive over the loopback.
    waitFor([] { return false; }, 3000);
    bool ok = save(window.get(), outDir, QStringLiteral("window_update-offer"));
    if (QScrollArea* notes = dialog()->notesAreaForTesting()) {
        notes->verticalScrollBar()->setValue(notes->verticalScrollBar()->maximum());
        waitFor([] { return false; }, 3000);
    }
    ok = save(window.get(), outDir, QStringLiteral("window_update-offer-media")) && ok;
    ok = shootReleaseVideo(dialog(), window.get(), outDir) && ok;
    ok = shootDownloadClick(dialog(), window.get(), outDir, *service, QStringLiteral("window_update-download")) && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && QByteArray(argv[1]) == kStandInFlag) return OutputStandIns::serve();
    QString outDir = QStringLiteral(".");
    bool liveOutput = false;
    bool updateOffer = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            outDir = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--suffix" && i + 1 < argc) {
            g_suffix = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--live-output") {
            liveOutput = true;
        } else if (arg == "--update-offer") {
            updateOffer = true;
        } else {
            std::fprintf(stderr, "usage: window-shot [--out DIR] [--suffix NAME] [--live-output | --update-offer]\n");
            return 2;
        }
    }
    QTemporaryDir userRoot;
    if (!userRoot.isValid()) return 1;
    if (!liveOutput) isolateUserFolders(userRoot);
    qputenv("SKIP_VISUAL_TEST", "1");

    // As vantrel's main does: settings without naming rules start from the defaults.
    tovask::setNamingDefaultsProvider(&tovask::materials::defaultNamingConfig);
    tovask::ui::prepareApplicationHighDpi();
    QApplication app(argc, argv);
    tovask::ui::initializeApplicationTheme();
    fluent::MotionPolicy::instance()->setMode(fluent::MotionPolicy::Mode::Disabled);
    const QFontInfo used(QApplication::font());
    std::printf("font: %s (%d px); platform: %s; tray: %s\n", qPrintable(used.family()), used.pixelSize(),
                qPrintable(QGuiApplication::platformName()),
                QSystemTrayIcon::isSystemTrayAvailable() ? "available" : "none");
    if (used.family() != QLatin1String("MiSans")) {
        std::fprintf(stderr, "window-shot: the application font is %s, not MiSans\n", qPrintable(used.family()));
        return 1;
    }
    if (!QDir().mkpath(outDir)) return 1;

    if (updateOffer) return shootUpdateOffer(userRoot, outDir) ? 0 : 1;
    std::unique_ptr<QWidget> window = tovask::ui::createMainWindow({});
    window->show();
    // A few ticks, so the pages show what the background reads found rather than their start-up texts.
    waitFor([] { return false; }, 2500);
    settle();
    std::printf("window: %d x %d on a %d x %d screen\n", window->width(), window->height(),
                window->screen()->availableGeometry().width(), window->screen()->availableGeometry().height());
    if (liveOutput) return shootLiveOutput(window.get(), outDir) ? 0 : 1;
    bool ok = true;
    for (const Page& page : kPages) {
        tovask::ui::showMainWindowPage(window.get(), page.index);
        ok = save(window.get(), outDir, QStringLiteral("window_") + QString::fromLatin1(page.name)) && ok;
    }
    tovask::ui::showMainWindowPage(window.get(), tovask::ui::OutputPage);

    if (auto* menu = window->findChild<QMenu*>(QStringLiteral("trayMenu"))) {
        menu->popup(window->mapToGlobal(QPoint(240, 120)));
        ok = save(menu, outDir, QStringLiteral("window_tray-menu")) && ok;
        menu->hide();
    }

    tovask::ui::OutputExitDialog dialog(window.get());
    dialog.show();
    ok = save(&dialog, outDir, QStringLiteral("window_exit-dialog")) && ok;
    ok = shootTabCycle(&dialog, &dialog, outDir, QStringLiteral("window_tab-exit")) && ok;
    dialog.hide();

    ok = shootSidebar(window.get(), outDir) && ok;
    ok = shootLinkFromSidebar(window.get(), outDir) && ok;
    tovask::ui::showMainWindowPage(window.get(), tovask::ui::OutputPage);
    ok = shootTabCycle(window.get(), window.get(), outDir, QStringLiteral("window_tab-output")) && ok;
    ok = shootLocal4kConfirmations(window.get(), userRoot, outDir) && ok;
    ok = shootPageDialogs(window.get(), outDir) && ok;
    ok = shootComboPopup(window.get(), outDir) && ok;

    // The naming dialog over the recording page, then its editor with the
    // fixed contents and the advanced settings open and a date chip selected.
    tovask::ui::showMainWindowPage(window.get(), tovask::ui::RecordingPage);
    auto* naming = new tovask::materials::NamingDialog(tovask::materials::defaultNamingConfig(), window.get());
    naming->open();
    ok = save(window.get(), outDir, QStringLiteral("window_naming-dialog")) && ok;
    if (auto* toggle = naming->findChild<QAbstractButton*>(QStringLiteral("namingAdvancedToggle")))
        toggle->setChecked(true);
    if (auto* toggle = naming->findChild<QAbstractButton*>(QStringLiteral("namingFixedToggle")))
        toggle->setChecked(true);
    if (auto* tags = naming->findChild<QListWidget*>(QStringLiteral("namingTags"))) tags->setCurrentRow(2);
    naming->editor()->adjustSize();
    ok = save(naming->editor(), outDir, QStringLiteral("window_naming-editor")) && ok;
    // A chip dragged towards the end: the insertion marker and the floating chip.
    if (auto* tags = naming->findChild<QListWidget*>(QStringLiteral("namingTags"))) {
        QWidget* viewport = tags->viewport();
        const QRect first = tags->visualItemRect(tags->item(0));
        const QRect target = tags->visualItemRect(tags->item(3));
        const QPoint start = first.center() - QPoint(20, 0);
        QMouseEvent press(QEvent::MouseButtonPress, start, viewport->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        for (const QPoint& point : {start + QPoint(0, 12), QPoint(target.left() + 30, target.center().y() + 8)}) {
            QMouseEvent move(QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        }
        ok = save(naming->editor(), outDir, QStringLiteral("window_naming-editor-drag")) && ok;
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(tags, &escape);
    }
    // A project objection shown under the project field.
    naming->editor()->showValidationError(QStringLiteral("项目：请填写项目名称，或移除“项目”标签。"));
    ok = save(naming->editor(), outDir, QStringLiteral("window_naming-editor-error")) && ok;
    naming->done(0);
    delete naming;
    ok = shootRecordingStart(window.get(), outDir) && ok;
    ok = shootHeldOfferDownload(window.get(), userRoot, outDir) && ok;
    // A window of its own, made once the output chain's stand-ins are there.
    window->hide();
    ok = shootOutputFromKeyboard(userRoot, outDir) && ok;
    return ok ? 0 : 1;
}
