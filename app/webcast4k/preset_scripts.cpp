/*
 * Finds and describes Webcast Mate's resolution preset list in its scripts. scanPresetScripts
 * lists the regular ".js" files of the version's script folder, sorts them by UTF-16 file name,
 * and reads each one that mentions "resolutionPresets". For each such file it calls
 * findArrayDeclarations, then collectResolutionConstants, then findPresetDeclaration, which needs
 * both earlier results. A file whose list is found becomes a PresetFile, marked already patched
 * when the list body holds the 4K entry. With replacements prepared, the PresetFile also carries
 * the current text and, for an unpatched file, the text from patchedPresetText. The byte tests are
 * ASCII only, so UTF-8 multi-byte bytes never count as letters, digits or spaces.
 */
#include "app/webcast4k/preset_scripts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "app/webcast4k/file_primitives.h"
#include "app/webcast4k/installation_discovery.h"

namespace tovask::webcast4k {
namespace fs = std::filesystem;

namespace {

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isWordByte(char c) {
    return isLetter(c) || isDigit(c) || c == '_';
}
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Returns a view into the same storage as the input, so the caller's text must outlive the result.
std::string_view trim(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Always yields at least one field, and every field is a view into the input. An empty text gives
// one empty field, "a,,b" gives three fields with an empty middle one, and "a," gives "a" and "".
std::vector<std::string_view> splitAtCommas(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = text.find(',', from);
        fields.push_back(text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
        if (comma == std::string_view::npos) return fields;
        from = comma + 1;
    }
}

// Each search restarts at the beginning, so an occurrence formed by joining the pieces around an
// erasure is removed too. For example, erasing "ab" from "aabb" leaves "ab", which is then erased,
// leaving "".
void eraseAll(std::string& text, std::string_view what) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what)) text.erase(at, what.size());
}

// The whole field must read as a finite number in string-to-double syntax:
// an optional sign, then a decimal or "0x" hexadecimal form.
std::optional<double> parseWholeNumber(std::string_view field) {
    std::string_view rest = field;
    bool negative = false;
    // At most one leading sign is consumed here and applied after parsing, so "-0x10" yields -16.
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    // A bare sign is refused, and so is a second sign, because from_chars would accept the '-' of
    // "+-5" or "--5" by itself.
    if (rest.empty() || rest.front() == '+' || rest.front() == '-') return std::nullopt;
    auto format = std::chars_format::general;
    // from_chars does not accept the "0x" prefix, so it is stripped here, and the hex format
    // requires at least one digit after it. A bare "0x" takes the general path, stops after the
    // "0" and fails the whole-field test below.
    if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        rest.remove_prefix(2);
        if (rest.front() == '+' || rest.front() == '-') return std::nullopt;
        format = std::chars_format::hex;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value, format);
    // Rejects partial parses such as "12px", values out of range, and the "inf" and "nan" forms
    // that from_chars accepts in general format.
    if (error != std::errc() || end != rest.data() + rest.size() || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

// Truncates toward zero, so 1920.9 gives 1920 and -0.5 gives 0. A value outside the int32 range
// yields nullopt instead of being converted.
std::optional<int32_t> truncateToInt32(double value) {
    const double t = std::trunc(value);
    if (t < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        t > static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<int32_t>(t);
}

}  // namespace

// Built once, on the first call. Pairs are ordered (width, height), so {720, 1280} and {1280, 720}
// are separate entries.
const std::set<Resolution>& knownResolutions() {
    static const std::set<Resolution> resolutions = {
        {640, 360},   {854, 480},   {960, 540},   {1024, 576},  {1280, 720},  {1920, 1080}, {1024, 768}, {1280, 960},
        {1440, 1080}, {1600, 900},  {1920, 1440}, {2560, 1440}, {3840, 2160}, {1280, 800},  {1366, 768}, {1600, 1360},
        {1140, 540},  {1280, 1088}, {1520, 720},  {2000, 1700}, {2280, 1080}, {720, 1280},
    };
    return resolutions;
}

// Reports each identifier that is followed, with optional whitespace, by '=' and then '['. Each
// result records the identifier, its start, the position just past the matching ']' and the text
// between the brackets. For example, "a = [1,[2]]" gives name "a", body "1,[2]", start 0 and end
// 11.
std::vector<ArrayDeclaration> findArrayDeclarations(std::string_view text) {
    std::vector<ArrayDeclaration> found;
    const std::size_t n = text.size();
    std::size_t i = 0;
    const auto skipSpace = [&](std::size_t k) {
        while (k < n && isSpace(text[k])) ++k;
        return k;
    };
    while (i < n) {
        const char c = text[i];
        // A name must start with a letter or '_' at a word boundary, so "x1" is never read as
        // starting a name at "1". The "a" of "b.a" does count, because '.' is not a word byte.
        if (!(isLetter(c) || c == '_') || (i > 0 && isWordByte(text[i - 1]))) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && isWordByte(text[j])) ++j;
        std::size_t k = skipSpace(j);
        // Resuming at the end of the identifier skips its remaining bytes, which the boundary test
        // would refuse anyway. "a==[" is also skipped, because the byte after the first '=' is not
        // '['.
        if (k >= n || text[k] != '=') {
            i = j;
            continue;
        }
        k = skipSpace(k + 1);
        if (k >= n || text[k] != '[') {
            i = j;
            continue;
        }
        int depth = 0;
        char quote = 0;
        std::size_t close = std::string_view::npos;
        // Brackets inside '"', '\'' or '`' strings are ignored, and a backslash inside a string
        // skips the next byte, so "['a]b']" closes at its last ']'.
        for (std::size_t p = k; p < n; ++p) {
            const char ch = text[p];
            if (quote != 0) {
                if (ch == '\\') {
                    ++p;
                } else if (ch == quote) {
                    quote = 0;
                }
            } else if (ch == '"' || ch == '\'' || ch == '`') {
                quote = ch;
            } else if (ch == '[') {
                ++depth;
            } else if (ch == ']') {
                if (--depth == 0) {
                    close = p;
                    break;
                }
            }
        }
        if (close == std::string_view::npos) break;  // an unterminated list ends the scan
        found.push_back(
            {i, close + 1, std::string(text.substr(i, j - i)), std::string(text.substr(k + 1, close - k - 1))});
        // Scanning resumes past the whole list, so a declaration nested in a list body, as in
        // "a=[b=[1]]", is never reported on its own.
        i = close + 1;
    }
    return found;
}

