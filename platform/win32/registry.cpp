/*
 * Reads, writes, deletes and lists registry values and keys, converting between UTF-8 and the
 * registry's wide strings. Each call maps its hive and view to a Win32 root key and access flags,
 * and normalises the key path through keyName, so repeated or trailing backslashes don't matter.
 * Keys are opened into the Key wrapper, which closes them when it goes out of scope. openKey turns
 * a missing key into false and any other failure into an exception. Values travel as a
 * RegistryValue variant, decoded by stored type on reading and encoded by the held alternative on
 * writing, with integers in little-endian order.
 */
#include "platform/registry.h"

#include <cstring>

#include "platform/win32/win32_util.h"

namespace platform {
namespace {

// A hive value outside the three listed falls back to the current user's root.
HKEY rootOf(RegistryHive hive) {
    switch (hive) {
        case RegistryHive::CurrentUser:
            return HKEY_CURRENT_USER;
        case RegistryHive::LocalMachine:
            return HKEY_LOCAL_MACHINE;
        case RegistryHive::ClassesRoot:
            return HKEY_CLASSES_ROOT;
    }
    return HKEY_CURRENT_USER;
}

// Default adds no flag, leaving the system's normal view in place.
REGSAM viewFlag(RegistryView view) {
    switch (view) {
        case RegistryView::Force64:
            return KEY_WOW64_64KEY;
        case RegistryView::Force32:
            return KEY_WOW64_32KEY;
        case RegistryView::Default:
            break;
    }
    return 0;
}

// Backslash-separated, without empty parts ("A\\B\\" and "A\B" name the same key).
std::wstring keyName(std::string_view path) {
    std::string clean;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        if (end > start) {
            if (!clean.empty()) clean += '\\';
            clean.append(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return win32::wide(clean);
}

// Owns one open registry key and closes it on destruction; copying is disabled so the key is
// closed once.
class Key {
public:
    Key() = default;
    ~Key() {
        if (m_key) ::RegCloseKey(m_key);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY get() const { return m_key; }
    // Exposes the slot for an API call to fill with a newly opened key.
    HKEY* out() { return &m_key; }

private:
    HKEY m_key = nullptr;
};

// Opens a key; false when it does not exist, throws on other failures.
bool openKey(Key& key, RegistryHive hive, std::string_view path, REGSAM access, RegistryView view) {
    const LSTATUS rc = ::RegOpenKeyExW(rootOf(hive), keyName(path).c_str(), 0, access | viewFlag(view), key.out());
    if (rc == ERROR_FILE_NOT_FOUND) return false;
    if (rc != ERROR_SUCCESS) win32::throwCode("RegOpenKeyEx", static_cast<uint32_t>(rc));
    return true;
}

// Splits a REG_MULTI_SZ buffer at each null and stops at the first empty item, so a\0b\0\0 gives a
// and b, and an empty buffer gives no items.
std::vector<std::string> splitMulti(const std::wstring& data) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start < data.size() && data[start] != L'\0') {
        std::size_t end = data.find(L'\0', start);
        if (end == std::wstring::npos) end = data.size();
        items.push_back(win32::narrow(std::wstring_view(data).substr(start, end - start)));
        start = end + 1;
    }
    return items;
}

// Reads the bytes as wide characters, dropping an odd trailing byte, then strips trailing nulls so
// a stored terminator never reaches the text.
std::wstring stringOf(const std::vector<uint8_t>& bytes) {
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

}  // namespace

std::optional<RegistryValue> readRegistryValue(RegistryHive hive, std::string_view keyPath, std::string_view valueName,
                                               RegistryView view) {
    const std::wstring key = keyName(keyPath);
    const std::wstring name = win32::wide(valueName);
    // RRF_NOEXPAND keeps %VAR% references as stored; the view is turned into RegGetValue's own
    // subkey flags.
    const DWORD flags = RRF_RT_ANY | RRF_NOEXPAND |
                        (view == RegistryView::Force64   ? RRF_SUBKEY_WOW6464KEY
                         : view == RegistryView::Force32 ? RRF_SUBKEY_WOW6432KEY
                                                         : 0);
    std::vector<uint8_t> data;
    DWORD type = 0;
    // The first call passes no buffer and only learns the size; the buffer then gets room for one
    // extra wide character and the call repeats, and repeats again if the value grew meanwhile.
    while (true) {
        DWORD size = static_cast<DWORD>(data.size());
        const LSTATUS rc = ::RegGetValueW(rootOf(hive), key.c_str(), name.c_str(), flags, &type,
                                          data.empty() ? nullptr : data.data(), &size);
        // A missing key or value gives nothing rather than an error.
        if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) return std::nullopt;
        if (rc == ERROR_MORE_DATA || (rc == ERROR_SUCCESS && data.empty() && size > 0)) {
            data.resize(size + sizeof(wchar_t));
            continue;
        }
        if (rc != ERROR_SUCCESS) win32::throwCode("RegGetValue", static_cast<uint32_t>(rc));
        // size now holds the bytes actually written, which may be fewer than were allocated; an
        // empty value leaves data empty.
        data.resize(size);
        break;
    }
    switch (type) {
        case REG_SZ:
            return win32::narrow(stringOf(data));
        case REG_EXPAND_SZ:
            return RegistryExpandString{win32::narrow(stringOf(data))};
        case REG_DWORD:
            if (data.size() < 4) return std::nullopt;
            // The bytes are little-endian: 78 56 34 12 gives 0x12345678. Fewer than four bytes
            // give nothing.
            return uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
        case REG_QWORD: {
            if (data.size() < 8) return std::nullopt;
            uint64_t v = 0;
            // Builds from the highest byte down, so byte 0 ends up least significant.
            for (int i = 7; i >= 0; --i) v = (v << 8) | data[static_cast<std::size_t>(i)];
            return v;
        }
        case REG_MULTI_SZ: {
            std::wstring text(data.size() / sizeof(wchar_t), L'\0');
            std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
            return splitMulti(text);
        }
        default:
            // REG_BINARY and every other type come back as the raw bytes.
            return data;
    }
}

void writeRegistryValue(RegistryHive hive, std::string_view keyPath, std::string_view valueName,
                        const RegistryValue& value, RegistryView view) {
    Key key;
    // RegCreateKeyExW opens the key or creates it along with any missing parents, so the key need
    // not exist before writing.
    LSTATUS rc = ::RegCreateKeyExW(rootOf(hive), keyName(keyPath).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   KEY_SET_VALUE | viewFlag(view), nullptr, key.out(), nullptr);
    if (rc != ERROR_SUCCESS) win32::throwCode("RegCreateKeyEx", static_cast<uint32_t>(rc));
    DWORD type = REG_BINARY;
    std::vector<uint8_t> bytes;
    // Stores the text with its null terminator: "ab" becomes 6 bytes.
    const auto putText = [&bytes](const std::wstring& text) {
        const auto* p = reinterpret_cast<const uint8_t*>(text.c_str());
        bytes.assign(p, p + (text.size() + 1) * sizeof(wchar_t));
    };
    if (auto* s = std::get_if<std::string>(&value)) {
        type = REG_SZ;
        putText(win32::wide(*s));
    } else if (auto* e = std::get_if<RegistryExpandString>(&value)) {
        type = REG_EXPAND_SZ;
        putText(win32::wide(e->text));
    } else if (auto* d = std::get_if<uint32_t>(&value)) {
        type = REG_DWORD;
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(*d >> (8 * i)));
    } else if (auto* q = std::get_if<uint64_t>(&value)) {
        type = REG_QWORD;
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(*q >> (8 * i)));
    } else if (auto* b = std::get_if<std::vector<uint8_t>>(&value)) {
        // Raw bytes keep the REG_BINARY type set above.
        bytes = *b;
    } else if (auto* m = std::get_if<std::vector<std::string>>(&value)) {
        type = REG_MULTI_SZ;
        std::wstring all;
        // Every item gets its own null and putText adds the last one: a and b become a\0b\0\0, and
        // an empty list still stores two nulls.
        for (const auto& item : *m) all += win32::wide(item) + L'\0';
        if (all.empty()) all += L'\0';
        putText(all);
    }
    rc = ::RegSetValueExW(key.get(), win32::wide(valueName).c_str(), 0, type, bytes.data(),
                          static_cast<DWORD>(bytes.size()));
    if (rc != ERROR_SUCCESS) win32::throwCode("RegSetValueEx", static_cast<uint32_t>(rc));
}

