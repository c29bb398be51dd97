/*
 * Scans a journal folder for naming journals left by earlier recording runs and finishes them,
 * newest first. A journal is used only if it meets all of these conditions: it is a plain .json
 * file of at most 8 MiB, it has version 1, it is named after its session id, its naming config is
 * ready, and it passes journalPathObjection. Its open clips then go to renameRecordedClip. The
 * material inventory is rewritten when a clip was touched or the journal still marks it pending,
 * and the flag is cleared only after that write succeeds. A failing journal only sets the warning
 * text, and the loop goes on.
 */
#include "app/recording/naming_recovery.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "app/core/json_files.h"
#include "app/recording/material_inventory.h"
#include "app/recording/naming/name_rule.h"
#include "app/recording/naming/naming_validation.h"
#include "app/recording/naming_journal.h"
#include "app/recording/recorded_clip_rename.h"
#include "platform/files.h"
#include "platform/strings.h"

namespace tovask::materials {
namespace {

constexpr std::string_view kUnreadableJournalText = "有素材对应记录无法读取，未改动其录像。";
constexpr std::string_view kStillOpenText = "有录像尚未完成命名，原文件已保留，请关闭占用程序后重试。";
constexpr std::string_view kInventoryFailedText = "素材清单更新失败，原录像已保留。";
// Journals larger than this many bytes (8 MiB) are skipped without being parsed.
constexpr std::uintmax_t kJournalSizeLimit = 8388608;

// One candidate journal with its last write time, kept only to order the walk.
struct JournalFile {
    std::filesystem::path path;
    std::filesystem::file_time_type modified;
};

// Lists the .json regular files directly in the folder, skipping links. An unreadable folder gives
// an empty list, and an iteration error ends the list with what was found so far.
std::vector<JournalFile> journalFiles(const std::filesystem::path& folder) {
    std::vector<JournalFile> files;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) return files;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error) break;
        // Only plain files: a link could lead the elevated recovery anywhere.
        std::error_code statusError;
        if (!it->is_regular_file(statusError) || it->is_symlink(statusError)) continue;
        if (it->path().extension() != ".json") continue;
        files.push_back({it->path(), it->last_write_time(statusError)});
    }
    // Descending by modification time, so the newest journal is recovered first; stable_sort keeps
    // the directory's order among equal times.
    std::stable_sort(files.begin(), files.end(),
                     [](const JournalFile& a, const JournalFile& b) { return a.modified > b.modified; });
    return files;
}

// Checks one optional path member of a clip. Absent is fine; otherwise it must be absolute text
// with no . or .. parts, lie directly in clipFolder ignoring case, not be a link or reparse point,
// and, with validateName, have a name the rule accepts. Returns the first objection, or empty.
std::string pathObjection(const nlohmann::json& clip, const char* member, const std::filesystem::path& clipFolder,
                          bool validateName) {
    const auto found = clip.find(member);
    if (found == clip.end()) return {};
    if (!found->is_string()) return std::string(member) + " is not a text";
    const std::filesystem::path path = platform::pathFromUtf8(found->get<std::string>());
    if (!path.is_absolute()) return std::string(member) + " is not absolute";
    // relative_path drops the root, so only folder and file parts are checked; e.g.
    // C:/rec/../x.mp4 is refused at its .. part before any folder comparison.
    for (const auto& part : path.relative_path()) {
        if (part == "." || part == "..") return std::string(member) + " climbs through folders";
    }
    if (!sameFolderIgnoringCase(absoluteFolder(path), clipFolder))
        return std::string(member) + " lies outside its clip's record folder";
    if (platform::isLinkOrReparsePoint(path)) return std::string(member) + " is a link";
    if (validateName && !validateMaterialName(platform::pathToUtf8(path.filename()), false).empty())
        return std::string(member) + " breaks the name rule";
    return {};
}

// Journals list every folder their session recorded into; those of older
// versions name their single folder.
std::vector<std::filesystem::path> recordFolders(const nlohmann::json& journal) {
    std::vector<std::filesystem::path> folders;
    const auto list = journal.find("recordFolders");
    if (list != journal.end()) {
        // A present but malformed list, or any non-text entry, yields no folders at all, which
        // journalPathObjection reports as "no record folder" instead of using a partial list.
        if (!list->is_array()) return {};
        for (const auto& folder : *list) {
            if (!folder.is_string()) return {};
            folders.push_back(platform::pathFromUtf8(folder.get<std::string>()));
        }
        return folders;
    }
    // Fallback for the single-folder member; a missing or non-text value also yields an empty
    // list.
    const auto single = journal.find("recordFolder");
    if (single != journal.end() && single->is_string())
        folders.push_back(platform::pathFromUtf8(single->get<std::string>()));
    return folders;
}

}  // namespace

