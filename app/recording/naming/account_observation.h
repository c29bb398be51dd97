#pragma once

// Reading the account name of the user logged in to Webcast Mate, and deciding
// when that name may be trusted: only when the account store was written after
// the running Webcast Mate started, so a name left from an earlier login is
// never used.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace tovask::materials {

using UtcTime = std::chrono::sys_time<std::chrono::milliseconds>;

struct WebcastMateProcessObservation {
    std::string key;                   // "<pid>:<creation FILETIME>" of the one root process; empty when none
    std::string error;                 // user text when the process could not be determined
    std::optional<UtcTime> startedAt;  // the root process's creation time; set exactly when `key` is
};

struct WebcastMateAccountReading {
    std::string nickname;              // empty on any failure
    std::string error;                 // user text when no usable name was read
    std::optional<UtcTime> updatedAt;  // the store's modification time; set only on success
};

struct AccountObservation {
    WebcastMateProcessObservation process;
    std::optional<WebcastMateAccountReading> account;  // present when the store was read
};

// Kept by the main window, on its own thread.
struct AutomaticAccountState {
    std::string processKey;
    std::string accountName;
    std::string status = "等待 Webcast Mate 读取账号名称";
};

// How the process list is seen. Tests give their own; the system's is the default.
struct ProcessLookup {
    // All processes; throws when no snapshot can be taken.
    std::function<std::vector<platform::ProcessEntry>()> snapshot;
    // The log-on session of a process; nullopt when it cannot be read.
    std::function<std::optional<uint32_t>(uint32_t pid)> sessionOf;
    std::function<uint32_t()> currentProcessId;
    // Creation time as a FILETIME number; 0 when the process cannot be opened.
    std::function<uint64_t(uint32_t pid)> creationTime;
};
ProcessLookup systemProcessLookup();

// The one root Webcast Mate process of the caller's session. No Webcast Mate
// gives an empty key and no error; several roots give an error.
WebcastMateProcessObservation observeWebcastMateProcess();
WebcastMateProcessObservation observeWebcastMateProcess(const ProcessLookup& lookup);

// "webcast_mate/WBStore/userStore.json" below the roaming application data.
std::filesystem::path webcastMateAccountStorePath();
WebcastMateAccountReading readWebcastMateAccount();
// The nickname at userStore/userInfo/nickname. Refuses links, anything but a
// regular file, empty files and files over 1 MiB, and a file that changes
// while it is read.
WebcastMateAccountReading readAccountStoreFile(const std::filesystem::path& path);

// One background reading: the process, and the store unless the process is the
// one whose name is already held (`heldProcessKey`) or none is usable.
AccountObservation readAccountObservation(std::string_view heldProcessKey);
AccountObservation readAccountObservation(std::string_view heldProcessKey, const ProcessLookup& lookup);

// Folds one reading into the window's state.
void mergeAccountObservation(AutomaticAccountState& state, const AccountObservation& observation);

}  // namespace tovask::materials
