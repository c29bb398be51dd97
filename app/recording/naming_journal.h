#pragma once

// The naming journal of one recording session: a JSON file per session in the
// folder "naming-sessions", written before and after every step that touches
// a recorded file, so that a run ending in the middle of a step leaves enough
// on disk to finish the naming later without renaming the wrong file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/recording/naming/date_time.h"
#include "app/recording/naming/naming_config.h"

namespace platform {
class FileHandle;
}

namespace tovask::materials {

// Five unsigned 32-bit numbers ("volume", "high", "low", "createdHigh",
// "createdLow") that identify a file across renames; equal JSON means the same file.
using ClipIdentity = nlohmann::json;

inline constexpr std::string_view kIdentityUnknownText = "无法确认录像文件身份，已保留原文件";

// Throws std::runtime_error(kIdentityUnknownText) when the information cannot
// be read or the handle is a folder or a link.
ClipIdentity readClipIdentity(const platform::FileHandle& handle);

// Pretty-printed, two-space indent, UTF-8 as is, no final line feed; saved
// through a save file. False when the bytes could not be saved; a text that is
// not valid UTF-8 throws the JSON library's error instead.
bool writeNamingJournal(const std::filesystem::path& path, const nlohmann::json& document);
// Replaces the file whole or not at all; the folder must exist.
bool saveJournalBytes(const std::filesystem::path& path, std::string_view bytes);

// A new random UUID, lower-case, with hyphens, without braces.
std::string newLowerUuid();
// Absolute, normalised, "/" as separator, UTF-8.
std::string genericPathText(const std::filesystem::path& path);
// The absolute folder of a path, for comparing folders without regard to case.
std::filesystem::path absoluteFolder(const std::filesystem::path& path);
bool sameFolderIgnoringCase(const std::filesystem::path& a, const std::filesystem::path& b);
// Some part of the absolute path, from the root down, is a link or reparse point.
bool pathThroughLink(const std::filesystem::path& path);

// Points of a naming step at which a crash must leave a recoverable journal.
// Tests set a hook to stop a process there; it is empty otherwise.
void setNamingStepHookForTesting(std::function<void(std::string_view step)> hook);
void namingStep(std::string_view step);

class NamingJournal {
public:
    // Throws std::runtime_error with the readiness text when the rule cannot
    // be used for a recording. Writes nothing to disk.
    NamingJournal(NamingConfig config, std::filesystem::path folder);

    // Registers a new segment's file; returns the last warning (empty when
    // there never was one). Errors become the warning; the clip is then not
    // in the journal and its file keeps Webcast Mate's name.
    std::string registerClip(const std::filesystem::path& file, int segment, const DateTime& start, uint64_t tickMs);
    // The last clip is "recording" or "pending".
    bool hasOpenClip() const;
    // Settles the last clip: end time, renaming, material list. False when it
    // must be tried again later (the file is still in use, or an error).
    bool finalizeClip(const DateTime& now, uint64_t tickMs);

    const NamingConfig& config() const { return m_config; }
    const nlohmann::json& document() const { return m_document; }
    const std::filesystem::path& folder() const { return m_folder; }
    const std::filesystem::path& path() const { return m_path; }
    const std::filesystem::path& currentFile() const { return m_currentFile; }
    const std::string& lastWarning() const { return m_lastWarning; }
    const std::filesystem::path& inventoryFile() const { return m_inventoryFile; }
    uint64_t clipStartTickMs() const { return m_clipStartTickMs; }

private:
    NamingConfig m_config;
    nlohmann::json m_document;  // null while custom naming is off
    std::filesystem::path m_folder;
    std::filesystem::path m_path;
    std::filesystem::path m_currentFile;
    std::string m_lastWarning;
    std::filesystem::path m_inventoryFile;
    uint64_t m_clipStartTickMs = 0;
};

}  // namespace tovask::materials