bool deleteRegistryValue(RegistryHive hive, std::string_view keyPath, std::string_view valueName, RegistryView view) {
    Key key;
    // A missing key or value returns false; other failures throw.
    if (!openKey(key, hive, keyPath, KEY_SET_VALUE, view)) return false;
    const LSTATUS rc = ::RegDeleteValueW(key.get(), win32::wide(valueName).c_str());
    if (rc == ERROR_FILE_NOT_FOUND) return false;
    if (rc != ERROR_SUCCESS) win32::throwCode("RegDeleteValue", static_cast<uint32_t>(rc));
    return true;
}

bool deleteRegistryKey(RegistryHive hive, std::string_view keyPath, RegistryView view) {
    const std::wstring name = keyName(keyPath);
    if (name.empty()) return false;  // the hive root cannot be deleted
    Key key;
    // The access includes the enumeration, query and set rights that clearing the key's contents
    // needs.
    if (!openKey(key, hive, keyPath, DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | KEY_SET_VALUE, view)) {
        return false;
    }
    // With no subkey named, RegDeleteTreeW empties the key of its subkeys and values; the key
    // itself is then removed from the root with the same view.
    LSTATUS rc = ::RegDeleteTreeW(key.get(), nullptr);
    if (rc != ERROR_SUCCESS) win32::throwCode("RegDeleteTree", static_cast<uint32_t>(rc));
    rc = ::RegDeleteKeyExW(rootOf(hive), name.c_str(), viewFlag(view), 0);
    // The key may have vanished between the two steps, which counts as not deleted.
    if (rc == ERROR_FILE_NOT_FOUND) return false;
    if (rc != ERROR_SUCCESS) win32::throwCode("RegDeleteKeyEx", static_cast<uint32_t>(rc));
    return true;
}

