#pragma once

// JSON files of the program: UTF-8, two-space indentation, non-ASCII written
// as is, keys in ascending order, one final line feed, always replaced whole.

#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tovask {

// Throws std::runtime_error("Could not read JSON file: <path>") when the file
// cannot be opened, and the JSON library's parse error for broken JSON.
nlohmann::json readJsonFile(const std::filesystem::path& path);
// The tolerant reader of status files: no value when the file is missing or
// anything fails. Never throws.
std::optional<nlohmann::json> tryReadJsonFile(const std::filesystem::path& path);
// The exact text writeJsonFile writes. A string that is not valid UTF-8 throws
// the JSON library's type error.
std::string serializeJson(const nlohmann::json& value);
void writeJsonFile(const std::filesystem::path& path, const nlohmann::json& value);
// Replaces the whole file or leaves the old content untouched. Creates the
// parent folder first (its failure propagates as std::filesystem_error).
// Any failure of the write itself throws
// std::runtime_error("无法完整保存文件，请检查目录权限和可用空间").
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

extern const char* const kStorageFailedText;

// Integers read from our files. get<T>() turns a number T cannot hold into
// undefined behaviour (1e20 into 32 bits, a fraction into an integer) or wraps
// it (-1 into an unsigned type); these take such a number for a value of the
// wrong type. A float without a fraction (1920.0) is an integer.
template <std::integral T>
requires(!std::same_as<T, bool>) std::optional<T> jsonInteger(const nlohmann::json& value)
noexcept {
    if (value.is_number_unsigned()) {
        const uint64_t v = value.get<uint64_t>();
        return std::in_range<T>(v) ? std::optional<T>(T(v)) : std::nullopt;
    }
    if (value.is_number_integer()) {
        const int64_t v = value.get<int64_t>();
        return std::in_range<T>(v) ? std::optional<T>(T(v)) : std::nullopt;
    }
    if (!value.is_number_float()) return std::nullopt;
    const double d = value.get<double>();
    if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
    constexpr double k2Pow63 = 9223372036854775808.0;
    if (d >= -k2Pow63 && d < k2Pow63) {
        const auto v = int64_t(d);
        return std::in_range<T>(v) ? std::optional<T>(T(v)) : std::nullopt;
    }
    if (d >= k2Pow63 && d < 2 * k2Pow63) {
        const auto v = uint64_t(d);
        return std::in_range<T>(v) ? std::optional<T>(T(v)) : std::nullopt;
    }
    return std::nullopt;
}

// jsonInteger for readers whose wrong type is an error: throws the JSON
// library's type error, as get<T>() does for a text.
template <std::integral T>
requires(!std::same_as<T, bool>) T requireJsonInteger(const nlohmann::json& value) {
    if (const auto v = jsonInteger<T>(value)) return *v;
    throw nlohmann::json::type_error::create(302, "type must be an integer in range, but is " + value.dump(), &value);
}

// A number of Webcast Mate's media service, read as the JSON library would
// (a fraction truncated: 29.97 frames a second is 29), but none for one the
// target cannot hold, which the library would turn into undefined behaviour.
template <std::integral T>
requires(!std::same_as<T, bool>) std::optional<T> truncatedJsonInteger(const nlohmann::json& value)
noexcept {
    if (!value.is_number_float()) return jsonInteger<T>(value);
    const double d = value.get<double>();
    return std::isfinite(d) ? jsonInteger<T>(nlohmann::json(std::trunc(d))) : std::nullopt;
}

// A member of an object through truncatedJsonInteger: none when `object` is
// no object, lacks the member or holds no number T can hold.
template <std::integral T>
requires(!std::same_as<T, bool>) std::optional<T> truncatedJsonIntegerMember(const nlohmann::json& object,
                                                                             std::string_view key)
noexcept {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    return it == object.end() ? std::nullopt : truncatedJsonInteger<T>(*it);
}

// A member of an object through jsonInteger: none when `object` is no object,
// lacks the member or holds anything but an integer T can hold.
template <std::integral T>
requires(!std::same_as<T, bool>) std::optional<T> jsonIntegerMember(const nlohmann::json& object, std::string_view key)
noexcept {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    return it == object.end() ? std::nullopt : jsonInteger<T>(*it);
}

// The checked json::value(key, fallback): `fallback` when the member is
// missing; the library's type error for no object, or a member that is no
// integer T can hold.
template <std::integral T>
requires(!std::same_as<T, bool>) T jsonIntegerValue(const nlohmann::json& object, std::string_view key, T fallback) {
    if (!object.is_object()) {
        throw nlohmann::json::type_error::create(306, "cannot use value() with " + std::string(object.type_name()),
                                                 &object);
    }
    const auto it = object.find(key);
    return it == object.end() ? fallback : requireJsonInteger<T>(*it);
}

// Observers of the file helpers. The recording side installs them to trace the
// reads and writes of its status file; the core only calls them. Every call
// is guarded: an observer that throws is ignored.
struct FileWriteTrace {
    std::string_view event;  // "status_write_begin", "status_write_end", "status_write_failed"
    std::size_t byteCount = 0;
    std::optional<std::string_view> stage;  // "open_temporary", "write_temporary", "commit_replace"
    // The failed write's own error number and text (only with a stage).
    std::optional<uint32_t> ioErrorCode;
    std::optional<std::string> ioErrorText;
    uint32_t observedSystemError = 0;  // the thread's last system error at the failure
};

struct FileTraceHooks {
    // A readJsonFile begins.
    std::function<void(const std::filesystem::path&)> readBegin;
    // The read ended; `failed` when it ends by an exception.
    std::function<void(const std::filesystem::path&, bool failed)> readEnd;
    std::function<void(const std::filesystem::path&, const FileWriteTrace&)> write;
};

// Replaces the installed hooks (thread-safe); empty members are skipped.
void setFileTraceHooks(FileTraceHooks hooks);

}  // namespace tovask
