// Recovery of unfinished naming: after a run died at each step of a rename,
// the recovery command finishes it; journals naming foreign paths are refused.

#include "app/recording/naming_recovery.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "app/core/json_files.h"
#include "app/output/control_dispatcher.h"
#include "app/recording/naming_journal.h"
#include "platform/kernel_objects.h"
#include "platform/strings.h"
#include "tests/app/recording/recording_test_support.h"
#include "tests/support/child_guard.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace recordingtest;

namespace {

// The warning expected both for a journal that fails to parse and for one whose paths fall outside
// its record folders.
const std::string kUnreadable = "有素材对应记录无法读取，未改动其录像。";

// Returns the first .json file in the folder, or null when there is none. Directory order is
// unspecified, so this is used only where the folder holds a single journal.
json onlyJournal(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".json") return json::parse(testsupport::readFile(entry.path()));
    }
    return nullptr;
}

}  // namespace

// For each named step, a child process runs the naming flow on two segments and exits at that
// step. The recovery command run afterwards must leave the second segment renamed, its journal
// settled and the list complete.
TEST(NamingRecovery, ACrashAtAnyStepIsFinishedByTheRecoveryCommand) {
    for (const std::string step :
         {"registered", "target-saved", "renamed-on-disk", "renamed-saved", "inventory-written"}) {
        SCOPED_TRACE(step);
        testsupport::TestEnvironment env;
        const fs::path records = env.root() / "records";
        const fs::path journals = userFolder(env) / "naming-sessions";
        record(records, kFirstOriginal);
        record(records, kSecondOriginal, "second segment");
        // The rule is written to a file because the child reads it from a path given on its
        // command line.
        testsupport::writeFile(env.root() / "rule.json", namingRule().dump());

        auto run = testsupport::launchChild(testsupport::program("recording_crash_child"),
                                            {platform::pathToUtf8(env.root() / "rule.json"),
                                             platform::pathToUtf8(records), platform::pathToUtf8(journals), step});
        const auto crashed = run.waitExit(30000);
        ASSERT_TRUE(crashed);
        // A zero exit would mean the child ran past its step, so the crash at that step was never
        // exercised.
        ASSERT_NE(*crashed, 0u) << "the run did not stop at its step";

        // Each file is under its old name or its new one, never lost or doubled.
        EXPECT_TRUE(fs::exists(records / kFirstName));
        // Exactly one of the two names must exist, so the two checks must differ.
        EXPECT_NE(fs::exists(records / kSecondOriginal), fs::exists(records / kSecondName));

        const RecoverResult recovered = runRecoveryCommand(env);
        EXPECT_EQ(recovered.exitCode, 0u);
        // Every step must end in the full success document with an empty warning.
        EXPECT_EQ(recovered.document, (json{{"data", {{"warning", ""}}}, {"ok", true}}));
        EXPECT_FALSE(fs::exists(records / kSecondOriginal));
        EXPECT_EQ(testsupport::readFile(records / kSecondName), "second segment");

        const json journal = onlyJournal(journals);
        EXPECT_EQ(journal["clips"][1]["state"], "renamed");
        EXPECT_EQ(journal["inventoryPending"], false);
        const fs::path list = onlyList(records);
        ASSERT_FALSE(list.empty());
        const std::string csv = testsupport::readFile(list);
        // The CSV pairs the original name and the new name as adjacent quoted fields.
        EXPECT_NE(csv.find("\"" + kSecondOriginal + "\",\"" + kSecondName + "\""), std::string::npos) << csv;
        // No row may still carry the pending marker once recovery has finished.
        EXPECT_EQ(csv.find("待完成"), std::string::npos);

        // A second run finds nothing to do.
        EXPECT_EQ(runRecoveryCommand(env).document["data"]["warning"], "");
    }
}

// Creating the segmented-recording mutex under its shared name is expected to make the recovery
// command refuse, with exit code 1 and this exact error document.
TEST(NamingRecovery, RefusedWhileARecordingHoldsTheLock) {
    testsupport::TestEnvironment env;
    auto lock = platform::Mutex::create(tovask::kSegmentedRecordingMutexName, false);
    const RecoverResult refused = runRecoveryCommand(env);
    EXPECT_EQ(refused.exitCode, 1u);
    EXPECT_EQ(refused.document, (json{{"error", "请先停止分段录制，再重试未完成的命名"}, {"ok", false}}));
}

