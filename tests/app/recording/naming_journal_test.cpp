// The naming journal with real files: registering, renaming by the rule, the
// material list, and what happens when the file is busy or replaced.

#include "app/recording/naming_journal.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/recording/naming/naming_validation.h"
#include "app/recording/recorded_clip_rename.h"
#include "platform/strings.h"
#include "tests/app/recording/recording_test_support.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace recordingtest;
using tovask::materials::NamingJournal;

namespace {

// Parses the journal as it was saved on disk, so the tests can compare the file with the in-memory
// document().
json readJournal(const NamingJournal& journal) {
    return json::parse(testsupport::readFile(journal.path()));
}

// Members are initialised in declaration order, so dir exists before records and journals are
// built from its path. The journals folder does not have to exist beforehand, because the journal
// creates it when it first saves.
struct Session {
    testsupport::TempDir dir;
    fs::path records = dir.path() / "records";
    fs::path journals = dir.path() / "naming-sessions";
    NamingJournal journal{namingRule(), journals};
};

}  // namespace

// Two segments in a row go through register, finalize and rename. The second finalize also writes
// the material list, which must match the golden CSV byte for byte once the per-run IDs are filled
// in.
TEST(NamingJournal, TwoClipsAreRenamedAndListedExactlyAsTheGoldenList) {
    Session s;
    const fs::path first = record(s.records, kFirstOriginal);
    // An empty string means no warning. The clip then stays open until finalizeClip confirms the
    // save.
    EXPECT_EQ(s.journal.registerClip(first, 1, at(kFirstStart), 1000), "");
    EXPECT_TRUE(s.journal.hasOpenClip());
    // finalizeClip returns true once the file is renamed. From then on, currentFile points at the
    // generated name instead of the original.
    EXPECT_TRUE(s.journal.finalizeClip(at(kFirstEnd), 301377));
    EXPECT_EQ(s.journal.currentFile(), s.records / kFirstName);

    const fs::path second = record(s.records, kSecondOriginal);
    EXPECT_EQ(s.journal.registerClip(second, 2, at(kSecondStart), 303000), "");
    EXPECT_TRUE(s.journal.finalizeClip(at(kSecondEnd), 603001));
    EXPECT_EQ(s.journal.lastWarning(), "");
    EXPECT_FALSE(s.journal.hasOpenClip());

    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
    EXPECT_TRUE(fs::exists(s.records / kFirstName));
    EXPECT_TRUE(fs::exists(s.records / kSecondName));

    const json saved = readJournal(s.journal);
    EXPECT_EQ(saved, s.journal.document());
    EXPECT_EQ(saved["sessionName"], "AM220122");
    EXPECT_EQ(saved["inventoryPending"], false);
    EXPECT_EQ(saved["clips"][1]["state"], "renamed");
    EXPECT_EQ(saved["clips"][1]["final"], platform::pathToUtf8(s.records / kSecondName));
    // The observed duration is the difference of the two ticks passed in for this clip: 603001 -
    // 303000 = 300001.
    EXPECT_EQ(saved["clips"][1]["observedDurationMs"], 300001);
    // Pretty-printed, keys sorted, no final line feed.
    const std::string bytes = testsupport::readFile(s.journal.path());
    // The file must start with the "clips" key right after the opening brace. That holds only when
    // keys are sorted and indented by two spaces.
    EXPECT_EQ(bytes.rfind("{\n  \"clips\": [", 0), 0u);
    EXPECT_NE(bytes.back(), '\n');

    // The journal file is named after its session ID, so path() can be derived from the saved
    // document.
    const std::string sessionId = saved["sessionId"];
    EXPECT_EQ(s.journal.path(), s.journals / (sessionId + ".json"));
    std::string golden =
        testsupport::readFile(testsupport::sourceDir() / "tests/app/recording/golden/material_list.csv");
    // The golden file holds placeholders for IDs that change on every run. They are filled from
    // the saved journal before the comparison.
    golden = replaceAll(golden, "{SESSION8}", sessionId.substr(0, 8));
    golden = replaceAll(golden, "{SESSION}", sessionId);
    golden = replaceAll(golden, "{CLIP1}", saved["clips"][0]["clipId"]);
    golden = replaceAll(golden, "{CLIP2}", saved["clips"][1]["clipId"]);
    // The list lands in the record folder beside the clips, and its name ends with the first eight
    // characters of the session ID.
    EXPECT_EQ(s.journal.inventoryFile(),
              s.records / ("素材清单_Launch_Lin_20261002_220122_" + sessionId.substr(0, 8) + ".csv"));
    EXPECT_EQ(testsupport::readFile(s.journal.inventoryFile()), golden);
    EXPECT_EQ(onlyList(s.records), s.journal.inventoryFile());
}

