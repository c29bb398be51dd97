/*
 * Checks the material-name rules from end to end. It runs validateMaterialName and
 * validateSingleName against one table of accepted and refused names, and counts UTF-16 length on
 * narrow and wide text. It builds whole file names with buildMaterialFileName from configs made by
 * ruleWith, and covers the selected-profile lookup and DateTime's ISO parsing and formatting. One
 * test puts hostile pieces into every slot of a rule and expects each entry point to refuse them.
 * Each test builds its own config from defaultNamingConfig, so the only shared state is the fixed
 * message texts and the two sample instants.
 */
#include "app/recording/naming/name_rule.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/recording/naming/naming_validation.h"

using namespace tovask::materials;
using nlohmann::json;

namespace {

// Expected for empty names, path or forbidden characters, control bytes, bad UTF-8, white space at
// either end and a trailing dot. This check runs first, so "con." gets this text rather than the
// reserved-name one.
const std::string kInvalid = "名称不能为空或包含路径、特殊字符、首尾空格及末尾点。";
// Expected for a device name before the first dot, in any letter case and with superscript digits.
// It is checked before the length limit, so "com1." followed by 80 letters still gets this text.
const std::string kReserved = "名称不能使用 Windows 保留名称。";
// Expected only with the length limit on; validateMaterialName(name, false) returns empty for an
// over-long name that passes the other checks.
const std::string kTooLong = "单个名称请控制在 80 个字符以内。";

// The count is in repetitions of unit, not bytes: repeat("😀", 40) is 160 UTF-8 bytes, but 80
// UTF-16 units.
std::string repeat(const std::string& unit, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += unit;
    return out;
}

// Returns an enabled, manual-account config with one profile "p1" selected. project, account and
// separator override the profile and the joiner.
json ruleWith(json tags, const std::string& project = "Launch", const std::string& account = "Lin",
              const std::string& separator = "_") {
    json config = defaultNamingConfig();
    config["enabled"] = true;
    config["accountSource"] = "manual";
    config["profiles"] = json::array({{{"id", "p1"}, {"project", project}, {"account", account}}});
    config["selectedProfile"] = "p1";
    config["separator"] = separator;
    // A json null keeps the default tag list. Any other value, even an empty array, replaces it.
    if (!tags.is_null()) config["tags"] = std::move(tags);
    return config;
}

// Both instants share the +08:00 offset but are half an hour apart, so the output shows which
// start each tag read: 220122 comes from the session start and 223140 from the clip start.
const DateTime kSessionStart = DateTime::parseIso("2026-10-02T22:01:22+08:00");
const DateTime kClipStart = DateTime::parseIso("2026-10-02T22:31:40+08:00");

}  // namespace

