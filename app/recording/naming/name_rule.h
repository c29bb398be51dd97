#pragma once

// The rule every user-chosen name and every generated recording file name
// obeys, and the generator that turns a naming rule into one file name. The
// previews, the check before recording and the renaming all use the same
// generator, so a preview shows exactly the name the renaming will try.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/recording/naming/date_time.h"
#include "app/recording/naming/naming_config.h"

namespace tovask::materials {

// Length of a UTF-8 text in UTF-16 code units, the unit of every name and path
// limit here; nullopt for malformed UTF-8.
std::optional<size_t> utf16Length(std::string_view utf8);
// The same for a wide text (UTF-16 on Windows, UTF-32 on Linux).
size_t utf16Length(std::wstring_view text);

// Unicode white space as trimming knows it: tab to carriage return, the space
// separators, the line and paragraph separators and NEL. All lie in the BMP.
bool isUnicodeSpace(char16_t c);

// Empty when the name is acceptable, else the text to show. Refused: empty
// names, white space at either end, a trailing ".", "..", the characters
// < > : " / \ | ? * and U+0000..U+001F, and Windows device names before the
// first dot. With `limitLength`, more than 80 UTF-16 units as well.
std::string validateMaterialName(std::string_view name, bool limitLength);
// A single name (project, account, session label, fixed text): with the limit.
std::string validateSingleName(std::string_view name);

// The profile whose "id" equals "selectedProfile". Throws
// std::runtime_error("请先选择账号档案") when none does, and the JSON library's
// errors for a configuration without the members it reads.
const nlohmann::json& selectedNamingProfile(const NamingConfig& config);
nlohmann::json& selectedNamingProfile(NamingConfig& config);

// The bare file name (no folder) of one recorded segment; `extension` carries
// its dot (".mp4"). The date tag and the session tag take the session start,
// the time tag the clip start; an invalid time contributes nothing. The result
// is not validated: callers apply validateMaterialName and their path limits.
// Throws what selectedNamingProfile throws, and the JSON library's errors for
// missing or mistyped members.
std::string buildMaterialFileName(const NamingConfig& config, const DateTime& sessionStart, const DateTime& clipStart,
                                  int segment, std::string_view extension);

}  // namespace tovask::materials
