/*
 * Finds the single root process of the target program in the caller's log-on session, reads the
 * account nickname from that program's JSON store file, and folds both into the window's account
 * state. A background reading calls readAccountObservation, which observes the process and reads
 * the store only for a usable process whose key is not already held. mergeAccountObservation then
 * resets the state whenever the process key changes, and it accepts a nickname only when the
 * store's write time is not earlier than the process's creation time. Problems are reported to the
 * user as fixed texts.
 */
#include "app/recording/naming/account_observation.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "app/recording/naming/name_rule.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/process_session.h"
#include "platform/strings.h"

namespace tovask::materials {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSnapshotFailedText = "暂时无法确认 Webcast Mate 状态";
constexpr std::string_view kSeveralText = "发现多个 Webcast Mate，无法确认账号名称";
constexpr std::string_view kStartUnknownText = "暂时无法确认 Webcast Mate 启动状态";
constexpr std::string_view kFolderUnknownText = "暂时无法读取账号名称，请稍后重试。";
constexpr std::string_view kWaitLoginText = "等待 Webcast Mate 登录并更新账号名称。";
constexpr std::string_view kOpenFailedText = "暂时无法读取账号信息，请稍后重试。";
constexpr std::string_view kChangingText = "账号信息正在更新，请稍后重试。";
constexpr std::string_view kUnusableText = "账号信息暂不可用，请稍后重试或重新登录 Webcast Mate。";
constexpr std::string_view kNoNicknameText = "未读取到账号名称，请确认 Webcast Mate 已登录。";
constexpr std::string_view kBadNicknameText = "账号名称含有文件名不支持的字符，请检查 Webcast Mate 的账号名称。";
constexpr std::string_view kWaitReadText = "等待 Webcast Mate 读取账号名称";
constexpr std::string_view kWaitUpdateText = "等待 Webcast Mate 更新账号名称";
constexpr std::string_view kAcceptedText = "本次 Webcast Mate 账号名称已自动读取";

// Store files larger than this (1 MiB) are refused; the read buffer is one byte larger so that
// growth past the limit during the read is noticed.
constexpr uintmax_t kMaxStoreBytes = 1048576;
// Milliseconds from the FILETIME epoch, 1601-01-01 UTC, to the Unix epoch.
constexpr int64_t kFileTimeToUnixMs = 11644473600000;

// Both executable names are compared without regard to ASCII case; helper processes with the same
// image pass here too and are sorted out later by parentage.
bool isWebcastMateImage(std::string_view imageName) {
    return platform::equalsIgnoreAsciiCase(imageName, "Webcast Mate.exe") ||
           platform::equalsIgnoreAsciiCase(imageName, "webcast_mate.exe");
}

// Size and write time of the store, taken before and after the read to detect a concurrent
// rewrite.
struct StoreLook {
    uintmax_t size = 0;
    fs::file_time_type modified;
};

// The path itself, never what a link points to: a plain file or nothing.
std::optional<StoreLook> lookAt(const fs::path& path) {
    // symlink_status looks at a link itself, so a link to a regular file is refused rather than
    // followed; the platform check additionally refuses reparse points.
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (ec || !fs::is_regular_file(status) || platform::isLinkOrReparsePoint(path)) return std::nullopt;
    StoreLook look;
    look.size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    look.modified = fs::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return look;
}

// Floored to whole milliseconds so it compares directly with process start times, which are also
// whole milliseconds.
UtcTime toUtc(fs::file_time_type time) {
    return std::chrono::floor<std::chrono::milliseconds>(std::chrono::file_clock::to_sys(time));
}

// Nickname and update time stay empty, so mergeAccountObservation shows the text and accepts
// nothing.
WebcastMateAccountReading failure(std::string_view text) {
    return {std::string(), std::string(text), std::nullopt};
}

// Each level must exist with the expected JSON type; any mismatch gives an empty name, which the
// caller reports as no nickname.
std::string nicknameOf(const nlohmann::json& document) {
    const auto store = document.find("userStore");
    if (store == document.end() || !store->is_object()) return {};
    const auto info = store->find("userInfo");
    if (info == store->end() || !info->is_object()) return {};
    const auto nickname = info->find("nickname");
    if (nickname == info->end() || !nickname->is_string()) return {};
    return nickname->get<std::string>();
}

}  // namespace

ProcessLookup systemProcessLookup() {
    return {
        [] { return platform::listProcesses(); },
        [](uint32_t pid) { return platform::processSessionId(pid); },
        [] { return platform::currentProcessId(); },
        [](uint32_t pid) { return platform::processCreationTime(pid); },
    };
}

WebcastMateProcessObservation observeWebcastMateProcess() {
    return observeWebcastMateProcess(systemProcessLookup());
}

