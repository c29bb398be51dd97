/*
 * Implements the file layer that every 4K change goes through. It checks each ancestor of a path
 * for links, reads whole files up to a size cap, and replaces files through a per-process
 * temporary name, turning each platform failure stage into its own user message. It also converts
 * text between UTF-8, wide strings and UTF-16 code-unit order. Each writer first refuses a
 * temporary name that is already a link, then hands the bytes to the platform replace.
 */
#include "app/webcast4k/file_primitives.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/strings.h"

namespace tovask::webcast4k {
namespace fs = std::filesystem;

namespace {

constexpr char kRedirectedPathMessage[] = "资源或备份路径含重定向链接，请使用实际安装目录";

std::u16string utf16Units(std::wstring_view text) {
    // With a 2-byte wchar_t the text already is UTF-16 code units.
    if constexpr (sizeof(wchar_t) == 2) {
        return std::u16string(text.begin(), text.end());
    } else {
        std::u16string out;
        out.reserve(text.size());
        for (const wchar_t w : text) {
            char32_t c = static_cast<char32_t>(w);
            // Code points above U+FFFF become surrogate pairs. For U+1F600, 0x1F600 - 0x10000 =
            // 0xF600, so the high unit is 0xD800 + 0x3D = 0xD83D and the low unit is 0xDC00 +
            // 0x200 = 0xDE00. Values below U+10000 pass as one unit.
            if (c >= 0x10000 && c <= 0x10FFFF) {
                c -= 0x10000;
                out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
                out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
            } else {
                out.push_back(static_cast<char16_t>(c));
            }
        }
        return out;
    }
}

std::string processIdText() {
    return std::to_string(platform::currentProcessId());
}

fs::path withSuffix(const fs::path& path, const std::string& suffix) {
    fs::path out = path;
    // += extends the final name rather than adding a component, so a.js with suffix ".1.tmp"
    // becomes a.js.1.tmp in the same folder.
    out += platform::pathFromUtf8(suffix);
    return out;
}

// The user's text for each stage a replacement can fail in.
struct ReplaceFailureTexts {
    std::string openTemporary;
    std::string writeTemporary;
    std::string commitReplace;
};

// A failed write removes its temporary file too, so a full disk has its
// space back for the rollback that follows.
void replaceThrough(const fs::path& path, std::string_view bytes, const fs::path& temporary,
                    const ReplaceFailureTexts& texts) {
    // A temporary name that already is a link would redirect the write.
    refuseLink(temporary);
    try {
        platform::replaceFileContents(path, bytes, temporary);
    } catch (const platform::ReplaceFileError& error) {
        // Opening and writing failures each get their own message. CommitReplace breaks out of the
        // switch and is reported after it.
        switch (error.stage()) {
            case platform::ReplaceStage::OpenTemporary:
                throw std::runtime_error(texts.openTemporary);
            case platform::ReplaceStage::WriteTemporary:
                throw std::runtime_error(texts.writeTemporary);
            case platform::ReplaceStage::CommitReplace:
                break;
        }
        throw std::runtime_error(texts.commitReplace);
    }
}

}  // namespace

fs::path jsonTemporaryPath(const fs::path& target) {
    // The process id keeps temporaries apart: process 4120 saving settings.json writes
    // settings.json.4120.tmp, so two running instances never pick the same temporary name.
    return withSuffix(target, "." + processIdText() + ".tmp");
}

fs::path resourceTemporaryPath(const fs::path& target) {
    return withSuffix(target, ".tovask4k." + processIdText() + ".tmp");
}

void refuseLink(const fs::path& path) {
    if (platform::isLinkOrReparsePoint(path)) throw std::runtime_error(kRedirectedPathMessage);
}

fs::path normalizePath(const fs::path& path) {
    std::error_code ec;
    fs::path result = fs::weakly_canonical(path, ec);
    // When the system query fails the path is folded purely lexically, so "a/./b/../c" becomes
    // "a/c" without touching the disk.
    if (ec) result = path.lexically_normal();
    // The system reports folders without a trailing separator.
    if (!result.has_filename() && result.has_relative_path()) result = result.parent_path();
    return result;
}

void refuseRedirectedPath(const fs::path& path) {
    if (path.empty()) return;
    std::error_code ec;
    fs::path absolute = path.is_absolute() ? path : fs::absolute(path, ec);
    // If the path cannot be made absolute, it is walked as given rather than given up on.
    if (ec) absolute = path;
    fs::path prefix;
    // For C:\a\b the prefixes are "C:", "C:\", "C:\a" and "C:\a\b". The first two have no relative
    // path and are skipped. An empty component, which a trailing separator produces, is skipped
    // too.
    for (const fs::path& component : absolute) {
        prefix /= component;
        // Roots are never links; a bare drive name would name the drive's current folder.
        if (component.empty() || component == "." || !prefix.has_relative_path()) continue;
        if (platform::isLinkOrReparsePoint(prefix)) throw std::runtime_error(kRedirectedPathMessage);
    }
}

std::string readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("无法读取文件: " + pathText(path));
    const std::streamoff size = in.tellg();
    // tellg gives -1 on failure. A size exactly equal to kMaxFileBytes passes, and one byte more
    // is refused.
    if (size < 0 || static_cast<unsigned long long>(size) > kMaxFileBytes) {
        throw std::runtime_error("无法读取文件大小: " + pathText(path));
    }
    if (size == 0) return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0, std::ios::beg);
    in.read(bytes.data(), size);
    // The gcount comparison also catches a file that shrank between measuring its size and reading
    // it.
    if (!in || in.gcount() != size) throw std::runtime_error("无法完整读取文件: " + pathText(path));
    return bytes;
}

