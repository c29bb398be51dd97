#pragma once

// Recognising Webcast Mate's canvas resolution preset list in its scripts
// without running them: a small scanner finds array literals bound to names,
// learns which names stand for well-known resolutions, and looks for a list
// made only of such names. Files are never changed here.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovask::webcast4k {

// The 4K entry as it appears in a patched list.
inline constexpr std::string_view k4KEntry = "[3840,2160]";

struct ArrayDeclaration {
    std::size_t start = 0;  // first byte of the name
    std::size_t end = 0;    // just after the closing bracket
    std::string name;
    std::string body;  // between the brackets
};

struct PresetDeclaration {
    ArrayDeclaration declaration;
    std::vector<std::string> presetEntries;  // trimmed names, without the 4K entry
};

struct PresetFile {
    std::filesystem::path path;
    std::string currentText;  // filled only when replacements are prepared
    std::string patchedText;  // likewise; unused when alreadyPatched
    bool alreadyPatched = false;
};

struct PresetScan {
    int32_t resolutionFiles = 0;  // scripts mentioning "resolutionPresets"
    std::vector<PresetFile> files;
};

using Resolution = std::pair<int32_t, int32_t>;
const std::set<Resolution>& knownResolutions();

std::vector<ArrayDeclaration> findArrayDeclarations(std::string_view text);
// Names whose body is exactly one known (width, height) pair; a later
// declaration of a name replaces the earlier pair.
std::map<std::string, Resolution> collectResolutionConstants(const std::vector<ArrayDeclaration>& declarations);
std::optional<PresetDeclaration> findPresetDeclaration(std::string_view text,
                                                       const std::vector<ArrayDeclaration>& declarations,
                                                       const std::map<std::string, Resolution>& constants);
// The text with the list rewritten compactly and the 4K entry appended.
std::string patchedPresetText(std::string_view text, const PresetDeclaration& preset);

// Regular files of a folder with the ".js" extension (ASCII case ignored).
bool isScriptFileName(const std::filesystem::path& fileName);

PresetScan scanPresetScripts(const std::filesystem::path& versionDirectory, bool prepareReplacements);

}  // namespace tovask::webcast4k
