/*
 * Decides from the command line whether the program runs one headless mode and exits with that
 * mode's code, or returns no value so the caller goes on normally. Each mode is a std::function in
 * HeadlessModes. When a mode's function is empty, its option prints a not-available message and
 * exits with 1. Options are tried in a fixed order and only the first match runs, so a diagnostic
 * summary request is handled even alongside a refused option.
 */
#include "app/core/startup_modes.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

#include "app/core/auto_start.h"
#include "app/core/text.h"
#include "app/core/user_events.h"
#include "platform/process_startup.h"

namespace tovask {
namespace {

int notInThisBuild(const char* option) {
    std::fprintf(stderr, "vantrel: %s is not available in this build\n", option);
    return 1;
}

bool startsWith(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::vector<std::wstring> commandLineArguments(int argc, char** argv) {
    std::vector<std::wstring> arguments;
    for (const auto& argument : platform::commandLineArguments(argc, argv)) arguments.push_back(utf8ToWide(argument));
    return arguments;
}

std::optional<std::wstring> findOptionValue(const std::vector<std::wstring>& arguments, std::wstring_view name) {
    // The option must be followed by a value: a name that is the last argument is not found, so
    // "--set-auto-start" alone falls through to no mode.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == name) return arguments[i + 1];
    }
    return std::nullopt;
}

bool hasArgument(const std::vector<std::wstring>& arguments, std::wstring_view name) {
    for (const auto& argument : arguments) {
        if (argument == name) return true;
    }
    return false;
}

bool hasRefusedOption(const std::vector<std::wstring>& arguments) {
    for (const auto& argument : arguments) {
        if (startsWith(argument, L"--ui-") || startsWith(argument, L"--startup-")) return true;
    }
    return false;
}

HeadlessModes defaultHeadlessModes() {
    HeadlessModes modes;
    // Only settings and auto start are filled here; the other modes stay empty and report that
    // they are not available.
    modes.loadSettings = [] { return tovask::loadSettings(); };
    modes.setAutoStart = [](bool enabled) { tovask::setAutoStart(enabled); };
    modes.isAutoStartEnabled = [] { return tovask::isAutoStartEnabled(); };
    return modes;
}

std::optional<int> runHeadlessMode(const std::vector<std::wstring>& arguments, const HeadlessModes& modes) {
    if (auto path = findOptionValue(arguments, L"--write-user-diagnostic-summary")) {
        if (!modes.writeUserDiagnosticSummary) return notInThisBuild("--write-user-diagnostic-summary");
        try {
            return modes.writeUserDiagnosticSummary(*path) ? 0 : 1;
        } catch (...) {
            return 1;
        }
    }
    // Any argument with these prefixes ends the run with exit code 2 before the later modes are
    // checked.
    if (hasRefusedOption(arguments)) return 2;
    if (hasArgument(arguments, L"--webcast-4k-config")) {
        // The mode reports its own failures through its result file and exit code.
        if (!modes.runWebcast4KConfig) return notInThisBuild("--webcast-4k-config");
        return modes.runWebcast4KConfig(arguments);
    }
    if (hasArgument(arguments, L"--control")) {
        if (!modes.dispatchControlCommand) return notInThisBuild("--control");
        const std::vector<std::wstring> copy = arguments;
        return modes.dispatchControlCommand(copy);
    }
    if (hasArgument(arguments, L"--start-output")) {
        if (!modes.startMainCanvasOutput || !modes.loadSettings) return notInThisBuild("--start-output");
        try {
            // With the default set, loadSettings cannot throw, so a failure caught here comes from
            // starting the output.
            modes.startMainCanvasOutput(modes.loadSettings());
            return 0;
        } catch (const std::exception&) {
            // Only std::exception is caught here, unlike the diagnostic summary mode, which
            // catches everything.
            appendUserEvent(L"主画布输出启动失败，请打开主界面查看提示。");
            return 1;
        }
    }
    if (hasArgument(arguments, L"--stop-output")) {
        if (!modes.stopMainCanvasOutput) return notInThisBuild("--stop-output");
        try {
            modes.stopMainCanvasOutput();
            return 0;
        } catch (const std::exception&) {
            appendUserEvent(L"主画布输出停止失败，请打开主界面重试。");
            return 1;
        }
    }
    if (auto value = findOptionValue(arguments, L"--set-auto-start")) {
        if (!modes.setAutoStart || !modes.isAutoStartEnabled) return notInThisBuild("--set-auto-start");
        try {
            // Inside the try so that a wrong value is logged and exits with 1, like a failed
            // switch.
            if (*value != L"enable" && *value != L"disable") {
                throw std::runtime_error("--set-auto-start expects enable or disable");
            }
            const bool wanted = *value == L"enable";
            modes.setAutoStart(wanted);
            // Reads the entry back because setAutoStart ignores a failed removal, so a disable
            // that left the entry in place still fails here.
            if (modes.isAutoStartEnabled() != wanted) {
                throw std::runtime_error("Windows startup setting verification failed");
            }
            return 0;
        } catch (const std::exception&) {
            appendUserEvent(L"应用自启动设置更新失败，请在主界面重试。");
            return 1;
        }
    }
    return std::nullopt;
}

}  // namespace tovask
