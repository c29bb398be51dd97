/*
 * Writes a CSV inventory of one recording journal's clips into each folder that holds its
 * recordings. writeMaterialInventory collects the distinct folders of the original files and
 * builds one CSV per folder from the clips whose final file lies there. It writes each CSV through
 * writeInventoryForFolder, which reuses the name remembered in the journal's inventoryNames for
 * that folder and base name. writeInventoryFile picks a free name, or overwrites a file only when
 * its first data row carries the same session id. A folder that cannot take the file gets a
 * fallback copy in the journal's folder, and the journal object is updated in place with the names
 * used.
 */
#include "app/recording/material_inventory.h"

#include <cstdio>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "app/core/json_files.h"
#include "app/recording/naming/name_rule.h"
#include "app/recording/naming_journal.h"
#include "platform/errors.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/strings.h"

namespace tovask::materials {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kHeader =
    "素材编号,场次编号,项目,账号,场次,段号,开始时间,结束观察时间,观察时长秒,原文件名,最终文件名,相对路径,分辨率,"
    "帧率,命名状态,后期处理状态,说明,批次名称,批次编号,批次开始时间";
constexpr std::string_view kOwnHeaderStart = "素材编号,场次编号,";
constexpr std::string_view kObservedNote = "时间与时长为录制状态观察值，非媒体精确时长";
constexpr std::string_view kListPrefix = "素材清单_";
// A project or account part of the batch name is cut to this many UTF-16 units.
constexpr size_t kBatchComponentUnits = 48;
// A candidate path longer than this many UTF-16 units ends the whole search with no file written.
constexpr size_t kPathLimit = 240;
constexpr int kLastCandidate = 9999;

// The first `units` UTF-16 units of a valid UTF-8 text; a character that
// would be split (a high surrogate left alone) is dropped whole.
std::string cutToUtf16Units(const std::string& text, size_t units) {
    // Text that does not convert from UTF-8 is returned unchanged.
    const auto wide = platform::utf8ToUtf16(text);
    if (!wide || wide->size() <= units) return text;
    std::u16string cut = wide->substr(0, units);
    // Example: at 48 units, an emoji occupying units 48 and 49 would leave its high surrogate
    // last; that unit is removed, giving 47 units.
    if (!cut.empty() && cut.back() >= 0xD800 && cut.back() <= 0xDBFF) cut.pop_back();
    return platform::utf16ToUtf8(cut).value_or(std::string());
}

// The value with Unicode white space removed at both ends is not empty.
bool startsWithFormulaAfterSpace(std::string_view value) {
    // The first unit that is not Unicode white space decides: "  -5" is true, while an empty
    // value, an all-space value or invalid UTF-8 is false.
    const auto units = platform::utf8ToUtf16(value);
    if (!units) return false;
    for (const char16_t c : *units) {
        if (isUnicodeSpace(c)) continue;
        return c == u'=' || c == u'+' || c == u'-' || c == u'@';
    }
    return false;
}

std::string durationText(const nlohmann::json& clip) {
    const auto found = clip.find("observedDurationMs");
    if (found == clip.end()) return {};
    // Example: 61005 ms gives "61.005"; a missing field gives an empty cell.
    const uint64_t ms = requireJsonInteger<uint64_t>(*found);
    char text[32];
    std::snprintf(text, sizeof text, "%llu.%03llu", static_cast<unsigned long long>(ms / 1000),
                  static_cast<unsigned long long>(ms % 1000));
    return text;
}

std::string namingStateText(const nlohmann::json& clip) {
    const std::string state = clip.value("state", std::string());
    if (state == "renamed") return "已命名";
    if (state == "kept-original") return "保留原名";
    // Any other state, or none at all, shows as pending.
    return "待完成";
}

std::string postProcessingText(const nlohmann::json& clip) {
    const std::string status = clip.value("postProcessingStatus", std::string("unknown"));
    if (status == "unprocessed") return "未处理";
    if (status == "processed") return "已处理";
    return "未知";
}

std::filesystem::path finalPathOf(const nlohmann::json& clip) {
    // The final name is used once the clip has one; before that, the original name is used.
    return platform::pathFromUtf8(clip.contains("final") ? clip["final"].get<std::string>()
                                                         : clip["original"].get<std::string>());
}

std::string fileNameText(const std::filesystem::path& path) {
    return platform::pathToUtf8(path.filename());
}

std::string folderKey(const std::filesystem::path& folder) {
    // Lower-cased so that folder spellings differing only in ASCII case share one remembered name.
    return platform::asciiLower(genericPathText(folder));
}

// Reads up to `limit` bytes or to and including the next line feed.
std::string readLine(std::ifstream& in, size_t limit) {
    std::string line;
    char c = 0;
    // The limit bounds how much of a foreign file is read; a longer line comes back cut.
    while (line.size() < limit && in.get(c)) {
        line.push_back(c);
        if (c == '\n') break;
    }
    return line;
}

std::string regexEscaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Regex metacharacters and - and / are escaped so the session id is matched literally.
        if (std::string_view("\\^$.|?*+()[]{}-/").find(c) != std::string_view::npos) out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

bool isUsableRememberedName(std::string_view remembered, std::string_view baseName) {
    // A remembered name is reused only while it starts with the current base name, ends in .csv,
    // has no path separator and passes the material-name check.
    if (remembered.size() < baseName.size() || remembered.substr(0, baseName.size()) != baseName) return false;
    if (remembered.size() < 4 || remembered.substr(remembered.size() - 4) != ".csv") return false;
    if (remembered.find('/') != std::string_view::npos || remembered.find('\\') != std::string_view::npos) return false;
    return validateMaterialName(remembered, false).empty();
}

std::string candidateName(std::string_view baseName, int candidate) {
    // Candidate 1 is the bare base name; from 2 on, a suffix of at least two digits follows, so 2
    // gives "_02" and 123 gives "_123".
    if (candidate == 1) return std::string(baseName) + ".csv";
    char number[16];
    std::snprintf(number, sizeof number, "_%02d", candidate);
    return std::string(baseName) + number + ".csv";
}

bool somethingAt(const std::filesystem::path& path) {
    std::error_code error;
    // Anything at the path, including a dangling link, makes the name taken.
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

std::string inventoryBytes(const nlohmann::json& journal, const std::filesystem::path& folder,
                           const std::string& batchName) {
    const auto& config = journal["config"];
    const auto& profile = selectedNamingProfile(config);
    const std::string sessionId = journal["sessionId"].get<std::string>();
    std::string text(kBom);
    text += kHeader;
    text += "\r\n";
    for (const auto& clip : journal["clips"]) {
        const std::filesystem::path finalPath = finalPathOf(clip);
        // Rows come only from clips whose final file lies in this folder, even though the folders
        // were gathered from original paths.
        if (!sameFolderIgnoringCase(absoluteFolder(finalPath), folder)) continue;
        const std::string relative =
            platform::pathToUtf8(std::filesystem::absolute(finalPath).lexically_normal().lexically_relative(folder));
        // Twenty cells in header order; the thirteenth and fourteenth are left empty.
        const std::vector<std::string> cells = {
            clip["clipId"].get<std::string>(),
            sessionId,
            profile["project"].get<std::string>(),
            profile["account"].get<std::string>(),
            journal["sessionName"].get<std::string>(),
            std::to_string(requireJsonInteger<uint64_t>(clip["segment"])),
            clip["start"].get<std::string>(),
            clip.value("end", std::string()),
            durationText(clip),
            fileNameText(platform::pathFromUtf8(clip["original"].get<std::string>())),
            fileNameText(finalPath),
            relative,
            {},
            {},
            namingStateText(clip),
            postProcessingText(clip),
            std::string(kObservedNote),
            batchName,
            sessionId,
            journal["sessionStart"].get<std::string>(),
        };
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i) text += ',';
            text += csvCell(cells[i]);
        }
        // Rows end with CR LF, like the header.
        text += "\r\n";
    }
    return text;
}

