/*
 * Checks the naming config and the steps built on it. The first tests cover the default config and
 * its simple queries, then the messages validateNamingConfig returns, in the order its checks run.
 * Later tests cover the readiness and preflight gates used before recording, how
 * applyAutomaticAccount writes an account into the selected profile, and the two preview builders.
 * Every case edits a fresh copy of validRule() or defaultNamingConfig(), so cases never affect
 * each other. Messages are compared as exact strings, so changing a text or reordering a check
 * fails here.
 */
#include "app/recording/naming/naming_validation.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/recording/naming/name_rule.h"
#include "platform/strings.h"

using namespace tovask::materials;
using nlohmann::json;

namespace {

// Expected when the config is not an object, version is not the integer 1, or enabled is not a
// boolean. These shape checks run before all others.
const std::string kRestoreDefaults = "命名设置无效，请恢复默认后重新设置。";
// Expected for an accountSource string that is not an exact accepted word. A non-string value
// gives kMalformed instead, and an absent key passes.
const std::string kAccountSource = "账号名称来源无效，请重新设置。";
// Expected for a tag list outside 1 to 20 entries, more than 100 profiles, or profiles that are
// not an array.
const std::string kCount = "请保留 1–20 个命名标签。";
// Expected for a repeated or empty profile id, or a project that is not a string. A numeric id
// gives kMalformed instead.
const std::string kProfile = "账号档案无效，请重新设置。";
const std::string kSeparator = "请选择有效的分隔符。";
const std::string kSessionLabel = "场次备注无效，请重新设置。";
const std::string kUnknownField = "命名标签无法识别，请恢复默认。";
// Applies to every field except text: two text tags are allowed.
const std::string kRepeated = "同一种字段标签不能重复添加。";
const std::string kDateTimeFormat = "请选择有效的日期/时间格式。";
const std::string kSegmentFormat = "请选择有效的段号格式。";
const std::string kEmptyProject = "项目：请填写项目名称，或移除“项目”标签。";
// The catch-all for a missing required key, a wrong JSON type inside a profile or tag, and an
// enabled rule with no matching selected profile.
const std::string kMalformed = "命名设置无效，请重新选择账号和标签。";
// Returned by the readiness and preflight checks, never by validation, while an enabled automatic
// rule with an account tag has no account yet.
const std::string kNotRead = "尚未读取到账号名称，请打开并登录 Webcast Mate，等待读取后再录制；也可移除“账号”标签。";
const std::string kInvalidName = "名称不能为空或包含路径、特殊字符、首尾空格及末尾点。";
const std::string kTooLong = "单个名称请控制在 80 个字符以内。";
// Returned only by namingPreflight, when folder, separator and sample name together exceed the
// path limit.
const std::string kPathTooLong = "文件名或路径过长，请缩短项目、账号或场次标签。";

// Enabled, manual account, one profile, the default tags: valid.
json validRule() {
    json config = defaultNamingConfig();
    config["enabled"] = true;
    config["accountSource"] = "manual";
    config["profiles"] = json::array({{{"id", "p1"}, {"project", "Launch"}, {"account", "Lin"}}});
    config["selectedProfile"] = "p1";
    return config;
}

// An empty format leaves the key out, so tag("date") gives a date tag with no format at all.
json tag(const std::string& field, const std::string& format = {}) {
    json t = {{"field", field}};
    if (!format.empty()) t["format"] = format;
    return t;
}

json textTag(const std::string& text) {
    return {{"field", "text"}, {"text", text}};
}

// Used as both session and clip start, so the session and time pieces both read 220122.
const DateTime kSample = DateTime::parseIso("2026-10-02T22:01:22+08:00");

}  // namespace

