#pragma once

// One main-canvas output session as vantrel sees it after the start returned:
// a record file ("spout-bridge-state.json") naming the supervisor, the
// publisher, the stop events and the proof file. vantrel holds no handle of a
// running session, so these queries judge it from the record alone. None of
// them throws.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tovask {

inline constexpr int kOutputSessionSchema = 5;
inline constexpr std::string_view kOutputTransport = "spout-d3d11-native-supervised";

// Names derived from a session id (16 upper-case hex characters).
struct OutputSessionNames {
    std::wstring sessionId;
    std::wstring spoutName;           // "TovaskWMC_<id>"
    std::wstring spoutStopEvent;      // "Local\Tovask.Loomcam.WebcastMate.Spout.Stop.<id>"
    std::wstring publisherStopEvent;  // "Local\Tovask.Loomcam.WebcastMate.Publisher.Stop.<id>"
    std::wstring userStopEvent;       // "Local\Tovask.Loomcam.WebcastMate.UserStop.<id>"
    std::filesystem::path proofPath;  // <per-user folder>/native-output-retired-<id>.bin
};
OutputSessionNames outputSessionNames(const std::wstring& sessionId);

enum class SessionProcessState { Finished = 0, Running = 1, Unproven = 2 };

// Whether a process with this id runs now (the id alone): only for records
// that by their format carry no creation time, such as the camera's state block.
bool isProcessAlive(uint32_t pid) noexcept;
// Whether the process a session record names under idKey/timeKey still runs:
// the same id and creation time. A record without a creation time (older
// schemas) can only be checked by its id.
bool isRecordedProcessAlive(const nlohmann::json& record, const std::string& idKey,
                            const std::string& timeKey) noexcept;
// Whether the record's publisher is proven to have ended safely through its
// proof file. False for every record below schema 5.
bool verifySafeExitProof(const nlohmann::json& record, uint32_t pid, uint64_t creationTime) noexcept;
// Whether the record's publisher, known to have ended, ended safely: with its
// proof for records of the current schema; records written before the proof
// existed can never show one, so for them a publisher that is gone is enough.
bool publisherEndedSafely(const nlohmann::json& record, uint32_t pid, uint64_t creationTime) noexcept;
// Whether the producer lease of the record's instance can be taken now (it is
// taken and given back at once): no publisher feeds that instance.
bool isProducerLeaseFree(const nlohmann::json& record) noexcept;
void removeSafeExitProof(const nlohmann::json& record) noexcept;
// idKey/timeKey: "supervisorPid"/"supervisorCreationTime" or "publisherPid"/"publisherCreationTime".
SessionProcessState sessionProcessState(const nlohmann::json& record, std::string_view idKey,
                                        std::string_view timeKey) noexcept;
// Whether a recorded session still needs a stop; the record is handed out when read.
bool isOutputSessionLive(nlohmann::json* record = nullptr) noexcept;
// The publisher's pending kind (0..4) from its beacon, 5 when none is readable.
int32_t readPendingBeacon(uint32_t pid, uint64_t creationTime) noexcept;
int32_t readPublisherPendingState(const nlohmann::json& record) noexcept;

}  // namespace tovask