// Each name is checked three ways. The table expects validateSingleName to give the same result as
// the limited form of validateMaterialName.
TEST(NameRule, MaterialNamesAgainstTheRule) {
    struct Case {
        std::string name;
        std::string withLimit;
        std::string withoutLimit;
    };
    // This name sits exactly at the limit: 80 ASCII characters are 80 UTF-16 units and pass, while
    // 81 fail only with the limit on.
    const std::string eighty = repeat("a", 80);
    const std::vector<Case> cases = {
        // Accepted.
        {"abc", "", ""},
        {"ABC.mp4", "", ""},
        {"COM0", "", ""},
        {"COM10", "", ""},
        {"CONSOLE", "", ""},
        {".con", "", ""},
        {"com¹x", "", ""},
        {"直播素材 第一场", "", ""},
        {eighty, "", ""},
        {repeat("素", 80), "", ""},
        {repeat("😀", 40), "", ""},   // 40 characters outside the BMP are 80 units
        {"a\u200Bb\u200B", "", ""},  // a zero-width space is no white space
        // Empty, white space at the ends (Unicode), dots, separators, drives, control characters.
        {"", kInvalid, kInvalid},
        {" abc", kInvalid, kInvalid},
        {"abc ", kInvalid, kInvalid},
        {"abc\t", kInvalid, kInvalid},
        {"\u3000abc", kInvalid, kInvalid},
        {"abc\u3000", kInvalid, kInvalid},
        {"\u00A0abc", kInvalid, kInvalid},
        {"abc\u2028", kInvalid, kInvalid},
        {"abc\u0085", kInvalid, kInvalid},
        {"abc\u202F", kInvalid, kInvalid},
        {"abc.", kInvalid, kInvalid},
        {".", kInvalid, kInvalid},
        {"..", kInvalid, kInvalid},
        {"a..b", kInvalid, kInvalid},
        {"../etc", kInvalid, kInvalid},
        {"a/b", kInvalid, kInvalid},
        {"a\\b", kInvalid, kInvalid},
        {"\\\\server\\share", kInvalid, kInvalid},
        {"C:", kInvalid, kInvalid},
        {"C:clip", kInvalid, kInvalid},
        {"a<b", kInvalid, kInvalid},
        {"a>b", kInvalid, kInvalid},
        {"a\"b", kInvalid, kInvalid},
        {"a|b", kInvalid, kInvalid},
        {"a?b", kInvalid, kInvalid},
        {"a*b", kInvalid, kInvalid},
        {"a\x01"
         "b",
         kInvalid, kInvalid},
        {"a\x1F"
         "b",
         kInvalid, kInvalid},
        {"a\nb", kInvalid, kInvalid},
        {std::string("a\0b", 3), kInvalid, kInvalid},
        {"\xFF\xFE", kInvalid, kInvalid},  // not UTF-8
        {"con.", kInvalid, kInvalid},      // the first check decides
        // Windows device names before the first dot, in any letter case.
        {"con", kReserved, kReserved},
        {"CON.mp4", kReserved, kReserved},
        {"prn.txt", kReserved, kReserved},
        {"AUX", kReserved, kReserved},
        {"Aux.mp4", kReserved, kReserved},
        {"nul", kReserved, kReserved},
        {"nul.tar.gz", kReserved, kReserved},
        {"com1", kReserved, kReserved},
        {"com1.txt", kReserved, kReserved},
        {"LPT9.log", kReserved, kReserved},
        {"com²", kReserved, kReserved},
        {"LPT¹", kReserved, kReserved},
        {"COM³.mp4", kReserved, kReserved},
        {"com1." + eighty, kReserved, kReserved},  // before the length check
        // The length limit counts UTF-16 units.
        {eighty + "a", kTooLong, ""},
        {repeat("a", 79) + "😀", kTooLong, ""},
        {repeat("😀", 41), kTooLong, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(validateMaterialName(c.name, true), c.withLimit) << c.name;
        EXPECT_EQ(validateMaterialName(c.name, false), c.withoutLimit) << c.name;
        EXPECT_EQ(validateSingleName(c.name), c.withLimit) << c.name;
    }
}

// One unit per BMP character and two per character outside it; text that is not valid UTF-8 gives
// std::nullopt instead of a count.
TEST(NameRule, Utf16Lengths) {
    EXPECT_EQ(utf16Length(std::string_view("abc")), 3u);
    EXPECT_EQ(utf16Length(std::string_view("素材")), 2u);
    EXPECT_EQ(utf16Length(std::string_view("😀")), 2u);
    EXPECT_EQ(utf16Length(std::string_view("\xC0")), std::nullopt);
    // The wide overload counts wchar_t text the same way: two CJK characters plus one emoji give
    // 4.
    EXPECT_EQ(utf16Length(std::wstring_view(L"素材\U0001F600")), 4u);
}

// Session and clip start stay fixed while tags, separator and segment vary. Each case compares the
// whole name, including the extension passed last.
TEST(NameRule, FileNameExamples) {
    // Dashed date and time split their parts with hyphens, and the "number" segment format drops
    // the P prefix, so with "-" as separator the name reads Launch-Lin-…-007-22-31-40.
    const json dashed = json::array({{{"field", "project"}},
                                     {{"field", "account"}},
                                     {{"field", "date"}, {"format", "dashed"}},
                                     {{"field", "segment"}, {"format", "number"}},
                                     {{"field", "time"}, {"format", "dashed"}}});
    struct Case {
        json config;
        int segment;
        std::string expected;
    };
    // An empty project drops out together with its separator. When every piece is empty, only
    // ".mp4" is left. Segment numbers pad to three digits, and 1000 keeps all four.
    const std::vector<Case> cases = {
        {ruleWith(nullptr), 7, "Launch_Lin_20261002_P007_223140.mp4"},
        {ruleWith(nullptr, ""), 7, "Lin_20261002_P007_223140.mp4"},
        {ruleWith(dashed, "Launch", "Lin", "-"), 7, "Launch-Lin-2026-10-02-007-22-31-40.mp4"},
        {ruleWith(nullptr, "Launch", "Lin", " "), 7, "Launch Lin 20261002 P007 223140.mp4"},
        {ruleWith(json::array({{{"field", "text"}, {"text", "clip"}}})), 1, "clip.mp4"},
        {ruleWith(json::array({{{"field", "project"}}, {{"field", "account"}}}), "", ""), 1, ".mp4"},
        {ruleWith(json::array({{{"field", "segment"}, {"format", "prefix"}}})), 1, "P001.mp4"},
        {ruleWith(json::array({{{"field", "segment"}, {"format", "prefix"}}})), 12, "P012.mp4"},
        {ruleWith(json::array({{{"field", "segment"}, {"format", "prefix"}}})), 1000, "P1000.mp4"},
        {ruleWith(json::array({{{"field", "segment"}, {"format", "number"}}})), 1, "001.mp4"},
        // Unknown format words fall back to the compact forms and the prefix.
        {ruleWith(json::array({{{"field", "segment"}, {"format", "Number"}}, {{"field", "date"}}})), 3,
         "P003_20261002.mp4"},
        {ruleWith(json::array({{{"field", "processing"}}, {{"field", "bogus"}}, {{"field", "text"}, {"text", "x"}}})),
         1, "未处理_x.mp4"},
    };
    for (const auto& c : cases) {
        // An unknown field such as "bogus" adds nothing, and "processing" adds its fixed marker
        // text.
        EXPECT_EQ(buildMaterialFileName(c.config, kSessionStart, kClipStart, c.segment, ".mp4"), c.expected);
    }
}

// A session tag is the label followed by the session start's HHmmss (AM + 220122), the date tag
// reads the session start, and the time tag reads the clip start.
TEST(NameRule, SessionTagAndTimesTakeTheirOwnStartAndOffset) {
    json config = ruleWith(json::array({{{"field", "session"}}, {{"field", "date"}}, {{"field", "time"}}}));
    config["sessionLabel"] = "AM";
    EXPECT_EQ(buildMaterialFileName(config, kSessionStart, kClipStart, 1, ".mp4"), "AM220122_20261002_223140.mp4");
    // A session across midnight keeps its date; each time renders in the offset it carries.
    EXPECT_EQ(buildMaterialFileName(config, kSessionStart, DateTime::parseIso("2026-10-02T16:10:05Z"), 1, ".mkv"),
              "AM220122_20261002_161005.mkv");
    // Here the clip falls on the next day at -03:30, yet the date tag keeps the session's day
    // while the time tag shows 001000.
    EXPECT_EQ(buildMaterialFileName(config, DateTime::parseIso("2026-10-02T23:50:00-03:30"),
                                    DateTime::parseIso("2026-10-03T00:10:00-03:30"), 2, ".mp4"),
              "AM235000_20261002_001000.mp4");
    // An unreadable start contributes nothing; the session tag keeps its label.
    EXPECT_EQ(buildMaterialFileName(config, DateTime::parseIso("not a time"), DateTime{}, 1, ".mp4"), "AM.mp4");
}

// buildMaterialFileName throws std::runtime_error with a fixed message when no profile id equals
// selectedProfile. This also holds for the default config, which has no profiles.
TEST(NameRule, SelectedProfileIsRequired) {
    json config = ruleWith(json::array({{{"field", "text"}, {"text", "clip"}}}));
    EXPECT_EQ(selectedNamingProfile(config).at("project"), "Launch");
    config["selectedProfile"] = "P1";  // ids compare with case
    for (const auto& c : {config, defaultNamingConfig()}) {
        try {
            buildMaterialFileName(c, kSessionStart, kClipStart, 1, ".mp4");
            ADD_FAILURE() << "built a name without a selected profile";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "请先选择账号档案");
        }
    }
    config.erase("selectedProfile");
    // With the key itself gone, the lookup throws json::exception rather than the named-profile
    // runtime_error.
    EXPECT_THROW(selectedNamingProfile(config), json::exception);
}

