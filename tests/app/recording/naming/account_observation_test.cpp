/*
 * Checks how the Webcast Mate account name is obtained: read from its userStore.json, tied to the
 * one root Webcast Mate process in the caller's session, and merged into AutomaticAccountState.
 * FakeProcesses feeds the four ProcessLookup callbacks from its own tables, so process cases run
 * without real processes; the last test starts real copies under the image name. A name is kept
 * only for the process key, pid plus creation time, under which it was read, and only from a store
 * written no earlier than that process started.
 */
#include "app/recording/naming/account_observation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/support/child_guard.h"
#include "tests/support/test_env.h"

using namespace tovask::materials;
namespace fs = std::filesystem;
using std::chrono::milliseconds;

namespace {

// The tests compare these messages byte for byte, so any change to the texts returned by the code
// under test must be mirrored here.
const std::string kWaitLogin = "等待 Webcast Mate 登录并更新账号名称。";
const std::string kUnusable = "账号信息暂不可用，请稍后重试或重新登录 Webcast Mate。";
const std::string kNoNickname = "未读取到账号名称，请确认 Webcast Mate 已登录。";
const std::string kBadNickname = "账号名称含有文件名不支持的字符，请检查 Webcast Mate 的账号名称。";
const std::string kSeveral = "发现多个 Webcast Mate，无法确认账号名称";
const std::string kWaitRead = "等待 Webcast Mate 读取账号名称";
const std::string kWaitUpdate = "等待 Webcast Mate 更新账号名称";
const std::string kAccepted = "本次 Webcast Mate 账号名称已自动读取";

// Used as the store's modification time and, through fileTimeOf, as the base of every fake
// creation time.
constexpr int64_t kStartMs = 1790949682123;  // 2026-10-02 14:01:22.123 UTC

uint64_t fileTimeOf(int64_t unixMs) {
    // Converts Unix milliseconds to Windows FILETIME ticks: 11644473600000 ms separate 1601 from
    // 1970, and each millisecond holds 10000 ticks of 100 ns.
    return static_cast<uint64_t>(unixMs + 11644473600000) * 10000;
}

std::string storeWith(const std::string& nickname) {
    // The nickname sits at userStore.userInfo.nickname, the path the reader looks under.
    return nlohmann::json{{"userStore", {{"userInfo", {{"nickname", nickname}}}}}}.dump();
}

void setModified(const fs::path& path, int64_t unixMs) {
    // Sets an exact millisecond so that updatedAt can be compared with kStartMs.
    fs::last_write_time(path, std::chrono::file_clock::from_sys(UtcTime(milliseconds(unixMs))));
}

// A process list of our own making; the caller is pid 1 in session 1.
struct FakeProcesses {
    std::vector<platform::ProcessEntry> entries;
    std::map<uint32_t, uint32_t> sessions;
    std::map<uint32_t, uint64_t> created;
    bool snapshotFails = false;

    // Each pid gets creation time kStartMs plus pid ticks, so keys differ between pids and keyOf
    // can rebuild them.
    void add(uint32_t pid, uint32_t parent, const std::string& image, uint32_t session = 1) {
        entries.push_back({pid, parent, image});
        sessions[pid] = session;
        created[pid] = fileTimeOf(kStartMs) + pid;
    }

    // The callbacks give the snapshot, a pid's session, the caller's own session 1 and a creation
    // time. An unknown session gives nullopt and an unknown creation time gives 0. They capture
    // this, so the lookup must not outlive the object.
    ProcessLookup lookup() const {
        return {
            [this] {
                if (snapshotFails) throw std::runtime_error("no snapshot");
                return entries;
            },
            [this](uint32_t pid) -> std::optional<uint32_t> {
                if (pid == 1) return 1;
                const auto it = sessions.find(pid);
                return it == sessions.end() ? std::nullopt : std::optional<uint32_t>(it->second);
            },
            [] { return 1u; },
            [this](uint32_t pid) -> uint64_t {
                const auto it = created.find(pid);
                return it == created.end() ? 0 : it->second;
            },
        };
    }
};

std::string keyOf(uint32_t pid) {
    // For example, pid 100 gives "100:" followed by fileTimeOf(kStartMs) + 100.
    return std::to_string(pid) + ":" + std::to_string(fileTimeOf(kStartMs) + pid);
}

}  // namespace

