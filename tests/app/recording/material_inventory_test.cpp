// The material list: cell encoding, the batch name, the choice of file and
// the fallback into the journal's folder.

#include "app/recording/material_inventory.h"

#include <gtest/gtest.h>

#include "platform/strings.h"
#include "tests/app/recording/recording_test_support.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace recordingtest;
using namespace tovask::materials;

namespace {

// Only the first group of eight hex digits reaches the batch name, as the expected suffix 9f3a61c2
// shows; the other session differs from this one in that group alone.
const std::string kSession = "9f3a61c2-1111-4222-8333-444455556666";
const std::string kOtherSession = "0a0a0a0a-1111-4222-8333-444455556666";
// UTF-8 byte order mark that starts each list built by listBytes.
const std::string kBom = "\xEF\xBB\xBF";

// Builds a one-row list whose session column holds the given id, so a file made for one session
// and checked against another can be told apart.
std::string listBytes(const std::string& session) {
    return kBom + "素材编号,场次编号,项目\r\n\"aaaaaaaa-1111-4222-8333-444455556666\",\"" + session + "\",\"x\"\r\n";
}

}  // namespace

// Every cell is wrapped in double quotes with inner quotes doubled. An apostrophe is prepended
// when the first character after any leading spaces, ideographic spaces included, is -, =, + or @,
// or when the value starts with a tab or CR. A leading apostrophe or an inner dash is left alone.
TEST(MaterialInventory, CellsAreQuotedAndFormulasNeutralised) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"-5", "\"'-5\""},
        {"=A1", "\"'=A1\""},
        {"  =A1", "\"'  =A1\""},
        {"\xE3\x80\x80+1", "\"'\xE3\x80\x80+1\""},  // after an ideographic space
        {"@sum", "\"'@sum\""},
        {"\tx", "\"'\tx\""},
        {"\r\n", "\"'\r\n\""},
        {"'quoted", "\"'quoted\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"a-b", "\"a-b\""},
    };
    for (const auto& [value, cell] : cases) EXPECT_EQ(csvCell(value), cell) << value;
}

TEST(MaterialInventory, BatchNameCutsComponentsWithoutSplittingACharacter) {
    json rule = namingRule();
    const DateTime start = at("2026-10-02T22:01:22.123+08:00");
    // With namingRule's defaults the name joins the project, the account, the start's local date
    // and time to the whole second, and the session's first group; the .123 milliseconds are
    // dropped.
    EXPECT_EQ(inventoryBatchName(rule, start, kSession), "Launch_Lin_20261002_220122_9f3a61c2");

    rule["profiles"][0]["project"] = std::string(60, 'p');
    // A 60-unit project is cut to 48 units, and the rest of the name is unchanged.
    EXPECT_EQ(inventoryBatchName(rule, start, kSession), std::string(48, 'p') + "_Lin_20261002_220122_9f3a61c2");
    // 47 units and a character of two: the half left by the cut goes.
    rule["profiles"][0]["project"] = std::string(47, 'p') + "\xF0\x9F\x8E\xAC" + "x";
    // The trailing x lies beyond the cut and goes with the broken character.
    EXPECT_EQ(inventoryBatchName(rule, start, kSession), std::string(47, 'p') + "_Lin_20261002_220122_9f3a61c2");

    // A bad project name is left out unless a tag uses it.
    rule["profiles"][0]["project"] = "a/b";
    rule["tags"] = json::array({{{"field", "account"}}});
    // Only the account tag is listed, so the invalid project is omitted instead of failing.
    EXPECT_EQ(inventoryBatchName(rule, start, kSession), "Lin_20261002_220122_9f3a61c2");
    rule["tags"].push_back({{"field", "project"}});
    // Once a tag names project, the same invalid value makes the call throw.
    EXPECT_THROW(inventoryBatchName(rule, start, kSession), std::runtime_error);
    // A default DateTime start and a session id that is not a UUID both throw as well.
    EXPECT_THROW(inventoryBatchName(namingRule(), DateTime{}, kSession), std::runtime_error);
    EXPECT_THROW(inventoryBatchName(namingRule(), start, "not-a-uuid"), std::runtime_error);
}

TEST(MaterialInventory, ForeignListsAreNeverOverwritten) {
    testsupport::TempDir dir;
    const std::string base = "素材清单_B";
    testsupport::writeFile(dir.path() / (base + ".csv"), listBytes(kOtherSession));

    // The plain name holds another session's list, so the next numbered name _02 is chosen; the
    // empty last argument means no remembered name.
    const fs::path written = writeInventoryFile(dir.path(), base, kSession, listBytes(kSession), "");
    EXPECT_EQ(written, dir.path() / (base + "_02.csv"));
    EXPECT_EQ(testsupport::readFile(dir.path() / (base + ".csv")), listBytes(kOtherSession));
    EXPECT_TRUE(isOwnInventoryFile(written, kSession));
    EXPECT_FALSE(isOwnInventoryFile(written, kOtherSession));

    // The remembered name is rewritten in place; a remembered name of another base is not used.
    EXPECT_EQ(writeInventoryFile(dir.path(), base, kSession, listBytes(kSession) + "more", "素材清单_B_02.csv"),
              written);
    EXPECT_EQ(testsupport::readFile(written), listBytes(kSession) + "more");
    // A remembered name with a parent component is not taken, yet the result is still the _02
    // file, which already holds this session's list.
    EXPECT_EQ(writeInventoryFile(dir.path(), base, kSession, listBytes(kSession), "../素材清单_B_02.csv"), written);

    // A folder or a link in the way is skipped.
    fs::create_directories(dir.path() / (base + "_03.csv"));
    EXPECT_FALSE(isOwnInventoryFile(dir.path() / (base + "_03.csv"), kSession));
    std::error_code ec;
    // Link creation may fail where links are not permitted; the link check then runs only when it
    // succeeded.
    fs::create_symlink(written, dir.path() / "link.csv", ec);
    if (!ec) {
        EXPECT_FALSE(isOwnInventoryFile(dir.path() / "link.csv", kSession));
    }
}

