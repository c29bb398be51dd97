/*
 * Tests for the app's core file helpers: UTF-8 and wide text conversion, the fixed per-user paths,
 * the JSON text layout, atomic writes with their trace hooks, the appended user event log, and
 * range-checked reading of JSON numbers into integer types. TestEnvironment supplies the local app
 * data folder that the path functions build on, and TempDir gives each test its own folder. The
 * trace hooks are process-wide, so every test that sets them resets them with an empty set before
 * it checks its results or ends.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/app_paths.h"
#include "app/core/json_files.h"
#include "app/core/text.h"
#include "app/core/user_events.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using nlohmann::json;

// Malformed UTF-8 turns into a fixed text instead of throwing, while a wide string holding a lone
// surrogate throws runtime_error.
TEST(TextConversion, EmptyAndMalformedInput) {
    EXPECT_EQ(tovask::utf8ToWide(""), L"");
    EXPECT_EQ(tovask::wideToUtf8(L""), "");
    EXPECT_EQ(tovask::utf8ToWide("\xFF"), L"Invalid UTF-8");
    // 0xC3 starts a two-byte sequence, and no continuation byte follows it.
    EXPECT_EQ(tovask::utf8ToWide("ok \xC3"), L"Invalid UTF-8");  // cut-off sequence
    EXPECT_EQ(tovask::utf8ToWide("主画布"), L"主画布");
    // A character beyond the 16-bit range is encoded as four bytes.
    EXPECT_EQ(tovask::wideToUtf8(L"主画布 \U0001F600"), "主画布 \xF0\x9F\x98\x80");
    const std::wstring loneSurrogate(1, static_cast<wchar_t>(0xD800));
    try {
        tovask::wideToUtf8(loneSurrogate);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "UTF-8 conversion failed");
    }
}

// All six paths lie directly under one folder, and computing them creates nothing.
TEST(AppPaths, FixedNamesUnderThePerUserFolder) {
    testsupport::TestEnvironment env;
    const fs::path folder = env.localAppData() / "Tovask" / "Vantrel";
    EXPECT_EQ(tovask::appDataDirectory(), folder);
    EXPECT_EQ(tovask::outputSessionRecordPath(), folder / "spout-bridge-state.json");
    EXPECT_EQ(tovask::settingsPath(), folder / "native-tray-settings.json");
    EXPECT_EQ(tovask::supervisorStatusPath(), folder / "native-supervisor-status.json");
    EXPECT_EQ(tovask::publisherStatusPath(), folder / "native-publisher-status.json");
    EXPECT_EQ(tovask::webcast4kBackupDirectory(), folder / "4k-backups");
    EXPECT_FALSE(fs::exists(folder)) << "computing a path creates nothing";
}

// The expected text sorts keys, indents by two spaces, ends with a newline, keeps non-ASCII as raw
// UTF-8 and escapes control characters. Invalid UTF-8 inside a string throws type_error when
// serialising.
TEST(JsonFiles, SerialisationConventionsByteForByte) {
    struct Case {
        json value;
        std::string text;
    };
    const std::vector<Case> cases = {
        {json{{"b", 1}, {"a", "x"}}, "{\n  \"a\": \"x\",\n  \"b\": 1\n}\n"},
        {json{{"name", "主画布"}, {"list", {1, true, nullptr}}},
         "{\n  \"list\": [\n    1,\n    true,\n    null\n  ],\n  \"name\": \"主画布\"\n}\n"},
        {json{{"nested", {{"z", 0}, {"y", json::object()}}}},
         "{\n  \"nested\": {\n    \"y\": {},\n    \"z\": 0\n  }\n}\n"},
        {json::array(), "[]\n"},
        {json("tab\there"), "\"tab\\there\"\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(tovask::serializeJson(c.value), c.text) << c.text;
    EXPECT_THROW(tovask::serializeJson(json{{"bad", "\xFF"}}), json::type_error);
}

TEST(JsonFiles, WriteCreatesTheFolderAndReadsBack) {
    testsupport::TestEnvironment env;
    const fs::path path = tovask::appDataDirectory() / "deep" / "state.json";
    const json value{{"b", 2}, {"a", "é"}};
    tovask::writeJsonFile(path, value);
    EXPECT_EQ(testsupport::readFile(path), "{\n  \"a\": \"é\",\n  \"b\": 2\n}\n");
    EXPECT_EQ(tovask::readJsonFile(path), value);
    EXPECT_EQ(tovask::tryReadJsonFile(path), value);
    // The "deep" folder is new, so its first entry shows what the write left there.
    EXPECT_EQ(fs::directory_iterator(path.parent_path())->path().filename(), "state.json")
        << "no temporary file is left behind";
}

// A missing file throws runtime_error naming the path, and truncated JSON throws parse_error;
// tryReadJsonFile returns nullopt for both.
TEST(JsonFiles, ReadFailures) {
    testsupport::TempDir dir;
    const fs::path missing = dir.path() / "missing.json";
    try {
        tovask::readJsonFile(missing);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Could not read JSON file: " + missing.string());
    }
    EXPECT_EQ(tovask::tryReadJsonFile(missing), std::nullopt);

    const fs::path broken = dir.path() / "broken.json";
    testsupport::writeFile(broken, "{\"a\": ");
    EXPECT_THROW(tovask::readJsonFile(broken), json::parse_error);
    EXPECT_EQ(tovask::tryReadJsonFile(broken), std::nullopt);
}

TEST(JsonFiles, FailedReplaceKeepsTheTargetAndThrowsTheStorageText) {
    testsupport::TempDir dir;
    // A folder in the target's place cannot be replaced by a file.
    const fs::path target = dir.path() / "target.json";
    // The folder, with content inside it, takes the place of the target file.
    fs::create_directories(target / "kept");
    std::vector<std::string> events;
    std::string stage;
    tovask::FileTraceHooks hooks;
    hooks.write = [&](const fs::path&, const tovask::FileWriteTrace& trace) {
        events.emplace_back(trace.event);
        if (trace.stage) stage = *trace.stage;
    };
    tovask::setFileTraceHooks(hooks);
    try {
        tovask::writeJsonFile(target, json{{"a", 1}});
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "无法完整保存文件，请检查目录权限和可用空间");
    }
    tovask::setFileTraceHooks({});
    // A failed write reports begin and then failed, with the failing stage named commit_replace;
    // the directory in place of the target survives.
    EXPECT_EQ(events, (std::vector<std::string>{"status_write_begin", "status_write_failed"}));
    EXPECT_EQ(stage, "commit_replace");
    EXPECT_TRUE(fs::is_directory(target / "kept"));
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{"target.json"}) << "the temporary file is discarded";

    // A parent that is a file: the folder creation fails with the file-system error.
    testsupport::writeFile(dir.path() / "plain", "x");
    // A failure to create the folder escapes as filesystem_error rather than the storage text.
    EXPECT_THROW(tovask::writeFileAtomically(dir.path() / "plain" / "a.json", "{}"), fs::filesystem_error);
}

// A hook that throws does not stop the write or the read. byteCount is 3 for "{}\n", and the read
// after the hooks are cleared adds no entry.
TEST(JsonFiles, TraceHooksBracketReadsAndWrites) {
    testsupport::TempDir dir;
    const fs::path path = dir.path() / "status.json";
    std::vector<std::string> seen;
    tovask::setFileTraceHooks({
        .readBegin = [&](const fs::path& p) { seen.push_back("read_begin " + p.filename().string()); },
        .readEnd = [&](const fs::path&, bool failed) { seen.push_back(failed ? "read_failed" : "read_end"); },
        .write =
            [&](const fs::path&, const tovask::FileWriteTrace& trace) {
                seen.push_back(std::string(trace.event) + " " + std::to_string(trace.byteCount));
                throw std::runtime_error("an observer's failure never reaches the caller");
            },
    });
    tovask::writeFileAtomically(path, "{}\n");
    tovask::readJsonFile(path);
    EXPECT_THROW(tovask::readJsonFile(dir.path() / "none.json"), std::runtime_error);
    tovask::setFileTraceHooks({});
    tovask::readJsonFile(path);
    EXPECT_EQ(seen, (std::vector<std::string>{"status_write_begin 3", "status_write_end 3", "read_begin status.json",
                                              "read_end", "read_begin none.json", "read_failed"}));
}

// Each call appends one line made of the date, the time and the text, converted to UTF-8.
TEST(UserEvents, AppendsTimeStampedUtf8Lines) {
    testsupport::TestEnvironment env;
    tovask::appendUserEvent(L"主画布输出启动失败，请打开主界面查看提示。");
    tovask::appendUserEvent(L"second");
    const std::string log = testsupport::readFile(env.localAppData() / "Tovask" / "Vantrel" / "user-events.log");
    const std::regex expected(
        "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} 主画布输出启动失败，请打开主界面查看提示。\n"
        "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} second\n");
    EXPECT_TRUE(std::regex_match(log, expected)) << log;

    // A text that cannot be converted loses its line and nothing else.
    tovask::appendUserEvent(std::wstring(1, static_cast<wchar_t>(0xDC00)));
    EXPECT_EQ(testsupport::readFile(env.localAppData() / "Tovask" / "Vantrel" / "user-events.log"), log);
}

// The media service's numbers: fractions truncated as before, but a number
// out of range is none rather than undefined behaviour.
TEST(JsonIntegers, PeerNumbersAreTruncatedOnlyWithinRange) {
    // Fractions are truncated toward zero, so -2.5 gives -2 and -0.5 gives 0; values outside the
    // int64 range, strings and null give no value.
    const struct {
        const char* text;
        std::optional<int64_t> value;
    } cases[] = {
        {"1920", 1920}, {"29.97", 29}, {"-0.5", 0},   {"-2.5", -2}, {"1e20", {}},
        {"-1e20", {}},  {"1e300", {}}, {"\"5\"", {}}, {"null", {}}, {"18446744073709551615", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tovask::truncatedJsonInteger<int64_t>(json::parse(c.text)), c.value);
    }
}

// Only integral values in the target's range are read, so 1920.0 is accepted and 2.5 is not. The
// double 9.2233720368547758e18 is exactly 2^63 and fits only uint64, while 1.8446744073709552e19
// is 2^64 and fits nothing. requireJsonInteger throws type_error exactly where the int32 read
// gives no value.
TEST(JsonIntegers, OnlyIntegersTheTargetCanHoldAreRead) {
    using tovask::jsonInteger;
    using I32 = std::optional<int32_t>;
    using U32 = std::optional<uint32_t>;
    using I64 = std::optional<int64_t>;
    using U64 = std::optional<uint64_t>;
    const struct {
        const char* text;
        I32 i32;
        U32 u32;
        I64 i64;
        U64 u64;
    } cases[] = {
        {"0", 0, 0u, 0, 0u},
        {"1920", 1920, 1920u, 1920, 1920u},
        {"1920.0", 1920, 1920u, 1920, 1920u},
        {"-1", -1, {}, -1, {}},
        {"-1.0", -1, {}, -1, {}},
        {"2.5", {}, {}, {}, {}},
        {"-0.5", {}, {}, {}, {}},
        {"1e20", {}, {}, {}, {}},
        {"-1e20", {}, {}, {}, {}},
        {"1e300", {}, {}, {}, {}},
        {"2147483647", 2147483647, 2147483647u, 2147483647, 2147483647u},
        {"2147483648", {}, 2147483648u, 2147483648, 2147483648u},
        {"-2147483648", INT32_MIN, {}, INT32_MIN, {}},
        {"-2147483649", {}, {}, -2147483649LL, {}},
        {"4294967296", {}, {}, 4294967296LL, 4294967296u},
        {"9223372036854775807", {}, {}, INT64_MAX, uint64_t(INT64_MAX)},
        {"9223372036854775808", {}, {}, {}, 9223372036854775808u},
        {"18446744073709551615", {}, {}, {}, UINT64_MAX},
        {"9.2233720368547758e18", {}, {}, {}, 9223372036854775808u},
        {"1.8446744073709552e19", {}, {}, {}, {}},
        {"-9.2233720368547758e18", {}, {}, INT64_MIN, {}},
        {"\"5\"", {}, {}, {}, {}},
        {"true", {}, {}, {}, {}},
        {"null", {}, {}, {}, {}},
        {"[1]", {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const json value = json::parse(c.text);
        EXPECT_EQ(jsonInteger<int32_t>(value), c.i32);
        EXPECT_EQ(jsonInteger<uint32_t>(value), c.u32);
        EXPECT_EQ(jsonInteger<int64_t>(value), c.i64);
        EXPECT_EQ(jsonInteger<uint64_t>(value), c.u64);
        if (c.i32) {
            EXPECT_EQ(tovask::requireJsonInteger<int32_t>(value), *c.i32);
        } else {
            EXPECT_THROW(tovask::requireJsonInteger<int32_t>(value), json::type_error);
        }
    }
}

// jsonIntegerMember gives nullopt for a missing key, a negative, out-of-range or fractional
// number, a string, or a document that is not an object. jsonIntegerValue falls back to the
// default only for a missing key; a present but unusable value, or a non-object document, throws
// type_error.
TEST(JsonIntegers, MembersReadLikeJsonValueWithTheRangeChecked) {
    const json document = {{"pid", 42}, {"minus", -1}, {"huge", 1e20}, {"half", 0.5}, {"text", "7"}};
    EXPECT_EQ(tovask::jsonIntegerMember<uint32_t>(document, "pid"), 42u);
    for (const char* key : {"minus", "huge", "half", "text", "missing"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(tovask::jsonIntegerMember<uint32_t>(document, key), std::nullopt);
    }
    EXPECT_EQ(tovask::jsonIntegerMember<uint32_t>(json::array({1}), "pid"), std::nullopt);

    EXPECT_EQ(tovask::jsonIntegerValue<uint32_t>(document, "pid", 9), 42u);
    EXPECT_EQ(tovask::jsonIntegerValue<uint32_t>(document, "missing", 9), 9u);
    for (const char* key : {"minus", "huge", "half", "text"}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(tovask::jsonIntegerValue<uint32_t>(document, key, 9), json::type_error);
    }
    EXPECT_THROW(tovask::jsonIntegerValue<uint32_t>(json(5), "pid", 9), json::type_error);
}