// The default config is disabled, takes its account automatically, has no profiles and has five
// tags. version must stay an integer, although validation also accepts 1.0.
TEST(NamingConfig, DefaultsAndQueries) {
    const json d = defaultNamingConfig();
    EXPECT_EQ(d, json::parse(R"({"version": 1, "enabled": false, "accountSource": "automatic", "profiles": [],
        "selectedProfile": "", "sessionLabel": "", "separator": "_",
        "tags": [{"field": "project"}, {"field": "account"}, {"field": "date", "format": "compact"},
                 {"field": "segment", "format": "prefix"}, {"field": "time", "format": "compact"}]})"));
    EXPECT_TRUE(d["version"].is_number_integer());

    EXPECT_FALSE(namingEnabled(d));
    EXPECT_TRUE(namingEnabled(validRule()));
    // namingEnabled needs the boolean true. The string "true" or a config that is not an object
    // gives false.
    EXPECT_FALSE(namingEnabled(json{{"enabled", "true"}}));
    EXPECT_FALSE(namingEnabled(json::array({true})));

    // Only a string can make this false. An absent key, a number or null counts as automatic,
    // while "manual" and a wrongly cased "Automatic" both give false.
    EXPECT_TRUE(automaticAccountSource(json::object()));
    EXPECT_TRUE(automaticAccountSource(json{{"accountSource", 3}}));
    EXPECT_TRUE(automaticAccountSource(json(nullptr)));
    EXPECT_FALSE(automaticAccountSource(json{{"accountSource", "manual"}}));
    EXPECT_FALSE(automaticAccountSource(json{{"accountSource", "Automatic"}}));

    // The walk stops at the first match, and gives up at a malformed tag before one.
    EXPECT_TRUE(hasNamingTag(json{{"tags", {tag("account"), 5}}}, "account"));
    // A tag without a field key stops the walk, so the account tag after it is never seen.
    EXPECT_FALSE(hasNamingTag(json{{"tags", {json{{"format", "x"}}, tag("account")}}}, "account"));
    EXPECT_FALSE(hasNamingTag(json{{"tags", {5, tag("account")}}}, "account"));
    EXPECT_FALSE(hasNamingTag(json::object(), "account"));
    EXPECT_TRUE(hasNamingTag(d, "time"));
    EXPECT_FALSE(hasNamingTag(d, "Time"));

    // A known field gets its display label, and an unknown or wrongly cased field gets empty text.
    EXPECT_EQ(namingFieldLabel("processing"), "处理标记");
    EXPECT_EQ(namingFieldLabel("project"), "项目");
    EXPECT_EQ(namingFieldLabel("Project"), "");

    // This is true only when naming is on, the source is automatic and an account tag is present.
    // The manual rule, the disabled default and a project-only tag list all give false.
    json automatic = validRule();
    automatic["accountSource"] = "automatic";
    EXPECT_TRUE(needsAutomaticAccount(automatic));
    EXPECT_FALSE(needsAutomaticAccount(validRule()));
    EXPECT_FALSE(needsAutomaticAccount(d));
    automatic["tags"] = {tag("project")};
    EXPECT_FALSE(needsAutomaticAccount(automatic));
}