// Each case registers a clip, then edits the saved journal so that it points somewhere it should
// not or carries a malformed value. Recovery must return kUnreadable, rename nothing in either
// folder and leave the journal bytes unchanged.
TEST(NamingRecovery, JournalsNamingForeignPathsAreRefusedAndNothingIsRenamed) {
    struct Case {
        const char* name;
        std::function<void(json& journal, const fs::path& records, const fs::path& elsewhere)> edit;
    };
    const std::vector<Case> cases = {
        {"original outside the record folder",
         [](json& j, const fs::path&, const fs::path& elsewhere) {
             j["clips"][0]["original"] = platform::pathToUtf8(elsewhere / kFirstOriginal);
         }},
        {"record folder moved to another folder",
         [](json& j, const fs::path&, const fs::path& elsewhere) {
             j["recordFolders"] = json::array({platform::pathToUtf8(elsewhere)});
         }},
        {"target in the session's other record folder",
         [](json& j, const fs::path&, const fs::path& elsewhere) {
             // Listing the other folder is not enough: the target must stay in the folder its
             // original came from.
             j["recordFolders"].push_back(platform::pathToUtf8(elsewhere));
             j["clips"][0]["target"] = platform::pathToUtf8(elsewhere / kFirstName);
         }},
        {"record folders not a list",
         [](json& j, const fs::path& records, const fs::path&) { j["recordFolders"] = platform::pathToUtf8(records); }},
        {"target climbing out",
         [](json& j, const fs::path& records, const fs::path&) {
             // The ".." segment takes the target out of the record folder, even though its text
             // begins with that folder.
             j["clips"][0]["target"] = platform::pathToUtf8(records) + "/../x.mp4";
         }},
        {"target breaking the name rule",
         [](json& j, const fs::path& records, const fs::path&) {
             // A reserved device name such as con breaks the name rule, even inside the record
             // folder.
             j["clips"][0]["target"] = platform::pathToUtf8(records / "con.mp4");
         }},
        {"no record folder", [](json& j, const fs::path&, const fs::path&) { j.erase("recordFolders"); }},
        // Numbers no integer reading can hold are as unreadable as wrongly typed ones.
        {"version 1.5", [](json& j, const fs::path&, const fs::path&) { j["version"] = 1.5; }},
        {"version 1e20", [](json& j, const fs::path&, const fs::path&) { j["version"] = 1e20; }},
        {"segment 1.5", [](json& j, const fs::path&, const fs::path&) { j["clips"][0]["segment"] = 1.5; }},
        {"segment 1e20", [](json& j, const fs::path&, const fs::path&) { j["clips"][0]["segment"] = 1e20; }},
        {"original through a link",
         [](json& j, const fs::path& records, const fs::path&) {
             // A path through a symbolic link is refused, even though the link resolves to the
             // real file inside the record folder.
             fs::create_symlink(records / kFirstOriginal, records / "link.mp4");
             j["clips"][0]["original"] = platform::pathToUtf8(records / "link.mp4");
         }},
        {"record folder through a link",
         [](json& j, const fs::path& records, const fs::path&) {
             // The same applies to a record folder reached through a directory link.
             fs::create_directory_symlink(records, records.parent_path() / "records-link");
             j["recordFolders"] = json::array({platform::pathToUtf8(records.parent_path() / "records-link")});
             j["clips"][0]["original"] = platform::pathToUtf8(records.parent_path() / "records-link" / kFirstOriginal);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const fs::path records = dir.path() / "records";
        const fs::path elsewhere = dir.path() / "elsewhere";
        const fs::path journals = dir.path() / "naming-sessions";
        record(records, kFirstOriginal);
        // A file with the same name in elsewhere lets the checks catch any recovery that acted on
        // the wrong folder.
        record(elsewhere, kFirstOriginal);
        tovask::materials::NamingJournal journal(namingRule(), journals);
        ASSERT_EQ(journal.registerClip(records / kFirstOriginal, 1, at(kFirstStart), 1), "");
        json document = journal.document();
        c.edit(document, records, elsewhere);
        // The edited document overwrites the saved journal with the same indentation, so the final
        // check can compare bytes.
        testsupport::writeFile(journal.path(), document.dump(2));

        EXPECT_EQ(tovask::materials::recoverUnfinishedNaming(journals), kUnreadable);
        EXPECT_TRUE(fs::exists(records / kFirstOriginal));
        EXPECT_TRUE(fs::exists(elsewhere / kFirstOriginal));
        EXPECT_FALSE(fs::exists(records / kFirstName));
        EXPECT_FALSE(fs::exists(elsewhere / kFirstName));
        // No material list is written for a refused journal.
        EXPECT_TRUE(onlyList(records).empty());
        EXPECT_EQ(testsupport::readFile(journal.path()), document.dump(2));
    }
}

// Recovery accepts both the current "recordFolders" list and the older single "recordFolder" key.
// In the two-folder case the open clip lives in the second folder and must be renamed and listed
// there.
TEST(NamingRecovery, ASessionInTwoRecordFoldersAndAnOlderSingleFolderJournalAreFinished) {
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "single folder of an older version" : "two folders");
        testsupport::TempDir dir;
        const fs::path records = dir.path() / "records";
        const fs::path other = dir.path() / "other";
        const fs::path journals = dir.path() / "naming-sessions";
        record(records, kFirstOriginal);
        record(other, kSecondOriginal);
        tovask::materials::NamingJournal journal(namingRule(), journals);
        ASSERT_EQ(journal.registerClip(records / kFirstOriginal, 1, at(kFirstStart), 1), "");
        json document = journal.document();
        if (older) {
            // The first folder moves into the older key, so the document reads like a one-folder
            // journal.
            document["recordFolder"] = document["recordFolders"][0];
            document.erase("recordFolders");
        } else {
            // The run ended with its second segment, in the other folder, still open.
            ASSERT_TRUE(journal.finalizeClip(at(kFirstEnd), 2));
            ASSERT_EQ(journal.registerClip(other / kSecondOriginal, 2, at(kSecondStart), 3), "");
            // The document is fetched again after the second registration, so the written journal
            // holds both folders and the open second clip.
            document = journal.document();
        }
        testsupport::writeFile(journal.path(), document.dump(2));

        // An empty result means recovery reported no warning.
        EXPECT_EQ(tovask::materials::recoverUnfinishedNaming(journals), "");
        EXPECT_TRUE(fs::exists(records / kFirstName));
        EXPECT_FALSE(onlyList(records).empty());
        if (!older) {
            EXPECT_TRUE(fs::exists(other / kSecondName));
            EXPECT_FALSE(onlyList(other).empty());
        }
    }
}

