#pragma once

// A small typed registry. On Linux a file-backed store: one JSON file per hive
// in $VANTREL_REGISTRY_DIR (default $XDG_CONFIG_HOME/tovask/registry); keys and
// value names compare without regard to ASCII case, as on Windows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

enum class RegistryHive { CurrentUser, LocalMachine, ClassesRoot };
enum class RegistryView { Default, Force64, Force32 };

struct RegistryExpandString {
    std::string text;
    bool operator==(const RegistryExpandString&) const = default;
};

// REG_SZ, REG_EXPAND_SZ, REG_DWORD, REG_QWORD, REG_BINARY, REG_MULTI_SZ. Strings are UTF-8.
using RegistryValue =
    std::variant<std::string, RegistryExpandString, uint32_t, uint64_t, std::vector<uint8_t>, std::vector<std::string>>;

// nullopt when the key or the value is missing. keyPath uses backslashes.
std::optional<RegistryValue> readRegistryValue(RegistryHive hive, std::string_view keyPath, std::string_view valueName,
                                               RegistryView view = RegistryView::Default);
// Creates missing keys. Throws SystemError.
void writeRegistryValue(RegistryHive hive, std::string_view keyPath, std::string_view valueName,
                        const RegistryValue& value, RegistryView view = RegistryView::Default);
// False when there was nothing to delete. Throws SystemError on other failures.
bool deleteRegistryValue(RegistryHive hive, std::string_view keyPath, std::string_view valueName,
                         RegistryView view = RegistryView::Default);
bool deleteRegistryKey(RegistryHive hive, std::string_view keyPath, RegistryView view = RegistryView::Default);
bool registryKeyExists(RegistryHive hive, std::string_view keyPath, RegistryView view = RegistryView::Default);
std::vector<std::string> registrySubkeyNames(RegistryHive hive, std::string_view keyPath,
                                             RegistryView view = RegistryView::Default);
std::vector<std::string> registryValueNames(RegistryHive hive, std::string_view keyPath,
                                            RegistryView view = RegistryView::Default);

}  // namespace platform