// Each case edits validRule and expects the first message validateNamingConfig reaches. The
// "before" cases break two checks at once to pin which one runs first.
TEST(NamingValidation, ObjectionsInCheckOrder) {
    using Edit = std::function<void(json&)>;
    struct Case {
        const char* what;
        Edit edit;
        std::string expected;
    };
    // 21 text tags: text tags may repeat, so only the count check can object.
    const json tooManyTags = json(std::vector<json>(21, textTag("x")));
    json manyProfiles = json::array();
    // 101 profiles with empty names: the count check fires before any name check could.
    for (int i = 0; i < 101; ++i) manyProfiles.push_back({{"id", std::to_string(i)}, {"project", ""}, {"account", ""}});
    const std::vector<Case> cases = {
        {"valid", [](json&) {}, ""},
        {"version 1.0", [](json& c) { c["version"] = 1.0; }, ""},
        // 1. shape
        {"array", [](json& c) { c = json::array(); }, kRestoreDefaults},
        {"version 2", [](json& c) { c["version"] = 2; }, kRestoreDefaults},
        {"version text", [](json& c) { c["version"] = "1"; }, kRestoreDefaults},
        {"enabled text", [](json& c) { c["enabled"] = "true"; }, kRestoreDefaults},
        {"no version", [](json& c) { c.erase("version"); }, kMalformed},
        {"no enabled", [](json& c) { c.erase("enabled"); }, kMalformed},
        {"version before separator", [](json& c) { c["version"] = 0, c["separator"] = "x"; }, kRestoreDefaults},
        // 2. account source
        {"source case", [](json& c) { c["accountSource"] = "Manual"; }, kAccountSource},
        {"source number", [](json& c) { c["accountSource"] = 3; }, kMalformed},
        {"source absent", [](json& c) { c.erase("accountSource"); }, ""},
        // 3. counts
        {"no tags", [](json& c) { c["tags"] = json::array(); }, kCount},
        {"21 tags", [&](json& c) { c["tags"] = tooManyTags; }, kCount},
        {"101 profiles", [&](json& c) { c["profiles"] = manyProfiles; }, kCount},
        {"profiles text", [](json& c) { c["profiles"] = "p1"; }, kCount},
        {"tags missing", [](json& c) { c.erase("tags"); }, kMalformed},
        {"count before separator", [](json& c) { c["tags"] = json::array(), c["separator"] = "x"; }, kCount},
        // 4. profiles
        {"repeated id", [](json& c) { c["profiles"].push_back(c["profiles"][0]); }, kProfile},
        {"empty id", [](json& c) { c["profiles"][0]["id"] = ""; }, kProfile},
        {"numeric id", [](json& c) { c["profiles"][0]["id"] = 7; }, kMalformed},
        {"project number", [](json& c) { c["profiles"][0]["project"] = 5; }, kProfile},
        {"profile not object", [](json& c) { c["profiles"][0] = "p1"; }, kMalformed},
        {"profile before separator", [](json& c) { c["profiles"][0]["id"] = "", c["separator"] = "x"; }, kProfile},
        // 5. and 6.
        {"em dash", [](json& c) { c["separator"] = "—"; }, kSeparator},
        {"two underscores", [](json& c) { c["separator"] = "__"; }, kSeparator},
        {"separator number", [](json& c) { c["separator"] = 1; }, kMalformed},
        {"no separator", [](json& c) { c.erase("separator"); }, kMalformed},
        {"separator before label", [](json& c) { c["separator"] = "x", c["sessionLabel"] = 1; }, kSeparator},
        {"label number", [](json& c) { c["sessionLabel"] = 5; }, kSessionLabel},
        {"label before tags", [](json& c) { c["sessionLabel"] = 5, c["tags"][0] = tag("x"); }, kSessionLabel},
        // 7. tags
        {"unknown field", [](json& c) { c["tags"][0] = tag("Project"); }, kUnknownField},
        {"unknown before repeat",
         [](json& c) {
             // The unknown field is reported, not the repeated date tags that follow it.
             c["tags"] = {tag("bogus"), tag("date", "compact"), tag("date", "compact")};
         },
         kUnknownField},
        {"two text tags",
         [](json& c) {
             // Text tags are exempt from the repeat rule, so two of them pass.
             c["tags"] = {textTag("a"), textTag("b")};
         },
         ""},
        {"two segments",
         [](json& c) {
             // A second segment tag gets kRepeated even though each tag alone is valid.
             c["tags"] = {tag("segment", "prefix"), tag("segment", "prefix")};
         },
         kRepeated},
        {"segment compact", [](json& c) { c["tags"] = {tag("segment", "compact")}; }, kSegmentFormat},
        {"date without format", [](json& c) { c["tags"] = {tag("date")}; }, kDateTimeFormat},
        {"time format case", [](json& c) { c["tags"] = {tag("time", "Dashed")}; }, kDateTimeFormat},
        {"project dashed", [](json& c) { c["tags"][0]["format"] = "dashed"; }, ""},
        {"tag not object", [](json& c) { c["tags"][0] = "project"; }, kMalformed},
        {"empty fixed text", [](json& c) { c["tags"].push_back(textTag("")); }, kInvalidName},
        {"fixed text too long", [](json& c) { c["tags"].push_back(textTag(std::string(81, 'x'))); }, kTooLong},
        {"fixed text wrong type",
         [](json& c) {
             // A non-string text is a type error, so kMalformed is expected rather than a name
             // message.
             c["tags"].push_back({{"field", "text"}, {"text", 1}});
         },
         kMalformed},
        {"empty fixed text while off", [](json& c) { c["enabled"] = false, c["tags"].push_back(textTag("")); },
         kInvalidName},
        // 8. names, only while enabled
        {"enabled without profile", [](json& c) { c["profiles"] = json::array(); }, kMalformed},
        {"empty project", [](json& c) { c["profiles"][0]["project"] = ""; }, kEmptyProject},
        {"project 81", [](json& c) { c["profiles"][0]["project"] = std::string(81, 'p'); }, "项目：" + kTooLong},
        {"project 80", [](json& c) { c["profiles"][0]["project"] = std::string(80, 'p'); }, ""},
        {"project slash", [](json& c) { c["profiles"][0]["project"] = "a/b"; }, "项目：" + kInvalidName},
        {"project before account",
         [](json& c) { c["profiles"][0]["project"] = "", c["profiles"][0]["account"] = "a/b"; }, kEmptyProject},
        {"empty manual account", [](json& c) { c["profiles"][0]["account"] = ""; }, "账号名称：" + kInvalidName},
        {"empty automatic account", [](json& c) { c["accountSource"] = "automatic", c["profiles"][0]["account"] = ""; },
         ""},
        {"bad automatic account",
         [](json& c) { c["accountSource"] = "automatic", c["profiles"][0]["account"] = "con"; },
         "账号名称：名称不能使用 Windows 保留名称。"},
        {"untagged bad account", [](json& c) { c["profiles"][0]["account"] = "a/b", c["tags"] = {tag("project")}; },
         ""},
        {"bad label with session tag", [](json& c) { c["sessionLabel"] = "a:b", c["tags"].push_back(tag("session")); },
         "场次备注：" + kInvalidName},
        {"empty label with session tag", [](json& c) { c["tags"].push_back(tag("session")); }, ""},
        {"bad label without session tag", [](json& c) { c["sessionLabel"] = "a:b"; }, ""},
        {"disabled with faulty names",
         [](json& c) {
             // While disabled, profile names and the selected id go unchecked. Fixed texts are
             // still checked, as the empty-text-while-off case shows.
             c["enabled"] = false, c["profiles"][0]["project"] = "", c["profiles"][0]["account"] = "a/b",
             c["selectedProfile"] = "none";
         },
         ""},
    };
    for (const auto& c : cases) {
        json config = validRule();
        c.edit(config);
        EXPECT_EQ(validateNamingConfig(config), c.expected) << c.what;
    }
    // The default passes while off. Turning it on fails as malformed because there is no profile
    // to select.
    EXPECT_EQ(validateNamingConfig(defaultNamingConfig()), "");
    json enabledDefault = defaultNamingConfig();
    enabledDefault["enabled"] = true;
    EXPECT_EQ(validateNamingConfig(enabledDefault), kMalformed);
}

