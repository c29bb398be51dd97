#pragma once

// Client of Webcast Mate's media-service pipe. Every exchange is one "invoke"
// message answered by an "invoke-res" message carrying the same call id. In
// both directions a message is "#socketWrite" followed at once by one JSON
// document: no length, no terminator, so a reader finds messages only by the
// marker. A connection is used by one thread at a time; exchanges on it are
// strictly sequential.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pipe.h"

namespace tovask {

inline constexpr std::string_view kMediaSdkPipeName = "\\\\.\\pipe\\mate-mediasdk-pipe";
inline constexpr std::string_view kSocketWriteMarker = "#socketWrite";

// Texts of the exchange's own failures.
inline constexpr const char* kMediaSdkTimeoutText = "Webcast Mate 响应超时，请稍后重试";
inline constexpr const char* kMediaSdkRefusedText = "Webcast Mate 未完成请求，请稍后重试";

// The fixed limits of the client. Tests shorten them; the product never does.
struct MediaSdkLimits {
    uint32_t pipeWaitMs = 3000;
    uint32_t transferTimeoutMs = 6000;  // each single read or write
    uint32_t exchangeTimeoutMs = 20000;
    std::size_t readChunkBytes = 65536;
    std::size_t maxPendingBytes = 4194304;  // unconsumed reply bytes
};

using MediaSdkConnection = platform::PipeConnection;

// The executables of Webcast Mate that may serve the pipe (ASCII case ignored).
bool isWebcastMateServerImage(std::string_view imageFileName);

// Throws unless the process at the other end of the connection is one of
// Webcast Mate's own: any local process could create a pipe of that name and
// would otherwise receive our requests and feed us answers.
void verifyMediaSdkServer(const MediaSdkConnection& connection);

// Waits for the pipe, connects and checks its server. Throws std::runtime_error
// ("WaitNamedPipe failed, win32=<n>", "CreateFile(mate-mediasdk-pipe) failed, win32=<n>",
// or the server refusal).
MediaSdkConnection openMediaSdkPipe(const MediaSdkLimits& limits = {});

enum class PipeDirection { Write, Read };

// One read or write with its own time limit; a time-out cancels the pending
// transfer. A read that finds the pipe closed returns 0.
uint32_t pipeTransfer(MediaSdkConnection& connection, PipeDirection direction, void* buffer, uint32_t count,
                      uint32_t timeoutMs);

// One exchange: returns the reply's "data" (null when missing).
nlohmann::json mediaSdkPipeInvoke(MediaSdkConnection& connection, std::string_view channel,
                                  const nlohmann::json& payload, const MediaSdkLimits& limits = {});

// Collects the bytes of the reply side and finds the awaited reply among them.
class MediaSdkReplyScanner {
public:
    explicit MediaSdkReplyScanner(std::string callId);

    // Appends bytes and scans. Returns the reply's data once the awaited reply
    // is complete; throws kMediaSdkRefusedText when that reply has an "error"
    // member, and the JSON library's type error for a framed message that is
    // not an object or whose "type" or "callId" is not a string.
    std::optional<nlohmann::json> append(std::string_view bytes);
    std::size_t pendingSize() const noexcept { return m_pending.size(); }

private:
    std::string m_callId;
    std::string m_pending;
};

// A fresh call id: a GUID in upper case without braces (36 characters).
std::string newCallId();

// "<what> failed, win32=<n>"; the first form takes the thread's last error.
std::string win32ErrorText(std::string_view what);
std::string win32ErrorText(std::string_view what, uint32_t code);

// The control modes' own text conversions and JSON reader.
std::string controlWideToUtf8(std::wstring_view text);  // throws "WideCharToMultiByte failed"
std::wstring controlUtf8ToWide(std::string_view text);  // "Invalid UTF-8 error" for malformed input
// Throws "Could not read JSON file: <path>" or the JSON library's parse error.
nlohmann::json controlReadJsonFile(const std::filesystem::path& path);

}  // namespace tovask
