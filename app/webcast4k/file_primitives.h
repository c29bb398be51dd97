#pragma once

// Every file access of the 4K canvas goes through these primitives: they fix
// how paths are compared and refused, how much is read, and how a file is
// replaced without ever being left half written. Failures are
// std::runtime_error with a UTF-8 user message; a message ending in ": " is
// followed by the path as UTF-8.

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tovask::webcast4k {

// Largest file a single read accepts (128 MiB; exactly this size is accepted).
inline constexpr std::size_t kMaxFileBytes = 134217728;

// Weakly canonical form: the existing leading part resolved to its final path,
// the rest folded lexically; lexically normal when the system refuses the query.
std::filesystem::path normalizePath(const std::filesystem::path& path);

// Throws "资源或备份路径含重定向链接，请使用实际安装目录" when the path itself or any
// existing ancestor is a symbolic link, junction or other reparse point. The
// path is walked as given (made absolute, never resolved), so a link on the
// way is seen rather than followed. Components that do not exist pass.
void refuseRedirectedPath(const std::filesystem::path& path);

std::string readWholeFile(const std::filesystem::path& path);
nlohmann::json readJsonDocument(const std::filesystem::path& path);
// Two-space indent, sorted keys, raw UTF-8, trailing newline; through
// "<target>.<pid>.tmp" renamed over the target. A failure leaves no temporary file.
void writeJsonAtomically(const std::filesystem::path& path, const nlohmann::json& value);
// Replaces a Webcast Mate file whole through "<target>.tovask4k.<pid>.tmp";
// clears a read-only flag first. A failed write or rename removes the
// temporary file (one in the way that is not a file stays).
void replaceResourceFile(const std::filesystem::path& path, std::string_view bytes);

// The temporary names the two writers above use for a target.
std::filesystem::path jsonTemporaryPath(const std::filesystem::path& target);
std::filesystem::path resourceTemporaryPath(const std::filesystem::path& target);
// Throws refuseRedirectedPath's error when the path itself is a link.
void refuseLink(const std::filesystem::path& path);

// Lenient UTF-8 decoding: a malformed sequence becomes U+FFFD.
std::wstring decodeUtf8(std::string_view bytes);
// Strict encoding; throws "UTF-8 conversion failed" when nothing can be produced.
std::string encodeUtf8(std::wstring_view text);

// Path <-> text helpers used for messages, JSON and command-line values.
std::string pathText(const std::filesystem::path& path);
std::filesystem::path pathFromWide(std::wstring_view text);
std::wstring pathWide(const std::filesystem::path& path);

// Case-insensitive comparison that folds only ASCII A-Z.
bool equalsIgnoreAsciiCase(std::wstring_view a, std::wstring_view b) noexcept;
std::wstring asciiLower(std::wstring_view text);
// "<name>" has extension ".js" (from its last dot, a leading dot not counting), ignoring case.
bool hasScriptExtension(std::wstring_view fileName) noexcept;
// Ordering of file names by UTF-16 code unit, as Windows orders paths.
bool utf16Less(std::wstring_view a, std::wstring_view b);
// Number of UTF-16 code units the text takes.
std::size_t utf16Length(std::wstring_view text) noexcept;

}  // namespace tovask::webcast4k
