#include "app/program/vantrel_main.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <fstream>
#include <memory>

#include "app/core/startup_modes.h"
#include "app/core/text.h"
#include "app/output/control_dispatcher.h"
#include "app/output/diagnostic_summary.h"
#include "app/output/main_canvas_output.h"
#include "app/recording/naming/naming_config.h"
#include "app/recording/recording_commands.h"
#include "app/recording/recording_status.h"
#include "app/updates/dialog/update_dialog.h"
#include "app/webcast4k/webcast4k_config_mode.h"
#include "app/window/application_theme.h"
#include "app/window/main_window.h"
#include "platform/activation.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/kernel_objects.h"
#include "platform/process_startup.h"
#include "platform/strings.h"

namespace {

// Wiring of the headless modes. A mode left empty is not in this build yet.
tovask::HeadlessModes headlessModes() {
    tovask::HeadlessModes modes = tovask::defaultHeadlessModes();
    modes.writeUserDiagnosticSummary = [](const std::wstring& path) {
        return tovask::writeUserDiagnosticSummary(platform::pathFromUtf8(tovask::wideToUtf8(path)));
    };
    modes.runWebcast4KConfig = [](const auto& args) { return tovask::webcast4k::runWebcast4KConfig(args); };
    modes.dispatchControlCommand = [](const auto& args) {
        return tovask::dispatchControlCommand(args, tovask::recordingControlHooks());
    };
    modes.startMainCanvasOutput = [](const tovask::AppSettings& s) { tovask::startMainCanvasOutput(s); };
    modes.stopMainCanvasOutput = [] { tovask::stopMainCanvasOutput(); };
    return modes;
}

// Set by tests: every activation appends a line to this file, so a test can
// see it: "activated visible" once the window shows.
void reportActivationForTests(const QWidget* window) {
    const auto marker = platform::testSwitch("VANTREL_TEST_ACTIVATION_MARKER");
    if (!marker || marker->empty()) return;
    std::ofstream(platform::pathFromUtf8(*marker), std::ios::binary | std::ios::app)
        << (window->isVisible() ? "activated visible\n" : "activated\n");
}

int runMainWindow(int argc, char** argv, bool startHidden, uint64_t startTick) {
    // The lock is only an existence marker; a failure to create it counts as a second instance.
    bool existed = false;
    platform::Mutex instanceLock;
    try {
        instanceLock = platform::Mutex::create(tovask::kSingleInstanceMutexName, false, &existed);
    } catch (const std::exception&) {
    }
    if (!instanceLock.valid() || existed) {
        platform::postActivation(tovask::kActivationMessageName);
        platform::uninitializeComApartment();
        return 0;
    }

    int exitCode = 0;
    {
        tovask::ui::prepareApplicationHighDpi();
        auto app = std::make_unique<QApplication>(argc, argv);
        try {
            tovask::ui::initializeApplicationTheme();
        } catch (const std::exception& error) {
            platform::showErrorMessage("Vantrel", error.what());
            platform::uninitializeComApartment();
            return 1;
        }
        QCoreApplication::setApplicationName(QString::fromUtf8(tovask::kApplicationName.data()));
        QCoreApplication::setOrganizationName(QString::fromUtf8(tovask::kOrganizationName.data()));
        QGuiApplication::setQuitOnLastWindowClosed(false);

        tovask::updates::installMainWindowUpdateDialog();
        tovask::ui::MainWindowOptions options;
        options.startHidden = startHidden;
        options.startTick = startTick;
        std::unique_ptr<QWidget> window = tovask::ui::createMainWindow(options);
        QPointer<QWidget> target = window.get();
        platform::ActivationListener listener;
        try {
            listener = platform::ActivationListener::listen(tovask::kActivationMessageName, [target] {
                QMetaObject::invokeMethod(
                    qApp,
                    [target] {
                        if (!target) return;
                        tovask::ui::showAndActivateMainWindow(target);
                        reportActivationForTests(target);
                    },
                    Qt::QueuedConnection);
            });
        } catch (const std::exception&) {
            // Without the listener a second start cannot bring this one forward; the window still works.
        }
        exitCode = QApplication::exec();
        platform::uninitializeComApartment();
        listener = platform::ActivationListener();
        window.reset();
    }
    return exitCode;
}

}  // namespace

namespace tovask {

int vantrelMain(int argc, char** argv) {
    const uint64_t startTick = platform::tickCountMs();
    // Settings read anywhere below must fill missing naming rules with the real defaults.
    tovask::setNamingDefaultsProvider(&tovask::materials::defaultNamingConfig);
    // Every read and write of the recording status file, in every mode, goes into its trace.
    tovask::installRecordingStatusTrace();
    platform::enablePerMonitorDpiAwareness();
    if (!platform::initializeComApartment()) {
        platform::showErrorMessage("Vantrel", "系统组件初始化失败，请重新启动本软件。");
        return 1;
    }

    const std::vector<std::wstring> arguments = tovask::commandLineArguments(argc, argv);
    if (const auto exitCode = tovask::runHeadlessMode(arguments, headlessModes())) {
        platform::uninitializeComApartment();
        return *exitCode;
    }
    const int exitCode = runMainWindow(argc, argv, tovask::hasArgument(arguments, L"--hidden"), startTick);
    return exitCode;
}

}  // namespace tovask