// A disabled rule and a complete manual rule are both ready. A broken rule returns its validation
// message. A valid automatic rule with an empty account waits with kNotRead until the account tag
// is removed.
TEST(NamingValidation, ReadinessWaitsForTheAutomaticAccount) {
    EXPECT_EQ(namingReadinessError(defaultNamingConfig()), "");
    EXPECT_EQ(namingReadinessError(validRule()), "");
    json automatic = validRule();
    automatic["accountSource"] = "automatic";
    automatic["profiles"][0]["account"] = "";
    EXPECT_EQ(validateNamingConfig(automatic), "");
    EXPECT_EQ(namingReadinessError(automatic), kNotRead);
    automatic["tags"] = {tag("project")};
    EXPECT_EQ(namingReadinessError(automatic), "");
    json broken = validRule();
    broken["separator"] = "__";
    EXPECT_EQ(namingReadinessError(broken), kSeparator);
}

// A manual rule comes back unchanged, even for a bad name. With no profiles, a profile with id
// "automatic-live-account" is created and selected. Otherwise only the selected profile's account
// is rewritten, and the other profiles stay as they were.
TEST(NamingValidation, AutomaticAccountIsWrittenIntoTheSelectedProfile) {
    const json manual = validRule();
    EXPECT_EQ(applyAutomaticAccount(manual, "a/b"), manual);

    const json applied = applyAutomaticAccount(defaultNamingConfig(), "A");
    EXPECT_EQ(applied["selectedProfile"], "automatic-live-account");
    EXPECT_EQ(applied["profiles"], json::parse(R"([{"id": "automatic-live-account", "project": "", "account": "A"}])"));

    json held = validRule();
    held["accountSource"] = "automatic";
    held["profiles"].push_back({{"id", "p2"}, {"project", "Other"}, {"account", "Old"}});
    const json renamed = applyAutomaticAccount(held, "直播间");
    EXPECT_EQ(renamed["profiles"][0]["account"], "直播间");
    EXPECT_EQ(renamed["profiles"][1]["account"], "Old");
    // An empty account is accepted and clears the name, which is the waiting state that readiness
    // reports.
    EXPECT_EQ(applyAutomaticAccount(renamed, "")["profiles"][0]["account"], "");

    // Path, device, leading-space and 81-character names throw, so the account is checked with the
    // length limit on.
    for (const std::string& bad : {std::string("a/b"), std::string("con"), std::string(" Lin"), std::string(81, 'a')}) {
        EXPECT_THROW(applyAutomaticAccount(held, bad), std::runtime_error) << bad;
    }
    try {
        applyAutomaticAccount(held, "a\\b");
    } catch (const std::runtime_error& e) {
        // The thrown text is a fixed English message, not the message validation returns.
        EXPECT_STREQ(e.what(), "Invalid account name");
    }
    // A config that is not an object throws as well.
    EXPECT_ANY_THROW(applyAutomaticAccount(json(nullptr), "A"));
}

