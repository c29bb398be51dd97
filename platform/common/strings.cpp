/*
 * Converts text between UTF-8, UTF-16 and the platform's wchar_t, and builds, quotes and splits
 * command lines. One UTF-8 decoder and two encoders carry every conversion. The checked functions
 * return nullopt on the first bad sequence, and the lenient ones put U+FFFD in its place. wchar_t
 * is treated as UTF-16 where it is two bytes wide and as whole code points otherwise.
 * quoteArgument and splitCommandLine apply the same backslash-and-quote rules, so splitting
 * buildCommandLine's result gives back the program followed by the same arguments.
 */
#include "platform/strings.h"

#include <cstdint>
#include <cwchar>

namespace platform {
namespace {

// Decodes one code point; false on malformed, overlong or surrogate sequences.
bool decodeUtf8(std::string_view text, std::size_t& i, char32_t& out) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // The lead byte fixes the length: 0xxxxxxx is one byte, 110xxxxx two, 1110xxxx three and
    // 11110xxx four. A continuation byte or 0xF8..0xFF in lead position fails.
    const unsigned char b0 = byte(i);
    int extra;
    char32_t cp;
    if (b0 < 0x80) {
        out = b0;
        ++i;
        return true;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        return false;
    }
    // Every continuation byte must lie inside the text, so a sequence cut off at the end fails.
    if (i + extra >= text.size()) return false;
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    // kMin is the smallest code point each length may carry. C0 80 decodes to 0 with one extra
    // byte, which is below 0x80, so that overlong form is refused.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    out = cp;
    // i advances only on success, so a failed call leaves i on the offending lead byte.
    i += extra + 1;
    return true;
}

// All callers pass code points up to U+10FFFF. Example: U+00E9 gives 0xC0|(0xE9>>6)=C3, then
// 0x80|0x29=A9.
void encodeUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

template <typename Char>
void appendUtf16(char32_t cp, std::basic_string<Char>& out) {
    // Above the BMP the code point becomes a surrogate pair. U+1F600 minus 0x10000 is 0xF600,
    // which gives D800+0x3D=D83D and DC00+0x200=DE00.
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<Char>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<Char>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<Char>(cp));
    }
}

void appendWide(char32_t cp, std::wstring& out) {
    // A two-byte wchar_t takes surrogate pairs; a wider one stores each code point in a single
    // unit.
    if constexpr (sizeof(wchar_t) == 2) {
        appendUtf16(cp, out);
    } else {
        out.push_back(static_cast<wchar_t>(cp));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

// Strict: nullopt on the first malformed sequence. Lenient: each malformed byte becomes U+FFFD.
std::optional<std::wstring> utf8ToWide(std::string_view text, bool lenient) {
    std::wstring out;
    // The byte count is an upper bound on the wide units needed.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        if (!decodeUtf8(text, i, cp)) {
            if (!lenient) return std::nullopt;
            cp = kReplacement;
            // Lenient mode skips exactly one byte and decodes again. A truncated E2 82 at the end
            // therefore yields two U+FFFD, because 82 then fails as a lead byte.
            ++i;
        }
        appendWide(cp, out);
    }
    return out;
}

// Strict: nullopt on a lone surrogate. Lenient: a lone surrogate becomes U+FFFD.
template <typename Char>
std::optional<std::string> fromUtf16(std::basic_string_view<Char> text, bool lenient) {
    const auto unit = [&](std::size_t k) {
        // Going through the unsigned type stops a signed wchar_t from sign-extending into a huge
        // code point.
        return static_cast<char32_t>(static_cast<std::make_unsigned_t<Char>>(text[k]));
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = unit(i);
        // A high surrogate followed by a low one combines. D83D DE00 gives
        // 0x10000+(0x3D<<10)+0x200=0x1F600, and the extra ++i skips the low unit.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (!lenient) return std::nullopt;
            cp = kReplacement;
        }
        encodeUtf8(cp, out);
    }
    return out;
}

std::optional<std::string> wideToUtf8(std::wstring_view text, bool lenient) {
    if constexpr (sizeof(wchar_t) == 2) {
        return fromUtf16(text, lenient);
    } else {
        std::string out;
        out.reserve(text.size());
        for (wchar_t c : text) {
            auto cp = static_cast<char32_t>(c);
            // A four-byte wchar_t can hold values past U+10FFFF or surrogate values, and neither
            // can be encoded.
            if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                if (!lenient) return std::nullopt;
                cp = kReplacement;
            }
            encodeUtf8(cp, out);
        }
        return out;
    }
}

}  // namespace

