#pragma once

// What the main window shows for the output, the recording and the install
// root, decided from plain facts so that every rule can be checked without a
// window, a process or a clock.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/output/vcam_installation.h"

namespace tovask::ui {

// A pill's text and its "state" word, with the line explaining it.
struct StateDisplay {
    std::wstring title;
    std::wstring detail;
    std::string state;  // "waiting", "success", "error", "neutral"
    bool operator==(const StateDisplay&) const = default;
};

// "3 分 55 秒" left of a wait of `seconds` that began at `sinceMs` (wall clock,
// ms since 1970); "0 秒" once over; empty when there is no wait.
std::wstring remainingTimeText(uint64_t sinceMs, int32_t seconds, uint64_t nowMs);
std::wstring remainingTimeText(uint64_t sinceMs, int32_t seconds);

// Everything the output display is decided from. Status documents are what
// the tolerant reader returned; anything but an object counts as absent.
struct OutputFacts {
    bool busy = false;
    std::wstring busyTitle;
    bool live = false;
    nlohmann::json record;  // the session record of a live session
    std::optional<nlohmann::json> supervisorStatus;
    std::optional<nlohmann::json> publisherStatus;
    int32_t pendingState = 0;  // the publisher's beacon, asked only for a live session
    bool companionRunning = false;
    int32_t instance = 0;
    vcam::Installation::State installationState = vcam::Installation::State::Checking;
    std::optional<std::wstring> occupant;
    uint64_t nowMs = 0;  // wall clock for the offline wait
};

struct OutputDisplay {
    StateDisplay display;
    std::wstring canvasLine = L"等待读取当前画布";
};

// First match wins: busy, the publisher's pending beacon, the wait for the
// companion, an occupied instance, a consumer that must reopen the camera,
// the publisher's health; then the idle states and the installation states.
OutputDisplay outputDisplay(const OutputFacts& facts);

// The header pill: the operation, else a live session's own state, else the companion.
StateDisplay headerDisplay(const OutputFacts& facts, const StateDisplay& output);

// The recording page as one status document shows it.
struct RecordingDisplay {
    bool changed = false;  // false: keep what the page shows
    StateDisplay display;
    std::wstring segmentsLine;
};

// `status` is trusted only when it was written by the supervisor the window
// started: its "pid" and "creationTime" (unchecked when the window does not
// know it, 0) are that process's. A reused id alone is the previous run's.
RecordingDisplay recordingDisplay(const std::optional<nlohmann::json>& status, uint32_t supervisorPid,
                                  uint64_t supervisorCreationTime, bool supervisorAlive);

// The install-root field as typed, cleaned: `fieldText` goes back into the
// field, `root` is stored (empty for an empty field). Windows rules: either
// slash, "\" shown; repeated separators, "." and ".." folded; a ".." never
// climbs above the drive or share. Posix rules keep "/" and fold the same way.
enum class PathStyle { Windows, Posix };
struct InstallRootText {
    std::wstring fieldText;
    std::wstring root;
    bool operator==(const InstallRootText&) const = default;
};
InstallRootText normalizeInstallRootText(std::wstring_view typed, PathStyle style);
#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;
#endif

}  // namespace tovask::ui
