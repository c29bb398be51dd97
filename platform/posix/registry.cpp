/*
 * Emulates a registry of nested keys and typed values, with one JSON document per hive kept in a
 * folder chosen from the environment. Readers load the whole hive file and walk it with findKey,
 * and any load failure becomes an empty result. Writers go through modifyStore, which takes a
 * per-hive file lock, loads the hive or starts a new root key, applies an edit and writes the file
 * back only when the edit reports a change. Names match without regard to case through lowercase
 * map keys, and each entry keeps its first spelling for listing.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/posix/posix_util.h"
#include "platform/strings.h"

// The store: one JSON file per hive. A key is
//   {"name": <spelling>, "values": {<lower name>: {"name", "type", "data"}}, "keys": {<lower name>: key}}
// Readers see whole files only (writers replace atomically); writers serialise
// their read-modify-write on a lock file beside the store.

namespace platform {
namespace {

using nlohmann::json;
using posix::UniqueFd;

// VANTREL_REGISTRY_DIR is used as given, then a folder under XDG_CONFIG_HOME, then one under
// HOME/.config; an empty variable counts as unset.
std::filesystem::path storeFolder() {
    if (auto dir = environmentVariable("VANTREL_REGISTRY_DIR"); dir && !dir->empty()) return pathFromUtf8(*dir);
    if (auto config = environmentVariable("XDG_CONFIG_HOME"); config && !config->empty()) {
        return pathFromUtf8(*config) / "tovask" / "registry";
    }
    if (auto home = environmentVariable("HOME"); home && !home->empty()) {
        return pathFromUtf8(*home) / ".config" / "tovask" / "registry";
    }
    throw SystemError("registry store has no folder: HOME is not set", err::kPathNotFound);
}

const char* hiveName(RegistryHive hive) {
    switch (hive) {
        case RegistryHive::CurrentUser:
            return "HKEY_CURRENT_USER";
        case RegistryHive::LocalMachine:
            return "HKEY_LOCAL_MACHINE";
        case RegistryHive::ClassesRoot:
            return "HKEY_CLASSES_ROOT";
    }
    return "HKEY_UNKNOWN";
}

std::filesystem::path storeFile(RegistryHive hive) {
    return storeFolder() / (std::string(hiveName(hive)) + ".json");
}

// Splits on backslashes and drops empty parts. For the text A, two backslashes, B: start 0 finds a
// separator at 1 and keeps "A", start 2 finds one at 2 and keeps nothing, and start 3 reaches the
// end at 4 and keeps "B". An empty path gives no parts, which findKey treats as the hive root.
std::vector<std::string> splitKey(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// A new key starts with both maps present, so later lookups find objects; the root key has an
// empty name.
json emptyKey(std::string_view name) {
    return json{{"name", name}, {"values", json::object()}, {"keys", json::object()}};
}

// nullopt: no store yet. Throws when the store exists but cannot be parsed.
std::optional<json> loadStore(RegistryHive hive) {
    const auto file = storeFile(hive);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SystemError("registry read failed: " + pathToUtf8(file), err::kAccessDenied);
    std::stringstream text;
    text << in.rdbuf();
    // Parses without exceptions: a syntax error yields a discarded value, which is reported below
    // together with a top level that is not an object.
    json root = json::parse(text.str(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        throw SystemError("registry store is damaged: " + pathToUtf8(file), err::kInvalidParameter);
    }
    return root;
}

// For read-only callers, a damaged or unreadable store looks the same as an absent one.
std::optional<json> loadStoreForRead(RegistryHive hive) {
    try {
        return loadStore(hive);
    } catch (const SystemError&) {
        return std::nullopt;
    }
}

// A member object of a key, or an empty object when the store lacks it.
const json& member(const json& key, const char* name) {
    static const json empty = json::object();
    auto it = key.find(name);
    return it != key.end() && it->is_object() ? *it : empty;
}

// Follows each path part through the nested keys maps by its lowercase name. It returns nullptr at
// the first missing part and returns the root itself for an empty path.
const json* findKey(const json& root, std::string_view keyPath) {
    const json* key = &root;
    for (const auto& part : splitKey(keyPath)) {
        const auto& keys = member(*key, "keys");
        auto it = keys.find(asciiLower(part));
        if (it == keys.end()) return nullptr;
        key = &*it;
    }
    return key;
}

// Holds the store's write lock for one read-modify-write.
class StoreLock {
public:
    // Creates the store folder first so the lock file can be opened; a failure here is ignored and
    // shows up at open.
    explicit StoreLock(RegistryHive hive) {
        const auto folder = storeFolder();
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const auto path = folder / (std::string(hiveName(hive)) + ".lock");
        // The lock is a file of its own because the store is replaced on each write, so a lock
        // taken on the old store file would not cover the new one.
        m_fd.reset(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        if (!m_fd) throwLastError("registry lock " + pathToUtf8(path));
        // Blocks until no other writer holds the exclusive lock and retries when a signal
        // interrupts; the lock lasts until this object closes m_fd.
        if (posix::retryEintr([&] { return ::flock(m_fd.get(), LOCK_EX); }) != 0) throwLastError("registry lock");
    }

private:
    UniqueFd m_fd;
};

template <typename Modify>
bool modifyStore(RegistryHive hive, Modify modify) {
    // The lock covers the load, the edit and the write, so two writers never both edit the same
    // old copy. A damaged store throws from loadStore instead of being overwritten, and an edit
    // that returns false leaves the file untouched.
    StoreLock lock(hive);
    json root = loadStore(hive).value_or(emptyKey(""));
    if (!modify(root)) return false;
    replaceFileContents(storeFile(hive), root.dump(1));
    return true;
}

// Writes two lowercase digits per byte, high nibble first: byte 0xAB becomes "ab".
std::string toHex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// Reverses toHex and also takes uppercase digits: "0aFf" gives bytes 0x0A and 0xFF. Odd length or
// any other character gives nullopt.
std::optional<std::vector<uint8_t>> fromHex(const std::string& text) {
    if (text.size() % 2) return std::nullopt;
    const auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::vector<uint8_t> out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    return out;
}

// Stores a type tag beside the data. Binary data becomes hex text because JSON has no byte
// strings.
json encodeValue(std::string_view name, const RegistryValue& value) {
    json v{{"name", name}};
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::string>) {
                v["type"] = "REG_SZ", v["data"] = x;
            } else if constexpr (std::is_same_v<T, RegistryExpandString>) {
                v["type"] = "REG_EXPAND_SZ", v["data"] = x.text;
            } else if constexpr (std::is_same_v<T, uint32_t>) {
                v["type"] = "REG_DWORD", v["data"] = x;
            } else if constexpr (std::is_same_v<T, uint64_t>) {
                v["type"] = "REG_QWORD", v["data"] = x;
            } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
                v["type"] = "REG_BINARY", v["data"] = toHex(x);
            } else {
                // The remaining alternative, the string list, is stored as a JSON array, which
                // decodeValue reads back as REG_MULTI_SZ.
                v["type"] = "REG_MULTI_SZ", v["data"] = x;
            }
        },
        value);
    return v;
}

// Any mismatch between the tag and the shape of the data gives nullopt rather than an exception,
// so a hand-edited store reads as a missing value.
std::optional<RegistryValue> decodeValue(const json& v) {
    if (!v.is_object() || !v.contains("type") || !v.contains("data")) return std::nullopt;
    const auto& type = v["type"];
    const auto& data = v["data"];
    if (type == "REG_SZ" && data.is_string()) return RegistryValue{data.get<std::string>()};
    if (type == "REG_EXPAND_SZ" && data.is_string())
        return RegistryValue{RegistryExpandString{data.get<std::string>()}};
    // Checks the range before narrowing: 4294967295 decodes, while 4294967296 is rejected instead
    // of wrapping to 0.
    if (type == "REG_DWORD" && data.is_number_unsigned() && data.get<uint64_t>() <= 0xFFFFFFFFu) {
        return RegistryValue{static_cast<uint32_t>(data.get<uint64_t>())};
    }
    if (type == "REG_QWORD" && data.is_number_unsigned()) return RegistryValue{data.get<uint64_t>()};
    if (type == "REG_BINARY" && data.is_string()) {
        if (auto bytes = fromHex(data.get<std::string>())) return RegistryValue{std::move(*bytes)};
        return std::nullopt;
    }
    if (type == "REG_MULTI_SZ" && data.is_array()) {
        std::vector<std::string> list;
        for (const auto& item : data) {
            if (!item.is_string()) return std::nullopt;
            list.push_back(item.get<std::string>());
        }
        return RegistryValue{std::move(list)};
    }
    return std::nullopt;
}

std::vector<std::string> namesOf(const json& members) {
    std::vector<std::string> names;
    // Lists the stored spelling and falls back to the lowercase map key when an entry has none.
    // Because the JSON object is sorted by key, names come out in lowercase-name order.
    for (const auto& [lower, item] : members.items()) names.push_back(item.value("name", lower));
    return names;
}

}  // namespace

// Views (32/64-bit) do not exist on Linux: every view sees the same store.

std::optional<RegistryValue> readRegistryValue(RegistryHive hive, std::string_view keyPath, std::string_view valueName,
                                               RegistryView) {
    // Every failure gives nullopt, whether there is no store, the key or value is missing, or the
    // value cannot be decoded.
    const auto root = loadStoreForRead(hive);
    if (!root) return std::nullopt;
    const json* key = findKey(*root, keyPath);
    if (!key) return std::nullopt;
    const auto& values = member(*key, "values");
    auto it = values.find(asciiLower(valueName));
    if (it == values.end()) return std::nullopt;
    return decodeValue(*it);
}

void writeRegistryValue(RegistryHive hive, std::string_view keyPath, std::string_view valueName,
                        const RegistryValue& value, RegistryView) {
    // The result goes unchecked because this edit returns true on every path; failures surface as
    // exceptions from modifyStore.
    modifyStore(hive, [&](json& root) {
        json* key = &root;
        for (const auto& part : splitKey(keyPath)) {
            // Intermediate keys that are missing are created on the way, each named with the
            // spelling of this path part; a keys member that is not an object is replaced.
            if (!(*key)["keys"].is_object()) (*key)["keys"] = json::object();
            auto& keys = (*key)["keys"];
            const auto lower = asciiLower(part);
            if (!keys.contains(lower)) keys[lower] = emptyKey(part);
            key = &keys[lower];
        }
        if (!(*key)["values"].is_object()) (*key)["values"] = json::object();
        auto& values = (*key)["values"];
        const auto lower = asciiLower(valueName);
        // The first spelling of a name stays, as on Windows.
        const std::string spelling =
            values.contains(lower) ? values[lower].value("name", std::string(valueName)) : std::string(valueName);
        // Replaces the old entry whole, so a value may change type, for example from REG_SZ to
        // REG_DWORD.
        values[lower] = encodeValue(spelling, value);
        return true;
    });
}

bool deleteRegistryValue(RegistryHive hive, std::string_view keyPath, std::string_view valueName, RegistryView) {
    // An absent or unreadable store means there is nothing to delete; returning here avoids
    // creating the folder and the lock file.
    if (!loadStoreForRead(hive)) return false;
    return modifyStore(hive, [&](json& root) {
        // findKey takes a const store, but root here is the writable copy, so its result is
        // written through.
        json* key = const_cast<json*>(findKey(root, keyPath));
        return key && (*key)["values"].erase(asciiLower(valueName)) > 0;
    });
}

bool deleteRegistryKey(RegistryHive hive, std::string_view keyPath, RegistryView) {
    auto parts = splitKey(keyPath);
    if (parts.empty() || !loadStoreForRead(hive)) return false;  // the hive root cannot be deleted
    const std::string last = asciiLower(parts.back());
    parts.pop_back();
    std::string parentPath;
    for (const auto& p : parts) parentPath += p + "\\";
    return modifyStore(hive, [&](json& root) {
        json* parent = const_cast<json*>(findKey(root, parentPath));
        // Erasing the entry drops the whole subtree, since subkeys live inside it.
        return parent && (*parent)["keys"].erase(last) > 0;
    });
}

bool registryKeyExists(RegistryHive hive, std::string_view keyPath, RegistryView) {
    const auto root = loadStoreForRead(hive);
    return root && findKey(*root, keyPath);
}

std::vector<std::string> registrySubkeyNames(RegistryHive hive, std::string_view keyPath, RegistryView) {
    const auto root = loadStoreForRead(hive);
    const json* key = root ? findKey(*root, keyPath) : nullptr;
    return key ? namesOf(member(*key, "keys")) : std::vector<std::string>{};
}

std::vector<std::string> registryValueNames(RegistryHive hive, std::string_view keyPath, RegistryView) {
    const auto root = loadStoreForRead(hive);
    const json* key = root ? findKey(*root, keyPath) : nullptr;
    return key ? namesOf(member(*key, "values")) : std::vector<std::string>{};
}

}  // namespace platform
