/*
 * Renames one open clip of a naming journal to the name built from the session's config, the
 * clip's start and its segment, saving the journal at each step. The original is opened with
 * read-and-delete access and no sharing and checked against the clip's stored identity. That same
 * handle then renames it without replacing, with numbered names tried on clashes. Each candidate
 * is saved as target with state pending before its rename, so a later run that finds the original
 * missing can confirm the rename by the target's identity. When renaming cannot go on, the clip is
 * settled as kept-original with a warning.
 */
#include "app/recording/recorded_clip_rename.h"

#include <cstdio>
#include <stdexcept>

#include "app/core/json_files.h"
#include "app/recording/naming/date_time.h"
#include "app/recording/naming/name_rule.h"
#include "app/recording/naming_journal.h"
#include "platform/errors.h"
#include "platform/file_handle.h"
#include "platform/strings.h"

namespace tovask::materials {
namespace {

constexpr std::string_view kNoRenameRightText = "没有改名权限，录像已保留原名。";
constexpr std::string_view kRenamedUnsavedText = "录像已命名，清单更新失败，可稍后重试恢复。";
constexpr std::string_view kIdentityChangedText = "文件身份已变化，未重命名，请检查原录像。";
constexpr std::string_view kNameInvalidText = "文件名或路径过长/无效，录像已保留原名。";
constexpr std::string_view kJournalUnsavedText = "无法保存素材对应记录，录像已保留原名。";
constexpr std::string_view kTooManyClashesText = "同名文件过多，录像已保留原名。";
constexpr std::string_view kRenameFailedText = "重命名未完成，录像已保留原名。";
// Longest accepted path in UTF-16 units, folder and separator included.
constexpr size_t kPathLimit = 240;
// Highest numbered suffix tried; the loop stops after _9999.
constexpr int kLastAttempt = 9999;

using platform::FileAccess;
using platform::FileHandle;
using platform::FileSharing;

// Opens for reading without sharing; nullopt-like invalid handle when it cannot.
FileHandle tryOpenExclusiveForReading(const std::filesystem::path& path) {
    // Any failure gives a default handle, which callers test with valid().
    try {
        return FileHandle::openExisting(path, FileAccess::Read, FileSharing::None);
    } catch (const std::exception&) {
        return {};
    }
}

// Takes the file name from its last dot on, dot included; a name without a dot gives "." alone.
// E.g. clip.part.mp4 gives .mp4.
std::string extensionOf(const std::filesystem::path& original) {
    const std::string name = platform::pathToUtf8(original.filename());
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string(".") : name.substr(dot);
}

// Cuts extension.size() characters off the end of name and inserts _NN with at least two digits.
// E.g. name a.mp4 with extension .mp4 gives a_02.mp4 on attempt 2 and a_123.mp4 on attempt 123.
std::string candidateName(const std::string& name, const std::string& extension, int attempt) {
    if (attempt == 1) return name;
    char number[16];
    std::snprintf(number, sizeof number, "_%02d", attempt);
    return name.substr(0, name.size() - extension.size()) + number + extension;
}

// A path whose UTF-16 length cannot be measured counts as not fitting.
bool pathFits(const std::string& pathText) {
    const auto length = utf16Length(pathText);
    return length && *length <= kPathLimit;
}

// Settles the clip under its original name: final is set to the original path and the warning is
// stored with the clip.
void keepOriginal(nlohmann::json& clip, std::string_view warning) {
    clip["final"] = clip["original"];
    clip["state"] = "kept-original";
    clip["warning"] = warning;
}

}  // namespace

bool renameRecordedClip(nlohmann::json& journal, std::size_t index, const std::filesystem::path& journalPath,
                        std::string& warning) {
    nlohmann::json& clip = journal["clips"].at(index);
    const std::string state = clip["state"].get<std::string>();
    // Settled clips count as done and are not opened again.
    if (state == "renamed" || state == "kept-original") return true;

    const std::filesystem::path original = platform::pathFromUtf8(clip["original"].get<std::string>());
    FileHandle handle;
    try {
        // Delete access lets this handle do the rename later, and no sharing means no other
        // process can hold the file meanwhile.
        handle = FileHandle::openExisting(original, FileAccess::ReadDelete, FileSharing::None);
    } catch (const platform::SystemError& error) {
        // Access denied: if the file still opens exclusively for reading and has the registered
        // identity, it is kept under its original name; otherwise it is left for later.
        if (error.code() == platform::err::kAccessDenied) {
            const FileHandle readOnly = tryOpenExclusiveForReading(original);
            if (readOnly.valid() && readClipIdentity(readOnly) == clip["identity"]) {
                warning = kNoRenameRightText;
                keepOriginal(clip, warning);
                writeNamingJournal(journalPath, journal);
                return true;
            }
            return false;
        }
        // A missing original with a saved target means an earlier run may have renamed it before
        // saving. A target in the same folder with the registered identity is taken as final.
        if (error.code() == platform::err::kFileNotFound && clip.contains("target")) {
            const std::filesystem::path target = platform::pathFromUtf8(clip["target"].get<std::string>());
            if (!sameFolderIgnoringCase(absoluteFolder(target), absoluteFolder(original))) return false;
            const FileHandle found = tryOpenExclusiveForReading(target);
            if (!found.valid() || readClipIdentity(found) != clip["identity"]) return false;
            clip["final"] = clip["target"];
            clip["state"] = "renamed";
            if (!writeNamingJournal(journalPath, journal)) warning = kRenamedUnsavedText;
            return true;
        }
        // Any other open error leaves the clip open, without a warning, for a later run.
        return false;
    } catch (const std::exception&) {
        return false;
    }

    // A different file at the original path is never renamed; the clip stays open with a warning.
    if (readClipIdentity(handle) != clip["identity"]) {
        warning = kIdentityChangedText;
        return false;
    }

    const DateTime sessionStart = DateTime::parseIso(journal["sessionStart"].get<std::string>());
    const DateTime clipStart = DateTime::parseIso(clip["start"].get<std::string>());
    const std::string extension = extensionOf(original);
    const std::string name = buildMaterialFileName(journal["config"], sessionStart, clipStart,
                                                   requireJsonInteger<int>(clip["segment"]), extension);
    // Candidates join the generic text of the original's folder with '/', so target stays in the
    // folder journalPathObjection checks.
    const std::string folder = genericPathText(absoluteFolder(original));

    for (int attempt = 1; attempt <= kLastAttempt; ++attempt) {
        const std::string candidate = candidateName(name, extension, attempt);
        const std::string pathText = folder + "/" + candidate;
        // A too-long or rule-breaking candidate ends the loop at once with its warning.
        if (!pathFits(pathText) || !validateMaterialName(candidate, false).empty()) {
            warning = kNameInvalidText;
            break;
        }
        // The target is saved before the rename; if that save fails, the clip is kept under its
        // original name rather than renamed without a record.
        clip["target"] = pathText;
        clip["state"] = "pending";
        if (!writeNamingJournal(journalPath, journal)) {
            warning = kJournalUnsavedText;
            keepOriginal(clip, warning);
            return true;
        }
        namingStep("target-saved");
        try {
            handle.renameNoReplace(platform::pathFromUtf8(pathText));
        } catch (const platform::SystemError& error) {
            // An existing file at the candidate moves on to the next number; e.g. with a.mp4 and
            // a_02.mp4 taken, a_03.mp4 is tried. Other errors stop the attempts.
            if (error.code() == platform::err::kAlreadyExists || error.code() == platform::err::kFileExists) continue;
            warning = kRenameFailedText;
            break;
        } catch (const std::exception&) {
            warning = kRenameFailedText;
            break;
        }
        namingStep("renamed-on-disk");
        clip["final"] = pathText;
        clip["state"] = "renamed";
        // The rename is done on disk, so a failed save still settles the clip. The saved journal
        // still says pending with this target, which the missing-original branch confirms later.
        if (!writeNamingJournal(journalPath, journal)) warning = kRenamedUnsavedText;
        namingStep("renamed-saved");
        return true;
    }

    // Reached when all 9999 candidates clashed or the loop broke with its own warning; the
    // original name is kept either way.
    if (warning.empty()) warning = kTooManyClashesText;
    keepOriginal(clip, warning);
    writeNamingJournal(journalPath, journal);
    return true;
}

}  // namespace tovask::materials
