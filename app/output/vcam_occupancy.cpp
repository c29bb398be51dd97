/*
 * Checks one Loomcam instance for another frame producer in two stages. First it looks at the
 * shared frame-state block of each of three pixel formats, accepting a live block whose producer
 * process still runs. Then it tests the instance's producer lease mutex without waiting. It
 * returns a user-facing description of the occupant, or nothing when both stages find the instance
 * free; an object that fails to open counts as absent, and any other exception is reported as an
 * occupant of unknown status.
 */
#include "app/output/vcam_occupancy.h"

#include <algorithm>
#include <cstring>

#include "app/core/text.h"
#include "app/output/output_session.h"
#include "platform/kernel_objects.h"
#include "publisher/records/loomcam_records.h"

namespace tovask {
namespace {

// An object that cannot be opened, for whatever reason, is simply absent.
template <typename Open>
auto openOrNothing(Open open) noexcept -> decltype(open()) {
    try {
        return open();
    } catch (...) {
        return {};
    }
}

}  // namespace

VcamOccupancy probeVcamInstance(uint32_t instance) noexcept {
    try {
        // For 0, instance - 1u wraps to the largest value, so min clamps both 0 and anything past
        // the limit to the last index.
        const uint32_t index = std::min(instance - 1u, loomcam::kMaxInstances - 1);
        for (const char* format : {"RGB32", "NV12", "YUY2"}) {
            const platform::FileMapping mapping = openOrNothing(
                [&] { return platform::FileMapping::open(loomcam::sharedFrameStateName(index, format), false); });
            // A mapping smaller than the state block is skipped rather than read past its end.
            if (!mapping || mapping.size() < loomcam::kStateSize) continue;
            auto& block = *reinterpret_cast<loomcam::SharedFrameState*>(mapping.data());
            if (!loomcam::validStateHeader(block, index) || loomcam::load(block.state) != loomcam::kStateLive) continue;
            // The state block carries the producer's id only, so the id alone is checked.
            const uint32_t producer = loomcam::load(block.producerProcessId);
            if (!isProcessAlive(producer)) continue;
            // The extra zero byte terminates the name even when sourceName fills its whole field.
            char name[sizeof block.sourceName + 1] = {};
            std::memcpy(name, block.sourceName, sizeof block.sourceName);
            std::wstring source = utf8ToWide(name);
            if (source.empty()) source = L"another application";
            return source + L" (PID " + std::to_wstring(producer) + L")";
        }
        const platform::Mutex lease =
            openOrNothing([&] { return platform::Mutex::open(loomcam::producerLeaseName(index)); });
        if (!lease) return std::nullopt;
        // A zero timeout only tests the lease: Timeout means someone else holds it, while Signaled
        // or Abandoned means this probe just took it, so it is released at once.
        switch (lease.wait(0)) {
            case platform::WaitStatus::Timeout:
                return L"another producer (Producer Lease occupied)";
            case platform::WaitStatus::Signaled:
            case platform::WaitStatus::Abandoned:
                lease.release();
                return std::nullopt;
            default:
                return L"another producer (Producer Lease status unknown)";
        }
    } catch (...) {
        return L"another producer (Producer Lease status unknown)";
    }
}

}  // namespace tovask