// Names that reach the file system come from user rules and from Webcast
// Mate's account store. Whatever a piece holds, a rule that passes validation
// never yields a file name with a path, a drive, "..", a device name or a
// control character, and each hostile piece is refused where it is entered.
TEST(NameRule, HostilePiecesNeverReachAFileName) {
    // These pieces cover traversal, UNC and drive paths, device names with ASCII and superscript
    // digits, control and edge white-space characters, trailing dots, a colon, a pipe and the
    // empty string.
    const std::vector<std::string> hostile = {
        "../up", "..", ".",     "a/b",    "a\\b", "\\\\server\\share", "C:",  "D:\\x", "con", "Nul.mp4", "COM¹", "lpt3",
        "a\x01", "\t", " lead", "trail ", "end.", "a\u3000",           "x:y", "a|b",   "",
    };
    const json allTags = json::array({{{"field", "project"}},
                                      {{"field", "account"}},
                                      {{"field", "session"}},
                                      {{"field", "text"}, {"text", "t"}},
                                      {{"field", "segment"}, {"format", "prefix"}}});
    // Each piece goes into one slot at a time: project, account, session label or fixed text.
    // allTags uses all four slots, so every placement reaches a name.
    for (const auto& piece : hostile) {
        json project = ruleWith(allTags, piece, "Lin");
        json account = ruleWith(allTags, "Launch", piece);
        json session = ruleWith(allTags);
        session["sessionLabel"] = piece;
        json text = ruleWith(allTags);
        // Index 3 is the text tag in allTags.
        text["tags"][3]["text"] = piece;
        for (const json* config : {&project, &account, &session, &text}) {
            const std::string error = validateNamingConfig(*config);
            // An empty session label is the one empty piece that is allowed: it only drops out.
            if (piece.empty() && config == &session) {
                EXPECT_EQ(error, "");
                continue;
            }
            EXPECT_NE(error, "") << "accepted: " << piece;
            // namingPreflight also returns a message, so the check made before recording refuses
            // the same pieces.
            EXPECT_NE(namingPreflight(*config, std::string_view("D:/rec")), "") << piece;
        }
        EXPECT_NE(validateSingleName(piece), "") << piece;
        json automatic = ruleWith(allTags);
        automatic["accountSource"] = "automatic";
        // The empty piece is skipped because applyAutomaticAccount accepts an empty account and
        // just clears it.
        if (!piece.empty()) {
            EXPECT_THROW(applyAutomaticAccount(automatic, piece), std::runtime_error) << piece;
        }
    }
}