TEST(NamingValidation, PreflightPathLimitCountsUtf16Units) {
    const json rule = validRule();
    // Every sample has the same length whatever the clock says.
    const std::string sample = buildMaterialFileName(rule, kSample, kSample, 1000, ".mp4");
    ASSERT_EQ(sample, "Launch_Lin_20261002_P1000_220122.mp4");
    // A folder of the given length in UTF-16 units, with characters outside the BMP in it.
    const auto folderOf = [](size_t units, bool trailingSeparator) {
        std::string folder = "D:\\录像";
        size_t used = 5 + (trailingSeparator ? 1 : 0);
        while (used + 2 <= units) folder += "😀", used += 2;
        if (used < units) folder += "a";
        return trailingSeparator ? folder + "\\" : folder;
    };
    for (const bool trailing : {false, true}) {
        // The joined path: folder, one separator, sample.
        const size_t folderUnits = 235 - sample.size() - (trailing ? 0 : 1);
        const std::string passes = folderOf(folderUnits, trailing);
        const std::string fails = folderOf(folderUnits + 1, trailing);
        EXPECT_EQ(namingPreflight(rule, std::string_view(passes)), "") << trailing;
        EXPECT_EQ(namingPreflight(rule, std::string_view(fails)), kPathTooLong) << trailing;
        // The wide overload must give the same verdicts on the converted folders.
        EXPECT_EQ(namingPreflight(rule, std::wstring_view(*platform::utf8ToWideChecked(passes))), "");
        EXPECT_EQ(namingPreflight(rule, std::wstring_view(*platform::utf8ToWideChecked(fails))), kPathTooLong);
    }
    // Off: the readiness result alone, whatever the folder.
    const std::string longFolder(400, 'f');
    EXPECT_EQ(namingPreflight(defaultNamingConfig(), std::string_view(longFolder)), "");
    // An enabled rule still waiting for its account stops at readiness with kNotRead.
    json automatic = validRule();
    automatic["accountSource"] = "automatic";
    automatic["profiles"][0]["account"] = "";
    EXPECT_EQ(namingPreflight(automatic, std::string_view("D:/rec")), kNotRead);
}

