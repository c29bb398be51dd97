#pragma once

// JSON files of the program: UTF-8, two-space indentation, non-ASCII written
// as is, keys in ascending order, one final line feed, always replaced whole.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tovask {

// Throws std::runtime_error("Could not read JSON file: <path>") when the file
// cannot be opened, and the JSON library's parse error for broken JSON.
nlohmann::json readJsonFile(const std::filesystem::path& path);
// The tolerant reader of status files: no value when the file is missing or
// anything fails. Never throws.
std::optional<nlohmann::json> tryReadJsonFile(const std::filesystem::path& path);
// The exact text writeJsonFile writes. A string that is not valid UTF-8 throws
// the JSON library's type error.
std::string serializeJson(const nlohmann::json& value);
void writeJsonFile(const std::filesystem::path& path, const nlohmann::json& value);
// Replaces the whole file or leaves the old content untouched. Creates the
// parent folder first (its failure propagates as std::filesystem_error).
// Any failure of the write itself throws
// std::runtime_error("无法完整保存文件，请检查目录权限和可用空间").
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

extern const char* const kStorageFailedText;

// Observers of the file helpers. The recording side installs them to trace the
// reads and writes of its status file; the core only calls them. Every call
// is guarded: an observer that throws is ignored.
struct FileWriteTrace {
    std::string_view event;  // "status_write_begin", "status_write_end", "status_write_failed"
    std::size_t byteCount = 0;
    std::optional<std::string_view> stage;  // "open_temporary", "write_temporary", "commit_replace"
    // The failed write's own error number and text (only with a stage).
    std::optional<uint32_t> ioErrorCode;
    std::optional<std::string> ioErrorText;
    uint32_t observedSystemError = 0;  // the thread's last system error at the failure
};

struct FileTraceHooks {
    // A readJsonFile begins.
    std::function<void(const std::filesystem::path&)> readBegin;
    // The read ended; `failed` when it ends by an exception.
    std::function<void(const std::filesystem::path&, bool failed)> readEnd;
    std::function<void(const std::filesystem::path&, const FileWriteTrace&)> write;
};

// Replaces the installed hooks (thread-safe); empty members are skipped.
void setFileTraceHooks(FileTraceHooks hooks);

}  // namespace tovask