TEST(MaterialInventory, EachFolderGetsItsListAndAnUnwritableOneFallsBackToTheJournalFolder) {
    testsupport::TempDir dir;
    // Lists that cannot go beside their recordings are written next to this journal file.
    const fs::path journalPath = dir.path() / "naming-sessions" / (kSession + ".json");
    fs::create_directories(journalPath.parent_path());
    // A list path beyond 240 units cannot be written beside these recordings.
    const fs::path deep = dir.path() / std::string(200, 'd');
    const fs::path shallow = dir.path() / "rec";
    fs::create_directories(deep);
    fs::create_directories(shallow);
    // The segment number also fills the clipId's first group, keeping the ids distinct per clip.
    const auto clip = [](const fs::path& file, int segment, const std::string& state) {
        return json{{"clipId", "c000000" + std::to_string(segment) + "-1111-4222-8333-444455556666"},
                    {"segment", segment},
                    {"start", kFirstStart},
                    {"original", platform::pathToUtf8(file)},
                    {"state", state},
                    {"postProcessingStatus", "unprocessed"}};
    };
    json journal = {
        {"version", 1},
        {"sessionId", kSession},
        {"sessionStart", kFirstStart},
        {"sessionName", "AM220122"},
        {"config", namingRule()},
        {"clips", json::array({clip(deep / "a.mp4", 1, "kept-original"), clip(shallow / "b.mp4", 2, "recording")})}};

    // The returned path is the last list written, here the shallow folder's, which belongs to the
    // second clip.
    const fs::path last = writeMaterialInventory(journalPath, journal);
    const std::string batch = "素材清单_Launch_Lin_20261002_220122_9f3a61c2";
    EXPECT_EQ(last, shallow / (batch + ".csv"));
    // The deep folder's list keeps the batch name but gains a suffix and is written in the
    // journal's folder.
    const fs::path fallback = journalPath.parent_path() / (batch + "_目录1.csv");
    ASSERT_TRUE(fs::exists(fallback));
    // Each list holds only its own folder's clips.
    const std::string deepList = testsupport::readFile(fallback);
    const std::string shallowList = testsupport::readFile(last);
    // A kept-original clip shows its file name in three cells.
    EXPECT_NE(deepList.find("\"a.mp4\",\"a.mp4\",\"a.mp4\""), std::string::npos);
    EXPECT_EQ(deepList.find("b.mp4"), std::string::npos);
    // The clip still in the recording state is listed with a status text of its own.
    EXPECT_NE(shallowList.find("\"待完成\""), std::string::npos);
    EXPECT_EQ(shallowList.find("a.mp4"), std::string::npos);
    // writeMaterialInventory records the names it used in the journal it was given, one per
    // folder.
    EXPECT_EQ(journal["inventoryNames"].size(), 2u);

    // With no clips nothing is written and an empty path comes back; the journal is passed as an
    // assignable lvalue because the call writes into it.
    EXPECT_TRUE(writeMaterialInventory(journalPath, journal = json{{"clips", json::array()}}).empty());
}

TEST(MaterialInventory, NumbersTheirFieldsCannotHoldFailAsAWrongTypeDoes) {
    testsupport::TempDir dir;
    const fs::path journalPath = dir.path() / "naming-sessions" / (kSession + ".json");
    fs::create_directories(journalPath.parent_path());
    const fs::path records = dir.path() / "rec";
    fs::create_directories(records);
    const auto journalWith = [&](const char* key, const json& value) {
        json clip = {{"clipId", "c0000001-1111-4222-8333-444455556666"},
                     {"segment", 1},
                     {"start", kFirstStart},
                     {"original", platform::pathToUtf8(records / "a.mp4")},
                     {"state", "kept-original"},
                     {"observedDurationMs", 1500},
                     {"postProcessingStatus", "unprocessed"}};
        clip[key] = value;
        return json{{"version", 1},
                    {"sessionId", kSession},
                    {"sessionStart", kFirstStart},
                    {"sessionName", "AM220122"},
                    {"config", namingRule()},
                    {"clips", json::array({clip})}};
    };
    // A float holding a whole number is accepted for an integer field.
    json good = journalWith("segment", 1.0);
    ASSERT_FALSE(writeMaterialInventory(journalPath, good).empty());
    for (const char* key : {"segment", "observedDurationMs"}) {
        // Negative, fractional, out-of-range and string values all raise the json type_error that
        // a wrong type would.
        for (const json& value : {json(-1), json(2.5), json(1e20), json("1")}) {
            SCOPED_TRACE(std::string(key) + " = " + value.dump());
            json journal = journalWith(key, value);
            EXPECT_THROW(writeMaterialInventory(journalPath, journal), json::type_error);
        }
    }
}