TEST(NamingRecovery, SkipsWhatIsNotItsJournalAndReportsBrokenOnes) {
    testsupport::TempDir dir;
    const fs::path journals = dir.path() / "naming-sessions";
    // A journal folder that does not exist is not an error.
    EXPECT_EQ(tovask::materials::recoverUnfinishedNaming(journals), "");  // missing folder

    const fs::path records = dir.path() / "records";
    record(records, kFirstOriginal);
    tovask::materials::NamingJournal journal(namingRule(), journals);
    journal.registerClip(records / kFirstOriginal, 1, at(kFirstStart), 1);
    // Renamed by hand: no longer its session's file, so it is skipped.
    fs::rename(journal.path(), journals / "renamed.json");
    EXPECT_EQ(tovask::materials::recoverUnfinishedNaming(journals), "");
    EXPECT_TRUE(fs::exists(records / kFirstOriginal));
    // The journal is moved back to its session name so the next step recovers it.
    fs::rename(journals / "renamed.json", journal.path());

    // A broken journal is reported while the good one is still recovered.
    testsupport::writeFile(journals / "broken.json", "{ not json");
    // The broken file is reported with kUnreadable, yet the valid journal is still processed and
    // its clip renamed.
    EXPECT_EQ(tovask::materials::recoverUnfinishedNaming(journals), kUnreadable);
    EXPECT_TRUE(fs::exists(records / kFirstName));

    // A file still held open stays as it is, and the user is asked to close the program.
    fs::remove(journals / "broken.json");
    record(records, kSecondOriginal);
    // A second journal in the same folder registers a new clip and leaves it open.
    tovask::materials::NamingJournal busy(namingRule(), journals);
    busy.registerClip(records / kSecondOriginal, 2, at(kSecondStart), 1);
    // While this handle stays open, recovery reports the held file instead of renaming it.
    std::ifstream player(records / kSecondOriginal);
    EXPECT_EQ(tovask::materials::recoverUnfinishedNaming(journals),
              "有录像尚未完成命名，原文件已保留，请关闭占用程序后重试。");
    EXPECT_TRUE(fs::exists(records / kSecondOriginal));
}
