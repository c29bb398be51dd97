/*
 * Builds and writes the publisher's JSON status and reads the supervisor's. rollStatisticsWindow
 * turns the successes counted over a window of at least one second into recentSuccessfulFps.
 * writeHealthStatus gathers connection, frame and output-wait figures from the context into a
 * health object. writePublisherStatus merges that object into the status document and replaces the
 * file, skipping any write whose compact text matches the last one written. readSupervisorStatus
 * and supervisorFrameRate take the supervisor's frame rate only while that file reports the state
 * online.
 */
#include "publisher/publisher_status.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/strings.h"

namespace tovask::vcam {

using namespace loomcam;

namespace {

// Compact text of the last document written, shared by every call in the process. It is set only
// after the replace call returns, so a write that threw is tried again on the next call.
std::string& lastWrittenText() {
    static std::string text;
    return text;
}

}  // namespace

void rollStatisticsWindow(PublisherContext& ctx, bool forced) {
    const int64_t now = qpcNow();
    const int64_t length = now - ctx.windowStartQpc;
    // Unforced, the window closes only after a full second of counter ticks. Forced, it closes at
    // any length, and a zero length gives 0 fps.
    if (!forced && length < qpcFrequency()) return;
    // For example, 45 successes over one and a half seconds of ticks gives 30.0.
    ctx.recentSuccessfulFps = length > 0 ? double(ctx.windowSuccesses) * double(qpcFrequency()) / double(length) : 0.0;
    ctx.windowAttempts = 0;
    ctx.windowSuccesses = 0;
    ctx.windowStartQpc = now;
}

void writeHealthStatus(PublisherContext& ctx, const std::string& path, const std::string& state, uint32_t width,
                       uint32_t height, uint32_t fps, const std::string& detail) {
    // The live view is read below only when this is true, that is, while the output mapping is
    // still owned.
    const bool connected = isConnected(ctx) && ownsOutputMapping(ctx);
    const int64_t now = qpcNow();
    // 0 when no frame has been committed. Otherwise the age is in whole milliseconds, truncated.
    const uint64_t lastFrameAgeMs =
        ctx.lastCommitQpc != 0 ? uint64_t(qpcToMicroseconds(now - ctx.lastCommitQpc) / 1000) : 0;
    const bool busy = ctx.busySinceQpc != 0;
    nlohmann::json health = nlohmann::json::object();
    health["healthSchema"] = 1;
    health["producerStartedQpc"] = connected ? load(ctx.liveView->creationStamp) : int64_t(0);
    // Negative generations are reported as 0 before the unsigned cast.
    health["sessionGeneration"] = uint64_t(std::max<int64_t>(ctx.generation, 0));
    health["committedGeneration"] = uint64_t(std::max<int64_t>(ctx.committedGeneration, 0));
    health["committedFrames"] = ctx.committedFrames;
    health["connected"] = connected;
    // True only when the last committed frame belongs to the current generation and at least one
    // frame was committed.
    health["confirmedFrame"] = connected && ctx.committedGeneration == ctx.generation && ctx.committedFrames > 0;
    health["lastFrameAgeMs"] = lastFrameAgeMs;
    health["recentSuccessfulFps"] = ctx.recentSuccessfulFps;
    health["waitingForOutputSlot"] = busy;
    health["outputBusyMs"] = busy ? uint64_t(qpcToMicroseconds(now - ctx.busySinceQpc) / 1000) : uint64_t(0);
    health["consumers"] = connected ? std::max<int32_t>(load(ctx.liveView->consumers), 0) : 0;
    health["outputSlotWaitMs"] = ctx.outputSlotWaitMs;
    writePublisherStatus(path, state, ctx.instanceIndex, width, height, fps, detail, health);
}

void writePublisherStatus(const std::string& path, const std::string& state, uint32_t instanceIndex, uint32_t width,
                          uint32_t height, uint32_t fps, const std::string& detail, const nlohmann::json& health) {
    if (path.empty()) return;
    try {
        nlohmann::json doc = nlohmann::json::object();
        doc["schema"] = 1;
        doc["state"] = state;
        doc["publisherPid"] = platform::currentProcessId();
        doc["instance"] = instanceIndex + 1;
        doc["width"] = width;
        doc["height"] = height;
        doc["fps"] = fps;
        doc["detail"] = detail;
        // Health fields are merged after the base fields, so a health key with the same name would
        // overwrite a base field.
        for (auto it = health.begin(); it != health.end(); ++it) doc[it.key()] = it.value();
        // Invalid UTF-8 in a detail must not stop the report.
        const auto handler = nlohmann::json::error_handler_t::replace;
        const std::string compact = doc.dump(-1, ' ', false, handler);
        if (compact == lastWrittenText()) return;  // the file already says this
        const auto file = platform::pathFromUtf8(path);
        std::error_code ec;
        // A missing folder is created. If that fails, the write is skipped without a report.
        if (file.has_parent_path()) {
            std::filesystem::create_directories(file.parent_path(), ec);
            if (ec) return;
        }
        // Written whole to a temporary file and moved over the old one, so a
        // reader finds the previous or the new document, never a partial one.
        // The temporary name is one the stop knows, so it can remove what a
        // killed publisher left.
        platform::replaceFileContents(file, doc.dump(2, ' ', false, handler) + "\n",
                                      platform::pathFromUtf8(statusTemporaryPath(path, platform::currentProcessId())));
        lastWrittenText() = compact;
    } catch (...) {
    }
}

std::optional<nlohmann::json> readSupervisorStatus(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::ifstream in(platform::pathFromUtf8(path), std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Parsed without exceptions and without comments, so malformed text yields a discarded value
    // and then nullopt.
    auto value = nlohmann::json::parse(text, nullptr, false, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::optional<uint32_t> supervisorFrameRate(const std::optional<nlohmann::json>& status) {
    if (!status || !status->is_object()) return std::nullopt;
    const auto state = status->find("state");
    if (state == status->end() || !state->is_string() || state->get<std::string>() != "online") return std::nullopt;
    const auto fps = status->find("fps");
    if (fps == status->end()) return std::nullopt;
    int64_t rate = 0;
    if (fps->is_number_integer()) {
        // Taken by its low 32 bits as a signed value.
        const uint64_t bits = fps->is_number_unsigned() ? fps->get<uint64_t>() : uint64_t(fps->get<int64_t>());
        // For example, 4294967356 keeps its low bits, 60, and -1 stays -1, which the final clamp
        // raises to 1.
        rate = int32_t(uint32_t(bits & 0xFFFFFFFFu));
    } else if (fps->is_number_float()) {
        const double d = fps->get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        // Truncated toward zero, so 59.9 gives 59. The ±1e12 clamp keeps the int64 conversion in
        // range.
        rate = int64_t(std::clamp(std::trunc(d), -1e12, 1e12));
    } else if (fps->is_boolean()) {
        rate = fps->get<bool>() ? 1 : 0;
    } else {
        return std::nullopt;  // not a number: as if not online
    }
    // The result is always 1 to 120: 0, false or a negative value gives 1, and 240 gives 120.
    return uint32_t(std::clamp<int64_t>(rate, 1, 120));
}

}  // namespace tovask::vcam