std::map<std::string, Resolution> collectResolutionConstants(const std::vector<ArrayDeclaration>& declarations) {
    std::map<std::string, Resolution> constants;
    for (const ArrayDeclaration& declaration : declarations) {
        // Only flat bodies qualify. A body must split into exactly two fields, so a trailing comma
        // as in "1920,1080," gives three fields and is skipped.
        if (declaration.body.find_first_of("[]") != std::string::npos) continue;
        const auto fields = splitAtCommas(declaration.body);
        if (fields.size() != 2) continue;
        const auto first = parseWholeNumber(trim(fields[0]));
        const auto second = parseWholeNumber(trim(fields[1]));
        if (!first || !second) continue;
        const auto width = truncateToInt32(*first);
        const auto height = truncateToInt32(*second);
        if (!width || !height) continue;
        const Resolution pair{*width, *height};
        // Numbers are truncated before the lookup. For example, "R=[1920.5, 0x438]" gives 1920 and
        // 1080, a known pair, so R is recorded.
        if (knownResolutions().count(pair)) constants[declaration.name] = pair;
    }
    return constants;
}

std::optional<PresetDeclaration> findPresetDeclaration(std::string_view text,
                                                       const std::vector<ArrayDeclaration>& declarations,
                                                       const std::map<std::string, Resolution>& constants) {
    // Returns the first qualifying declaration in text order.
    for (const ArrayDeclaration& declaration : declarations) {
        const std::string_view body = trim(declaration.body);
        if (body.empty()) continue;
        if (body.find(k4KEntry) == std::string_view::npos) {
            // The frame-rate list is also a list of constants; its name gives it away.
            const std::size_t from = declaration.start >= 30 ? declaration.start - 30 : 0;
            if (text.substr(from, declaration.start - from).find("fpsPresets") != std::string_view::npos) continue;
        }
        std::string names(body);
        eraseAll(names, k4KEntry);
        // Apart from the compact 4K entry, the body may hold only names, commas, whitespace and
        // brackets. A 4K entry spelled with spaces, such as "[3840, 2160]", keeps its digits and
        // fails this test.
        if (names.find_first_of("0123456789\"'{}.()?:") != std::string::npos) continue;

        std::string entriesText(body);
        // The 4K entry is erased before splitting because it contains a comma of its own. Erasing
        // it together with its comma first removes the separator too, so "A,B,[3840,2160]" becomes
        // "A,B".
        eraseAll(entriesText, ",[3840,2160]");
        eraseAll(entriesText, "[3840,2160],");
        eraseAll(entriesText, k4KEntry);
        std::vector<std::string> entries;
        for (std::string_view field : splitAtCommas(entriesText)) {
            field = trim(field);
            if (!field.empty()) entries.emplace_back(field);
        }
        // A list needs at least two names, and every name must be a resolution constant of the
        // same file.
        if (entries.size() < 2) continue;
        const bool allConstants = std::all_of(entries.begin(), entries.end(),
                                              [&](const std::string& entry) { return constants.count(entry) > 0; });
        if (!allConstants) continue;
        return PresetDeclaration{declaration, std::move(entries)};
    }
    return std::nullopt;
}