// Any open failure other than not-found throws instead of returning false.
bool registryKeyExists(RegistryHive hive, std::string_view keyPath, RegistryView view) {
    Key key;
    return openKey(key, hive, keyPath, KEY_READ, view);
}

std::vector<std::string> registrySubkeyNames(RegistryHive hive, std::string_view keyPath, RegistryView view) {
    std::vector<std::string> names;
    Key key;
    if (!openKey(key, hive, keyPath, KEY_ENUMERATE_SUB_KEYS, view)) return names;
    // Registry key names are limited to 255 characters, so 256 leaves room for the terminator.
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = static_cast<DWORD>(std::size(name));
        const LSTATUS rc = ::RegEnumKeyExW(key.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr);
        // ERROR_NO_MORE_ITEMS ends the walk; any other error stops it too and returns the names
        // found so far.
        if (rc != ERROR_SUCCESS) break;
        names.push_back(win32::narrow(std::wstring_view(name, length)));
    }
    return names;
}

std::vector<std::string> registryValueNames(RegistryHive hive, std::string_view keyPath, RegistryView view) {
    std::vector<std::string> names;
    Key key;
    if (!openKey(key, hive, keyPath, KEY_QUERY_VALUE, view)) return names;
    // 16384 wide characters hold the longest value name the registry allows plus its terminator.
    std::wstring name(16384, L'\0');
    for (DWORD i = 0;; ++i) {
        // length is reset on each pass because RegEnumValueW overwrites it with the name's length.
        DWORD length = static_cast<DWORD>(name.size());
        const LSTATUS rc = ::RegEnumValueW(key.get(), i, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (rc != ERROR_SUCCESS) break;
        names.push_back(win32::narrow(std::wstring_view(name.data(), length)));
    }
    return names;
}

}  // namespace platform