TEST(AccountStore, ReadingsOfTheStoreFile) {
    testsupport::TempDir dir;
    struct Case {
        const char* what;
        std::string content;
        std::string nickname;
        std::string error;
    };
    // An empty file reads as not yet logged in, and unparsable or non-object JSON as unusable. A
    // missing, non-string or empty nickname reads as absent. A slash, the device name CON or 81
    // characters reads as unfit for file names.
    const std::vector<Case> cases = {
        {"plain", storeWith("Lin"), "Lin", ""},
        {"wide", storeWith("直播间😀"), "直播间😀", ""},
        {"empty file", "", "", kWaitLogin},
        {"not JSON", "{userStore", "", kUnusable},
        {"array", "[1]", "", kUnusable},
        {"no info", R"({"userStore": {}})", "", kNoNickname},
        {"store not object", R"({"userStore": "x"})", "", kNoNickname},
        {"number", R"({"userStore": {"userInfo": {"nickname": 5}}})", "", kNoNickname},
        {"empty nickname", storeWith(""), "", kNoNickname},
        {"slash", storeWith("a/b"), "", kBadNickname},
        {"device", storeWith("CON"), "", kBadNickname},
        {"too long", storeWith(std::string(81, 'n')), "", kBadNickname},
    };
    const fs::path path = dir.path() / "userStore.json";
    for (const auto& c : cases) {
        testsupport::writeFile(path, c.content);
        setModified(path, kStartMs);
        const auto reading = readAccountStoreFile(path);
        EXPECT_EQ(reading.nickname, c.nickname) << c.what;
        EXPECT_EQ(reading.error, c.error) << c.what;
        // updatedAt, the file's modification time in milliseconds, is set only when the reading
        // succeeded.
        EXPECT_EQ(reading.updatedAt.has_value(), c.error.empty()) << c.what;
        if (reading.updatedAt) {
            EXPECT_EQ(reading.updatedAt->time_since_epoch().count(), kStartMs);
        }
    }
}

TEST(AccountStore, SizeLimitAndPlainFilesOnly) {
    testsupport::TempDir dir;
    const std::string body = storeWith("Lin");
    const fs::path atLimit = dir.path() / "limit.json";
    const fs::path overLimit = dir.path() / "over.json";
    // Padding with spaces keeps the JSON valid: exactly 1048576 bytes is read, and one more is
    // refused like a missing file.
    testsupport::writeFile(atLimit, body + std::string(1048576 - body.size(), ' '));
    testsupport::writeFile(overLimit, body + std::string(1048577 - body.size(), ' '));
    ASSERT_EQ(fs::file_size(atLimit), 1048576u);
    EXPECT_EQ(readAccountStoreFile(atLimit).nickname, "Lin");
    EXPECT_EQ(readAccountStoreFile(overLimit).error, kWaitLogin);

    const fs::path target = dir.path() / "real.json";
    testsupport::writeFile(target, body);
    fs::create_symlink(target, dir.path() / "link.json");
    fs::create_directory(dir.path() / "folder.json");
    EXPECT_EQ(readAccountStoreFile(target).nickname, "Lin");
    // A symlink, a directory and a missing path all read as not yet logged in, even though the
    // link's target is readable.
    for (const char* refused : {"link.json", "folder.json", "missing.json"}) {
        const auto reading = readAccountStoreFile(dir.path() / refused);
        EXPECT_EQ(reading.error, kWaitLogin) << refused;
        EXPECT_EQ(reading.nickname, "") << refused;
    }
}

TEST(AccountStore, ReadFromTheRoamingFolder) {
    testsupport::TestEnvironment env;
    // TestEnvironment supplies its own roaming folder, so the store is absent until written
    // beneath webcast_mate/WBStore.
    EXPECT_EQ(readWebcastMateAccount().error, kWaitLogin);
    testsupport::writeFile(env.roamingAppData() / "webcast_mate" / "WBStore" / "userStore.json", storeWith("Lin"));
    const auto reading = readWebcastMateAccount();
    EXPECT_EQ(reading.nickname, "Lin");
    EXPECT_EQ(reading.error, "");
}