// With the rule disabled, the journal passes the file through: registration and finalize succeed,
// but the file keeps its name and no journal folder is created.
TEST(NamingJournal, WithNamingOffNothingIsWritten) {
    testsupport::TempDir dir;
    json rule = namingRule();
    rule["enabled"] = false;
    NamingJournal journal(rule, dir.path() / "naming-sessions");
    const fs::path file = record(dir.path(), kFirstOriginal);
    EXPECT_EQ(journal.registerClip(file, 1, at(kFirstStart), 1), "");
    EXPECT_EQ(journal.currentFile(), file);
    // No clip is held open, so a later registration is not blocked.
    EXPECT_FALSE(journal.hasOpenClip());
    EXPECT_TRUE(journal.finalizeClip(at(kFirstEnd), 2));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(dir.path() / "naming-sessions"));
}

// A rule that takes its account automatically but has an empty account fails readiness. The
// constructor must throw, and its message must equal namingReadinessError for the same rule.
TEST(NamingJournal, ARuleThatIsNotReadyCannotRecord) {
    json rule = namingRule();
    rule["accountSource"] = "automatic";
    rule["profiles"][0]["account"] = "";
    EXPECT_THROW(
        {
            try {
                NamingJournal(rule, "/tmp/unused");
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(error.what(), tovask::materials::namingReadinessError(rule));
                // The exception is rethrown so EXPECT_THROW still sees it after the message check.
                throw;
            }
        },
        std::runtime_error);
}

TEST(NamingJournal, RegistrationRefusalsKeepTheFileOutOfTheJournal) {
    Session s;
    const fs::path file = record(s.records, kFirstOriginal);
    // A relative path, a missing file, a folder: each is a warning, and no journal appears.
    EXPECT_EQ(s.journal.registerClip("relative.mp4", 1, at(kFirstStart), 1), "录像路径无效，已保留原名");
    EXPECT_EQ(s.journal.registerClip(s.records / "missing.mp4", 1, at(kFirstStart), 1),
              "无法读取录像文件身份，已保留原名");
    EXPECT_EQ(s.journal.registerClip(s.records, 1, at(kFirstStart), 1), "无法读取录像文件身份，已保留原名");
    // None of the refusals saved anything, so the journal file does not exist yet.
    EXPECT_FALSE(fs::exists(s.journal.path()));

    // A journal that cannot be saved leaves "clips" as it was; the warning stays until replaced.
    testsupport::writeFile(s.journals, "a file where the folder should be");
    // A plain file sitting at the journal folder's path makes the save fail.
    EXPECT_EQ(s.journal.registerClip(file, 1, at(kFirstStart), 1), "无法保存素材对应记录，已保留原名");
    EXPECT_TRUE(s.journal.document()["clips"].empty());
    fs::remove(s.journals);
    // With the path free again, this registration is saved. Even so, it returns the earlier
    // save-failure text, because a success does not clear the stored warning.
    EXPECT_EQ(s.journal.registerClip(file, 1, at(kFirstStart), 1), "无法保存素材对应记录，已保留原名");
    EXPECT_EQ(readJournal(s.journal)["clips"].size(), 1u);

    // The open clip blocks the next registration.
    const fs::path second = record(s.records, kSecondOriginal);
    // The first clip is still open, so the second file is refused and the journal keeps a single
    // clip.
    EXPECT_EQ(s.journal.registerClip(second, 2, at(kSecondStart), 2), "上一段尚未确认保存，未处理新的文件");
    EXPECT_EQ(readJournal(s.journal)["clips"].size(), 1u);

    // A record folder changed in Webcast Mate takes the next segment; the journal lists both.
    EXPECT_TRUE(s.journal.finalizeClip(at(kFirstEnd), 3));
    const fs::path elsewhere = record(s.dir.path() / "other", kSecondOriginal);
    // (The warning is the older one: a registration that succeeds keeps it.)
    EXPECT_EQ(s.journal.registerClip(elsewhere, 2, at(kSecondStart), 4), "上一段尚未确认保存，未处理新的文件");
    EXPECT_EQ(readJournal(s.journal)["clips"].size(), 2u);
    // recordFolders keeps each folder in the order it was first seen, written as generic path
    // text.
    EXPECT_EQ(readJournal(s.journal)["recordFolders"],
              (json{tovask::materials::genericPathText(s.records),
                    tovask::materials::genericPathText(elsewhere.parent_path())}));
}

// The first finalize fails while the file is held open, yet the end time it was given is kept. The
// later attempt with kSecondEnd does not replace that end time.
TEST(NamingJournal, ABusyFileWaitsAndKeepsItsFirstEndTime) {
    Session s;
    const fs::path file = record(s.records, kFirstOriginal);
    s.journal.registerClip(file, 1, at(kFirstStart), 5000);
    {
        // The reader holds the file open until the closing brace, which comes before the retry.
        std::ifstream player(file, std::ios::binary);
        ASSERT_TRUE(player);
        EXPECT_FALSE(s.journal.finalizeClip(at(kFirstEnd), 4000));
        EXPECT_TRUE(s.journal.hasOpenClip());
        EXPECT_TRUE(fs::exists(file));
        // A busy file is not treated as a warning: the failed attempt leaves lastWarning empty.
        EXPECT_EQ(s.journal.lastWarning(), "");
    }
    // If this tick were used, the duration would be 9000 - 5000 = 4000. The expected 0 shows that
    // the first attempt's tick, 4000, which is before 5000, is the one that counts.
    EXPECT_TRUE(s.journal.finalizeClip(at(kSecondEnd), 9000));
    const json clip = readJournal(s.journal)["clips"][0];
    EXPECT_EQ(clip["state"], "renamed");
    EXPECT_EQ(clip["end"], kFirstEnd);
    EXPECT_EQ(clip["observedDurationMs"], 0);  // the tick went backwards
}

