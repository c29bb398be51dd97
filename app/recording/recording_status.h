#pragma once

// The status file "segmented-recording-status.json" that the recording
// supervisor rewrites once per turn and the main window reads once a second,
// and the diagnostic trace "recording-diagnostic.jsonl" beside it: JSON lines
// of the recording's events and of every read and write of the status file,
// by both processes, capped at 8 MiB.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/recording/naming_journal.h"

namespace tovask {

inline constexpr std::string_view kRecordingStatusFileName = "segmented-recording-status.json";
inline constexpr std::string_view kRecordingDiagnosticFileName = "recording-diagnostic.jsonl";
inline constexpr std::uintmax_t kRecordingDiagnosticLimit = 8388608;
inline constexpr std::size_t kRecordingDiagnosticLineLimit = 4096;

// The supervisor's own working state, seen by the status writer.
struct RecordingStatusContext {
    std::string& lastState;
    const std::filesystem::path& statusPath;
    const std::unique_ptr<materials::NamingJournal>& journal;
    const std::filesystem::path& currentFile;
    const std::string& materialWarning;
    const nlohmann::json& completedFiles;
};

// Traces a change of the word, then replaces the status file whole. Throws
// what writeJsonFile throws.
//
// The status's members: "state" (the word), "detail" and "materialWarning"
// (user texts), "segments", "remainingSeconds", "currentFile", "completedFiles",
// "namingJournal", "inventoryFile", and the writing supervisor's "pid" with its
// "creationTime" (FILETIME number): a process id alone may be the previous
// run's, so the window takes a status for its supervisor's only when both
// match. Files of earlier versions lack "creationTime"; they read as before
// and are never taken for a new run's.
void writeRecordingStatus(RecordingStatusContext& context, std::string_view state, std::string_view detail,
                          int32_t segments, uint64_t remainingMs);

// The file name is exactly "segmented-recording-status.json".
bool isRecordingStatusTarget(const std::filesystem::path& path) noexcept;
// Adds the common members and appends one line; nothing for other targets.
// Never throws and keeps the thread's last system error.
void appendRecordingDiagnostic(const std::filesystem::path& target, nlohmann::json record) noexcept;
void traceRecordingStatusEvent(const std::filesystem::path& target, std::string_view event, std::string_view phase,
                               int32_t segments) noexcept;

// Traces the reads and writes of the status file made through the JSON file
// helpers of the core, in this process.
void installRecordingStatusTrace();

}  // namespace tovask
