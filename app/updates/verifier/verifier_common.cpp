/*
 * Provides the JSON reading and writing and the small value tests that the other verifier files
 * share. member, hasMember, stringValue and the typed tests report a miss instead of throwing, so
 * each caller picks its own refusal code. checkObjectKeys, integerInRange and contentString throw
 * the content-format code themselves. The UTF-8 decoding and white-space test serve
 * trimWhiteSpace.
 */
#include "app/updates/verifier/verifier_common.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tovask::updates::verifier {

std::optional<Json> parseJsonText(std::string_view bytes) {
    // A leading UTF-8 byte order mark makes the text refused rather than skipped.
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF) {
        return std::nullopt;
    }
    // The reader takes a NUL byte for the end of the input and would ignore what
    // follows it; JSON text never holds one, so it is refused outright.
    if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
    // Without exceptions, a parse failure shows up as a discarded value.
    Json value = Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

// Writes compact JSON with an explicit stack instead of recursion, so deep nesting is bounded by
// memory rather than by the call stack. Each Level holds a container and the next child to write.
std::string writeJson(const Json& value) {
    struct Level {
        const Json* container;
        Json::const_iterator next;
    };
    std::string out;
    std::vector<Level> open;
    auto enter = [&](const Json& item) {
        if (item.is_object() || item.is_array()) {
            out += item.is_object() ? '{' : '[';
            open.push_back({&item, item.cbegin()});
        } else {
            out += item.dump();  // scalars only: strings escaped, integers exact
        }
    };
    enter(value);
    while (!open.empty()) {
        Level& level = open.back();
        if (level.next == level.container->cend()) {
            out += level.container->is_object() ? '}' : ']';
            open.pop_back();
            continue;
        }
        // A comma goes before every element but the first.
        if (level.next != level.container->cbegin()) out += ',';
        if (level.container->is_object()) {
            // The key is escaped by wrapping it in a string value and dumping that.
            out += Json(level.next.key()).dump();
            out += ':';
        }
        const Json& item = *level.next;
        ++level.next;
        enter(item);  // may grow the stack; level is not used afterwards
    }
    return out;
}

const Json& member(const Json& value, std::string_view name) {
    // Missing members and non-objects both return one static null. A present null and an absent
    // member therefore look alike, and hasMember tells them apart.
    static const Json null;
    if (!value.is_object()) return null;
    auto it = value.find(std::string(name));
    return it == value.end() ? null : *it;
}

bool hasMember(const Json& value, std::string_view name) {
    return value.is_object() && value.find(std::string(name)) != value.end();
}

std::optional<std::uint64_t> nonNegativeInteger(const Json& value) {
    // The reader stores digit-only integers as unsigned and anything with a
    // minus sign (even -0) as signed; fractions, exponents and values past
    // 2^64-1 become floating point.
    if (!value.is_number_unsigned()) return std::nullopt;
    // So 5 passes, while -0, 5.0 and 1e2 are refused above.
    return value.get<std::uint64_t>();
}

const std::string* stringValue(const Json& value) {
    return value.is_string() ? value.get_ptr<const std::string*>() : nullptr;
}

bool isStringEqual(const Json& value, std::string_view expected) {
    const std::string* text = stringValue(value);
    return text && *text == expected;
}

bool isBool(const Json& value, bool expected) {
    return value.is_boolean() && value.get<bool>() == expected;
}

// Requires an object that holds every required name and no name outside the two lists; any failure
// throws the content-format code.
void checkObjectKeys(const Json& value, std::initializer_list<std::string_view> required,
                     std::initializer_list<std::string_view> optional) {
    require(value.is_object(), kContentFormat);
    for (std::string_view name : required) require(value.contains(std::string(name)), kContentFormat);
    for (const auto& [name, item] : value.items()) {
        (void)item;
        const bool known = std::find(required.begin(), required.end(), name) != required.end() ||
                           std::find(optional.begin(), optional.end(), name) != optional.end();
        require(known, kContentFormat);
    }
}

