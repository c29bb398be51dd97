/*
 * Keeps the naming journal of one session. The constructor checks readiness and prepares the
 * document in memory. registerClip appends each new segment with the identity of its file and
 * saves the journal. finalizeClip settles the last open clip through renameRecordedClip and
 * writeMaterialInventory, then saves again. Only one clip may be open at a time, and each failure
 * in either method becomes m_lastWarning instead of an exception.
 */
#include "app/recording/naming_journal.h"

#include <mutex>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "app/recording/material_inventory.h"
#include "app/recording/naming/naming_validation.h"
#include "app/recording/recorded_clip_rename.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/guid.h"
#include "platform/strings.h"

namespace tovask::materials {
namespace {

constexpr std::string_view kPreviousOpenText = "上一段尚未确认保存，未处理新的文件";
constexpr std::string_view kInvalidPathText = "录像路径无效，已保留原名";
constexpr std::string_view kUnreadableFileText = "无法读取录像文件身份，已保留原名";
constexpr std::string_view kJournalNotSavedText = "无法保存素材对应记录，已保留原名";
constexpr std::string_view kFinalizeFailedText = "素材命名未完成，已保留录像，请检查保存目录。";
constexpr std::string_view kNoInventoryText = "录像已保留，素材清单暂未写入，可稍后重试恢复。";
constexpr std::string_view kJournalAfterListText = "录像和清单已保存，对应记录可稍后重试恢复。";
constexpr std::string_view kListInJournalFolderText = "素材清单未写入录像目录，已保存在扩展数据目录。";

std::mutex hookMutex;
std::function<void(std::string_view)>& stepHook() {
    // Function-local static, so the hook exists on first use and starts empty.
    static std::function<void(std::string_view)> hook;
    return hook;
}

[[noreturn]] void fail(std::string_view text) {
    throw std::runtime_error(std::string(text));
}

bool isOpenState(const nlohmann::json& clip) {
    const auto state = clip.find("state");
    // Only the text states "recording" and "pending" are open; any other or missing state counts
    // as settled.
    return state != clip.end() && state->is_string() && (*state == "recording" || *state == "pending");
}

}  // namespace

ClipIdentity readClipIdentity(const platform::FileHandle& handle) {
    const auto info = handle.information();
    if (!info || info->directory || info->reparsePoint) fail(kIdentityUnknownText);
    // The 64-bit file index and creation time are split into high and low 32-bit halves, so each
    // member is an unsigned 32-bit JSON number.
    return {{"volume", info->volumeSerial},
            {"high", static_cast<uint32_t>(info->fileIndex >> 32)},
            {"low", static_cast<uint32_t>(info->fileIndex)},
            {"createdHigh", static_cast<uint32_t>(info->creationTime >> 32)},
            {"createdLow", static_cast<uint32_t>(info->creationTime)}};
}

bool writeNamingJournal(const std::filesystem::path& path, const nlohmann::json& document) {
    // error_handler_t::strict makes text that is not valid UTF-8 throw instead of being replaced
    // or dropped in the saved bytes.
    const std::string bytes = document.dump(2, ' ', false, nlohmann::json::error_handler_t::strict);
    return saveJournalBytes(path, bytes);
}

bool saveJournalBytes(const std::filesystem::path& path, std::string_view bytes) {
    try {
        // Any std::exception from the replacement becomes false; other exceptions pass through.
        platform::replaceFileContents(path, bytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string newLowerUuid() {
    const std::string braced = platform::guidToString(platform::newGuid());
    // Keeps the 36 characters after the opening brace and lower-cases them.
    return platform::asciiLower(braced.substr(1, 36));
}

std::string genericPathText(const std::filesystem::path& path) {
    std::filesystem::path absolute = std::filesystem::absolute(path).lexically_normal();
    // lexically_normal keeps a trailing separator as an empty file name; dropping it makes
    // "D:/rec/" and "D:/rec" give the same text, while a root such as "D:/" has no relative path
    // and stays whole.
    if (absolute.has_relative_path() && absolute.filename().empty()) absolute = absolute.parent_path();
    std::string text = platform::pathToUtf8(absolute);
#ifdef _WIN32
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
#endif
    return text;
}

std::filesystem::path absoluteFolder(const std::filesystem::path& path) {
    return std::filesystem::absolute(path).lexically_normal().parent_path();
}

bool sameFolderIgnoringCase(const std::filesystem::path& a, const std::filesystem::path& b) {
    // Case is ignored only for ASCII letters, after both sides are made absolute and normalised.
    return platform::equalsIgnoreAsciiCase(genericPathText(a), genericPathText(b));
}

bool pathThroughLink(const std::filesystem::path& path) {
    std::filesystem::path walk;
    for (const auto& part : std::filesystem::absolute(path).lexically_normal()) {
        walk /= part;
        // Root-only prefixes such as "C:" or "/" have no relative path and are not tested; every
        // longer prefix is, so a link at any depth is found.
        if (walk.has_relative_path() && platform::isLinkOrReparsePoint(walk)) return true;
    }
    return false;
}

void setNamingStepHookForTesting(std::function<void(std::string_view step)> hook) {
    std::lock_guard lock(hookMutex);
    stepHook() = std::move(hook);
}

void namingStep(std::string_view step) {
    // The hook is copied under the lock and called outside it, so a hook may replace itself
    // without deadlocking on this non-recursive mutex.
    std::function<void(std::string_view)> hook;
    {
        std::lock_guard lock(hookMutex);
        hook = stepHook();
    }
    if (hook) hook(step);
}

NamingJournal::NamingJournal(NamingConfig config, std::filesystem::path folder)
    : m_config(std::move(config)), m_folder(std::move(folder)) {
    // A rule that is not ready throws before anything is built; a disabled rule leaves the
    // document null and the path empty, and registerClip and finalizeClip then do nothing.
    const std::string readiness = namingReadinessError(m_config);
    if (!readiness.empty()) throw std::runtime_error(readiness);
    if (!namingEnabled(m_config)) return;
    const std::string sessionId = newLowerUuid();
    // The session id names the journal file and is also stored inside it.
    m_path = m_folder / (sessionId + ".json");
    m_document = {{"version", 1}, {"sessionId", sessionId}, {"config", m_config}, {"clips", nlohmann::json::array()}};
}

std::string NamingJournal::registerClip(const std::filesystem::path& file, int segment, const DateTime& start,
                                        uint64_t tickMs) {
    // Set even while naming is off, so currentFile names the latest segment either way.
    m_currentFile = file;
    if (m_document.is_null()) return {};
    try {
        // A clip still open means the previous segment was not settled, so the new file is left
        // alone.
        if (hasOpenClip()) fail(kPreviousOpenText);
        if (!file.is_absolute()) fail(kInvalidPathText);
        platform::FileHandle handle;
        try {
            // Read-attributes access with full sharing lets the identity be read while the
            // recorder still has the file open.
            handle = platform::FileHandle::openExisting(file, platform::FileAccess::ReadAttributes,
                                                        platform::FileSharing::ReadWriteDelete);
        } catch (const std::exception&) {
            fail(kUnreadableFileText);
        }
        std::error_code error;
        std::filesystem::create_directories(m_folder, error);
        if (error) fail(kJournalNotSavedText);
        // Session start and name come from the first registered clip only; with label "A" and a
        // start of 09:05:07 the name is "A090507".
        if (!m_document.contains("sessionStart")) {
            m_document["sessionStart"] = start.isoText();
            m_document["sessionName"] = m_config.value("sessionLabel", std::string()) + start.format("HHmmss");
        }
        // The user may change Webcast Mate's record folder between segments; the
        // recovery, which runs elevated, renames only inside the folders listed here.
        auto& folders = m_document["recordFolders"];
        if (!folders.is_array()) folders = nlohmann::json::array();
        const std::filesystem::path folder = absoluteFolder(file);
        bool listed = false;
        // Folders are compared without ASCII case after normalising, so "D:/Rec" and "d:/rec/" are
        // listed once.
        for (const auto& known : folders)
            listed = listed || sameFolderIgnoringCase(platform::pathFromUtf8(known.get<std::string>()), folder);
        if (!listed) folders.push_back(genericPathText(folder));
        nlohmann::json clip = {{"clipId", newLowerUuid()},
                               {"segment", segment},
                               {"start", start.isoText()},
                               {"original", platform::pathToUtf8(file)},
                               {"identity", readClipIdentity(handle)},
                               {"state", "recording"},
                               {"postProcessingStatus", "unprocessed"}};
        auto& clips = m_document["clips"];
        clips.push_back(std::move(clip));
        // finalizeClip measures the observed duration from this tick.
        m_clipStartTickMs = tickMs;
        bool saved = false;
        try {
            saved = writeNamingJournal(m_path, m_document);
        } catch (...) {
            // The failed clip is removed on every failure path, so it does not stay open and block
            // the next segment.
            clips.erase(clips.size() - 1);
            throw;
        }
        if (!saved) {
            clips.erase(clips.size() - 1);
            fail(kJournalNotSavedText);
        }
        namingStep("registered");
    } catch (const std::exception& error) {
        // The warning persists across calls, so a later successful registration still returns an
        // earlier warning.
        m_lastWarning = error.what();
    }
    return m_lastWarning;
}

bool NamingJournal::hasOpenClip() const {
    if (!m_document.is_object()) return false;
    const auto clips = m_document.find("clips");
    if (clips == m_document.end() || !clips->is_array() || clips->empty()) return false;
    return isOpenState(clips->back());
}

bool NamingJournal::finalizeClip(const DateTime& now, uint64_t tickMs) {
    if (!hasOpenClip()) return true;
    try {
        auto& clips = m_document["clips"];
        const std::size_t index = clips.size() - 1;
        auto& clip = clips[index];
        // The end is set only on the first attempt; a retry after a failed rename keeps the first
        // end and duration.
        if (!clip.contains("end")) {
            clip["end"] = now.isoText();
            // A tick count below the start gives 0 instead of wrapping around.
            clip["observedDurationMs"] = tickMs >= m_clipStartTickMs ? tickMs - m_clipStartTickMs : 0;
        }
        // Set before renaming and cleared only after the material list has been written.
        m_document["inventoryPending"] = true;
        // False leaves the clip open for another call.
        if (!renameRecordedClip(m_document, index, m_path, m_lastWarning)) return false;
        const auto& settled = m_document["clips"][index];
        // The clip's final name when it has one, else its original path.
        m_currentFile = platform::pathFromUtf8(settled.contains("final") ? settled["final"].get<std::string>()
                                                                         : settled["original"].get<std::string>());
        m_inventoryFile = writeMaterialInventory(m_path, m_document);
        // An empty path means no list was written; the call still succeeds, and inventoryPending
        // stays true in memory.
        if (m_inventoryFile.empty()) {
            m_lastWarning = kNoInventoryText;
            return true;
        }
        namingStep("inventory-written");
        m_document["inventoryPending"] = false;
        // A failed save only warns, since the file and the list are already written.
        if (!writeNamingJournal(m_path, m_document)) m_lastWarning = kJournalAfterListText;
        // A list that fell back to the journal folder replaces any earlier warning.
        if (sameFolderIgnoringCase(absoluteFolder(m_inventoryFile), m_folder)) m_lastWarning = kListInJournalFolderText;
        return true;
    } catch (const std::exception&) {
        // Any exception, including the JSON library's, leaves the clip for another try.
        m_lastWarning = kFinalizeFailedText;
        return false;
    }
}

}  // namespace tovask::materials
