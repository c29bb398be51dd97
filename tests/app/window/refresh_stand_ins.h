#pragma once

// Stand-ins the window's refresh reads, shared by its tests and its benchmark:
// the virtual camera's registry entries, a publisher beacon and status files.

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/kernel_objects.h"
#include "platform/registry.h"
#include "publisher/records/loomcam_records.h"
#include "tests/app/output/session/output_chain.h"

namespace windowtest {

// The camera installed, with only the instances of `enabledMask` (bit n-1 for n) enabled.
inline void installCamera(uint32_t enabledMask) {
    sessiontest::installCamera();
    platform::writeRegistryValue(platform::RegistryHive::LocalMachine, tovask::vcam::kCameraSettingsKey, "EnabledMask",
                                 enabledMask, platform::RegistryView::Force64);
}

// A publisher beacon that reads "nothing pending"; it lives as long as the mapping.
inline platform::FileMapping quietBeacon(uint32_t pid, uint64_t creationTime) {
    auto mapping = platform::FileMapping::create(loomcam::pendingBeaconName(pid, creationTime), loomcam::kBeaconSize);
    auto& beacon = *reinterpret_cast<loomcam::PendingBeacon*>(mapping.data());
    beacon.magic = loomcam::kBeaconMagic;
    beacon.version = loomcam::kBeaconVersion;
    beacon.size = loomcam::kBeaconSize;
    beacon.processId = pid;
    beacon.creationTime = creationTime;
    beacon.pendingKind = loomcam::kPendingNone;
    beacon.sequence = 2;
    return mapping;
}

// A session record naming a supervisor and a publisher.
inline nlohmann::json sessionRecord(const platform::Process& supervisor, uint32_t publisherPid,
                                    uint64_t publisherCreationTime) {
    return {{"schema", 5},
            {"supervisorPid", supervisor.pid()},
            {"supervisorCreationTime", supervisor.creationTime()},
            {"publisherPid", publisherPid},
            {"publisherCreationTime", publisherCreationTime},
            {"publisherLaunchPending", false}};
}

inline void writeJson(const std::filesystem::path& path, const nlohmann::json& value) {
    testsupport::writeFile(path, value.dump());
}

}  // namespace windowtest
