#pragma once

// Finishing the naming that earlier recording runs left undone: every open
// clip whose file can now be proved to be the registered one is renamed, and
// every session whose material list is due gets it rewritten. Never deletes a
// journal, a recording or a list, never touches a settled clip.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace tovask::materials {

// Empty when nothing needed reporting, else the last warning of the run.
// Errors of single journals are reported in the text and do not stop the run.
std::string recoverUnfinishedNaming(const std::filesystem::path& journalFolder);

// The recovery runs elevated over journals the user can write: a journal is
// used only when every path of a clip lies directly in the folder its original
// was recorded into, that folder is one of the session's record folders, no
// link is on the way, and every name it would rename to passes the name rule.
// Empty when acceptable, else why not (for the log of tests).
std::string journalPathObjection(const nlohmann::json& journal);

}  // namespace tovask::materials