// Goes through double, so an integral float such as 3.0 passes as 3 while 3.5 is refused; min and
// max bound the value before the cast.
std::uint64_t integerInRange(const Json& value, double min, double max) {
    require(value.is_number(), kContentFormat);
    const double number = value.get<double>();
    require(std::isfinite(number) && std::trunc(number) == number && number >= min && number <= max, kContentFormat);
    return static_cast<std::uint64_t>(number);
}

const std::string& contentString(const Json& value) {
    const std::string* text = stringValue(value);
    require(text != nullptr, kContentFormat);
    return *text;
}

namespace {

bool isLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
bool isLowerAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isSlugText(std::string_view text, std::size_t maxBytes) {
    return !text.empty() && text.size() <= maxBytes &&
           std::all_of(text.begin(), text.end(), [](char c) { return isLowerAlnum(c) || c == '-'; });
}

}  // namespace

// 36 characters: lower-case hex with dashes at positions 8, 13, 18 and 23.
bool isLowercaseUuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !isLowerHex(text[i])) return false;
    }
    return true;
}

bool isLowercaseSha256(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), isLowerHex);
}

bool isContentSlug(std::string_view text) {
    // 1 to 32 lower-case letters, digits or dashes, not starting with a dash.
    return isSlugText(text, 32) && text.front() != '-';
}

bool isContentLocale(std::string_view text) {
    return text == "zh-CN" || text == "en";
}

bool isProductId(std::string_view text) {
    // Up to 120 such characters, starting with a letter or digit.
    return isSlugText(text, 120) && isLowerAlnum(text.front());
}

namespace {

struct CodePoint {
    char32_t value;
    std::size_t begin;
    std::size_t end;
};

// Decodes UTF-8; a malformed byte becomes U+FFFD of length one.
std::vector<CodePoint> decodeUtf8(std::string_view text) {
    std::vector<CodePoint> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte fixes the length: below 0x80 one byte, 110xxxxx two, 1110xxxx three and
        // 11110xxx four. Any other lead gets 0 and is malformed.
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
        char32_t value = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool ok = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; ok && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            ok = (next & 0xC0) == 0x80;
            value = (value << 6) | (next & 0x3F);
        }
        // A truncated or broken sequence uses up only its lead byte, so "\xC3A" gives U+FFFD and
        // then 'A'.
        if (!ok) {
            length = 1;
            value = 0xFFFD;
        }
        out.push_back({value, i, i + length});
        i += length;
    }
    return out;
}

bool isWhiteSpace(char32_t c, WhiteSpace set) {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
        c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000) {
        return true;
    }
    // The two sets differ only here: Unicode adds U+0085, the other set adds U+FEFF instead.
    return set == WhiteSpace::Unicode ? c == 0x85 : c == 0xFEFF;
}

}  // namespace

// Trims whole code points and returns a view into the input; all-white-space text gives an empty
// view at its start.
std::string_view trimWhiteSpace(std::string_view text, WhiteSpace set) {
    const std::vector<CodePoint> points = decodeUtf8(text);
    auto first =
        std::find_if(points.begin(), points.end(), [set](const CodePoint& p) { return !isWhiteSpace(p.value, set); });
    if (first == points.end()) return text.substr(0, 0);
    auto last =
        std::find_if(points.rbegin(), points.rend(), [set](const CodePoint& p) { return !isWhiteSpace(p.value, set); });
    return text.substr(first->begin, last->end - first->begin);
}

bool hasDisallowedControlChar(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        // Refuses C0 controls except tab, LF and CR, and refuses DEL; bytes from 0x80 up pass.
        return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F;
    });
}

bool isAsciiDigits(std::string_view text) {
    // An empty text counts as all digits, so callers must check for emptiness themselves.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace tovask::updates::verifier