// A journal whose clips array is empty is accepted without checking folders; at("clips") throws
// when the member is missing, which recoverUnfinishedNaming catches.
std::string journalPathObjection(const nlohmann::json& journal) {
    const auto& clips = journal.at("clips");
    if (clips.empty()) return {};
    const std::vector<std::filesystem::path> folders = recordFolders(journal);
    if (folders.empty()) return "no record folder";
    for (const auto& folder : folders) {
        if (!folder.is_absolute()) return "record folder is not absolute";
        // One relative or linked folder refuses the whole journal, even if no clip uses it.
        if (pathThroughLink(folder)) return "record folder lies behind a link";
    }
    for (const auto& clip : clips) {
        if (!clip.is_object() || !clip.contains("original")) return "clip without original";
        // A clip is renamed only within the folder it was recorded into.
        const auto original = clip.find("original");
        if (!original->is_string()) return "original is not a text";
        const std::filesystem::path clipFolder = absoluteFolder(platform::pathFromUtf8(original->get<std::string>()));
        bool listed = false;
        // The original's folder must match at least one record folder; e.g. folders D:/rec and
        // E:/rec with original E:/Rec/a.mp4 match the second, since case is ignored.
        for (const auto& folder : folders) listed = listed || sameFolderIgnoringCase(folder, clipFolder);
        if (!listed) return "original lies outside the record folders";
        // Only target is held to the name rule, as it is the name a rename would create; original
        // and final need only stay in the original's folder.
        for (const auto& [member, validate] : {std::pair{"original", false}, {"target", true}, {"final", false}}) {
            std::string objection = pathObjection(clip, member, clipFolder, validate);
            if (!objection.empty()) return objection;
        }
    }
    return {};
}

// Returns the warning set last over all journals, or empty when none set one.
std::string recoverUnfinishedNaming(const std::filesystem::path& journalFolder) {
    std::string outcome;
    for (const auto& file : journalFiles(journalFolder)) {
        // A file that cannot be opened or sized, or is over the limit, is skipped silently,
        // without a warning.
        std::ifstream in(file.path, std::ios::binary);
        if (!in) continue;
        std::error_code sizeError;
        const auto size = std::filesystem::file_size(file.path, sizeError);
        if (sizeError || size > kJournalSizeLimit) continue;
        try {
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            in.close();
            // Parse errors throw and comments are refused; a parse error or a non-object both
            // reach the catch below as an unreadable journal.
            nlohmann::json journal = nlohmann::json::parse(bytes, nullptr, true, false);
            if (!journal.is_object()) throw std::runtime_error("not a journal");
            // Another version, a file name not equal to sessionId plus .json, or a config not
            // ready for naming skips the journal quietly; a missing member or wrong type throws
            // instead.
            if (requireJsonInteger<int64_t>(journal.at("version")) != 1) continue;
            const std::string sessionId = journal.at("sessionId").get<std::string>();
            if (platform::pathToUtf8(file.path.filename()) != sessionId + ".json") continue;
            if (!namingReadinessError(journal.at("config")).empty()) continue;
            if (!journal.at("clips").is_array()) continue;
            // Refused paths report the journal as unreadable, and none of its clips is touched.
            if (!journalPathObjection(journal).empty()) throw std::runtime_error("journal names foreign paths");

            bool touched = false;
            // Clips are reached by index because renameRecordedClip changes this same journal
            // object and saves it.
            const size_t count = journal["clips"].size();
            for (size_t index = 0; index < count; ++index) {
                const std::string state = journal["clips"][index].at("state").get<std::string>();
                // Only open clips are retried; renamed and kept-original clips stay as they are.
                if (state != "recording" && state != "pending") continue;
                touched = true;
                // A clip left for later replaces the warning with the still-open text, even over a
                // more specific one that renameRecordedClip has just set.
                if (!renameRecordedClip(journal, index, file.path, outcome)) outcome = kStillOpenText;
            }
            const auto pending = journal.find("inventoryPending");
            // A missing flag counts as pending, so journals without it get their inventory written
            // once.
            const bool inventoryPending = pending == journal.end() || *pending != false;
            if (!touched && !inventoryPending) continue;
            // An empty result counts as a failed write; the flag stays pending, so the next run
            // writes the inventory again.
            if (writeMaterialInventory(file.path, journal).empty()) {
                outcome = kInventoryFailedText;
                continue;
            }
            journal["inventoryPending"] = false;
            // The result of this save is not checked; if it fails, the flag is still pending on
            // disk and the next run only rewrites the inventory.
            writeNamingJournal(file.path, journal);
        } catch (const std::exception&) {
            // Any exception from reading, parsing, member access or the renames marks this journal
            // unreadable, and the walk continues with the next file.
            outcome = kUnreadableJournalText;
        }
    }
    return outcome;
}

}  // namespace tovask::materials
