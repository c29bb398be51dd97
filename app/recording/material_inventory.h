#pragma once

// The material list of a session: a CSV file beside the recordings with one
// row per recorded segment, rebuilt whole from the naming journal after every
// finalised segment and every recovery, for opening in a spreadsheet.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/recording/naming/date_time.h"
#include "app/recording/naming/naming_config.h"

namespace tovask::materials {

// Writes one list per folder of the session's recordings (falling back to the
// journal's folder); returns the list written last, empty when nothing could
// be written. Updates "inventoryNames" in memory; saving is the caller's job.
// Throws what inventoryBatchName throws.
std::filesystem::path writeMaterialInventory(const std::filesystem::path& journalPath, nlohmann::json& journal);

// Project, account (each cut to 48 UTF-16 units), "yyyyMMdd_HHmmss" and the
// first 8 characters of the session id, joined with "_". Throws
// std::runtime_error "Invalid recording batch identity", "Invalid batch name
// component" or "请先选择账号档案".
std::string inventoryBatchName(const NamingConfig& config, const DateTime& sessionStart, std::string_view sessionId);

// Writes the bytes under the remembered name, "<base>.csv" or "<base>_NN.csv",
// replacing only this session's own list and creating new lists exclusively.
// Empty when nothing could be written.
std::filesystem::path writeInventoryFile(const std::filesystem::path& folder, std::string_view baseName,
                                         std::string_view sessionId, std::string_view bytes,
                                         std::string_view rememberedName);
// A regular file (not a link) whose header and first data row show this session.
bool isOwnInventoryFile(const std::filesystem::path& path, std::string_view sessionId);
// Quoted, with formulas and leading control characters neutralised by an apostrophe.
std::string csvCell(std::string_view value);

}  // namespace tovask::materials
