/*
 * Tests the system helpers against the running system: clocks, local UTC offsets, GUID creation
 * and formatting, known folders and their override variables, start-at-logon entries, launching
 * through the shell, reading a file's version resource, and loading dynamic libraries. Most tests
 * first create a test environment whose variable and folder settings are undone afterwards, so
 * overrides made in one test do not reach another. Windows and other systems take separate
 * branches where they store data differently, such as the registry Run key versus desktop entry
 * files.
 */
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <regex>
#include <set>

#include "platform/clock.h"
#include "platform/dynamic_library.h"
#include "platform/folders.h"
#include "platform/guid.h"
#include "platform/local_time.h"
#include "platform/logon_start.h"
#include "platform/registry.h"
#include "platform/shell_open.h"
#include "platform/strings.h"
#include "platform/system_info.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

TEST(Clock, FileTimeAndWallClockAgree) {
    const int64_t wall = platform::wallClockMs();
    const uint64_t ft = platform::fileTimeNow();
    // File time counts 100-nanosecond units from its own epoch. Subtracting the Unix epoch in
    // those units and dividing by 10000 gives Unix milliseconds, which must be within one second
    // of the wall clock.
    const int64_t ftMs = static_cast<int64_t>((ft - platform::kFileTimeUnixEpoch) / 10000);
    EXPECT_LT(std::llabs(ftMs - wall), 1000);
    const uint64_t t0 = platform::tickCountMs();
    const int64_t c0 = platform::performanceCounter();
    // Two quick reads of the tick count may be equal, so it only has to not go backwards. The
    // performance counter must strictly increase.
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
    // Offsets are seconds ahead of UTC. The change applies from the switching second itself, not
    // one second later.
    for (const auto& c : cases) EXPECT_EQ(platform::localUtcOffsetSeconds(c.at), c.offset) << c.at;
}

TEST(Guid, RandomAndFormattedAsTheSystemDoes) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        const auto g = platform::newGuid();
        const auto text = platform::guidToString(g);
        // The pattern requires braces, upper-case hex digits, a 4 at the start of the third group,
        // and 8, 9, A or B at the start of the fourth. That is the form of a random, version 4,
        // GUID.
        EXPECT_TRUE(std::regex_match(
            text, std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\})")))
            << text;
        seen.insert(text);
    }
    // 64 draws must give 64 distinct strings, so any repeat fails the test.
    EXPECT_EQ(seen.size(), 64u);
    // The fixed value checks field order and zero padding: the three numeric fields print whole,
    // and the eight bytes print in order with a dash after the second byte.
    platform::Guid fixed{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    EXPECT_EQ(platform::guidToString(fixed), "{01234567-89AB-CDEF-0123-456789ABCDEF}");
}