// samplesUsed is true only when example texts filled blank fields. A disabled rule gets its off
// notice appended to the note after " · ".
TEST(NamingPreview, PreviewsAndPlaceholders) {
    struct Case {
        const char* what;
        json config;
        NamingPreview expected;
    };
    json emptyProject = validRule();
    emptyProject["profiles"][0]["project"] = "";
    json waiting = validRule();
    waiting["accountSource"] = "automatic";
    waiting["profiles"][0]["account"] = "";
    json waitingOff = waiting;
    waitingOff["enabled"] = false;
    json manualOff = defaultNamingConfig();
    manualOff["accountSource"] = "manual";
    json noProfile = validRule();
    noProfile["selectedProfile"] = "gone";
    // A rule waiting for its account shows a waiting text instead of a name. A missing selected
    // profile or a config that is not an object gives fixed error texts, with samplesUsed false.
    const std::vector<Case> cases = {
        {"valid", validRule(), {"Launch_Lin_20261002_P001_220122.mp4", "", false}},
        {"empty project", emptyProject, {"项目示例_Lin_20261002_P001_220122.mp4", "空白字段仅显示示例", true}},
        {"waiting", waiting, {"等待账号名称", "规则可保存，读取账号名称后才能录制。", false}},
        {"waiting off", waitingOff, {"等待账号名称", "读取账号名称后显示预览 · 规则预览，未启用", false}},
        {"example profile",
         manualOff,
         {"项目示例_账号示例_20261002_P001_220122.mp4", "空白字段仅显示示例 · 规则预览，未启用", true}},
        {"no profile", noProfile, {"请检查素材命名设置", "无法预览当前规则", false}},
        {"not an object", json::array(), {"请检查素材命名设置", "无法预览当前规则", false}},
    };
    for (const auto& c : cases) {
        const NamingPreview p = namingPreview(c.config, kSample);
        EXPECT_EQ(p.fileName, c.expected.fileName) << c.what;
        EXPECT_EQ(p.note, c.expected.note) << c.what;
        EXPECT_EQ(p.samplesUsed, c.expected.samplesUsed) << c.what;
    }
}

// While off, the summary shows the recording app's default timestamp name, dashed date and time
// from the sample, instead of the rule. While on, it gives the same name as namingPreview.
TEST(NamingPreview, SummaryShowsWebcastMateNamingWhileOff) {
    const NamingPreview off = namingSummaryPreview(defaultNamingConfig(), kSample);
    EXPECT_EQ(off.fileName, "2026-10-02-22-01-22.mp4");
    EXPECT_EQ(off.note, "Webcast Mate 默认命名 · 自定义未启用");
    EXPECT_FALSE(off.samplesUsed);

    const NamingPreview on = namingSummaryPreview(validRule(), kSample);
    EXPECT_EQ(on.fileName, "Launch_Lin_20261002_P001_220122.mp4");

    // An array, an object that only has version, and a string enabled all get the error texts
    // rather than the off summary.
    for (const json& bad : {json::array(), json{{"version", 1}}, json{{"enabled", "false"}}}) {
        const NamingPreview p = namingSummaryPreview(bad, kSample);
        EXPECT_EQ(p.fileName, "请检查素材命名设置");
        EXPECT_EQ(p.note, "无法预览当前规则");
    }
}
