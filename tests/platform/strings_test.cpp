/*
 * Tests command-line quoting and splitting, checked UTF-8, UTF-16 and wide conversion, and setting
 * and removing environment variables. The quoting tests are round trips: each argument is quoted
 * or joined, put after a program name, split again, and must come back unchanged as the second and
 * later parts. The conversion tests expect a false result for malformed input, and expect valid
 * text to survive conversion both ways.
 */
#include "platform/strings.h"

#include <gtest/gtest.h>

#include "platform/environment.h"
#include "tests/support/test_env.h"

namespace {

TEST(CommandLine, QuotedArgumentsSplitBackUnchanged) {
    // Edge cases include empty text, embedded tabs and quotes, runs of backslashes at the end or
    // before a quote, and leading double backslashes. Each must still split back into exactly one
    // argument.
    const std::vector<std::string> cases = {
        "",
        "plain",
        "two words",
        "tab\there",
        "say \"hi\"",
        "\"",
        "trailing\\",
        "trailing\\\\",
        "C:\\Program Files\\",
        "back\\\"quote",
        "\\\\server\\share",
        "  ",
        "unicode \xE4\xB8\xAD",
    };
    for (const auto& arg : cases) {
        // The program name in front keeps the quoted argument in the second slot. An empty
        // argument therefore has to show up as visible text, or the split would return only one
        // part.
        const std::string line = "prog " + platform::quoteArgument(arg);
        const auto parts = platform::splitCommandLine(line);
        ASSERT_EQ(parts.size(), 2u) << line;
        EXPECT_EQ(parts[1], arg) << line;
    }
    // Building one line from all cases checks that neighbouring arguments stay apart when they are
    // joined.
    const auto all = platform::splitCommandLine(platform::buildCommandLine("/bin/x", cases));
    ASSERT_EQ(all.size(), cases.size() + 1);
    EXPECT_EQ(std::vector<std::string>(all.begin() + 1, all.end()), cases);
    // The sparing join leaves arguments bare where it can. This checks that, for these cases,
    // leaving out quotes neither merges nor splits anything.
    const auto sparing = platform::splitCommandLine("prog " + platform::joinArgumentsWhereNeeded(cases));
    ASSERT_EQ(sparing.size(), cases.size() + 1);
    EXPECT_EQ(std::vector<std::string>(sparing.begin() + 1, sparing.end()), cases);
}

// Switches stay bare, as a user types them; only what would split is quoted.
TEST(CommandLine, ArgumentsAreQuotedOnlyWhereNeeded) {
    const struct {
        const char* argument;
        const char* quoted;
    } cases[] = {
        {"--hidden", "--hidden"},
        {"/EXTENSIONPID=4242", "/EXTENSIONPID=4242"},
        {"C:\\dir\\", "C:\\dir\\"},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"tab\there", "\"tab\there\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
    };
    // Text without a space, tab or quote stays bare, even with a trailing backslash. Empty text
    // becomes a pair of quotes, and an inner quote is escaped with a backslash.
    for (const auto& c : cases) EXPECT_EQ(platform::quoteArgumentWhereNeeded(c.argument), c.quoted) << c.argument;
    // The join adds single spaces between the bare switches and nothing else.
    EXPECT_EQ(platform::joinArgumentsWhereNeeded({"/EXTENSIONUPDATE=1", "/EXTENSIONPID=4242", "/NOCLOSEAPPLICATIONS",
                                                  "/NORESTARTAPPLICATIONS", "/NORESTART"}),
              "/EXTENSIONUPDATE=1 /EXTENSIONPID=4242 /NOCLOSEAPPLICATIONS /NORESTARTAPPLICATIONS /NORESTART");
}

TEST(CommandLine, SplitsUnquotedTextLikeTheSystem) {
    // Backslashes matter only before a quote. A doubled pair before a closing quote gives one
    // backslash, and a backslash before a quote gives a literal quote. Anywhere else they are
    // copied as they are. A quoted empty pair gives an empty part, and an empty line gives no
    // parts.
    const struct {
        const char* line;
        std::vector<std::string> parts;
    } cases[] = {
        {"a b  c", {"a", "b", "c"}},   {"a\\\\b \"c d\"", {"a\\\\b", "c d"}},
        {"\"a\\\\\" b", {"a\\", "b"}}, {"a\\\"b", {"a\"b"}},
        {"\"\" x", {"", "x"}},         {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::splitCommandLine(c.line), c.parts) << c.line;
}

TEST(Utf, MalformedInputIsRejected) {
    const std::string bad8[] = {
        "\xFF",         "a\xFF",        "\xC0\xAF",         "\xE0\x80\xAF", "\xF0\x80\x80\xAF",
        "\xED\xA0\x80", "\xED\xBF\xBF", "\xF4\x90\x80\x80", "\xC3",         "\xE4\xB8",
        "\x80",
    };
    for (const auto& s : bad8) {
        // The test expects the UTF-16 and the wide conversion to refuse the same inputs.
        EXPECT_FALSE(platform::utf8ToUtf16(s)) << testing::PrintToString(s);
        EXPECT_FALSE(platform::utf8ToWideChecked(s)) << testing::PrintToString(s);
    }
    // A lone high surrogate, a lone low surrogate, and a high surrogate followed by an ordinary
    // unit must all be refused.
    const std::u16string bad16[] = {u"\xD800", std::u16string(1, char16_t(0xDC00)) + u"a",
                                    std::u16string{char16_t(0xD800), u'a'}};
    for (const auto& s : bad16) EXPECT_FALSE(platform::utf16ToUtf8(s));
    EXPECT_FALSE(platform::wideToUtf8Checked(std::wstring(1, wchar_t(0xD800))));
}

TEST(Utf, ValidTextRoundTrips) {
    // The last string is built with an explicit length, so its NUL byte stays inside it. Both
    // conversions must keep the NUL rather than stop there.
    const std::string good[] = {"",
                                "ascii",
                                "\xC3\xA9",
                                "\xE4\xB8\xAD\xE6\x96\x87",
                                "\xF0\x9F\x98\x80",
                                "\xEF\xBF\xBF",
                                std::string("nul\0inside", 10)};
    for (const auto& s : good) {
        const auto u16 = platform::utf8ToUtf16(s);
        ASSERT_TRUE(u16) << s;
        EXPECT_EQ(platform::utf16ToUtf8(*u16), s);
        const auto wide = platform::utf8ToWideChecked(s);
        ASSERT_TRUE(wide);
        EXPECT_EQ(platform::wideToUtf8Checked(*wide), s);
    }
    // A four-byte UTF-8 sequence must become two UTF-16 units, that is, a surrogate pair.
    EXPECT_EQ(platform::utf8ToUtf16("\xF0\x9F\x98\x80"), std::u16string({char16_t(0xD83D), char16_t(0xDE00)}));
}

TEST(Environment, SetReadAndRemove) {
    testsupport::TestEnvironment env;
    const char* name = "VANTREL_PLATFORM_TEST_VARIABLE";
    env.setEnv(name, std::nullopt);  // restored when the test ends
    // A value holding '=' and a space checks that neither character ends the value.
    platform::setEnvironmentVariable(name, "x=y z");
    EXPECT_EQ(platform::environmentVariable(name), "x=y z");
    // Passing nullopt removes the variable, and reading it afterwards gives no value.
    platform::setEnvironmentVariable(name, std::nullopt);
    EXPECT_FALSE(platform::environmentVariable(name));
}

}  // namespace
