/*
 * Win32 start-up helpers for a process: command-line arguments as UTF-8, DPI awareness, COM
 * apartment setup and teardown, and an error message box.
 */
#include "platform/process_startup.h"

#include <windows.h>
// after windows.h, which they rely on
#include <objbase.h>
#include <shellapi.h>

#include "platform/strings.h"

namespace platform {

// argc and argv are ignored; the wide command line is parsed again so non-ASCII arguments survive,
// and an argument that can't be converted becomes an empty string.
std::vector<std::string> commandLineArguments(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
    if (list == nullptr) return arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(wideToUtf8Checked(list[i]).value_or(std::string()));
    // CommandLineToArgvW allocates the list with LocalAlloc, so it is freed with LocalFree.
    LocalFree(list);
    return arguments;
}

void enablePerMonitorDpiAwareness() noexcept {
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
}

bool initializeComApartment() noexcept {
    // SUCCEEDED also counts S_FALSE, meaning already initialised, so each true result needs a
    // matching uninitializeComApartment.
    return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

void uninitializeComApartment() noexcept {
    CoUninitialize();
}

void showErrorMessage(std::string_view caption, std::string_view text) noexcept {
    const std::wstring wideCaption = utf8ToWideChecked(caption).value_or(std::wstring());
    const std::wstring wideText = utf8ToWideChecked(text).value_or(std::wstring());
    MessageBoxW(nullptr, wideText.c_str(), wideCaption.c_str(), MB_ICONERROR);
}

}  // namespace platform