TEST(Folders, OverridesAndDefaults) {
    testsupport::TestEnvironment env;
    // The test environment points these folders at its own directories through the override
    // variables, so the results equal its paths.
    EXPECT_EQ(platform::knownFolder(platform::KnownFolder::LocalAppData), env.localAppData());
    EXPECT_EQ(platform::knownFolder(platform::KnownFolder::Temp), env.temp());
    // A missing override folder is created, as KF_FLAG_CREATE does.
    env.setEnv("VANTREL_PROGRAM_FILES", platform::pathToUtf8(env.root() / "new" / "pf"));
    EXPECT_TRUE(fs::is_directory(platform::knownFolder(platform::KnownFolder::ProgramFiles)));
#ifdef _WIN32
    // Without overrides the system's folders are used.
    env.setEnv("VANTREL_LOCAL_APPDATA", std::nullopt);
    env.setEnv("VANTREL_TEMP", std::nullopt);
    // Once the overrides are removed, only existence is checked, because the real paths depend on
    // the machine.
    EXPECT_TRUE(fs::is_directory(platform::knownFolder(platform::KnownFolder::LocalAppData)));
    EXPECT_TRUE(fs::is_directory(platform::knownFolder(platform::KnownFolder::Temp)));
    const auto drives = platform::fixedDriveRoots();
    EXPECT_FALSE(drives.empty());
    for (const auto& root : drives) EXPECT_TRUE(fs::is_directory(root)) << root;
#else
    // Without overrides the XDG folders are used.
    env.setEnv("VANTREL_LOCAL_APPDATA", std::nullopt);
    env.setEnv("VANTREL_ROAMING_APPDATA", std::nullopt);
    // With the override removed, local data falls back to .local/share under the home folder.
    EXPECT_EQ(platform::knownFolder(platform::KnownFolder::LocalAppData), env.home() / ".local/share");
    // The roaming folder falls back to .config only once XDG_CONFIG_HOME is cleared as well.
    env.setEnv("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(platform::knownFolder(platform::KnownFolder::RoamingAppData), env.home() / ".config");

    // Without the override this backend reports no fixed drives. The variable's value is split on
    // colons and empty pieces are dropped, so the doubled colon still gives two roots.
    EXPECT_TRUE(platform::fixedDriveRoots().empty());
    env.setEnv("VANTREL_FIXED_DRIVES", "/mnt/c::/mnt/d");
    EXPECT_EQ(platform::fixedDriveRoots(), (std::vector<fs::path>{"/mnt/c", "/mnt/d"}));
#endif
}

TEST(LogonStart, EntryIsWrittenReadAndRemoved) {
    testsupport::TestEnvironment env;
    // Before anything is written, reading finds nothing and removing returns false.
    EXPECT_FALSE(platform::readLogonStart("Tovask Vantrel"));
    EXPECT_FALSE(platform::removeLogonStart("Tovask Vantrel"));
    platform::setLogonStart("Tovask Vantrel", "/opt/tovask/vantrel", {"--minimized"});
#ifdef _WIN32
    // The Run value holds the command line as CreateProcessW reads it.
    EXPECT_EQ(platform::logonStartEntryPath("Tovask Vantrel"), fs::path());
    // The upper-case lookup still finds the entry, so names are matched regardless of case. The
    // stored command quotes the program path and leaves the switch bare.
    EXPECT_EQ(platform::readLogonStart("TOVASK VANTREL"), "\"/opt/tovask/vantrel\" --minimized");
    // Only a plain string is the entry: an expandable one with the same text reads as none.
    platform::writeRegistryValue(platform::RegistryHive::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                                 "Tovask Vantrel Expand",
                                 platform::RegistryExpandString{"\"/opt/tovask/vantrel\" --minimized"});
    EXPECT_EQ(platform::readLogonStart("Tovask Vantrel Expand"), std::nullopt);
    // Removing the expandable value still succeeds, even though reading ignores it.
    EXPECT_TRUE(platform::removeLogonStart("Tovask Vantrel Expand"));
#else
    const auto path = platform::logonStartEntryPath("Tovask Vantrel");
    // The entry is a file in the autostart folder under the home's .config, named after the entry
    // in lower case.
    EXPECT_EQ(path, env.home() / ".config/autostart/tovask vantrel.desktop");
    const auto entry = testsupport::readFile(path);
    // An rfind starting at position 0 checks only for a prefix, so the file must begin with the
    // group header.
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << entry;
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    EXPECT_EQ(platform::readLogonStart("TOVASK VANTREL"), "\"/opt/tovask/vantrel\" --minimized");
#endif
    // On both backends, the stored command must equal what logonStartCommand builds for the same
    // program and arguments.
    EXPECT_EQ(platform::readLogonStart("Tovask Vantrel"),
              platform::logonStartCommand("/opt/tovask/vantrel", {"--minimized"}));
    EXPECT_TRUE(platform::removeLogonStart("Tovask Vantrel"));
    // After removal, reading reports no entry again.
    EXPECT_FALSE(platform::readLogonStart("Tovask Vantrel"));
}

TEST(LogonStart, ExecArgumentsAreQuotedForDesktopEntries) {
#ifdef _WIN32
    GTEST_SKIP() << "desktop entries exist only on Linux";
#endif
    testsupport::TestEnvironment env;
    // An Exec line quotes an argument that is empty or contains spaces, quotes, shell characters
    // or semicolons. Inside the quotes, each quote, dollar sign, backtick and backslash gets two
    // backslashes in front. A percent sign is doubled even when the argument stays bare, and a
    // newline becomes backslash-n.
    const struct {
        const char* argument;
        const char* exec;
    } cases[] = {
        {"", R"("")"},
        {"--hidden", "--hidden"},
        {"two words", R"("two words")"},
        {"say \"hi\"", R"("say \\"hi\\"")"},
        {"$HOME `id`", R"("\\$HOME \\`id\\`")"},
        {"100%", "100%%"},
        {"a;b", R"("a;b")"},
        {"C:\\dir\\", R"("C:\\\\dir\\\\")"},
        {"line\nbreak", R"("line\nbreak")"},
    };
    for (const auto& c : cases) {
        // Every case overwrites the same entry, so each read sees only the latest argument.
        platform::setLogonStart("Entry", "/p", {c.argument});
        EXPECT_EQ(platform::readLogonStart("Entry"), std::string("\"/p\" ") + c.exec) << c.argument;
    }
}

// The installer's switches reach it as the one parameter text an installer
// expects, each bare, not as separately quoted arguments.
TEST(ShellOpen, SwitchesReachTheProgramAsWritten) {
    testsupport::TestEnvironment env;
    const auto seen = env.temp() / "command-line.txt";
    // The child runs in its command-line mode and writes what it received into the given file.
    // Only the tail of that text is compared, so whatever the system puts before the switches does
    // not matter.
    ASSERT_TRUE(platform::shellOpen(testsupport::program("platform_test_child"),
                                    {"command-line", platform::pathToUtf8(seen), "/EXTENSIONUPDATE=1",
                                     "/EXTENSIONPID=4242", "/NOCLOSEAPPLICATIONS", "/NORESTARTAPPLICATIONS",
                                     "/NORESTART"}));
    // Nobody waits for a shell-opened program: on a loaded machine it may take a while.
    ASSERT_TRUE(testsupport::waitUntil([&] { return fs::exists(seen); }, std::chrono::seconds(30)));
    EXPECT_TRUE(testsupport::readFile(seen).ends_with(
        " /EXTENSIONUPDATE=1 /EXTENSIONPID=4242 /NOCLOSEAPPLICATIONS /NORESTARTAPPLICATIONS /NORESTART"))
        << testsupport::readFile(seen);
}

#ifdef _WIN32
// A version resource: the root block with its fixed file information (file
// version 1.2.3.4), then `padding` bytes that only make the resource bigger.
std::vector<uint8_t> versionResource(std::size_t padding) {
    std::vector<uint8_t> bytes;
    // Words and double words are written in little-endian order, low byte first.
    const auto word = [&](uint16_t v) {
        bytes.push_back(uint8_t(v & 0xFF));
        bytes.push_back(uint8_t(v >> 8));
    };
    const auto dword = [&](uint32_t v) {
        word(uint16_t(v & 0xFFFF));
        word(uint16_t(v >> 16));
    };
    word(0);   // length, below
    word(52);  // the fixed information's size
    word(0);   // binary
    // The key is written as 16-bit units followed by a zero terminator.
    for (wchar_t c : std::wstring(L"VS_VERSION_INFO")) word(uint16_t(c));
    word(0);
    while (bytes.size() % 4) bytes.push_back(0);
    // The fixed information is thirteen double words, which makes the 52 bytes announced in the
    // header.
    for (uint32_t v : {0xFEEF04BDu, 0x00010000u, 0x00010002u, 0x00030004u, 0x00010002u, 0x00030004u, 0x3Fu, 0u,
                       0x40004u, 1u, 0u, 0u, 0u}) {
        dword(v);
    }
    // The length is known only now. 6 header bytes plus 32 for the key and terminator make 38,
    // aligned to 40, and adding the 52 bytes gives 92. That length goes into the first word.
    bytes[0] = uint8_t(bytes.size() & 0xFF);
    bytes[1] = uint8_t(bytes.size() >> 8);
    // The padding is added after the length has been patched in, so it lies outside the block but
    // still counts toward the resource's size.
    bytes.resize(bytes.size() + padding, 0);
    return bytes;
}

TEST(SystemInfo, FileVersionReadsAVersionResourceOfAtMostOneMebibyte) {
    testsupport::TestEnvironment env;
    const struct {
        std::size_t padding;
        std::optional<std::array<uint16_t, 4>> version;
    } cases[] = {
        {0, std::array<uint16_t, 4>{1, 2, 3, 4}},
        {100 * 1024, std::array<uint16_t, 4>{1, 2, 3, 4}},
        // Counted twice over for the narrow copy: well above 1 MiB.
        {600 * 1024, std::nullopt},
    };
    for (const auto& c : cases) {
        const fs::path file = env.temp() / ("versioned-" + std::to_string(c.padding) + ".exe");
        // Each case copies the child program under its own name, so resources are added to a fresh
        // file.
        fs::copy_file(testsupport::program("platform_test_child"), file);
        const std::vector<uint8_t> resource = versionResource(c.padding);
        // FALSE keeps the resources the copy already has. The data is then added as type 16,
        // identifier 1, in the neutral language.
        HANDLE update = ::BeginUpdateResourceW(file.c_str(), FALSE);
        ASSERT_NE(update, nullptr);
        ASSERT_TRUE(::UpdateResourceW(update, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1),
                                      MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), const_cast<uint8_t*>(resource.data()),
                                      DWORD(resource.size())));
        // FALSE writes the changes into the file instead of discarding them.
        ASSERT_TRUE(::EndUpdateResourceW(update, FALSE));
        // With 0 or 100 KiB of padding the version reads as 1.2.3.4. With 600 KiB the test expects
        // no version.
        EXPECT_EQ(platform::fileVersion(file), c.version) << c.padding;
    }
}
#endif

TEST(DynamicLibrary, LoadsByPathAndReportsFailure) {
    std::string error;
    // Loading a path that does not exist must fail and fill in the error text. The object it
    // returns must still answer symbol lookups, with a null result.
    auto missing = platform::DynamicLibrary::load("/nonexistent/libnothing.so", &error);
    EXPECT_FALSE(missing);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(missing.symbol("anything"), nullptr);
}

}  // namespace
