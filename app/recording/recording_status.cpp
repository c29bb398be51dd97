/*
 * Writes the recording supervisor's status file and appends diagnostic lines beside it.
 * writeRecordingStatus traces a change of state, builds the status from the context, preferring
 * the naming journal's paths, and replaces the file. The diagnostic helpers act only on targets
 * named like the status file, add process, thread and clock members, and append while under the
 * size cap. installRecordingStatusTrace feeds the core JSON helpers' reads and writes of the
 * status file into that trace.
 */
#include "app/recording/recording_status.h"

#include <optional>

#include "app/core/json_files.h"
#include "app/recording/naming/date_time.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/strings.h"

namespace tovask {

void writeRecordingStatus(RecordingStatusContext& context, std::string_view state, std::string_view detail,
                          int32_t segments, uint64_t remainingMs) {
    // Any exception here is swallowed, so the status file is still written.
    try {
        if (context.lastState != state) {
            traceRecordingStatusEvent(context.statusPath, "recording_phase", state, segments);
            context.lastState = state;
        }
    } catch (const std::exception&) {
    }
    std::string currentFile;
    std::string namingJournal;
    std::string inventoryFile;
    // Without a journal the three paths stay empty, and the current file falls back to the
    // context's own.
    if (context.journal) {
        currentFile = platform::pathToUtf8(context.journal->currentFile());
        namingJournal = platform::pathToUtf8(context.journal->path());
        inventoryFile = platform::pathToUtf8(context.journal->inventoryFile());
    }
    if (currentFile.empty()) currentFile = platform::pathToUtf8(context.currentFile);
    // remainingSeconds rounds up, e.g. 1500 ms shows 2 and 1 ms shows 1, and is 0 outside
    // "recording"; a negative segment count shows as 0.
    const nlohmann::json status = {
        {"completedFiles", context.completedFiles},
        {"creationTime", platform::currentProcessCreationTime()},
        {"currentFile", currentFile},
        {"detail", detail},
        {"inventoryFile", inventoryFile},
        {"materialWarning", context.materialWarning},
        {"namingJournal", namingJournal},
        {"pid", platform::currentProcessId()},
        {"remainingSeconds", state == "recording" ? (remainingMs + 999) / 1000 : 0},
        {"segments", segments < 0 ? 0 : segments},
        {"state", state},
    };
    writeJsonFile(context.statusPath, status);
}

// Compares only the file name, so a status file in any folder qualifies; a conversion error counts
// as no match.
bool isRecordingStatusTarget(const std::filesystem::path& path) noexcept {
    try {
        return platform::pathToUtf8(path.filename()) == kRecordingStatusFileName;
    } catch (...) {
        return false;
    }
}

void appendRecordingDiagnostic(const std::filesystem::path& target, nlohmann::json record) noexcept {
    // Restores the thread's last system error when it goes out of scope, so tracing from inside
    // the file helpers does not change the error they report.
    const platform::LastErrorPreserver keepLastError;
    try {
        if (!isRecordingStatusTarget(target)) return;
        const int64_t nowMs = platform::wallClockMs();
        // Wall-clock milliseconds formatted as UTC with a trailing Z; the tick and performance
        // counters are written as decimal strings.
        record["at_utc"] = materials::DateTime::fromUnixMs(nowMs, 0).format("yyyy-MM-ddTHH:mm:ss.zzz") + "Z";
        record["pid"] = platform::currentProcessId();
        record["tid"] = platform::currentThreadId();
        record["tick_ms"] = std::to_string(platform::tickCountMs());
        record["clock_ticks"] = std::to_string(platform::performanceCounter());
        record["clock_frequency"] = std::to_string(platform::performanceFrequency());
        record["target_name"] = kRecordingStatusFileName;
        // Compact dump with invalid UTF-8 replaced rather than thrown, so each record stays one
        // line.
        const std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

        // The window and the supervisor append to one file: each line goes out as
        // one append-only write, so neither overwrites the other's lines.
        platform::AppendFile file = platform::AppendFile::open(target.parent_path() / kRecordingDiagnosticFileName);
        // Appends only when the size is known and under the cap, the line is at most 4096 bytes,
        // and the sum stays within 8388608; e.g. at 8388000 bytes a 700-byte line is dropped.
        const std::optional<uint64_t> size = file.size();
        if (size && *size < kRecordingDiagnosticLimit && line.size() <= kRecordingDiagnosticLineLimit &&
            *size + line.size() <= kRecordingDiagnosticLimit) {
            file.append(line);
        }
    } catch (...) {
    }
}

void traceRecordingStatusEvent(const std::filesystem::path& target, std::string_view event, std::string_view phase,
                               int32_t segments) noexcept {
    try {
        if (!isRecordingStatusTarget(target)) return;
        appendRecordingDiagnostic(target, {{"event", event}, {"phase", phase}, {"segments", segments}});
    } catch (...) {
    }
}

// Installs process-wide hooks; each checks the path itself, so other files pass untraced.
void installRecordingStatusTrace() {
    FileTraceHooks hooks;
    hooks.readBegin = [](const std::filesystem::path& path) {
        traceRecordingStatusEvent(path, "status_read_begin", "", 0);
    };
    hooks.readEnd = [](const std::filesystem::path& path, bool failed) {
        traceRecordingStatusEvent(path, failed ? "status_read_exception" : "status_read_end", "", 0);
    };
    hooks.write = [](const std::filesystem::path& path, const FileWriteTrace& trace) {
        if (!isRecordingStatusTarget(path)) return;
        nlohmann::json record = {{"event", trace.event}, {"byte_count", trace.byteCount}};
        if (trace.stage) record["write_stage"] = *trace.stage;
        // Error members are added only when the write reported an I/O error code.
        if (trace.ioErrorCode) {
            record["io_error_code"] = *trace.ioErrorCode;
            record["io_error_text"] = trace.ioErrorText.value_or(std::string());
            record["observed_os_error"] = trace.observedSystemError;
        }
        appendRecordingDiagnostic(path, std::move(record));
    };
    setFileTraceHooks(std::move(hooks));
}

}  // namespace tovask
