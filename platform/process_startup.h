#pragma once

// What a GUI program does with its process before anything else: the wide
// command line, DPI awareness, the COM apartment and an error box for the
// case where nothing else can show one.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The program's arguments in UTF-8, element 0 the program path. Windows:
// GetCommandLineW split by CommandLineToArgvW (argc/argv are ignored; empty when
// the split fails). Elsewhere: argv.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// SetProcessDpiAwarenessContext(PER_MONITOR_AWARE_V2), result ignored; nothing elsewhere.
void enablePerMonitorDpiAwareness() noexcept;

// CoInitializeEx(COINIT_APARTMENTTHREADED) on the calling thread; false when it
// fails. Always true where there is no COM.
bool initializeComApartment() noexcept;
void uninitializeComApartment() noexcept;

// MessageBoxW without owner and with the error icon; elsewhere the caption and
// the text go to standard error.
void showErrorMessage(std::string_view caption, std::string_view text) noexcept;

}  // namespace platform
