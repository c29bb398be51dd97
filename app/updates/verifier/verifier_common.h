#pragma once

// Shared pieces of the release verifier: error codes, the rejection signal,
// strict JSON reading and the field and text rules every check uses.

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tovask::updates::verifier {

using Json = nlohmann::json;

inline constexpr std::string_view kManifestInvalid = "UPDATE_MANIFEST_INVALID";
inline constexpr std::string_view kNotPublished = "UPDATE_NOT_PUBLISHED";
inline constexpr std::string_view kContentFormat = "CONTENT_FORMAT";
inline constexpr std::string_view kContentIntegrity = "CONTENT_INTEGRITY";

inline constexpr std::string_view kContentProfile = "pelquin-release-content-v1";

// A refused input. Deliberately not a std::exception: a broken invariant
// (std::exception and anything else) must never pass for a decided answer.
struct Rejected {
    std::string_view code;
};

[[noreturn]] inline void reject(std::string_view code) {
    throw Rejected{code};
}
inline void require(bool ok, std::string_view code) {
    if (!ok) reject(code);
}

// ---- JSON ----

// One JSON value, strict UTF-8, only white space after it. A byte-order mark is
// refused: it is not JSON, and the library would skip it silently.
std::optional<Json> parseJsonText(std::string_view bytes);

// Compact JSON text, object members in byte order of their names. Iterative,
// so that the depth of a value passed on as given cannot exhaust the stack.
std::string writeJson(const Json& value);

// The member of an object by exact name; null for a missing member or a value
// that is not an object.
const Json& member(const Json& value, std::string_view name);
bool hasMember(const Json& value, std::string_view name);

// A JSON number written with digits only (no sign, fraction or exponent) whose
// value fits 64 bits unsigned.
std::optional<std::uint64_t> nonNegativeInteger(const Json& value);

// The text of a JSON string, or null for any other type.
const std::string* stringValue(const Json& value);
bool isStringEqual(const Json& value, std::string_view expected);
bool isBool(const Json& value, bool expected);

// ---- field rules of the release-content records (all refuse with CONTENT_FORMAT) ----

// An object holding every required member (null counts as present) and no member
// outside the two lists.
void checkObjectKeys(const Json& value, std::initializer_list<std::string_view> required,
                     std::initializer_list<std::string_view> optional = {});

// Any JSON number with a finite integral value in [min, max] (3, 3.0 and 3e0 alike).
std::uint64_t integerInRange(const Json& value, double min, double max);

// The text of a string member, or CONTENT_FORMAT.
const std::string& contentString(const Json& value);

bool isLowercaseUuid(std::string_view text);
bool isLowercaseSha256(std::string_view text);
bool isContentSlug(std::string_view text);
bool isContentLocale(std::string_view text);
bool isProductId(std::string_view text);

// ---- text ----

enum class WhiteSpace {
    Unicode,  // the Unicode White_Space property
    Content,  // release-content documents: no U+0085, but U+FEFF
};

// The text without white space at either end (valid UTF-8 expected; a broken
// sequence counts as a non-space character).
std::string_view trimWhiteSpace(std::string_view text, WhiteSpace set);

// U+0000 to U+001F other than TAB, LF and CR, or U+007F.
bool hasDisallowedControlChar(std::string_view text);

bool isAsciiDigits(std::string_view text);

}  // namespace tovask::updates::verifier