WebcastMateProcessObservation observeWebcastMateProcess(const ProcessLookup& lookup) {
    WebcastMateProcessObservation result;
    try {
        // Any exception from the lookup functions, including a failed snapshot, lands in the catch
        // below and yields the snapshot-failure text with an empty key.
        const auto processes = lookup.snapshot();
        const auto ownSession = lookup.sessionOf(lookup.currentProcessId());
        // Without the caller's own session no process can be matched against it, so this is
        // reported as a failure rather than as no process.
        if (!ownSession) {
            result.error = kSnapshotFailedText;
            return result;
        }
        std::vector<platform::ProcessEntry> kept;
        for (const auto& entry : processes) {
            if (!isWebcastMateImage(entry.imageName)) continue;
            const auto session = lookup.sessionOf(entry.pid);
            // Processes whose session cannot be read are dropped.
            if (session && *session == *ownSession) kept.push_back(entry);
        }
        // Webcast Mate's helpers carry the same image name and have a kept parent.
        std::unordered_set<uint32_t> keptIds;
        for (const auto& entry : kept) keptIds.insert(entry.pid);
        std::vector<uint32_t> roots;
        for (const auto& entry : kept) {
            // Example: main instance 100 with parent 50, helpers 101 and 102 with parent 100; only
            // 100 has a parent outside the kept set, so it is the single root. Two separately
            // started instances give two roots.
            if (!keptIds.contains(entry.parentPid)) roots.push_back(entry.pid);
        }
        // No instance running: empty key and no error.
        if (roots.empty()) return result;
        if (roots.size() > 1) {
            result.error = kSeveralText;
            return result;
        }
        const uint64_t created = lookup.creationTime(roots.front());
        if (created == 0) {
            result.error = kStartUnknownText;
            return result;
        }
        // Pairing the pid with the creation time keeps keys distinct when a later instance reuses
        // a pid.
        result.key = std::to_string(roots.front()) + ":" + std::to_string(created);
        // FILETIME counts 100 ns units since 1601: dividing by 10000 gives milliseconds, and
        // subtracting the epoch gap gives Unix time, so 116444736000000000 becomes 0, that is
        // 1970-01-01.
        result.startedAt =
            UtcTime(std::chrono::milliseconds(static_cast<int64_t>(created / 10000) - kFileTimeToUnixMs));
        return result;
    } catch (...) {
        return {std::string(), std::string(kSnapshotFailedText), std::nullopt};
    }
}

fs::path webcastMateAccountStorePath() {
    return platform::knownFolder(platform::KnownFolder::RoamingAppData) / "webcast_mate" / "WBStore" / "userStore.json";
}

WebcastMateAccountReading readWebcastMateAccount() {
    fs::path path;
    try {
        // The known-folder lookup may throw; that is turned into a user text.
        path = webcastMateAccountStorePath();
    } catch (...) {
        return failure(kFolderUnknownText);
    }
    return readAccountStoreFile(path);
}

WebcastMateAccountReading readAccountStoreFile(const fs::path& path) {
    const auto before = lookAt(path);
    // A missing, linked, empty or oversized store is treated as not yet written by a login.
    if (!before || before->size < 1 || before->size > kMaxStoreBytes) return failure(kWaitLoginText);

    std::ifstream in(path, std::ios::binary);
    if (!in) return failure(kOpenFailedText);
    // Reads at most one byte past the limit; gcount then trims the buffer to what was actually
    // read.
    std::string bytes(static_cast<size_t>(kMaxStoreBytes + 1), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    in.close();

    // Webcast Mate may be rewriting the file: it must look the same after the read.
    const auto after = lookAt(path);
    // Accepted only when the byte count matches the size seen before, and size and write time are
    // unchanged afterwards; otherwise the bytes may mix old and new content.
    if (bytes.size() > kMaxStoreBytes || !after || bytes.size() != before->size || after->size != before->size ||
        after->modified != before->modified) {
        return failure(kChangingText);
    }

    // With exceptions off, malformed JSON yields a discarded value instead of throwing.
    const auto document = nlohmann::json::parse(bytes, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return failure(kUnusableText);
    std::string nickname = nicknameOf(document);
    if (nickname.empty()) return failure(kNoNicknameText);
    // The nickname must pass the same single-name rules that apply to file name parts.
    if (!validateSingleName(nickname).empty()) return failure(kBadNicknameText);
    // The update time is the write time seen after the read, later compared with the process
    // start.
    return {std::move(nickname), std::string(), toUtc(after->modified)};
}

AccountObservation readAccountObservation(std::string_view heldProcessKey) {
    return readAccountObservation(heldProcessKey, systemProcessLookup());
}

AccountObservation readAccountObservation(std::string_view heldProcessKey, const ProcessLookup& lookup) {
    AccountObservation observation;
    observation.process = observeWebcastMateProcess(lookup);
    const auto& process = observation.process;
    // The store is read only for a usable process whose key differs from the held one, so a name
    // already held for this instance is not read again.
    if (!process.key.empty() && process.error.empty() && process.key != heldProcessKey) {
        observation.account = readWebcastMateAccount();
    }
    return observation;
}

void mergeAccountObservation(AutomaticAccountState& state, const AccountObservation& observation) {
    const auto& process = observation.process;
    const bool usable = !process.key.empty() && process.error.empty();
    // A missing, failed or different process discards the held name; processKey may become empty
    // here.
    if (!usable || state.processKey != process.key) {
        state.processKey = process.key;
        state.accountName.clear();
        state.status = process.error.empty() ? std::string(kWaitReadText) : process.error;
    }
    // Stops when no process is usable, a name is already held for this key, or the store was not
    // read.
    if (!usable || !state.accountName.empty() || !observation.account) return;

    const auto& reading = *observation.account;
    // Fresh only when the store was written at or after the process start: with a start at
    // 10:00:00.000 and a store write at 09:58, the name comes from an earlier login and is not
    // taken.
    const bool fresh = process.startedAt && reading.updatedAt && *reading.updatedAt >= *process.startedAt;
    if (reading.error.empty() && !reading.nickname.empty() && validateSingleName(reading.nickname).empty() && fresh) {
        state.accountName = reading.nickname;
        state.status = kAcceptedText;
    } else {
        // A rejected reading leaves the name empty, so the next observation for the same key reads
        // the store again.
        state.status = reading.error.empty() ? std::string(kWaitUpdateText) : reading.error;
    }
}

}  // namespace tovask::materials
