/*
 * Builds and reads the supervisor's status file. supervisorStatusDocument turns content into JSON
 * and writes optional members only when they are set. parseSupervisorStatus returns nothing for a
 * wrong schema, an unknown state or a JSON exception. SupervisorStatusWriter stamps updatedAtMs
 * and writes only when the content differs from its last write.
 */
#include "app/output/supervisor_status.h"

#include "app/core/json_files.h"
#include "platform/clock.h"

namespace tovask {

nlohmann::json supervisorStatusDocument(const SupervisorStatusContent& content) {
    nlohmann::json document = {
        {"schema", kSupervisorStatusSchema},
        {"state", content.state},
        {"supervisorPid", content.supervisorPid},
        {"sessionGeneration", content.sessionGeneration},
        {"offlineTimeoutSeconds", content.offlineTimeoutSeconds},
    };
    // The canvas members are written all three or none, and the parser needs all three to rebuild
    // a canvas.
    if (content.canvas) {
        document["width"] = content.canvas->width;
        document["height"] = content.canvas->height;
        document["fps"] = content.canvas->fps;
    }
    if (!content.error.empty()) document["error"] = content.error;
    // Zero stands for "not offline", so it is left out and reads back as 0.
    if (content.offlineSinceMs != 0) document["offlineSinceMs"] = content.offlineSinceMs;
    return document;
}

std::optional<SupervisorStatus> parseSupervisorStatus(const nlohmann::json& document) {
    try {
        if (!document.is_object() || jsonIntegerValue<int64_t>(document, "schema", 0) != kSupervisorStatusSchema)
            return std::nullopt;
        SupervisorStatus status;
        auto& c = status.content;
        c.state = document.at("state").get<std::string>();
        if (c.state != kSupervisorWaiting && c.state != kSupervisorOnline && c.state != kSupervisorOfflineTimeout &&
            c.state != kSupervisorStopped) {
            return std::nullopt;
        }
        c.supervisorPid = jsonIntegerValue<uint32_t>(document, "supervisorPid", 0);
        c.sessionGeneration = jsonIntegerValue<uint64_t>(document, "sessionGeneration", 0);
        c.offlineTimeoutSeconds = jsonIntegerValue<int32_t>(document, "offlineTimeoutSeconds", 0);
        // A partial canvas, such as width and height without fps, leaves the canvas empty rather
        // than failing the parse.
        if (document.contains("width") && document.contains("height") && document.contains("fps")) {
            c.canvas = CanvasInfo{requireJsonInteger<int32_t>(document.at("width")),
                                  requireJsonInteger<int32_t>(document.at("height")),
                                  requireJsonInteger<int32_t>(document.at("fps"))};
        }
        c.error = document.value("error", std::string());
        c.offlineSinceMs = jsonIntegerValue<uint64_t>(document, "offlineSinceMs", 0);
        status.updatedAtMs = jsonIntegerValue<uint64_t>(document, "updatedAtMs", 0);
        return status;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

SupervisorStatusWriter::SupervisorStatusWriter(std::filesystem::path path, std::function<int64_t()> wallClockMs)
    : m_path(std::move(path)), m_wallClockMs(wallClockMs ? std::move(wallClockMs) : platform::wallClockMs) {}

bool SupervisorStatusWriter::write(const SupervisorStatusContent& content) {
    nlohmann::json document = supervisorStatusDocument(content);
    std::string compact = document.dump();
    // The comparison is made before updatedAtMs is added, so repeating a state with only a newer
    // time writes nothing and returns false. If writeJsonFile throws, m_last is left as it was.
    if (m_last && *m_last == compact) return false;
    document["updatedAtMs"] = static_cast<uint64_t>(m_wallClockMs());
    writeJsonFile(m_path, document);
    m_last = std::move(compact);
    return true;
}

}  // namespace tovask
