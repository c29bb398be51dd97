/*
 * Implements the pipe client: it connects, checks the serving process, runs single time-limited
 * transfers and performs whole exchanges. An exchange writes one marker-framed "invoke" and reads
 * until the reply carrying its call id appears. mediaSdkPipeInvoke drives pipeTransfer in both
 * directions and feeds every read into a MediaSdkReplyScanner, which holds the unconsumed bytes
 * between reads. One deadline bounds the whole exchange, while each transfer also keeps its own
 * limit. The remaining helpers supply call ids, error texts, text conversions and a JSON file
 * reader.
 */
#include "app/output/media_sdk_pipe.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/errors.h"
#include "platform/guid.h"
#include "platform/process.h"
#include "platform/strings.h"

namespace tovask {
namespace {

constexpr std::array<std::string_view, 3> kServerImages = {"MediaSDK_Server.exe", "Webcast Mate.exe",
                                                           "webcast_mate.exe"};
// The marker's length, 12 bytes for "#socketWrite", used to step from a marker to its body.
constexpr std::size_t kMarkerSize = kSocketWriteMarker.size();

std::string stringMember(const nlohmann::json& message, const char* key) {
    // value() throws the library's type error for a non-object or a member of the wrong type.
    return message.value(key, std::string());
}

}  // namespace

bool isWebcastMateServerImage(std::string_view imageFileName) {
    return std::any_of(kServerImages.begin(), kServerImages.end(),
                       [&](std::string_view image) { return platform::equalsIgnoreAsciiCase(image, imageFileName); });
}

void verifyMediaSdkServer(const MediaSdkConnection& connection) {
    const uint32_t pid = connection.peerProcessId();
    // A peer id of 0 means the server cannot be named, so it is refused just like an unreadable
    // image path.
    const auto image = pid != 0 ? platform::processImagePath(pid) : std::nullopt;
    if (!image) throw std::runtime_error("MediaSDK pipe server could not be identified");
    const std::string name = platform::pathToUtf8(image->filename());
    if (isWebcastMateServerImage(name)) return;
    // Only a readable name goes into the text: the text may end up in a strict UTF-8 document.
    const std::string shown = platform::utf8ToWideChecked(name) ? name : "process " + std::to_string(pid);
    throw std::runtime_error("MediaSDK pipe is served by " + shown + ", not by Webcast Mate; connection refused");
}

MediaSdkConnection openMediaSdkPipe(const MediaSdkLimits& limits) {
    MediaSdkConnection connection;
    try {
        connection = platform::connectPipe(kMediaSdkPipeName, limits.pipeWaitMs);
    } catch (const platform::SystemError& error) {
        // File-not-found and semaphore time-out mean the pipe did not exist or stayed busy for
        // pipeWaitMs, so they are reported as the wait failing. Every other code is reported as
        // the open failing.
        const bool waitFailed =
            error.code() == platform::err::kFileNotFound || error.code() == platform::err::kSemTimeout;
        throw std::runtime_error(
            win32ErrorText(waitFailed ? "WaitNamedPipe" : "CreateFile(mate-mediasdk-pipe)", error.code()));
    }
    // A connection that is empty without an exception is reported with the thread's last error.
    if (!connection) throw std::runtime_error(win32ErrorText("CreateFile(mate-mediasdk-pipe)"));
    // The server is checked before the connection is returned, so callers never send on an
    // unchecked pipe.
    verifyMediaSdkServer(connection);
    return connection;
}

uint32_t pipeTransfer(MediaSdkConnection& connection, PipeDirection direction, void* buffer, uint32_t count,
                      uint32_t timeoutMs) {
    const bool writing = direction == PipeDirection::Write;
    const platform::IoResult result =
        writing ? connection.write(buffer, count, timeoutMs) : connection.read(buffer, count, timeoutMs);
    switch (result.status) {
        case platform::IoStatus::Ok:
            // May be fewer bytes than asked; the write loop in mediaSdkPipeInvoke sends the rest.
            return static_cast<uint32_t>(result.bytes);
        case platform::IoStatus::Timeout:
            throw std::runtime_error(writing ? "MediaSDK pipe write timed out" : "MediaSDK pipe response timed out");
        case platform::IoStatus::Cancelled:
            throw std::runtime_error("MediaSDK pipe operation cancelled");
        case platform::IoStatus::Closed:
            // A read that completes empty is the caller's "closed" case; a read
            // that fails because the service closed its end (ERROR_BROKEN_PIPE)
            // is a failure of the read, reported with its number.
            if (!writing && result.error == 0) return 0;
            [[fallthrough]];
        case platform::IoStatus::Failed:
            break;
    }
    throw std::runtime_error(win32ErrorText(writing ? "WriteFile" : "ReadFile", result.error));
}

MediaSdkReplyScanner::MediaSdkReplyScanner(std::string callId) : m_callId(std::move(callId)) {}

std::optional<nlohmann::json> MediaSdkReplyScanner::append(std::string_view bytes) {
    // Bytes stay in m_pending across calls until a framed message is consumed, so a message split
    // over several reads is put back together here.
    m_pending.append(bytes);
    while (true) {
        // Bytes before the first marker are kept until a later message is consumed, and are erased
        // along with it.
        const std::size_t m = m_pending.find(kSocketWriteMarker);
        if (m == std::string::npos) return std::nullopt;
        const std::size_t bodyStart = m + kMarkerSize;
        std::size_t n = std::string::npos;
        // A next marker is looked for only when there is room for one after the body start;
        // otherwise the body runs to the end of the buffer.
        if (m_pending.size() >= bodyStart + kMarkerSize) n = m_pending.find(kSocketWriteMarker, bodyStart);
        const std::size_t bodyEnd = n == std::string::npos ? m_pending.size() : n;

        // Example: with pending "#socketWrite{"a":1}#socketWrite{" the first body runs from 12 to
        // 19 and parses. If it is not the awaited reply, the erase leaves "#socketWrite{", whose
        // body "{" fails with no next marker, so the scan waits for more bytes. A body that parses
        // in full at the buffer end counts as whole, since the framing has no length.
        nlohmann::json message =
            nlohmann::json::parse(m_pending.begin() + static_cast<std::ptrdiff_t>(bodyStart),
                                  m_pending.begin() + static_cast<std::ptrdiff_t>(bodyEnd), nullptr, false);
        if (message.is_discarded()) {
            // Without a next marker the message may still be arriving.
            if (n == std::string::npos) return std::nullopt;
            // A malformed body followed by another marker is dropped together with anything before
            // it, and scanning resumes at that marker.
            m_pending.erase(0, n);
            continue;
        }
        // Messages of other types or other call ids are skipped. "error" is checked before "data",
        // so a reply carrying both still throws.
        if (stringMember(message, "type") == "invoke-res" && stringMember(message, "callId") == m_callId) {
            if (message.contains("error")) throw std::runtime_error(kMediaSdkRefusedText);
            auto data = message.find("data");
            return data != message.end() ? *data : nlohmann::json();
        }
        if (n == std::string::npos) {
            // A complete message that is not the awaited one, with no marker after it, leaves
            // nothing worth keeping.
            m_pending.clear();
        } else {
            m_pending.erase(0, n);
        }
    }
}

nlohmann::json mediaSdkPipeInvoke(MediaSdkConnection& connection, std::string_view channel,
                                  const nlohmann::json& payload, const MediaSdkLimits& limits) {
    using Clock = std::chrono::steady_clock;
    // One deadline covers both writing and reading. It is checked only between transfers, so an
    // exchange can run past it by up to one transferTimeoutMs.
    const auto deadline = Clock::now() + std::chrono::milliseconds(limits.exchangeTimeoutMs);
    const std::string callId = newCallId();

    nlohmann::json request = nlohmann::json::object();
    request["callId"] = callId;
    request["channel"] = std::string(channel);
    request["data"] = payload;
    request["type"] = "invoke";
    std::string message(kSocketWriteMarker);
    // Strict handling makes invalid UTF-8 in any string throw the JSON library's error instead of
    // being sent. The body follows the marker with no separator and no terminator.
    message += request.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);