TEST(WebcastMateProcess, RootProcessOfTheSession) {
    struct Case {
        const char* what;
        std::function<void(FakeProcesses&)> setup;
        std::string key;
        std::string error;
    };
    // A process whose parent is also Webcast Mate is a helper, not a second instance. Names match
    // regardless of case, with space or underscore. Processes in another session, or whose session
    // is unreadable, are ignored.
    const std::vector<Case> cases = {
        {"none", [](FakeProcesses& p) { p.add(50, 1, "MediaSDK_Server.exe"); }, "", ""},
        {"one with helpers",
         [](FakeProcesses& p) {
             p.add(100, 7, "Webcast Mate.exe");
             p.add(101, 100, "Webcast Mate.exe");
             p.add(102, 101, "Webcast Mate.exe");
         },
         keyOf(100), ""},
        {"two", [](FakeProcesses& p) { p.add(100, 7, "Webcast Mate.exe"), p.add(200, 7, "webcast_mate.exe"); }, "",
         kSeveral},
        {"capitals", [](FakeProcesses& p) { p.add(300, 7, "WEBCAST_MATE.EXE"); }, keyOf(300), ""},
        {"other session",
         [](FakeProcesses& p) { p.add(100, 7, "Webcast Mate.exe"), p.add(200, 7, "Webcast Mate.exe", 2); }, keyOf(100),
         ""},
        {"session unreadable",
         [](FakeProcesses& p) {
             p.add(100, 7, "Webcast Mate.exe"), p.add(200, 7, "Webcast Mate.exe");
             p.sessions.erase(200);
         },
         keyOf(100), ""},
        {"no snapshot", [](FakeProcesses& p) { p.snapshotFails = true; }, "", "暂时无法确认 Webcast Mate 状态"},
        {"start unknown",
         [](FakeProcesses& p) {
             p.add(100, 7, "Webcast Mate.exe");
             p.created.erase(100);
         },
         "", "暂时无法确认 Webcast Mate 启动状态"},
    };
    // A failed snapshot or an unknown creation time yields an error and no key rather than a
    // guess.
    for (const auto& c : cases) {
        FakeProcesses processes;
        c.setup(processes);
        const auto observed = observeWebcastMateProcess(processes.lookup());
        EXPECT_EQ(observed.key, c.key) << c.what;
        EXPECT_EQ(observed.error, c.error) << c.what;
        EXPECT_EQ(observed.startedAt.has_value(), !c.key.empty()) << c.what;
    }
    FakeProcesses one;
    one.add(100, 7, "Webcast Mate.exe");
    // 9999 ticks are 0.9999 ms, so startedAt is truncated to the millisecond and equals kStartMs.
    one.created[100] = fileTimeOf(kStartMs) + 9999;  // below a millisecond
    EXPECT_EQ(observeWebcastMateProcess(one.lookup()).startedAt->time_since_epoch().count(), kStartMs);
}

TEST(WebcastMateProcess, StoreOlderThanTheProcessIsNotTrusted) {
    testsupport::TestEnvironment env;
    const fs::path store = env.roamingAppData() / "webcast_mate" / "WBStore" / "userStore.json";
    testsupport::writeFile(store, storeWith("Lin"));
    FakeProcesses processes;
    processes.add(100, 7, "Webcast Mate.exe");
    // The process starts exactly at kStartMs, so a store modified at that instant or later counts
    // as written by this run.
    processes.created[100] = fileTimeOf(kStartMs);
    const auto lookup = processes.lookup();
    const std::string key = "100:" + std::to_string(fileTimeOf(kStartMs));

    struct Case {
        int64_t modifiedMs;
        std::string name;
        std::string status;
    };
    // Even 1 ms before the process start leaves the name unset and waiting for an update.
    for (const Case& c : {Case{kStartMs - 1000, "", kWaitUpdate}, Case{kStartMs - 1, "", kWaitUpdate},
                          Case{kStartMs, "Lin", kAccepted}, Case{kStartMs + 5000, "Lin", kAccepted}}) {
        setModified(store, c.modifiedMs);
        AutomaticAccountState state;
        // An empty held key means no name is held, so the store is read.
        const auto observation = readAccountObservation("", lookup);
        ASSERT_TRUE(observation.account.has_value());
        mergeAccountObservation(state, observation);
        EXPECT_EQ(state.processKey, key);
        EXPECT_EQ(state.accountName, c.name) << c.modifiedMs;
        EXPECT_EQ(state.status, c.status) << c.modifiedMs;
    }
    // The store is not read again for the process whose name is held.
    EXPECT_FALSE(readAccountObservation(key, lookup).account.has_value());
    EXPECT_TRUE(readAccountObservation("100:1", lookup).account.has_value());
}

