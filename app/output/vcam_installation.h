#pragma once

// Whether the Loomcam virtual camera is installed and which of its instances
// can receive the output now. Only reads; changes nothing.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tovask::vcam {

struct Installation {
    enum class State {
        Checking = 0,  // shown before the first probe has answered; never returned by it
        NotInstalled = 1,
        Incomplete = 2,
        NoInstanceEnabled = 3,
        Unknown = 4,
        Available = 5,
    };

    State state = State::Checking;
    std::vector<int32_t> usableInstances;  // 1..4, ascending, no repeats

    bool isInstanceUsable(int32_t instance) const;
    bool needsInstallation() const { return state == State::NotInstalled || state == State::Incomplete; }
    bool operator==(const Installation&) const = default;
};

// What the probe found in the registry and on disk.
struct InstallationFacts {
    struct InstanceFacts {
        bool serverRegistered = false;
        bool serverFilePresent = false;
        bool deviceRegistered = false;
    };

    bool keyFound = false;
    bool probeError = false;    // any read failure other than a missing key, value or file
    uint32_t enabledMask = 15;  // bit n-1 for instance n
    uint32_t visibleMask = 15;
    std::array<InstanceFacts, 4> instances{};
};

InstallationFacts readInstallationFacts() noexcept;
Installation evaluateInstallation(const InstallationFacts& facts);
// Never throws: read problems end in Unknown unless some instance is usable.
Installation probeInstallation() noexcept;

// Short status and guidance paragraph; empty for a value outside the six states.
std::wstring installationStatusText(Installation::State state);
std::wstring installationGuidanceText(Installation::State state);

}  // namespace tovask::vcam
