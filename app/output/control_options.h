#pragma once

// Option lookup of the control modes: the element after the first element
// equal to the option name (case matters); none when it is missing or last.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovask {

using ControlArguments = std::vector<std::wstring>;

std::optional<std::wstring> controlTextOption(const ControlArguments& arguments, std::wstring_view name);
// The text option in UTF-8; empty when absent.
std::string controlUtf8Option(const ControlArguments& arguments, std::wstring_view name);
// Decimal 32-bit integer with the rules of std::stoi (leading blanks, a sign,
// trailing characters ignored). Throws std::invalid_argument("invalid stoi argument")
// or std::out_of_range("stoi argument out of range"); `fallback` when absent.
int32_t controlIntOption(const ControlArguments& arguments, std::wstring_view name, int32_t fallback);

}  // namespace tovask
