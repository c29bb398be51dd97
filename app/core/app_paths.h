#pragma once

// The per-user folder and the fixed names under which the program's
// processes exchange their files. Computing a path never creates anything;
// every writer creates the folder right before it writes.

#include <filesystem>

namespace tovask {

// The running program's own path; throws std::runtime_error("GetModuleFileName failed").
std::filesystem::path modulePath();
// The local application data folder; throws std::runtime_error("SHGetKnownFolderPath failed").
std::filesystem::path localAppDataDirectory();
// <local application data>/Tovask/Vantrel.
std::filesystem::path appDataDirectory();

std::filesystem::path outputSessionRecordPath();   // "spout-bridge-state.json"
std::filesystem::path settingsPath();              // "native-tray-settings.json"
std::filesystem::path supervisorStatusPath();      // "native-supervisor-status.json"
std::filesystem::path publisherStatusPath();       // "native-publisher-status.json"
std::filesystem::path webcast4kBackupDirectory();  // "4k-backups"
std::filesystem::path userEventLogPath();          // "user-events.log"

}  // namespace tovask
