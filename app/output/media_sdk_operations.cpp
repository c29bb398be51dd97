/*
 * Builds the media service's named operations and sends them through the pipe client. Service
 * calls go out as a one-element array holding a header, the parameters and an empty stack, and
 * they must answer "ok". Renderer calls go out as [operation, arguments] and come back unchanged,
 * and canvasCall reads or applies renderer-state paths through them. startRecordStream chains
 * these steps: it reads the settings, then checks the encoder, the folder, the free space and the
 * optional naming rule in that order. Only after all of these pass does it ask the renderer to
 * start, so a failed check starts nothing.
 */
#include "app/output/media_sdk_operations.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/clock.h"

namespace tovask {
namespace {

namespace fs = std::filesystem;

uint64_t nowMs() {
    return static_cast<uint64_t>(platform::wallClockMs());
}

// Gives an empty string when the member is missing or is not a string, and also for a non-object,
// since find on a non-object returns end(); callers treat empty as "not set".
std::string textMember(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Lookup failures that only mean "there is no such folder".
bool meansMissing(const std::error_code& code) {
    // When this is true, startRecordStream turns a failed status lookup into its "set a valid
    // folder" message instead of rethrowing the filesystem error.
    return code == std::errc::no_such_file_or_directory || code == std::errc::not_a_directory ||
           code == std::errc::filename_too_long || code == std::errc::invalid_argument ||
           code == std::errc::no_such_device;
}

}  // namespace

nlohmann::json mediaSdkRequest(std::string_view operation, const nlohmann::json& params, const std::string& callId,
                               uint64_t timestampMs) {
    nlohmann::json request = {
        {"requestHeader", {{"callid", callId}, {"name", std::string(operation)}, {"timestamp", timestampMs}}},
        {"param", params},
        {"stack", ""},
    };
    return nlohmann::json::array({std::move(request)});
}

nlohmann::json callMediaSdk(MediaSdkConnection& connection, std::string_view operation, const nlohmann::json& params) {
    const uint64_t timestamp = nowMs();
    // The header's call id only labels the request for the service. The pipe exchange matches its
    // reply by a separate id drawn in mediaSdkPipeInvoke, so two calls in the same millisecond
    // still get their own replies.
    const nlohmann::json payload =
        mediaSdkRequest(operation, params, "loomcam_native_" + std::to_string(timestamp), timestamp);
    const nlohmann::json data = mediaSdkPipeInvoke(connection, kPbCallChannel, payload);
    if (data.value("ok", false)) {
        auto result = data.find("deserializedData");
        return result != data.end() ? *result : nlohmann::json::object();
    }
    throw std::runtime_error("MediaSDK " + std::string(operation) + " failed: " + data.dump());
}

nlohmann::json callMediaSdkRenderer(MediaSdkConnection& connection, std::string_view operation,
                                    const nlohmann::json& arguments) {
    // No "ok" check here: the renderer's reply data is handed back as it is, and each caller
    // decides what counts as success.
    return mediaSdkPipeInvoke(connection, kRendererCallChannel, nlohmann::json::array({operation, arguments}));
}

nlohmann::json canvasCall(MediaSdkConnection& connection, const nlohmann::json& path, const nlohmann::json& argArray,
                          bool apply) {
    // "GET" reads the value at path and "APPLY" calls it with argArray; reads pass a null
    // argArray.
    const nlohmann::json call = {
        {"argArray", argArray}, {"index", 0}, {"path", path}, {"type", apply ? "APPLY" : "GET"}};
    return callMediaSdkRenderer(connection, "CANVAS_CALL", nlohmann::json::array({call}));
}

nlohmann::json getVideoParameter(MediaSdkConnection& connection, int32_t ioIndex) {
    return callMediaSdk(connection, "msapi.GetVideoParameter", {{"ioIndex", ioIndex}});
}

nlohmann::json setVideoParameter(MediaSdkConnection& connection, int32_t ioIndex, const nlohmann::json& video) {
    return callMediaSdk(connection, "msapi.SetVideoParameter",
                        {{"ioIndex", nlohmann::json::array({ioIndex})}, {"video", nlohmann::json::array({video})}});
}

nlohmann::json readCanvasStreamStatus(MediaSdkConnection& connection) {
    // The path under "stage" is tried first. Only a non-object reply moves on to the shorter path;
    // a thrown error ends the lookup at once.
    for (const nlohmann::json& path : {nlohmann::json::array({"stage", "baseEnv", "sdk", "streamStatus"}),
                                       nlohmann::json::array({"baseEnv", "sdk", "streamStatus"})}) {
        nlohmann::json status = canvasCall(connection, path, nullptr, false);
        if (status.is_object()) return status;
    }
    throw std::runtime_error("正在等待 Webcast Mate 画布准备完成，请稍后重试");
}

nlohmann::json readRecordSettings(MediaSdkConnection& connection) {
    // Settings come from calling getSettings with no arguments, or from reading
    // sourceStore.settings directly when that call does not yield an object.
    nlohmann::json settings =
        canvasCall(connection, nlohmann::json::array({"getSettings"}), nlohmann::json::array(), true);
    if (!settings.is_object()) {
        settings = canvasCall(connection, nlohmann::json::array({"sourceStore", "settings"}), nullptr, false);
        if (!settings.is_object()) throw std::runtime_error("正在等待 Webcast Mate 录像设置准备完成，请稍后重试");
    }
    const nlohmann::json rtc =
        canvasCall(connection, nlohmann::json::array({"stage", "baseEnv", "sourceStore", "settings", "glRTCRecord"}),
                   nullptr, false);
    // Only a boolean true blocks recording; a missing, null or non-boolean flag lets it go on.
    if (rtc.is_boolean() && rtc.get<bool>()) throw std::runtime_error("当前特殊录制模式暂不支持自动分段");
    return settings;
}

nlohmann::json startRecordStream(MediaSdkConnection& connection, const std::optional<nlohmann::json>& naming,
                                 const NamingPreflight& preflight) {
    const nlohmann::json settings = readRecordSettings(connection);
    std::string encoder = textMember(settings, "newVideoEnc");
    // The newer encoder member wins. The older one is used only when the newer one is missing,
    // empty or not a string.
    if (encoder.empty()) encoder = textMember(settings, "videoEnc");
    if (encoder.empty()) throw std::runtime_error("Webcast Mate 尚未确定录像编码器，请先设置录像质量");

    const std::wstring folderText = controlUtf8ToWide(textMember(settings, "recordFolder"));
    const fs::path folder(folderText);
    std::error_code code;
    const fs::file_status status = fs::status(folder, code);
    // Errors that mean "no such folder" fall through to the user message. Any other failure, such
    // as denied access, is rethrown with its own code.
    if (code && !meansMissing(code)) throw fs::filesystem_error("status", folder, code);
    if (code || !fs::is_directory(status)) throw std::runtime_error("请先在 Webcast Mate 中设置有效的录像保存目录");

    const fs::space_info space = fs::space(folder, code);
    if (code) throw fs::filesystem_error("space", folder, code);
    // The folder needs at least 300 MiB free, so 299 MiB available fails here, before anything has
    // started.
    if (space.available < kMinimumRecordFreeBytes) {
        throw std::runtime_error("录像目录剩余空间不足，请先清理空间后重试");
    }

    if (naming) {
        // Naming rules given without a check to apply them are refused, not ignored. A non-empty
        // reason from the check becomes the error text as it is.
        if (!preflight) throw std::runtime_error("Recording naming check is not available in this build");
        const std::string reason = preflight(*naming, folderText);
        if (!reason.empty()) throw std::runtime_error(reason);
    }

    auto useBFrame = settings.find("useBFrame");
    // B-frames are on only when useBFrame is boolean true. The group-of-pictures length is fixed
    // at 2 seconds, and a missing encDeviceName is sent as an empty string.
    const nlohmann::json startArgument = {
        {"params",
         {{"PushBase",
           {{"enableBFrame", useBFrame != settings.end() && useBFrame->is_boolean() && useBFrame->get<bool>()},
            {"gopSec", 2}}}}},
        {"videoEnc", {{"deviceName", textMember(settings, "encDeviceName")}, {"name", encoder}}},
    };
    // The start reply is not examined. Whether the renderer took the request is judged from the
    // stream info read next.
    callMediaSdkRenderer(connection, "startRecord", nlohmann::json::array({startArgument}));

    nlohmann::json stream =
        canvasCall(connection, nlohmann::json::array({"getStreamInfo"}), nlohmann::json::array({"RECORD"}), true);
    // The request counts as accepted only when the "RECORD" stream reports a non-empty file and
    // the id "recording_output", the same stream id the statistics query asks about.
    if (stream.is_object() && !textMember(stream, "file").empty() && textMember(stream, "id") == "recording_output") {
        return stream;
    }
    throw std::runtime_error("Webcast Mate 未接受录制请求，请在官方界面检查录像设置");
}

bool queryRecordingOutputStatistic(MediaSdkConnection& connection) {
    for (int viewIndex = 0; viewIndex < 3; ++viewIndex) {
        // Sent through mediaSdkPipeInvoke, not callMediaSdk, so a failed reply can be inspected
        // instead of thrown.
        const nlohmann::json payload =
            mediaSdkRequest("msapi.GetActiveStatistic", {{"streamId", "recording_output"}, {"viewIndex", viewIndex}},
                            newCallId(), nowMs());
        const nlohmann::json data = mediaSdkPipeInvoke(connection, kPbCallChannel, payload);
        if (data.value("ok", false)) return true;
        auto error = data.find("error");
        bool inactive = false;
        if (error != data.end() && error->is_object()) {
            auto code = error->find("errorCode");
            if (code != error->end() && code->is_number_integer()) {
                // The cast keeps the low 32 bits, so the code matches whether the service sends it
                // as a signed or an unsigned number.
                inactive = static_cast<uint32_t>(code->get<int64_t>()) == kRecordingOutputInactiveCode;
            }
        }
        // Any other failure, including one without an integer code, stops at once instead of
        // trying the next view.
        if (!inactive) throw std::runtime_error("暂时无法确认录制状态，请勿重复启动录制");
    }
    // Reached only when all three views answered with the inactive code.
    return false;
}

}  // namespace tovask
