#pragma once

// Renaming one recorded file by the session's naming rule. The file is renamed
// only when it is provably the registered file, through one handle nobody else
// may share, and never over an existing file; the name about to be tried is in
// the journal before the rename, so a run that dies in between can tell later
// whether the rename happened.

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace tovask::materials {

// True when the clip is settled (renamed, found renamed, or kept under its
// original name for good), false when it is left for a later attempt. Changes
// the journal in place and saves it at each step; sets `warning` where the
// original name is kept or the identity changed. A folder or link at the path,
// unreadable identity and a malformed journal throw, the clip unchanged unless
// a step had already saved it.
bool renameRecordedClip(nlohmann::json& journal, std::size_t index, const std::filesystem::path& journalPath,
                        std::string& warning);

}  // namespace tovask::materials