// Writes under the remembered name for this folder and remembers the name used.
std::filesystem::path writeInventoryForFolder(nlohmann::json& journal, const std::filesystem::path& folder,
                                              const std::string& baseName, std::string_view bytes) {
    // The key joins the lower-cased folder and the base name with a line feed, so a fallback base
    // name in the same folder gets its own entry.
    const std::string key = folderKey(folder) + "\n" + baseName;
    auto& names = journal["inventoryNames"];
    const auto remembered = names.find(key);
    const std::string rememberedName =
        remembered != names.end() && remembered->is_string() ? remembered->get<std::string>() : std::string();
    const std::filesystem::path written =
        writeInventoryFile(folder, baseName, journal["sessionId"].get<std::string>(), bytes, rememberedName);
    // Only a successful write updates the remembered entry, and it stores the file name alone.
    if (!written.empty()) names[key] = fileNameText(written);
    return written;
}

}  // namespace

std::string csvCell(std::string_view value) {
    std::string text(value);
    // Example: "=SUM(A1)" is written as '=SUM(A1) inside quotes; leading white space does not hide
    // a formula sign.
    if (startsWithFormulaAfterSpace(text)) text.insert(0, 1, '\'');
    // Runs after the formula check, so a value never gets two apostrophes.
    if (!text.empty() && (text[0] == '\t' || text[0] == '\r' || text[0] == '\n')) text.insert(0, 1, '\'');
    std::string out = "\"";
    for (const char c : text) {
        // Each cell is quoted and embedded quotes are doubled, so commas and line breaks stay
        // inside the cell.
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string inventoryBatchName(const NamingConfig& config, const DateTime& sessionStart, std::string_view sessionId) {
    static const std::regex uuidPattern(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$");
    // The start must be valid and the session id a full UUID, since its first eight characters end
    // the name.
    if (!sessionStart.valid || !std::regex_match(sessionId.begin(), sessionId.end(), uuidPattern))
        throw std::runtime_error("Invalid recording batch identity");
    const auto& profile = selectedNamingProfile(config);
    std::vector<std::string> parts;
    for (const char* field : {"project", "account"}) {
        const std::string value = profile[field].get<std::string>();
        if (value.empty()) continue;
        // A valid value is kept, cut to 48 units; an invalid one is dropped, unless hasNamingTag
        // holds for that field, in which case building the name fails.
        if (validateMaterialName(value, true).empty()) {
            parts.push_back(cutToUtf16Units(value, kBatchComponentUnits));
        } else if (hasNamingTag(config, field)) {
            throw std::runtime_error("Invalid batch name component");
        }
    }
    parts.push_back(sessionStart.format("yyyyMMdd_HHmmss"));
    // Example: project "A" with an empty account gives "A_", then the start as yyyyMMdd_HHmmss,
    // then "_" and the first eight id characters lower-cased.
    parts.push_back(platform::asciiLower(sessionId.substr(0, 8)));
    std::string joined;
    for (const auto& part : parts) {
        if (!joined.empty()) joined += '_';
        joined += part;
    }
    return joined;
}

bool isOwnInventoryFile(const std::filesystem::path& path, std::string_view sessionId) {
    std::error_code error;
    if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::regular) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string first = readLine(in, 4096);
    // The first line must begin with the BOM and the file's own first two header names.
    if (first.rfind(std::string(kBom) + std::string(kOwnHeaderStart), 0) != 0) return false;
    const std::string second = readLine(in, 8192);
    const std::regex row("^\"[0-9a-fA-F-]{36}\",\"" + regexEscaped(sessionId) + "\",");
    // The second line must start with a quoted 36-character id and the quoted session id, so only
    // an inventory of the same session is ever overwritten.
    return std::regex_search(second, row, std::regex_constants::match_continuous);
}

std::filesystem::path writeInventoryFile(const std::filesystem::path& folder, std::string_view baseName,
                                         std::string_view sessionId, std::string_view bytes,
                                         std::string_view rememberedName) {
    const bool rememberedUsable = isUsableRememberedName(rememberedName, baseName);
    const std::string folderText = genericPathText(folder);
    // Candidate 0 is the remembered name, tried first and only when usable; candidates 1 to 9999
    // follow in order.
    for (int candidate = 0; candidate <= kLastCandidate; ++candidate) {
        if (candidate == 0 && !rememberedUsable) continue;
        const std::string name = candidate == 0 ? std::string(rememberedName) : candidateName(baseName, candidate);
        const std::string pathText = folderText + "/" + name;
        const auto length = utf16Length(pathText);
        // A path over the limit, or one that cannot be measured, ends the search instead of moving
        // to the next candidate.
        if (!length || *length > kPathLimit) return {};
        const std::filesystem::path path = platform::pathFromUtf8(pathText);
        if (somethingAt(path)) {
            // A foreign file under this name is left alone and the next candidate is tried.
            if (!isOwnInventoryFile(path, sessionId)) continue;
            try {
                platform::replaceFileContents(path, bytes);
                return path;
            } catch (const std::exception&) {
                return {};
            }
        }
        try {
            platform::createNewFile(path, bytes);
            return path;
        } catch (const platform::SystemError& error) {
            const bool exists =
                error.code() == platform::err::kAlreadyExists || error.code() == platform::err::kFileExists;
            // The loop moves on only when the name proved to be taken between the check and the
            // create; any other failure gives up.
            if (!exists || !somethingAt(path)) return {};
        } catch (const std::exception&) {
            return {};
        }
    }
    return {};
}

std::filesystem::path writeMaterialInventory(const std::filesystem::path& journalPath, nlohmann::json& journal) {
    // A journal without clips writes nothing and returns an empty path.
    if (journal["clips"].empty()) return {};
    const std::string sessionId = journal["sessionId"].get<std::string>();
    const DateTime sessionStart = DateTime::parseIso(journal["sessionStart"].get<std::string>());
    const std::string baseName =
        std::string(kListPrefix) + inventoryBatchName(journal["config"], sessionStart, sessionId);
    // A missing or non-object inventoryNames is replaced by an empty object before names are
    // stored in it.
    if (!journal.contains("inventoryNames") || !journal["inventoryNames"].is_object())
        journal["inventoryNames"] = nlohmann::json::object();

    std::vector<std::filesystem::path> folders;
    for (const auto& clip : journal["clips"]) {
        const auto folder = absoluteFolder(platform::pathFromUtf8(clip["original"].get<std::string>()));
        bool known = false;
        // Folders are deduplicated ignoring case and kept in first-seen order.
        for (const auto& seen : folders) known = known || sameFolderIgnoringCase(seen, folder);
        if (!known) folders.push_back(folder);
    }
    std::filesystem::path last;
    for (size_t i = 0; i < folders.size(); ++i) {
        // The batch-name cell is the base name without the list prefix.
        const std::string bytes = inventoryBytes(journal, folders[i], baseName.substr(kListPrefix.size()));
        last = writeInventoryForFolder(journal, folders[i], baseName, bytes);
        if (last.empty()) {
            // The fallback goes to the journal's folder under a base name with a suffix ending in
            // the folder's position, for example 2 for the second folder.
            last = writeInventoryForFolder(journal, absoluteFolder(journalPath),
                                           baseName + "_目录" + std::to_string(i + 1), bytes);
        }
        // A folder that fails in both places stops the loop; files already written for earlier
        // folders stay, along with their remembered names.
        if (last.empty()) return {};
    }
    // The result is the path written for the last folder.
    return last;
}

}  // namespace tovask::materials