// parseIso keeps the offset it read, so isoText writes the original text back. unixMs gives the
// absolute instant, so 22:01:22+08:00 and 14:01:22Z match to the second.
TEST(DateTimeText, ParsesAndWritesIsoTexts) {
    const DateTime t = DateTime::parseIso("2026-10-02T22:01:22.123+08:00");
    ASSERT_TRUE(t.valid);
    EXPECT_EQ(t.isoText(), "2026-10-02T22:01:22.123+08:00");
    EXPECT_EQ(t.unixMs(), 1790949682123);
    EXPECT_EQ(t.format("yyyy-MM-dd HH:mm:ss.zzz"), "2026-10-02 22:01:22.123");
    // The offset is in seconds: -5*3600-1800 is -05:30, and the same instant reads 08:31:22.123
    // there.
    EXPECT_EQ(DateTime::fromUnixMs(1790949682123, -5 * 3600 - 1800).isoText(), "2026-10-02T08:31:22.123-05:30");
    EXPECT_EQ(DateTime::parseIso("2026-10-02T14:01:22Z").unixMs(), 1790949682000);
    // The local offset depends on the machine, so only the instant and the isoText round trip
    // through parseIso are checked, not the wall time.
    const DateTime local = DateTime::localFromUnixMs(1790949682123);
    EXPECT_EQ(local.unixMs(), 1790949682123);
    EXPECT_EQ(DateTime::parseIso(local.isoText()).isoText(), local.isoText());
    // Without an offset the text is local wall time, and renders as written.
    EXPECT_EQ(DateTime::parseIso("2026-10-02T22:01:22").format("yyyyMMdd HHmmss"), "20261002 220122");
    // Refused forms include a month of 13, a day the month lacks, hour 24, a space instead of T,
    // an offset without minutes, a dot with no fraction digits and trailing text.
    for (const char* bad : {"", "garbage", "2026-13-02T22:01:22+08:00", "2026-02-30T22:01:22+08:00",
                            "2026-10-02T24:00:00+08:00", "2026-10-02 22:01:22+08:00", "2026-10-02T22:01:22+08",
                            "2026-10-02T22:01:22.+08:00", "2026-10-02T22:01:22+08:00x"}) {
        EXPECT_FALSE(DateTime::parseIso(bad).valid) << bad;
    }
    // An invalid DateTime formats to empty text, which is how an unreadable start vanishes from a
    // file name.
    EXPECT_EQ(DateTime{}.format("yyyy"), "");
}
