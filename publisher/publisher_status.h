#pragma once

// The publisher's status file ("native-publisher-status.json") and the reading
// of the output supervisor's status file.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "publisher/publisher_context.h"

namespace tovask::vcam {

void writeHealthStatus(PublisherContext& ctx, const std::string& path, const std::string& state, uint32_t width,
                       uint32_t height, uint32_t fps, const std::string& detail);
// Writes the document unless it equals the last one written; never fails toward the caller.
void writePublisherStatus(const std::string& path, const std::string& state, uint32_t instanceIndex, uint32_t width,
                          uint32_t height, uint32_t fps, const std::string& detail, const nlohmann::json& health);
void rollStatisticsWindow(PublisherContext& ctx, bool forced);
std::optional<nlohmann::json> readSupervisorStatus(const std::string& path);
// The frame rate an "online" supervisor status asks for, clamped to 1..120;
// nullopt when the rate stays as it is.
std::optional<uint32_t> supervisorFrameRate(const std::optional<nlohmann::json>& status);

}  // namespace tovask::vcam