// This function is always strict and has no lenient form.
std::optional<std::u16string> utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        if (!decodeUtf8(text, i, cp)) return std::nullopt;
        appendUtf16(cp, out);
    }
    return out;
}

std::optional<std::string> utf16ToUtf8(std::u16string_view text) {
    return fromUtf16(text, false);
}

std::optional<std::wstring> utf8ToWideChecked(std::string_view text) {
    return utf8ToWide(text, false);
}

std::optional<std::string> wideToUtf8Checked(std::wstring_view text) {
    return wideToUtf8(text, false);
}

std::wstring utf8ToWideLenient(std::string_view text) {
    // utf8ToWide has no nullopt return when lenient is true, so the optional always holds a value
    // here.
    return *utf8ToWide(text, true);
}

std::string wideToUtf8Lenient(std::wstring_view text) {
    return *wideToUtf8(text, true);
}

// Counts the UTF-16 units the text would need: each code point above 0xFFFF counts two. With a
// four-byte wchar_t, "a" plus U+1F600 gives 3.
std::size_t utf16Length(std::wstring_view text) noexcept {
#if WCHAR_MAX <= 0xFFFF
    return text.size();  // wchar_t is UTF-16 already
#else
    std::size_t units = 0;
    for (const wchar_t c : text) units += static_cast<char32_t>(c) > 0xFFFF ? 2 : 1;
    return units;
#endif
}

std::filesystem::path pathFromUtf8(std::string_view utf8) {
    // Going through char8_t makes the path take the bytes as UTF-8, whatever the narrow encoding
    // of the system.
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string pathToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// Always quotes, even text that has no blanks. Backslashes are held back until the next character
// shows whether they need escaping. Example: a\"b becomes "a\\\"b".
std::string quoteArgument(std::string_view argument) {
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Before a quote, each pending backslash is doubled and one more escapes the quote;
            // before any other character they are copied as they are.
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, '\\');
    out.push_back('"');
    return out;
}

std::string buildCommandLine(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    std::string line = quoteArgument(pathToUtf8(program));
    for (const auto& argument : arguments) {
        line.push_back(' ');
        line += quoteArgument(argument);
    }
    return line;
}

std::string quoteArgumentWhereNeeded(std::string_view argument) {
    // Quotes only empty arguments and ones holding a space, tab, newline, vertical tab or quote:
    // "a b" is quoted, abc and a\b are not.
    if (argument.empty() || argument.find_first_of(" \t\n\v\"") != std::string_view::npos) {
        return quoteArgument(argument);
    }
    return std::string(argument);
}

std::string joinArgumentsWhereNeeded(const std::vector<std::string>& arguments) {
    std::string text;
    for (const auto& argument : arguments) {
        if (!text.empty()) text.push_back(' ');
        text += quoteArgumentWhereNeeded(argument);
    }
    return text;
}

std::vector<std::string> splitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    // Only spaces and tabs separate arguments; other whitespace stays inside an argument.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (true) {
        while (i < line.size() && blank(line[i])) ++i;
        if (i >= line.size()) break;
        std::string arg;
        bool quoted = false;
        // A quoted stretch keeps blanks inside the argument and may sit next to unquoted text, so
        // "a b"c yields the one argument a bc.
        while (i < line.size() && (quoted || !blank(line[i]))) {
            if (line[i] == '\\') {
                std::size_t n = 0;
                while (i < line.size() && line[i] == '\\') ++n, ++i;
                // Before a quote, n backslashes give n/2 backslashes. An odd n also makes the
                // quote literal, while an even n leaves it to toggle quoting. a\\\"b yields a\"b.
                if (i < line.size() && line[i] == '"') {
                    arg.append(n / 2, '\\');
                    if (n % 2) {
                        arg.push_back('"');
                        ++i;
                    }
                } else {
                    arg.append(n, '\\');
                }
            } else if (line[i] == '"') {
                // Inside quotes, a doubled quote is a literal quote.
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg.push_back('"');
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg.push_back(line[i++]);
            }
        }
        // A pair of quotes with nothing between them is still pushed, as an empty argument.
        args.push_back(std::move(arg));
    }
    return args;
}

const char* executableSuffix() noexcept {
#ifdef _WIN32
    return ".exe";
#else
    return "";
#endif
}

// Only A-Z are changed; bytes of 0x80 and above are left alone, so UTF-8 sequences stay intact.
std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Folds each pair the same way as asciiLower without building strings; a length mismatch fails
// before any byte is compared.
bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace platform