TEST(AutomaticAccount, MergingKeepsANameOnlyForItsProcess) {
    const auto process = [](const std::string& key, int64_t startMs, const std::string& error = {}) {
        WebcastMateProcessObservation p{key, error, std::nullopt};
        if (!key.empty()) p.startedAt = UtcTime(milliseconds(startMs));
        return p;
    };
    const auto reading = [](const std::string& nickname, std::optional<int64_t> updatedMs,
                            const std::string& error = {}) {
        WebcastMateAccountReading r{nickname, error, std::nullopt};
        if (updatedMs) r.updatedAt = UtcTime(milliseconds(*updatedMs));
        return r;
    };

    AutomaticAccountState state;
    EXPECT_EQ(state.status, kWaitRead);
    // A process without a reading records the key but keeps waiting to read.
    mergeAccountObservation(state, {process("1:10", 1000), std::nullopt});
    EXPECT_EQ(state.processKey, "1:10");
    EXPECT_EQ(state.status, kWaitRead);

    // A nickname without an update time cannot be dated against the start, so it is not accepted.
    mergeAccountObservation(state, {process("1:10", 1000), reading("Lin", std::nullopt)});
    EXPECT_EQ(state.status, kWaitUpdate);
    mergeAccountObservation(state, {process("1:10", 1000), reading("", std::nullopt, kNoNickname)});
    EXPECT_EQ(state.status, kNoNickname);
    // An invalid nickname is refused even when the store is newer than the process.
    mergeAccountObservation(state, {process("1:10", 1000), reading("a/b", 2000)});
    EXPECT_EQ(state.accountName, "");
    // An update time equal to the start is enough.
    mergeAccountObservation(state, {process("1:10", 1000), reading("Lin", 1000)});
    EXPECT_EQ(state.accountName, "Lin");
    EXPECT_EQ(state.status, kAccepted);

    // Held for the same run; a later reading does not replace it.
    mergeAccountObservation(state, {process("1:10", 1000), reading("Other", 3000)});
    EXPECT_EQ(state.accountName, "Lin");
    mergeAccountObservation(state, {process("1:10", 1000), std::nullopt});
    EXPECT_EQ(state.accountName, "Lin");

    // A restart empties it; the new run needs a store written after its own start.
    mergeAccountObservation(state, {process("1:20", 5000), reading("Lin", 3000)});
    EXPECT_EQ(state.processKey, "1:20");
    EXPECT_EQ(state.accountName, "");
    EXPECT_EQ(state.status, kWaitUpdate);
    mergeAccountObservation(state, {process("1:20", 5000), reading("Lin2", 5000)});
    EXPECT_EQ(state.accountName, "Lin2");

    // Webcast Mate gone, or several of them: the name goes.
    mergeAccountObservation(state, {process("", 0, kSeveral), reading("Lin2", 9000)});
    EXPECT_EQ(state.processKey, "");
    EXPECT_EQ(state.accountName, "");
    EXPECT_EQ(state.status, kSeveral);
    // No process and no error returns the state to waiting to read.
    mergeAccountObservation(state, {process("", 0), std::nullopt});
    EXPECT_EQ(state.status, kWaitRead);
}

// Real processes under Webcast Mate's image name: copies of a harmless
// program, stopped by their guards whatever the test's outcome.
TEST(WebcastMateProcess, TwoRunningCopiesAreAmbiguous) {
    testsupport::TestEnvironment env;  // the copies run in this test's own object namespace
    testsupport::TempDir dir;
    const fs::path image = dir.path() / "Webcast Mate.exe";
    // Any harmless program serves; only the copied file's name matters to the lookup.
    fs::copy_file("/bin/sleep", image);
    fs::permissions(image, fs::perms::owner_all, fs::perm_options::add);

    std::vector<testsupport::ChildGuard> copies;
    for (int i = 0; i < 2; ++i) copies.push_back(testsupport::launchChild(image, {"120"}));
    // Other processes may carry the same name, so only these two pids are counted.
    const auto ours = [&](const platform::ProcessEntry& e) {
        return e.pid == copies[0].process.pid() || e.pid == copies[1].process.pid();
    };
    ASSERT_TRUE(testsupport::waitUntil([&] {
        size_t seen = 0;
        for (const auto& e : platform::findProcessesByImageName("webcast mate.EXE")) seen += ours(e) ? 1 : 0;
        return seen == 2;
    }));

    // With the default system lookup both copies are visible and neither is the other's parent, so
    // the result is ambiguous.
    const auto observed = observeWebcastMateProcess();
    EXPECT_EQ(observed.key, "");
    EXPECT_EQ(observed.error, kSeveral);

    // Seen alone, the first copy is the root: its key is its id and creation time.
    ProcessLookup onlyFirst = systemProcessLookup();
    // Only the snapshot is replaced; session and creation-time queries still go to the system.
    onlyFirst.snapshot = [&] {
        auto all = platform::listProcesses();
        std::erase_if(all, [&](const platform::ProcessEntry& e) { return e.pid != copies[0].process.pid(); });
        return all;
    };
    const auto& first = copies[0].process;
    const auto single = observeWebcastMateProcess(onlyFirst);
    EXPECT_EQ(single.error, "");
    EXPECT_EQ(single.key,
              std::to_string(first.pid()) + ":" + std::to_string(platform::processCreationTime(first.pid())));
    ASSERT_TRUE(single.startedAt.has_value());
}
