/*
 * Converts between UTF-8 and wide strings through the platform's checked conversions, and returns
 * empty input before calling them. The two directions differ on failure: wide output gets a fixed
 * substitute text, while UTF-8 output throws.
 */
#include "app/core/text.h"

#include <stdexcept>

#include "platform/strings.h"

namespace tovask {

std::wstring utf8ToWide(std::string_view text) {
    if (text.empty()) return {};
    if (auto wide = platform::utf8ToWideChecked(text)) return std::move(*wide);
    return L"Invalid UTF-8";
}

std::string wideToUtf8(std::wstring_view text) {
    if (text.empty()) return {};
    if (auto utf8 = platform::wideToUtf8Checked(text)) return std::move(*utf8);
    throw std::runtime_error("UTF-8 conversion failed");
}

std::vector<std::string> wideToUtf8(const std::vector<std::wstring>& texts) {
    std::vector<std::string> out;
    out.reserve(texts.size());
    for (const auto& text : texts) out.push_back(wideToUtf8(text));
    return out;
}

}  // namespace tovask
