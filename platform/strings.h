#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Strict conversions: nullopt for malformed input (invalid UTF-8, lone surrogates).
std::optional<std::u16string> utf8ToUtf16(std::string_view text);
std::optional<std::string> utf16ToUtf8(std::u16string_view text);
// wchar_t is UTF-16 on Windows and UTF-32 on Linux; the rules are the same.
std::optional<std::wstring> utf8ToWideChecked(std::string_view text);
std::optional<std::string> wideToUtf8Checked(std::wstring_view text);
// Lenient conversions: each malformed UTF-8 byte, and each lone surrogate or
// value beyond U+10FFFF, becomes U+FFFD.
std::wstring utf8ToWideLenient(std::string_view text);
std::string wideToUtf8Lenient(std::wstring_view text);
// Number of UTF-16 code units the text takes.
std::size_t utf16Length(std::wstring_view text) noexcept;

std::filesystem::path pathFromUtf8(std::string_view utf8);
std::string pathToUtf8(const std::filesystem::path& path);

// Quotes one argument so that CommandLineToArgvW splits it back unchanged.
// Every argument is quoted, even an empty one.
std::string quoteArgument(std::string_view argument);
std::string buildCommandLine(const std::filesystem::path& program, const std::vector<std::string>& arguments);
// Quotes only an argument that needs it (empty, or holding a blank, tab, line
// break or double quote), so a command line reads as one would type it
// ("/NORESTART", not "\"/NORESTART\""); CommandLineToArgvW still splits it back
// unchanged.
std::string quoteArgumentWhereNeeded(std::string_view argument);
// The arguments quoted where needed and joined by single blanks.
std::string joinArgumentsWhereNeeded(const std::vector<std::string>& arguments);
// The inverse, with CommandLineToArgvW's rules for arguments after the first.
std::vector<std::string> splitCommandLine(std::string_view commandLine);

// ".exe" on Windows, "" elsewhere: sibling programs are found by name plus this.
const char* executableSuffix() noexcept;

std::string asciiLower(std::string_view text);
bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b) noexcept;

}  // namespace platform
