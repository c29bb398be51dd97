/*
 * Checks candidate file name parts against Windows naming rules and builds material file names
 * from the naming configuration. validateMaterialName returns the user text for the first rule
 * broken, or an empty string when the name is acceptable. buildMaterialFileName finds the selected
 * profile, then joins the text of each configured tag with the configured separator, dropping tags
 * that produce nothing.
 */
#include "app/recording/naming/name_rule.h"

#include <array>
#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/strings.h"

namespace tovask::materials {
namespace {

constexpr std::string_view kInvalidNameText = "名称不能为空或包含路径、特殊字符、首尾空格及末尾点。";
constexpr std::string_view kReservedNameText = "名称不能使用 Windows 保留名称。";
constexpr std::string_view kTooLongText = "单个名称请控制在 80 个字符以内。";
constexpr size_t kSingleNameLimit = 80;

// Control bytes and the characters Windows forbids in file names; every byte of a multi-byte UTF-8
// sequence is at least 0x80 and passes.
bool isForbiddenByte(unsigned char c) {
    if (c <= 0x1F) return true;
    switch (c) {
        case '<':
        case '>':
        case ':':
        case '"':
        case '/':
        case '\\':
        case '|':
        case '?':
        case '*':
            return true;
        default:
            return false;
    }
}

bool isReservedDeviceName(std::string_view name) {
    // Only the part before the first dot counts, so CON.txt is reserved as well as CON.
    const std::string base = platform::asciiLower(name.substr(0, name.find('.')));
    if (base == "con" || base == "prn" || base == "aux" || base == "nul") return true;
    // COM and LPT need a suffix: com1 to com9 are reserved, while com0, com10 and plain com are
    // not.
    if (base.size() < 4 || (base.compare(0, 3, "com") != 0 && base.compare(0, 3, "lpt") != 0)) return false;
    const std::string_view digit = std::string_view(base).substr(3);
    // A one-byte suffix must be 1 to 9; the superscript forms take two bytes in UTF-8, so they are
    // compared as whole strings.
    if (digit.size() == 1) return digit[0] >= '1' && digit[0] <= '9';
    // The superscript digits one, two and three.
    return digit == "\u00B9" || digit == "\u00B2" || digit == "\u00B3";
}

// At least three digits: segment 7 gives 007, or P007 with the prefix; larger numbers keep all
// their digits.
std::string segmentText(int segment, bool withPrefix) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%03d", segment);
    return withPrefix ? std::string("P") + buffer : std::string(buffer);
}

}  // namespace

bool isUnicodeSpace(char16_t c) {
    if (c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0) return true;
    if (c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029) return true;
    return c == 0x202F || c == 0x205F || c == 0x3000;
}

// nullopt when the text is not valid UTF-8.
std::optional<size_t> utf16Length(std::string_view utf8) {
    const auto units = platform::utf8ToUtf16(utf8);
    if (!units) return std::nullopt;
    return units->size();
}

size_t utf16Length(std::wstring_view text) {
    return platform::utf16Length(text);
}

std::string validateMaterialName(std::string_view name, bool limitLength) {
    const auto units = platform::utf8ToUtf16(name);
    // Malformed UTF-8 cannot name a file.
    if (!units || units->empty()) return std::string(kInvalidNameText);
    // Whitespace is checked on the first and last UTF-16 units, so non-ASCII spaces at either end
    // are refused too.
    if (isUnicodeSpace(units->front()) || isUnicodeSpace(units->back())) return std::string(kInvalidNameText);
    // Refuses a trailing dot and any run of two dots, which also rules out . and .. as names.
    if (name.back() == '.' || name.find("..") != std::string_view::npos) return std::string(kInvalidNameText);
    for (const char c : name) {
        if (isForbiddenByte(static_cast<unsigned char>(c))) return std::string(kInvalidNameText);
    }
    if (isReservedDeviceName(name)) return std::string(kReservedNameText);
    // The limit counts UTF-16 units, not bytes: 80 Chinese characters pass, 81 fail, and a
    // character outside the BMP counts as two.
    if (limitLength && units->size() > kSingleNameLimit) return std::string(kTooLongText);
    return {};
}

std::string validateSingleName(std::string_view name) {
    return validateMaterialName(name, true);
}

const nlohmann::json& selectedNamingProfile(const NamingConfig& config) {
    // A missing key or a non-string selectedProfile makes nlohmann throw; a profile whose id is
    // not a string is skipped.
    const auto& selected = config.at("selectedProfile").get_ref<const std::string&>();
    for (const auto& profile : config.at("profiles")) {
        const auto& id = profile.at("id");
        if (id.is_string() && id.get_ref<const std::string&>() == selected) return profile;
    }
    throw std::runtime_error("请先选择账号档案");
}

nlohmann::json& selectedNamingProfile(NamingConfig& config) {
    // Reuses the const search; casting the result back is allowed because config itself is
    // non-const.
    return const_cast<nlohmann::json&>(selectedNamingProfile(std::as_const(config)));
}

std::string buildMaterialFileName(const NamingConfig& config, const DateTime& sessionStart, const DateTime& clipStart,
                                  int segment, std::string_view extension) {
    const auto& profile = selectedNamingProfile(config);
    std::vector<std::string> parts;
    // Tags are written in configuration order; a tag that yields empty text, including an unknown
    // field, adds neither a part nor a separator.
    for (const auto& tag : config.at("tags")) {
        const auto& field = tag.at("field").get_ref<const std::string&>();
        // Only the three fields with formats read one; a stray value elsewhere is ignored.
        const auto formatIt = tag.find("format");
        const std::string format =
            formatIt != tag.end() && formatIt->is_string() ? formatIt->get<std::string>() : std::string();
        std::string text;
        if (field == "project") {
            text = profile.at("project").get<std::string>();
        } else if (field == "account") {
            text = profile.at("account").get<std::string>();
        } else if (field == "date") {
            text = sessionStart.format(format == "dashed" ? "yyyy-MM-dd" : "yyyyMMdd");
        } else if (field == "time") {
            text = clipStart.format(format == "dashed" ? "HH-mm-ss" : "HHmmss");
        } else if (field == "session") {
            text = config.at("sessionLabel").get<std::string>() + sessionStart.format("HHmmss");
        } else if (field == "segment") {
            // Segments carry the P prefix unless the format is number.
            text = segmentText(segment, format != "number");
        } else if (field == "text") {
            text = tag.at("text").get<std::string>();
        } else if (field == "processing") {
            text = "未处理";
        }
        if (!text.empty()) parts.push_back(std::move(text));
    }
    const auto& separator = config.at("separator").get_ref<const std::string&>();
    std::string name;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) name += separator;
        name += parts[i];
    }
    // The extension is appended as given, with no separator: project A, date and segment 3 with
    // separator _ and .mp4 give A_20261002_P003.mp4.
    name += extension;
    return name;
}

}  // namespace tovask::materials
