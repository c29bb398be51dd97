/*
 * Exercises the registry API against the system registry on Windows and against per-hive JSON
 * store files on Linux. The Registry fixture makes test keys apart from other tests: on Windows
 * key() nests every path under a per-namespace base that the destructor deletes, and on Linux
 * paths are used as given against a store of the test's own. The tests cover typed value round
 * trips, names that ignore case, deleting values and keys, concurrent writers, where the store
 * lives and how a damaged store is handled.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/errors.h"
#include "tests/support/test_env.h"

namespace {

using platform::RegistryHive;
using platform::RegistryValue;

// On Linux each test has a store of its own. On Windows the tests share the
// user's registry, so each works below a key named after its namespace,
// removed again when the test ends.
class Registry : public ::testing::Test {
protected:
    // The base key is deleted only on Windows; on Linux nothing is removed here.
    ~Registry() override {
#ifdef _WIN32
        platform::deleteRegistryKey(RegistryHive::CurrentUser, base());
#endif
    }
    std::string base() const {
#ifdef _WIN32
        return "Software\\VantrelTests\\" + env.objectNamespace();
#else
        return "";
#endif
    }
    // Joins with a backslash: on Windows key("K") is base() + "\\K", and on Linux the path is
    // returned unchanged.
    std::string key(const std::string& path) const {
        return base().empty() ? path : base() + "\\" + path;
    }

    // As a member, env is destroyed after the destructor body, so the base key is deleted while
    // the environment still exists.
    testsupport::TestEnvironment env;
};

TEST_F(Registry, TypedValuesRoundTrip) {
    // Covers edge values: an empty string, an expand string kept apart from a plain one, the
    // largest dword and qword, binary with zero and 0xFF bytes, and "" naming the key's default
    // value.
    const std::pair<const char*, RegistryValue> cases[] = {
        {"sz", std::string("text \xE4\xB8\xAD")},
        {"empty", std::string()},
        {"expand", platform::RegistryExpandString{"%TEMP%\\x"}},
        {"dword", uint32_t{0xFFFFFFFFu}},
        {"qword", uint64_t{0xFFFFFFFFFFFFFFFFull}},
        {"binary", std::vector<uint8_t>{0, 1, 0xAB, 0xFF}},
#ifdef _WIN32
        {"multi", std::vector<std::string>{"a", "b c"}},  // REG_MULTI_SZ cannot hold an empty string
#else
        {"multi", std::vector<std::string>{"a", "", "b c"}},
#endif
        {"", std::string("default value")},
    };
    for (const auto& [name, value] : cases) {
        platform::writeRegistryValue(RegistryHive::CurrentUser, key("Software\\Tovask\\Test"), name, value);
    }
    for (const auto& [name, value] : cases) {
        EXPECT_EQ(platform::readRegistryValue(RegistryHive::CurrentUser, key("Software\\Tovask\\Test"), name), value)
            << name;
    }
    // Hives are separate stores.
    EXPECT_FALSE(platform::readRegistryValue(RegistryHive::LocalMachine, "Software\\Tovask\\Test", "sz"));
}

TEST_F(Registry, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    platform::writeRegistryValue(RegistryHive::CurrentUser, key("Software\\MyApp"), "Value", uint32_t{1});
    // A different case and a trailing backslash still address the same key and value, so the write
    // overwrites 1 with 2.
    platform::writeRegistryValue(RegistryHive::CurrentUser, key("SOFTWARE\\myapp\\"), "VALUE", uint32_t{2});
    EXPECT_EQ(platform::readRegistryValue(RegistryHive::CurrentUser, key("software\\MYAPP"), "value"),
              RegistryValue{2u});
    // Enumeration returns the spellings first written, "Value" and "MyApp", not the later ones.
    EXPECT_EQ(platform::registryValueNames(RegistryHive::CurrentUser, key("software\\myapp")),
              std::vector<std::string>{"Value"});
    EXPECT_EQ(platform::registrySubkeyNames(RegistryHive::CurrentUser, key("software")),
              std::vector<std::string>{"MyApp"});
    EXPECT_TRUE(platform::registryKeyExists(RegistryHive::CurrentUser, key("Software\\MyApp")));
    EXPECT_FALSE(platform::registryKeyExists(RegistryHive::CurrentUser, key("Software\\Other")));
}

TEST_F(Registry, DeletingValuesAndKeys) {
    // Deleting a value in a key that does not exist returns false.
    EXPECT_FALSE(platform::deleteRegistryValue(RegistryHive::CurrentUser, key("A"), "v"));
    platform::writeRegistryValue(RegistryHive::CurrentUser, key("A\\B\\C"), "v", std::string("x"));
    platform::writeRegistryValue(RegistryHive::CurrentUser, key("A"), "v", std::string("y"));
    EXPECT_TRUE(platform::deleteRegistryValue(RegistryHive::CurrentUser, key("a"), "V"));
    EXPECT_FALSE(platform::deleteRegistryValue(RegistryHive::CurrentUser, key("a"), "V"));
    // Deleting A\B also removes C below it and leaves A in place; a second delete of the same key
    // returns false.
    EXPECT_TRUE(platform::deleteRegistryKey(RegistryHive::CurrentUser, key("a\\b")));
    EXPECT_FALSE(platform::registryKeyExists(RegistryHive::CurrentUser, key("A\\B\\C")));
    EXPECT_TRUE(platform::registryKeyExists(RegistryHive::CurrentUser, key("A")));
    EXPECT_FALSE(platform::deleteRegistryKey(RegistryHive::CurrentUser, key("A\\B")));
}

TEST_F(Registry, ConcurrentWritersLoseNothing) {
    std::vector<std::thread> writers;
    // Four threads each write ten distinct names to one key, so all 40 must be there afterwards.
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([this, t] {
            for (int i = 0; i < 10; ++i) {
                platform::writeRegistryValue(RegistryHive::CurrentUser, key("K"),
                                             "v" + std::to_string(t) + "_" + std::to_string(i), uint32_t(i));
            }
        });
    }
    for (auto& w : writers) w.join();
    EXPECT_EQ(platform::registryValueNames(RegistryHive::CurrentUser, key("K")).size(), 40u);
}

TEST_F(Registry, StoreDefaultsToTheUserConfigFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "the store files exist only on Linux; Windows has the system registry";
#endif
    // Unsetting the directory override makes the store fall back to the default folder under the
    // home directory.
    env.setEnv("VANTREL_REGISTRY_DIR", std::nullopt);
    platform::writeRegistryValue(RegistryHive::LocalMachine, "K", "v", uint32_t{7});
    EXPECT_TRUE(std::filesystem::exists(env.home() / ".config/tovask/registry/HKEY_LOCAL_MACHINE.json"));
    EXPECT_EQ(platform::readRegistryValue(RegistryHive::LocalMachine, "k", "V"), RegistryValue{7u});
}

TEST_F(Registry, DamagedStoreIsNeitherTrustedNorOverwritten) {
#ifdef _WIN32
    GTEST_SKIP() << "the store files exist only on Linux; Windows has the system registry";
#endif
    // The fixture's environment puts the hive store files in a registry folder under env.root().
    const auto store = env.root() / "registry" / "HKEY_CURRENT_USER.json";
    testsupport::writeFile(store, "{not json");
    // A store that is not valid JSON reads as having no value, and writing throws and leaves the
    // file's bytes as they were.
    EXPECT_FALSE(platform::readRegistryValue(RegistryHive::CurrentUser, "K", "v"));
    EXPECT_THROW(platform::writeRegistryValue(RegistryHive::CurrentUser, "K", "v", uint32_t{1}), platform::SystemError);
    EXPECT_EQ(testsupport::readFile(store), "{not json");
}

}  // namespace