    std::size_t written = 0;
    while (written < message.size()) {
        if (Clock::now() >= deadline) throw std::runtime_error(kMediaSdkTimeoutText);
        // A single transfer takes a uint32_t count, so a larger message goes out in pieces.
        const auto chunk = static_cast<uint32_t>(std::min<std::size_t>(message.size() - written, UINT32_MAX));
        const uint32_t n =
            pipeTransfer(connection, PipeDirection::Write, message.data() + written, chunk, limits.transferTimeoutMs);
        // A zero-byte write would never advance, so it is treated as an error rather than retried.
        if (n == 0) throw std::runtime_error("MediaSDK pipe write returned zero bytes");
        written += n;
    }

    std::vector<char> buffer(limits.readChunkBytes, 0);
    MediaSdkReplyScanner scanner(callId);
    while (Clock::now() < deadline) {
        const uint32_t n = pipeTransfer(connection, PipeDirection::Read, buffer.data(),
                                        static_cast<uint32_t>(buffer.size()), limits.transferTimeoutMs);
        // A read of 0 is pipeTransfer's closed case.
        if (n == 0) throw std::runtime_error("MediaSDK pipe closed before a response arrived");
        if (auto data = scanner.append(std::string_view(buffer.data(), n))) return std::move(*data);
        // Checked after scanning, so only bytes still unconsumed count toward maxPendingBytes.
        if (scanner.pendingSize() > limits.maxPendingBytes) {
            throw std::runtime_error("MediaSDK pipe response exceeded 4 MiB");
        }
    }
    throw std::runtime_error(kMediaSdkTimeoutText);
}

std::string newCallId() {
    platform::Guid guid;
    try {
        guid = platform::newGuid();
    } catch (const std::exception&) {
        throw std::runtime_error("CoCreateGuid failed");
    }
    std::string text = platform::guidToString(guid);
    if (text.empty()) throw std::runtime_error("无法建立本次操作标识，请重试");
    // Each brace is stripped only if present, so text without braces comes back unchanged.
    if (text.front() == '{') text.erase(0, 1);
    if (!text.empty() && text.back() == '}') text.pop_back();
    return text;
}

std::string win32ErrorText(std::string_view what) {
    return win32ErrorText(what, platform::lastError());
}

std::string win32ErrorText(std::string_view what, uint32_t code) {
    return std::string(what) + " failed, win32=" + std::to_string(code);
}

std::string controlWideToUtf8(std::wstring_view text) {
    // Empty input gives empty output without calling the converter. For non-empty input, an empty
    // result counts as a failure.
    if (text.empty()) return {};
    auto converted = platform::wideToUtf8Checked(text);
    if (!converted || converted->empty()) throw std::runtime_error("WideCharToMultiByte failed");
    return std::move(*converted);
}

std::wstring controlUtf8ToWide(std::string_view text) {
    if (text.empty()) return {};
    auto converted = platform::utf8ToWideChecked(text);
    return converted ? std::move(*converted) : std::wstring(L"Invalid UTF-8 error");
}

nlohmann::json controlReadJsonFile(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream.is_open()) throw std::runtime_error("Could not read JSON file: " + platform::pathToUtf8(path));
    return nlohmann::json::parse(stream);
}

}  // namespace tovask
