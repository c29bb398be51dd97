#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "platform/clock.h"
#include "platform/dynamic_library.h"
#include "platform/folders.h"
#include "platform/guid.h"
#include "platform/local_time.h"
#include "platform/logon_start.h"
#include "platform/strings.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

TEST(Clock, FileTimeAndWallClockAgree) {
    const int64_t wall = platform::wallClockMs();
    const uint64_t ft = platform::fileTimeNow();
    const int64_t ftMs = static_cast<int64_t>((ft - platform::kFileTimeUnixEpoch) / 10000);
    EXPECT_LT(std::llabs(ftMs - wall), 1000);
    const uint64_t t0 = platform::tickCountMs();
    const int64_t c0 = platform::performanceCounter();
    EXPECT_GE(platform::tickCountMs(), t0);
    EXPECT_GT(platform::performanceCounter(), c0);
    EXPECT_GT(platform::performanceFrequency(), 0);
}

// The program runs in Berlin's zone (TZ in CMakeLists.txt): daylight saving
// time starts at 01:00 UTC on 29 March 2026 and ends at 01:00 UTC on 25 October.
TEST(LocalTime, OffsetFollowsTheZonesDaylightSavingTime) {
    const struct {
        int64_t at;
        int32_t offset;
    } cases[] = {
        {1767268800, 3600},      // 1 January, noon
        {1782907200, 7200},      // 1 July, noon
        {1774746000 - 1, 3600},  // the last second of winter time
        {1774746000, 7200},
        {1792890000 - 1, 7200},
        {1792890000, 3600},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::localUtcOffsetSeconds(c.at), c.offset) << c.at;
}

TEST(Guid, RandomAndFormattedAsTheSystemDoes) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        const auto g = platform::newGuid();
        const auto text = platform::guidToString(g);
        EXPECT_TRUE(std::regex_match(
            text, std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\})")))
            << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 64u);
    platform::Guid fixed{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    EXPECT_EQ(platform::guidToString(fixed), "{01234567-89AB-CDEF-0123-456789ABCDEF}");
}

TEST(Folders, OverridesAndDefaults) {
    testsupport::TestEnvironment env;
    EXPECT_EQ(platform::knownFolder(platform::KnownFolder::LocalAppData), env.localAppData());
    EXPECT_EQ(platform::knownFolder(platform::KnownFolder::Temp), env.temp());
    // A missing override folder is created, as KF_FLAG_CREATE does.
    env.setEnv("VANTREL_PROGRAM_FILES", platform::pathToUtf8(env.root() / "new" / "pf"));
    EXPECT_TRUE(fs::is_directory(platform::knownFolder(platform::KnownFolder::ProgramFiles)));
#ifdef _WIN32
    // Without overrides the system's folders are used.
    env.setEnv("VANTREL_LOCAL_APPDATA", std::nullopt);
    env.setEnv("VANTREL_TEMP", std::nullopt);
    EXPECT_TRUE(fs::is_directory(platform::knownFolder(platform::KnownFolder::LocalAppData)));
    EXPECT_TRUE(fs::is_directory(platform::knownFolder(platform::KnownFolder::Temp)));
    const auto drives = platform::fixedDriveRoots();
    EXPECT_FALSE(drives.empty());
    for (const auto& root : drives) EXPECT_TRUE(fs::is_directory(root)) << root;
#else
    // Without overrides the XDG folders are used.
    env.setEnv("VANTREL_LOCAL_APPDATA", std::nullopt);
    env.setEnv("VANTREL_ROAMING_APPDATA", std::nullopt);
    EXPECT_EQ(platform::knownFolder(platform::KnownFolder::LocalAppData), env.home() / ".local/share");
    env.setEnv("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(platform::knownFolder(platform::KnownFolder::RoamingAppData), env.home() / ".config");

    EXPECT_TRUE(platform::fixedDriveRoots().empty());
    env.setEnv("VANTREL_FIXED_DRIVES", "/mnt/c::/mnt/d");
    EXPECT_EQ(platform::fixedDriveRoots(), (std::vector<fs::path>{"/mnt/c", "/mnt/d"}));
#endif
}

TEST(LogonStart, EntryIsWrittenReadAndRemoved) {
    testsupport::TestEnvironment env;
    EXPECT_FALSE(platform::readLogonStart("Tovask Vantrel"));
    EXPECT_FALSE(platform::removeLogonStart("Tovask Vantrel"));
    platform::setLogonStart("Tovask Vantrel", "/opt/tovask/vantrel", {"--minimized"});
#ifdef _WIN32
    // The Run value holds the command line as CreateProcessW reads it.
    EXPECT_EQ(platform::logonStartEntryPath("Tovask Vantrel"), fs::path());
    EXPECT_EQ(platform::readLogonStart("TOVASK VANTREL"), "\"/opt/tovask/vantrel\" \"--minimized\"");
#else
    const auto path = platform::logonStartEntryPath("Tovask Vantrel");
    EXPECT_EQ(path, env.home() / ".config/autostart/tovask vantrel.desktop");
    const auto entry = testsupport::readFile(path);
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << entry;
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    EXPECT_EQ(platform::readLogonStart("TOVASK VANTREL"), "\"/opt/tovask/vantrel\" \"--minimized\"");
#endif
    EXPECT_EQ(platform::readLogonStart("Tovask Vantrel"),
              platform::logonStartCommand("/opt/tovask/vantrel", {"--minimized"}));
    EXPECT_TRUE(platform::removeLogonStart("Tovask Vantrel"));
    EXPECT_FALSE(platform::readLogonStart("Tovask Vantrel"));
}

TEST(LogonStart, ExecArgumentsAreQuotedForDesktopEntries) {
#ifdef _WIN32
    GTEST_SKIP() << "desktop entries exist only on Linux";
#endif
    testsupport::TestEnvironment env;
    const struct {
        const char* argument;
        const char* exec;
    } cases[] = {
        {"", R"("")"},
        {"two words", R"("two words")"},
        {"say \"hi\"", R"("say \\"hi\\"")"},
        {"$HOME `id`", R"("\\$HOME \\`id\\`")"},
        {"100%", R"("100%%")"},
        {"C:\\dir\\", R"("C:\\\\dir\\\\")"},
        {"line\nbreak", R"("line\nbreak")"},
    };
    for (const auto& c : cases) {
        platform::setLogonStart("Entry", "/p", {c.argument});
        EXPECT_EQ(platform::readLogonStart("Entry"), std::string("\"/p\" ") + c.exec) << c.argument;
    }
}

TEST(DynamicLibrary, LoadsByPathAndReportsFailure) {
    std::string error;
    auto missing = platform::DynamicLibrary::load("/nonexistent/libnothing.so", &error);
    EXPECT_FALSE(missing);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(missing.symbol("anything"), nullptr);
}

}  // namespace