// Rewrites only the declaration, from its name to its closing bracket, in compact form; the text
// before and after is kept byte for byte. For example, "const P = [A, B];" becomes "const
// P=[A,B,[3840,2160]];". Because presetEntries excludes the 4K entry, the result always holds
// exactly one.
std::string patchedPresetText(std::string_view text, const PresetDeclaration& preset) {
    std::string list = preset.declaration.name + "=[";
    for (const std::string& entry : preset.presetEntries) list += entry + ",";
    list += std::string(k4KEntry) + "]";
    std::string out(text.substr(0, preset.declaration.start));
    out += list;
    out += text.substr(preset.declaration.end);
    return out;
}

bool isScriptFileName(const fs::path& fileName) {
    return hasScriptExtension(pathWide(fileName));
}

PresetScan scanPresetScripts(const fs::path& versionDirectory, bool prepareReplacements) {
    const fs::path scripts = scriptDirectoryOf(versionDirectory);
    std::error_code ec;
    const fs::file_status status = fs::status(scripts, ec);
    // A missing path or an existing non-folder gets the user message. Any other status error is
    // rethrown below as a filesystem_error.
    if (status.type() == fs::file_type::not_found || (!ec && !fs::is_directory(status))) {
        throw std::runtime_error("Webcast Mate 版本目录无效，未找到 resource\\js");
    }
    if (ec) throw fs::filesystem_error("status", scripts, ec);

    fs::directory_iterator it(scripts, ec);
    if (ec) throw std::runtime_error("无法读取 Webcast Mate 资源目录，请检查目录权限");
    std::vector<fs::path> paths;
    // increment(ec) turns a change during enumeration into the user message. An entry whose type
    // cannot be read fails is_regular_file and is skipped.
    for (const fs::directory_iterator end; it != end;) {
        std::error_code entryError;
        if (it->is_regular_file(entryError) && isScriptFileName(it->path().filename())) paths.push_back(it->path());
        it.increment(ec);
        if (ec) throw std::runtime_error("读取 Webcast Mate 资源目录时发生变化，请稍后重试");
    }
    // Sorting makes the order of results independent of the order the folder is listed in.
    std::sort(paths.begin(), paths.end(), [](const fs::path& a, const fs::path& b) {
        return utf16Less(pathWide(a.filename()), pathWide(b.filename()));
    });

    PresetScan scan;
    for (const fs::path& path : paths) {
        std::string text = readWholeFile(path);
        // Every file that mentions the name is counted, even when no list is recognised in it.
        if (text.find("resolutionPresets") == std::string::npos) continue;
        ++scan.resolutionFiles;
        const auto declarations = findArrayDeclarations(text);
        const auto constants = collectResolutionConstants(declarations);
        if (constants.empty()) continue;
        const auto preset = findPresetDeclaration(text, declarations, constants);
        if (!preset) continue;
        PresetFile file;
        file.path = path;
        file.alreadyPatched = preset->declaration.body.find(k4KEntry) != std::string::npos;
        // Without prepared replacements, both texts stay empty and only the path and the patched
        // flag are reported.
        if (prepareReplacements) {
            if (!file.alreadyPatched) file.patchedText = patchedPresetText(text, *preset);
            file.currentText = std::move(text);
        }
        scan.files.push_back(std::move(file));
    }
    return scan;
}

}  // namespace tovask::webcast4k
