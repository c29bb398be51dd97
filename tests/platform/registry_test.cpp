#include "platform/registry.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/errors.h"
#include "tests/support/test_env.h"

namespace {

using platform::RegistryHive;
using platform::RegistryValue;

TEST(Registry, TypedValuesRoundTrip) {
    testsupport::TestEnvironment env;
    const std::pair<const char*, RegistryValue> cases[] = {
        {"sz", std::string("text \xE4\xB8\xAD")},
        {"empty", std::string()},
        {"expand", platform::RegistryExpandString{"%TEMP%\\x"}},
        {"dword", uint32_t{0xFFFFFFFFu}},
        {"qword", uint64_t{0xFFFFFFFFFFFFFFFFull}},
        {"binary", std::vector<uint8_t>{0, 1, 0xAB, 0xFF}},
        {"multi", std::vector<std::string>{"a", "", "b c"}},
        {"", std::string("default value")},
    };
    for (const auto& [name, value] : cases) {
        platform::writeRegistryValue(RegistryHive::CurrentUser, "Software\\Tovask\\Test", name, value);
    }
    for (const auto& [name, value] : cases) {
        EXPECT_EQ(platform::readRegistryValue(RegistryHive::CurrentUser, "Software\\Tovask\\Test", name), value)
            << name;
    }
    // Hives are separate stores.
    EXPECT_FALSE(platform::readRegistryValue(RegistryHive::LocalMachine, "Software\\Tovask\\Test", "sz"));
}

TEST(Registry, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    testsupport::TestEnvironment env;
    platform::writeRegistryValue(RegistryHive::CurrentUser, "Software\\MyApp", "Value", uint32_t{1});
    platform::writeRegistryValue(RegistryHive::CurrentUser, "SOFTWARE\\myapp\\", "VALUE", uint32_t{2});
    EXPECT_EQ(platform::readRegistryValue(RegistryHive::CurrentUser, "software\\MYAPP", "value"), RegistryValue{2u});
    EXPECT_EQ(platform::registryValueNames(RegistryHive::CurrentUser, "software\\myapp"),
              std::vector<std::string>{"Value"});
    EXPECT_EQ(platform::registrySubkeyNames(RegistryHive::CurrentUser, "software"), std::vector<std::string>{"MyApp"});
    EXPECT_TRUE(platform::registryKeyExists(RegistryHive::CurrentUser, "Software\\MyApp"));
    EXPECT_FALSE(platform::registryKeyExists(RegistryHive::CurrentUser, "Software\\Other"));
}

TEST(Registry, DeletingValuesAndKeys) {
    testsupport::TestEnvironment env;
    EXPECT_FALSE(platform::deleteRegistryValue(RegistryHive::CurrentUser, "A", "v"));
    platform::writeRegistryValue(RegistryHive::CurrentUser, "A\\B\\C", "v", std::string("x"));
    platform::writeRegistryValue(RegistryHive::CurrentUser, "A", "v", std::string("y"));
    EXPECT_TRUE(platform::deleteRegistryValue(RegistryHive::CurrentUser, "a", "V"));
    EXPECT_FALSE(platform::deleteRegistryValue(RegistryHive::CurrentUser, "a", "V"));
    EXPECT_TRUE(platform::deleteRegistryKey(RegistryHive::CurrentUser, "a\\b"));
    EXPECT_FALSE(platform::registryKeyExists(RegistryHive::CurrentUser, "A\\B\\C"));
    EXPECT_TRUE(platform::registryKeyExists(RegistryHive::CurrentUser, "A"));
    EXPECT_FALSE(platform::deleteRegistryKey(RegistryHive::CurrentUser, "A\\B"));
}

TEST(Registry, ConcurrentWritersLoseNothing) {
    testsupport::TestEnvironment env;
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < 10; ++i) {
                platform::writeRegistryValue(RegistryHive::CurrentUser, "K",
                                             "v" + std::to_string(t) + "_" + std::to_string(i), uint32_t(i));
            }
        });
    }
    for (auto& w : writers) w.join();
    EXPECT_EQ(platform::registryValueNames(RegistryHive::CurrentUser, "K").size(), 40u);
}

TEST(Registry, StoreDefaultsToTheUserConfigFolder) {
    testsupport::TestEnvironment env;
    env.setEnv("VANTREL_REGISTRY_DIR", std::nullopt);
    platform::writeRegistryValue(RegistryHive::LocalMachine, "K", "v", uint32_t{7});
    EXPECT_TRUE(std::filesystem::exists(env.home() / ".config/tovask/registry/HKEY_LOCAL_MACHINE.json"));
    EXPECT_EQ(platform::readRegistryValue(RegistryHive::LocalMachine, "k", "V"), RegistryValue{7u});
}

TEST(Registry, DamagedStoreIsNeitherTrustedNorOverwritten) {
    testsupport::TestEnvironment env;
    const auto store = env.root() / "registry" / "HKEY_CURRENT_USER.json";
    testsupport::writeFile(store, "{not json");
    EXPECT_FALSE(platform::readRegistryValue(RegistryHive::CurrentUser, "K", "v"));
    EXPECT_THROW(platform::writeRegistryValue(RegistryHive::CurrentUser, "K", "v", uint32_t{1}), platform::SystemError);
    EXPECT_EQ(testsupport::readFile(store), "{not json");
}

}  // namespace
