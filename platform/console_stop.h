#pragma once

// Console stop signals: a user's Ctrl+C, a closed console, log-off and shut-down.

#include <cstdint>
#include <functional>

namespace platform {

enum class ConsoleSignal { Interrupt, Break, Close, Logoff, Shutdown };
// SetConsoleCtrlHandler / SIGINT, SIGTERM, SIGHUP. The handler runs on a
// thread of its own (never inside a signal handler) and returns whether it
// handled the signal. Installing again replaces the handler; an empty one removes it.
void setConsoleStopHandler(std::function<bool(ConsoleSignal)> handler);
// Sends the console stop a user's Ctrl+C or a closed console would (tests).
bool sendConsoleStop(uint32_t pid);

}  // namespace platform
