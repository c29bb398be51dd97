/*
 * Keeps the bookkeeping of an output session. It derives the kernel-object and file names from the
 * session id, and it decides from a stored session record whether the supervisor and publisher
 * processes are still running. A process is matched by id together with creation time, so a reused
 * id does not count as the same process. An ended publisher counts as finished only when a
 * safe-exit proof file matches the record, or, for records older than the proof schema, under the
 * older launch rules. Every check is noexcept and maps any failure to a fixed answer: false,
 * Unproven or kPendingUnreadable.
 */
#include "app/output/output_session.h"

#include <array>
#include <cstring>
#include <fstream>

#include "app/core/app_paths.h"
#include "app/core/json_files.h"
#include "app/core/text.h"
#include "platform/errors.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "publisher/records/loomcam_records.h"

namespace tovask {
namespace fs = std::filesystem;

OutputSessionNames outputSessionNames(const std::wstring& sessionId) {
    OutputSessionNames names;
    names.sessionId = sessionId;
    // Every name carries the session id, so two sessions never share an event, the shared name or
    // a proof file.
    names.spoutName = L"TovaskWMC_" + sessionId;
    names.spoutStopEvent = L"Local\\Tovask.Loomcam.WebcastMate.Spout.Stop." + sessionId;
    names.publisherStopEvent = L"Local\\Tovask.Loomcam.WebcastMate.Publisher.Stop." + sessionId;
    names.userStopEvent = L"Local\\Tovask.Loomcam.WebcastMate.UserStop." + sessionId;
    names.proofPath = appDataDirectory() / (L"native-output-retired-" + sessionId + L".bin");
    return names;
}

bool isProcessAlive(uint32_t pid) noexcept {
    // Pid 0 is never asked about and counts as not alive.
    return pid != 0 && platform::isProcessAlive(pid);
}

bool isRecordedProcessAlive(const nlohmann::json& record, const std::string& idKey,
                            const std::string& timeKey) noexcept {
    try {
        const uint32_t pid = jsonIntegerValue<uint32_t>(record, idKey, 0);
        const uint64_t creationTime = jsonIntegerValue<uint64_t>(record, timeKey, 0);
        // Without a recorded creation time only the id is checked, so any process now holding that
        // id counts as alive.
        if (creationTime == 0) return isProcessAlive(pid);
        return platform::isSameProcessAlive({pid, creationTime});
    } catch (...) {
        return false;
    }
}

bool verifySafeExitProof(const nlohmann::json& record, uint32_t pid, uint64_t creationTime) noexcept {
    try {
        // All three members must be present. A non-boolean launch flag makes get<bool> throw, and
        // the catch turns that into false.
        if (!record.is_object() || !record.contains("publisherPid") || !record.contains("publisherCreationTime") ||
            !record.contains("publisherLaunchPending")) {
            return false;
        }
        const bool launchPending = record.at("publisherLaunchPending").get<bool>();
        if (jsonIntegerValue<int64_t>(record, "schema", 0) < kOutputSessionSchema) return false;
        // With no publisher id, the record passes only when no launch was pending; no file is
        // consulted.
        if (pid == 0) return !launchPending;
        if (creationTime == 0) return false;
        const std::string session = record.value("safeExitSession", std::string());
        const std::string pathText = record.value("safeExitProofPath", std::string());
        if (pathText.empty() || !loomcam::isValidSessionId(session)) return false;

        const fs::path path = platform::pathFromUtf8(pathText);
        std::error_code ec;
        // The file must be a regular file of exactly kProofSize bytes; an error while querying its
        // size also fails.
        if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) != loomcam::kProofSize || ec) return false;
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        std::array<char, loomcam::kProofSize> bytes{};
        if (!in.read(bytes.data(), bytes.size()) || in.gcount() != std::streamsize(bytes.size())) return false;
        loomcam::SafeExitProof proof;
        std::memcpy(&proof, bytes.data(), sizeof proof);
        // The proof must name the same process as the record, by both id and creation time.
        if (proof.magic != loomcam::kProofMagic || proof.version != loomcam::kProofVersion ||
            proof.size != loomcam::kProofSize || proof.processId != pid || proof.creationTime != creationTime) {
            return false;
        }
        // Up to 33 characters, so the terminating zero takes part in the comparison.
        for (std::size_t i = 0; i <= loomcam::kProofSessionChars; ++i) {
            uint16_t stored = 0;
            if (i < loomcam::kProofSessionChars) {
                stored = proof.session[i];
            } else {
                std::memcpy(&stored, proof.terminator, sizeof stored);
            }
            // Each session character is widened as an unsigned byte, so the stored wide characters
            // must equal the id's bytes. For "ab" the loop compares 'a', then 'b', then a stored
            // 0, and stops.
            const uint16_t expected = i < session.size() ? uint16_t(uint8_t(session[i])) : 0;
            if (stored != expected) return false;
            if (expected == 0) break;
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool publisherEndedSafely(const nlohmann::json& record, uint32_t pid, uint64_t creationTime) noexcept {
    try {
        if (jsonIntegerValue<int64_t>(record, "schema", 0) >= kOutputSessionSchema) {
            return verifySafeExitProof(record, pid, creationTime);
        }
        // Older records have no proof to check. With no id they pass unless a launch was pending,
        // and any recorded id counts as ended safely.
        if (pid == 0) return !record.value("publisherLaunchPending", false);
        return true;
    } catch (...) {
        return false;
    }
}

bool isProducerLeaseFree(const nlohmann::json& record) noexcept {
    try {
        const int64_t instance = jsonIntegerValue<int64_t>(record, "instance", 0);
        // Instances are numbered 1 to 4 and leases 0 to 3, so instance 2 checks lease 1.
        if (instance < 1 || instance > 4) return false;
        const platform::Mutex lease =
            platform::Mutex::create(loomcam::producerLeaseName(static_cast<uint32_t>(instance - 1)), false);
        if (!lease) return false;
        // A zero wait that acquires the mutex, normally or from an abandoned owner, shows nobody
        // holds it, and it is released at once. A timeout or failure counts as not free.
        const auto status = lease.wait(0);
        if (status != platform::WaitStatus::Signaled && status != platform::WaitStatus::Abandoned) return false;
        lease.release();
        return true;
    } catch (...) {
        return false;
    }
}

void removeSafeExitProof(const nlohmann::json& record) noexcept {
    try {
        const std::string pathText = record.value("safeExitProofPath", std::string());
        if (pathText.empty()) return;
        std::error_code ec;
        // A missing file or a failed removal is ignored.
        fs::remove(platform::pathFromUtf8(pathText), ec);
    } catch (...) {
    }
}

SessionProcessState sessionProcessState(const nlohmann::json& record, std::string_view idKey,
                                        std::string_view timeKey) noexcept {
    try {
        // The publisher is told apart by its id key alone; only the publisher needs the proof to
        // count as finished.
        const bool publisher = idKey == "publisherPid";
        const std::string idName(idKey);
        const std::string timeName(timeKey);
        const uint32_t pid = jsonIntegerValue<uint32_t>(record, idName, 0);
        const uint64_t recordedTime = jsonIntegerValue<uint64_t>(record, timeName, 0);
        // How a process that has ended counts: the publisher only with its proof.
        auto ended = [&](uint32_t id, uint64_t time) {
            if (!publisher) return SessionProcessState::Finished;
            return publisherEndedSafely(record, id, time) ? SessionProcessState::Finished
                                                          : SessionProcessState::Unproven;
        };
        if (pid == 0) return ended(0, 0);
        uint32_t openError = 0;
        const platform::Process process = platform::Process::open(pid, openError);
        if (!process) {
            // Only "no such process" says it ended; access denied says nothing.
            return openError == platform::err::kInvalidParameter ? ended(pid, recordedTime)
                                                                 : SessionProcessState::Unproven;
        }
        // The id is open, but without a recorded time this process cannot be told from a newer one
        // reusing the id.
        if (recordedTime == 0) return SessionProcessState::Unproven;
        const uint64_t actualTime = process.creationTime();
        if (actualTime == 0) return SessionProcessState::Unproven;
        // A different creation time means the id was reused and the recorded process has ended.
        // For example, a record of pid 1234 at time T, checked against a live 1234 started at a
        // later time, counts as ended.
        if (actualTime != recordedTime) return ended(pid, recordedTime);
        // A zero wait tells a running process (Timeout) from one that has exited but whose process
        // object still exists (Signaled).
        switch (process.wait(0)) {
            case platform::WaitStatus::Timeout:
                return SessionProcessState::Running;
            case platform::WaitStatus::Signaled:
                return ended(pid, recordedTime);
            default:
                return SessionProcessState::Unproven;
        }
    } catch (...) {
        return SessionProcessState::Unproven;
    }
}

bool isOutputSessionLive(nlohmann::json* record) noexcept {
    try {
        const fs::path path = outputSessionRecordPath();
        if (!fs::exists(path)) return false;
        nlohmann::json stored = readJsonFile(path);
        // Unproven counts as live, so the session counts as over only when both processes are
        // Finished.
        const bool live =
            sessionProcessState(stored, "supervisorPid", "supervisorCreationTime") != SessionProcessState::Finished ||
            sessionProcessState(stored, "publisherPid", "publisherCreationTime") != SessionProcessState::Finished;
        // The record is handed out whenever it was read, live or not; when the file is missing or
        // unreadable it is left untouched.
        if (record) *record = std::move(stored);
        return live;
    } catch (...) {
        return false;
    }
}

int32_t readPendingBeacon(uint32_t pid, uint64_t creationTime) noexcept {
    constexpr int32_t kUnreadable = loomcam::kPendingUnreadable;
    try {
        if (pid == 0 || creationTime == 0) return kUnreadable;
        const platform::FileMapping mapping =
            platform::FileMapping::open(loomcam::pendingBeaconName(pid, creationTime), false);
        // A mapping smaller than the beacon is refused before any field is read.
        if (!mapping || mapping.size() < loomcam::kBeaconSize) return kUnreadable;
        auto& beacon = *reinterpret_cast<loomcam::PendingBeacon*>(mapping.data());
        // Every header field must match, including the owner's id and creation time, so a beacon
        // from a process that reused the id is not read.
        if (loomcam::load(beacon.magic) != loomcam::kBeaconMagic ||
            loomcam::load(beacon.version) != loomcam::kBeaconVersion ||
            loomcam::load(beacon.size) != loomcam::kBeaconSize || loomcam::load(beacon.processId) != pid ||
            loomcam::load(beacon.creationTime) != creationTime) {
            return kUnreadable;
        }
        loomcam::PendingBeacon fields{};
        // The fields are read through readBeaconFields, not straight from the mapping; its failure
        // also gives kUnreadable.
        if (!loomcam::readBeaconFields(beacon, fields)) return kUnreadable;
        return fields.pendingKind;
    } catch (...) {
        return kUnreadable;
    }
}

int32_t readPublisherPendingState(const nlohmann::json& record) noexcept {
    try {
        // Missing members read as 0, which readPendingBeacon answers with kUnreadable.
        return readPendingBeacon(jsonIntegerValue<uint32_t>(record, "publisherPid", 0),
                                 jsonIntegerValue<uint64_t>(record, "publisherCreationTime", 0));
    } catch (...) {
        return loomcam::kPendingUnreadable;
    }
}

}  // namespace tovask
