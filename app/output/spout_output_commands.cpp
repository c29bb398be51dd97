/*
 * Drives the Spout output stream one-shot over a media pipe connection. A sized start saves the
 * input track's current video parameters to the backup file, applies and verifies the new size,
 * and only then requests the stream. Any failure after that backup restores it before the error
 * goes on. A stop ends the stream and, if the backup file exists, restores from it. When both
 * fail, the restore failure is reported first.
 */
#include "app/output/spout_output_commands.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "app/core/json_files.h"
#include "app/output/media_sdk_operations.h"
#include "platform/strings.h"

namespace tovask {
namespace {

namespace fs = std::filesystem;

// The size inside a video object; 0 for a missing member, so a video object
// without "outputSize" fails the check with the mismatch text.
std::pair<int64_t, int64_t> outputSizeOf(const nlohmann::json& video) {
    if (!video.is_object()) return {0, 0};
    auto size = video.find("outputSize");
    if (size == video.end() || !size->is_object()) return {0, 0};
    return {truncatedJsonIntegerMember<int64_t>(*size, "x").value_or(0),
            truncatedJsonIntegerMember<int64_t>(*size, "y").value_or(0)};
}

fs::path optionPath(const ControlArguments& arguments, std::wstring_view name) {
    return platform::pathFromUtf8(controlUtf8Option(arguments, name));
}

}  // namespace

// The size is read back from the service rather than taken from the set call's reply. A reply that
// is not an object, or that lacks "video", compares as 0x0.
void verifyOutputSize(MediaSdkConnection& connection, int32_t ioIndex, int64_t width, int64_t height,
                      std::string_view verb) {
    const nlohmann::json parameters = getVideoParameter(connection, ioIndex);
    const auto video = parameters.is_object() ? parameters.value("video", nlohmann::json()) : nlohmann::json();
    if (outputSizeOf(video) != std::pair<int64_t, int64_t>{width, height}) {
        throw std::runtime_error("MediaSDK did not " + std::string(verb) + " " + std::to_string(width) + "x" +
                                 std::to_string(height));
    }
}

// The backup's own size is the one verified, so a restore succeeds only when the service reports
// that exact size again. A backup without "ioIndex" or "video" throws from at().
nlohmann::json restoreVideoParameters(MediaSdkConnection& connection, const fs::path& backupPath) {
    const nlohmann::json backup = controlReadJsonFile(backupPath);
    const int32_t ioIndex = requireJsonInteger<int32_t>(backup.at("ioIndex"));
    const nlohmann::json& video = backup.at("video");
    nlohmann::json result = setVideoParameter(connection, ioIndex, video);
    const auto [width, height] = outputSizeOf(video);
    verifyOutputSize(connection, ioIndex, width, height, "restore");
    return {{"backup", backup}, {"result", std::move(result)}, {"restored", getVideoParameter(connection, ioIndex)}};
}

nlohmann::json runNativeSpoutStart(const ControlArguments& arguments) {
    const std::string spoutName = controlUtf8Option(arguments, L"--spout-name");
    const int32_t inputTrack = controlIntOption(arguments, L"--input-track", 0);
    const int32_t fps = controlIntOption(arguments, L"--fps", 30);
    const int32_t width = controlIntOption(arguments, L"--width", 0);
    const int32_t height = controlIntOption(arguments, L"--height", 0);
    const int32_t videoFps = controlIntOption(arguments, L"--video-fps", 0);
    const auto backupOption = controlTextOption(arguments, L"--backup");

    // All checks run before the pipe opens, so bad arguments never reach the companion. Width and
    // height go together: 1280x0 is rejected, while 0x0 means an unsized start.
    if (spoutName.empty() || fps < 1 || fps > 60) throw std::runtime_error("Invalid native Spout start arguments");
    if ((width == 0) != (height == 0)) throw std::runtime_error("Width and height must both be zero or specified");
    if (videoFps < 0 || videoFps > 120) throw std::runtime_error("Invalid optional MediaSDK video fps");
    const bool sized = width > 0;
    if (sized && (!backupOption || width < 16 || width > 8192 || height < 16 || height > 8192)) {
        throw std::runtime_error("A sized start requires valid dimensions and --backup");
    }
    // The backup path is read only for a sized start, so a --backup given to an unsized start is
    // ignored.
    const fs::path backupPath = sized ? optionPath(arguments, L"--backup") : fs::path();

    MediaSdkConnection connection = openMediaSdkPipe();
    nlohmann::json parameterChange = nullptr;
    // Puts the companion's parameters back after a failure of a sized start;
    // a failing restore reports itself in place of the first failure.
    auto restoreAndRethrow = [&] {
        const std::exception_ptr first = std::current_exception();
        restoreVideoParameters(connection, backupPath);
        std::rethrow_exception(first);
    };
    if (sized) {
        const nlohmann::json before = getVideoParameter(connection, inputTrack);
        // The backup is written before anything changes, so a later stop still finds a file to
        // restore from.
        writeJsonFile(backupPath, {{"ioIndex", inputTrack}, {"video", before.at("video")}});
        try {
            nlohmann::json requested = before.at("video");
            // The new size replaces outputSize and a logicalRect that covers it from the origin.
            // Every other member of the old video object is kept.
            requested["outputSize"] = {{"x", width}, {"y", height}};
            requested["logicalRect"] = {{"height", height}, {"left", 0}, {"top", 0}, {"width", width}};
            // A videoFps of 0 keeps the companion's current fps.
            if (videoFps > 0) requested["fps"] = videoFps;
            nlohmann::json result = setVideoParameter(connection, inputTrack, requested);
            verifyOutputSize(connection, inputTrack, width, height, "apply");
            nlohmann::json applied = getVideoParameter(connection, inputTrack);
            parameterChange = {{"applied", std::move(applied)},
                               {"original", before},
                               {"requested", std::move(requested)},
                               {"result", std::move(result)}};
        } catch (const std::exception&) {
            restoreAndRethrow();
        }
    }

    // The stream fps, from 1 to 60, is separate from the optional canvas fps set above.
    const nlohmann::json request = {{"fps", fps}, {"inputTrack", inputTrack}, {"spoutName", spoutName}};
    nlohmann::json result;
    try {
        result = callMediaSdk(connection, "msapi.SpoutOutput.StartSpoutOutputStream", request);
    } catch (const std::exception&) {
        // An unsized start has nothing to restore, so it rethrows unchanged.
        if (sized) restoreAndRethrow();
        throw;
    }
    // parameterChange stays JSON null for an unsized start.
    return {{"parameterChange", std::move(parameterChange)}, {"request", request}, {"result", std::move(result)}};
}

nlohmann::json runNativeSpoutStop(const ControlArguments& arguments) {
    const std::string spoutName = controlUtf8Option(arguments, L"--spout-name");
    if (spoutName.empty()) throw std::runtime_error("Missing --spout-name for native stop");
    const auto backupOption = controlTextOption(arguments, L"--backup");

    MediaSdkConnection connection = openMediaSdkPipe();
    const nlohmann::json request = {{"spoutName", spoutName}};
    nlohmann::json result;
    std::string stopError;
    try {
        // A stop failure is held rather than thrown, so the restore still runs.
        result = callMediaSdk(connection, "msapi.SpoutOutput.StopSpoutOutputStream", request);
    } catch (const std::exception& error) {
        stopError = error.what();
    }

    nlohmann::json parameterRestore = nullptr;
    std::string restoreError;
    if (backupOption) {
        const fs::path backupPath = optionPath(arguments, L"--backup");
        // A backup that is named but absent is not an error: the restore is skipped and
        // parameterRestore stays null.
        if (fs::exists(backupPath)) {
            try {
                parameterRestore = restoreVideoParameters(connection, backupPath);
            } catch (const std::exception& error) {
                restoreError = error.what();
            }
        }
    }
    // A restore failure comes first, with any stop error appended, then a stop failure on its own,
    // then success.
    if (!restoreError.empty()) {
        std::string text = "Parameter restore failed: " + restoreError;
        if (!stopError.empty()) text += "; stop error: " + stopError;
        throw std::runtime_error(text);
    }
    if (!stopError.empty()) throw std::runtime_error("Spout stop failed: " + stopError);
    return {{"parameterRestore", std::move(parameterRestore)}, {"request", request}, {"result", std::move(result)}};
}

}  // namespace tovask
