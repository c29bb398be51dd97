/*
 * Runs read-only diagnostics, each on its own freshly opened and checked pipe connection.
 * runRecordingProbe gathers the renderer's scene, several candidate state paths, the "RECORD"
 * stream info, selected settings and the recording statistics into one JSON document keyed by what
 * was asked. Only the candidate paths and the statistics are guarded. Any other failed call,
 * opening the pipe included, ends the probe with its exception.
 */
#include "app/output/media_service_probes.h"

#include <array>
#include <exception>

#include "app/output/media_sdk_operations.h"
#include "app/output/media_sdk_pipe.h"

namespace tovask {

nlohmann::json runVideoParameterProbe() {
    MediaSdkConnection connection = openMediaSdkPipe();
    return getVideoParameter(connection, 0);
}

nlohmann::json runRecordingProbe() {
    // Both the "stage"-prefixed and the shorter form of each path are read, so the document shows
    // which of them answer.
    static const std::array<nlohmann::json, 7> kPaths = {
        nlohmann::json::array({"baseEnv", "sdk", "streamStatus"}),
        nlohmann::json::array({"stage", "baseEnv", "sdk", "streamStatus"}),
        nlohmann::json::array({"settings", "recordFolder"}),
        nlohmann::json::array({"stage", "baseEnv", "sourceStore", "settings", "recordFolder"}),
        nlohmann::json::array({"baseEnv", "sourceStore", "settings", "recordFolder"}),
        nlohmann::json::array({"sourceStore", "settings", "recordFolder"}),
        nlohmann::json::array({"baseEnv", "sourceStore", "settings", "videoSaveFormat"}),
    };
    static const std::array<const char*, 8> kEncoderMembers = {
        "newVideoEnc", "videoEnc", "encDeviceName", "encoderCore", "fps", "resolution", "bitrate", "recordFolder"};

    MediaSdkConnection connection = openMediaSdkPipe();
    nlohmann::json document = nlohmann::json::object();
    document["canvasScene"] = callMediaSdkRenderer(connection, "getCanvasScene", nlohmann::json::array());
    for (const nlohmann::json& path : kPaths) {
        try {
            // Each reply is keyed by the path's compact dump, so the reply for the first path
            // lands under the text ["baseEnv","sdk","streamStatus"].
            document[path.dump()] = canvasCall(connection, path, nullptr, false);
        } catch (const std::exception&) {
            document[path.dump()] = "unavailable";
        }
    }
    // Stream info is asked for both through videoCoder and directly; startRecordStream uses the
    // direct form.
    document["recordStream"] = canvasCall(connection, nlohmann::json::array({"videoCoder", "getStreamInfo"}),
                                          nlohmann::json::array({"RECORD"}), true);
    document["recordStreamDirect"] =
        canvasCall(connection, nlohmann::json::array({"getStreamInfo"}), nlohmann::json::array({"RECORD"}), true);
    const nlohmann::json settings =
        canvasCall(connection, nlohmann::json::array({"getSettings"}), nlohmann::json::array(), true);
    if (settings.is_object()) {
        nlohmann::json encoder = nlohmann::json::object();
        for (const char* member : kEncoderMembers) {
            if (auto it = settings.find(member); it != settings.end()) encoder[member] = *it;
        }
        // encoderSettings appears only when getSettings returned an object holding at least one
        // listed member; values are copied as they are.
        if (!encoder.empty()) document["encoderSettings"] = std::move(encoder);
    }
    try {
        // Only view index 0 is asked. Any failure, including a reply that is not ok, is recorded
        // as one marker string.
        document["recordingStatistics"] =
            callMediaSdk(connection, "msapi.GetActiveStatistic", {{"streamId", "recording_output"}, {"viewIndex", 0}});
    } catch (const std::exception&) {
        document["recordingStatistics"] = "inactive-or-unavailable";
    }
    return document;
}

}  // namespace tovask