nlohmann::json readJsonDocument(const fs::path& path) {
    // Exceptions on and comments off: malformed JSON, or JSON with comments, throws instead of
    // yielding a discarded value.
    return nlohmann::json::parse(readWholeFile(path), nullptr, true, false);
}

void writeJsonAtomically(const fs::path& path, const nlohmann::json& value) {
    // This overload of create_directories throws on failure, so the write stops before any
    // temporary file is made.
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    const fs::path temporary = jsonTemporaryPath(path);
    // Serialise first: a text that is not valid UTF-8 is refused before any file exists.
    const std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::strict) + "\n";
    replaceThrough(path, text, temporary,
                   {"无法写入 JSON: " + pathText(temporary), "无法完整保存配置文件", "无法原子替换 JSON 文件"});
}

void replaceResourceFile(const fs::path& path, std::string_view bytes) {
    refuseRedirectedPath(path);
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // Status errors are ignored here. If the read-only flag cannot be cleared, the replace below
    // reports its own failure.
    if (!ec && fs::exists(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none) {
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
    }
    const fs::path temporary = resourceTemporaryPath(path);
    replaceThrough(path, bytes, temporary,
                   {"无法创建临时文件: " + pathText(temporary), "无法完整写入临时文件: " + pathText(temporary),
                    "无法替换 Webcast Mate 资源文件: " + pathText(path)});
}

std::wstring decodeUtf8(std::string_view bytes) {
    return platform::utf8ToWideLenient(bytes);
}

std::string encodeUtf8(std::wstring_view text) {
    std::string out = platform::wideToUtf8Lenient(text);
    // An empty result for non-empty input counts as a failed conversion.
    if (out.empty() && !text.empty()) throw std::runtime_error("UTF-8 conversion failed");
    return out;
}

std::string pathText(const fs::path& path) {
    return platform::pathToUtf8(path);
}

fs::path pathFromWide(std::wstring_view text) {
#ifdef _WIN32
    return fs::path(std::wstring(text));
#else
    return platform::pathFromUtf8(encodeUtf8(text));
#endif
}

std::wstring pathWide(const fs::path& path) {
#ifdef _WIN32
    return path.wstring();
#else
    return decodeUtf8(path.native());
#endif
}

bool equalsIgnoreAsciiCase(std::wstring_view a, std::wstring_view b) noexcept {
    if (a.size() != b.size()) return false;
    // Only A-Z fold, so "JS" equals "js" but "Ä" and "ä" stay different.
    const auto fold = [](wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

std::wstring asciiLower(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return out;
}

bool hasScriptExtension(std::wstring_view fileName) noexcept {
    const std::size_t dot = fileName.rfind(L'.');
    // A dot in first place means no extension: ".js" is refused, "a.JS" is accepted and "a.js.bak"
    // is refused.
    if (dot == std::wstring_view::npos || dot == 0) return false;
    return equalsIgnoreAsciiCase(fileName.substr(dot), L".js");
}

bool utf16Less(std::wstring_view a, std::wstring_view b) {
    if constexpr (sizeof(wchar_t) == 2) {
        return a < b;
    } else {
        // Converting keeps the Windows order when wchar_t has 4 bytes. U+1F600 starts with unit
        // 0xD83D and therefore sorts before U+FF5E, although its code point is larger.
        return utf16Units(a) < utf16Units(b);
    }
}

std::size_t utf16Length(std::wstring_view text) noexcept {
    return platform::utf16Length(text);
}

}  // namespace tovask::webcast4k
