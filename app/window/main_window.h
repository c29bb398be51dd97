#pragma once

// The one window of vantrel: sidebar, four pages, tray icon and menu. It
// closes only to the tray; the tray's exit entry ends the application.

#include <QAbstractButton>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace fluent::dialogs_flyouts {
class Dialog;
}

namespace tovask::updates {
class Service;
}

class QString;

namespace platform {
class Event;
}

namespace tovask {
struct AppSettings;
struct StartedProcess;
}

namespace tovask::ui {

struct MainWindowOptions {
    bool startHidden = false;
    // Capture mode: where the diagnostics of the first paint go. Never used by the program's own start.
    std::optional<std::wstring> capturePath;
    // platform::tickCountMs() taken first thing in main.
    uint64_t startTick = 0;
    int initialInspectionDelayMs = 0;
    // Preview mode: pages only, showing the recording page with these naming rules.
    std::optional<nlohmann::json> previewNamingConfig;
};

// Page indexes of showMainWindowPage.
enum MainWindowPage { OutputPage = 0, Local4KPage = 1, SettingsPage = 2, RecordingPage = 3 };

// Builds the main window; main and the tests construct it the same way.
std::unique_ptr<QWidget> createMainWindow(const MainWindowOptions& options);

// Shows the window normal, raised and active (a second start of the program, the tray icon).
void showAndActivateMainWindow(QWidget* window);
// The update dialog sits in a library above this one, so the program hands the
// window the means to build and refresh it before the first window exists.
struct UpdateDialogHooks {
    std::function<fluent::dialogs_flyouts::Dialog*(updates::Service* service, QWidget* parent)> create;
    std::function<void(fluent::dialogs_flyouts::Dialog* dialog)> refresh;
};
void setUpdateDialogHooks(UpdateDialogHooks hooks);

// The window's update service; null in preview mode.
updates::Service* mainWindowUpdateServiceForTesting(QWidget* window);

// Switches to a page as its sidebar button does; an unknown index does nothing.
void showMainWindowPage(QWidget* window, int pageIndex);
// UI capture only: one second from now, shows the window, saves it to the
// image (format by suffix) and quits the application.
void scheduleMainWindowScreenshot(QWidget* window, const QString& imagePath);

// Threads started by any main window that have not finished yet.
int runningMainWindowWorkersForTesting();
// Moves the clock that every main window's periodic reads and checks go by.
void advanceMainWindowClockForTesting(std::chrono::nanoseconds by);
// Test hook: told every tray balloon the window shows (the offscreen platform has no tray to ask).
void setMainWindowBalloonObserverForTesting(QWidget* window,
                                            std::function<void(const QString& title, const QString& message)> observer);
// Makes the window follow a recording supervisor as if it had launched it.
void adoptRecordingSupervisorForTesting(QWidget* window, std::shared_ptr<StartedProcess> process,
                                        platform::Event&& stopEvent);

// What the window's output start and stop run on their worker: the session's
// own start and stop unless a picture of the window, where no output chain can
// run, stands in for them.
struct OutputOperations {
    std::function<void(const AppSettings& settings)> start;
    std::function<void()> stop;
};
void setMainWindowOutputOperationsForTesting(QWidget* window, OutputOperations operations);

// Test hook: the local 4K page as an inspection that found this version folder
// in this state would leave it; returns the page's action button.
QAbstractButton* setLocal4kTargetForTesting(QWidget* window, const std::wstring& installRoot,
                                            const std::wstring& versionDirectory, int inspectionState);

}  // namespace tovask::ui
