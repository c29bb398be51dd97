#pragma once

// The named operations asked of Webcast Mate's media service. Two channels
// carry them: the service's own "msapi." calls and the renderer's calls, among
// them "CANVAS_CALL", which reads or applies a value at a path in the
// renderer's state. Every operation throws std::runtime_error on failure and
// lets the pipe client's and the JSON library's errors pass.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/output/media_sdk_pipe.h"

namespace tovask {

inline constexpr std::string_view kPbCallChannel = "MEDIASDK_PBCALL_FROM_RENDERER_ASYNC";
inline constexpr std::string_view kRendererCallChannel = "MEDIASDK_CALL_FROM_RENDERER_ASYNC";

inline constexpr uint64_t kMinimumRecordFreeBytes = 314572800;  // 300 MiB
inline constexpr uint32_t kRecordingOutputInactiveCode = 0x8042FFFF;

// The "requestHeader"/"param"/"stack" request of the service's own channel,
// wrapped in its one-element array.
nlohmann::json mediaSdkRequest(std::string_view operation, const nlohmann::json& params, const std::string& callId,
                               uint64_t timestampMs);

// One service call: the reply's "deserializedData" when "ok" is true.
nlohmann::json callMediaSdk(MediaSdkConnection& connection, std::string_view operation, const nlohmann::json& params);
// One renderer call: the reply's data unchanged.
nlohmann::json callMediaSdkRenderer(MediaSdkConnection& connection, std::string_view operation,
                                    const nlohmann::json& arguments);
nlohmann::json canvasCall(MediaSdkConnection& connection, const nlohmann::json& path, const nlohmann::json& argArray,
                          bool apply);

nlohmann::json getVideoParameter(MediaSdkConnection& connection, int32_t ioIndex);
nlohmann::json setVideoParameter(MediaSdkConnection& connection, int32_t ioIndex, const nlohmann::json& video);

nlohmann::json readCanvasStreamStatus(MediaSdkConnection& connection);
nlohmann::json readRecordSettings(MediaSdkConnection& connection);

// The recording side's naming check (it lives above this library): empty when
// recordings in the folder can be named by the rules, else the reason.
using NamingPreflight = std::function<std::string(const nlohmann::json& naming, const std::wstring& recordFolder)>;

// Starts one recording after checking settings, folder, free space and, when
// naming rules are given, the naming check; returns the "RECORD" stream info.
nlohmann::json startRecordStream(MediaSdkConnection& connection, const std::optional<nlohmann::json>& naming,
                                 const NamingPreflight& preflight = {});

// Whether the recording output is active (asks view indexes 0, 1 and 2).
bool queryRecordingOutputStatistic(MediaSdkConnection& connection);

}  // namespace tovask
