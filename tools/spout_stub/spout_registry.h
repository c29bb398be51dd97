#pragma once

// The stand-in Spout library's sender registry: one small file per sender in
// the folder "spout-senders" of the runtime object folder. Entries of senders
// whose process has ended are not listed, as Spout forgets a sender whose
// process is gone.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace spoutstub {

struct SenderEntry {
    std::string name;
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t shareHandle = 0;
    uint32_t format = 0;
    uint32_t processId = 0;
    uint64_t processCreationTime = 0;
};

// Registers or updates a sender of the calling process. Throws on failure.
void registerSender(const SenderEntry& entry);
void unregisterSender(const std::string& name);
// Live senders, ordered by name bytes.
std::vector<SenderEntry> listSenders();
std::optional<SenderEntry> findSender(const std::string& name);

}  // namespace spoutstub