// The file is removed and recreated under the same name with other content, which changes its
// identity. Finalize then refuses and warns, leaving the clip open and nothing renamed.
TEST(NamingJournal, AReplacedFileIsNeverRenamed) {
    Session s;
    const fs::path file = record(s.records, kFirstOriginal);
    s.journal.registerClip(file, 1, at(kFirstStart), 1);
    fs::remove(file);
    record(s.records, kFirstOriginal, "someone else's file");
    EXPECT_FALSE(s.journal.finalizeClip(at(kFirstEnd), 2));
    EXPECT_EQ(s.journal.lastWarning(), "文件身份已变化，未重命名，请检查原录像。");
    EXPECT_TRUE(s.journal.hasOpenClip());
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(s.records / kFirstName));
}

// An unrelated file already holds the generated name. The clip therefore takes the next numbered
// name, ending in _02, and the existing file keeps its content.
TEST(RenameRecordedClip, ClashesTakeNumberedNamesAndNeverReplace) {
    Session s;
    record(s.records, kFirstName, "not ours");
    const fs::path file = record(s.records, kFirstOriginal);
    s.journal.registerClip(file, 1, at(kFirstStart), 1);
    EXPECT_TRUE(s.journal.finalizeClip(at(kFirstEnd), 2));
    EXPECT_EQ(testsupport::readFile(s.records / kFirstName), "not ours");
    EXPECT_EQ(s.journal.currentFile(), s.records / "Launch_Lin_20261002_P001_220122_02.mp4");
}

// Each case records a file, finalizes it, and reads the clip state and warning from the saved
// journal. A refused name still finalizes with true, but the file keeps its original name.
TEST(RenameRecordedClip, NamesTheRuleRefusesKeepTheOriginal) {
    struct Case {
        std::string original;
        std::string folderPadding;  // makes the path longer
        std::string warning;
        std::string state;
    };
    // "/records/" + 35 units of name: the padding brings the path to exactly 240 or 241 units.
    testsupport::TempDir dir;
    // base counts the temp path, the "/f/" separators and the target name. The folder "f" plus
    // padding adds padding.size(), so a padding of 240 - base gives exactly 240 units. For
    // example, base 100 needs 140 x's, and 100 + 140 = 240.
    const size_t base = platform::pathToUtf8(dir.path()).size() + std::string("/f/").size() + kFirstName.size();
    ASSERT_LT(base, 240u);
    const std::vector<Case> cases = {
        {"no-suffix", "", "文件名或路径过长/无效，录像已保留原名。", "kept-original"},
        {kFirstOriginal, std::string(240 - base, 'x'), "", "renamed"},
        {kFirstOriginal, std::string(241 - base, 'x'), "文件名或路径过长/无效，录像已保留原名。", "kept-original"},
    };
    // Each case gets its own journal and removes its folder afterwards, so no case sees another
    // case's files.
    for (const auto& c : cases) {
        const fs::path folder = dir.path() / ("f" + c.folderPadding);
        const fs::path file = record(folder, c.original);
        NamingJournal journal(namingRule(), dir.path() / "naming-sessions");
        journal.registerClip(file, 1, at(kFirstStart), 1);
        EXPECT_TRUE(journal.finalizeClip(at(kFirstEnd), 2)) << c.original;
        const json clip = readJournal(journal)["clips"][0];
        EXPECT_EQ(clip["state"], c.state) << c.folderPadding.size();
        // A clip without a warning may lack the "warning" key, hence value() with an empty
        // default.
        EXPECT_EQ(clip.value("warning", ""), c.warning);
        fs::remove_all(folder);
    }
}

// For clips already renamed or kept-original, renameRecordedClip returns true without needing the
// nonexistent /nowhere paths, and the warning keeps its earlier text.
TEST(RenameRecordedClip, SettledClipsAreNotTouched) {
    json journal = {{"clips", json::array({{{"state", "renamed"}, {"original", "/nowhere/a.mp4"}},
                                           {{"state", "kept-original"}, {"original", "/nowhere/b.mp4"}}})}};
    std::string warning = "earlier";
    EXPECT_TRUE(tovask::materials::renameRecordedClip(journal, 0, "/nowhere/j.json", warning));
    EXPECT_TRUE(tovask::materials::renameRecordedClip(journal, 1, "/nowhere/j.json", warning));
    EXPECT_EQ(warning, "earlier");
}
