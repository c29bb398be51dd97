#pragma once

// The command-line modes of vantrel. Every headless mode runs before the
// single-instance lock is touched, so headless modes run beside a running
// window and beside each other.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/app_settings.h"

namespace tovask {

// The program's arguments as wide strings, element 0 the program path.
std::vector<std::wstring> commandLineArguments(int argc, char** argv);

// The element after the first element equal to `name`; none when `name` is
// missing or the last element.
std::optional<std::wstring> findOptionValue(const std::vector<std::wstring>& arguments, std::wstring_view name);
bool hasArgument(const std::vector<std::wstring>& arguments, std::wstring_view name);
// Options beginning with "--ui-" or "--startup-" are refused wherever they stand.
bool hasRefusedOption(const std::vector<std::wstring>& arguments);

// The single-instance lock and the message that asks the running instance to come to the front.
inline constexpr std::string_view kSingleInstanceMutexName = "Local\\Tovask.Vantrel";
inline constexpr std::string_view kActivationMessageName = "Tovask.Vantrel.ActivateExistingQtWindow.v1";
inline constexpr std::string_view kApplicationName = "Vantrel";
inline constexpr std::string_view kOrganizationName = "Tovask";

// The bodies of the headless modes. An empty member is a mode this build does
// not have: it says so on standard error and ends with exit code 1.
struct HeadlessModes {
    std::function<bool(const std::wstring& path)> writeUserDiagnosticSummary;
    std::function<int(const std::vector<std::wstring>&)> runWebcast4KConfig;
    std::function<int(const std::vector<std::wstring>&)> dispatchControlCommand;
    std::function<void(const AppSettings&)> startMainCanvasOutput;
    std::function<void()> stopMainCanvasOutput;
    std::function<AppSettings()> loadSettings;
    std::function<void(bool)> setAutoStart;
    std::function<bool()> isAutoStartEnabled;
};

// The modes with the real settings and log-on start; the others empty.
HeadlessModes defaultHeadlessModes();

// Runs the first headless mode the arguments ask for and returns its exit
// code; none when the main window is to run.
std::optional<int> runHeadlessMode(const std::vector<std::wstring>& arguments, const HeadlessModes& modes);

}  // namespace tovask
