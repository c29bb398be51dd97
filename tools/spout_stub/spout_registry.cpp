/*
 * Keeps the sender registry as one text file per sender, holding the name on its first line and
 * six numbers on its second. registerSender creates the folder and replaces the file whole, and
 * unregisterSender deletes it without reporting errors. listSenders reads every ".sender" file,
 * skips unreadable entries and entries whose recorded process is not the same live process, and
 * sorts the rest by name. findSender searches that list.
 */
#include "tools/spout_stub/spout_registry.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"

namespace spoutstub {
namespace {

std::filesystem::path registryFolder() {
    return platform::runtimeObjectDirectory() / "spout-senders";
}

// Two hex digits per byte keep any byte of the name out of the raw file name, and distinct names
// give distinct files; for example, "ab" becomes "6162.sender".
std::string hexName(const std::string& name) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : name) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out + ".sender";
}

std::optional<SenderEntry> readEntry(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    SenderEntry e;
    std::string nameLine;
    if (!std::getline(in, nameLine)) return std::nullopt;
    e.name = nameLine;
    // The fields are read in the order registerSender writes them, so if any number is missing or
    // malformed the entry is rejected.
    if (!(in >> e.width >> e.height >> e.shareHandle >> e.format >> e.processId >> e.processCreationTime)) {
        return std::nullopt;
    }
    return e;
}

}  // namespace

void registerSender(const SenderEntry& entry) {
    std::filesystem::create_directories(registryFolder());
    std::ostringstream out;
    out << entry.name << '\n'
        << entry.width << ' ' << entry.height << ' ' << entry.shareHandle << ' ' << entry.format << ' '
        << entry.processId << ' ' << entry.processCreationTime << '\n';
    platform::replaceFileContents(registryFolder() / hexName(entry.name), out.str());
}

void unregisterSender(const std::string& name) {
    std::error_code ec;
    // Passing an error code means a missing file or a failed delete is ignored, so a second
    // unregister does nothing.
    std::filesystem::remove(registryFolder() / hexName(name), ec);
}

std::vector<SenderEntry> listSenders() {
    std::vector<SenderEntry> senders;
    std::error_code ec;
    // With an error code, a missing folder gives an empty list instead of throwing.
    for (const auto& item : std::filesystem::directory_iterator(registryFolder(), ec)) {
        if (item.path().extension() != ".sender") continue;
        auto entry = readEntry(item.path());
        if (!entry) continue;
        // Matching the creation time as well as the id stops a new process that reuses the id from
        // reviving a stale entry.
        if (!platform::isSameProcessAlive({entry->processId, entry->processCreationTime})) continue;
        senders.push_back(std::move(*entry));
    }
    std::sort(senders.begin(), senders.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return senders;
}

std::optional<SenderEntry> findSender(const std::string& name) {
    // Each lookup rescans and rereads the whole folder.
    for (auto& s : listSenders()) {
        if (s.name == name) return s;
    }
    return std::nullopt;
}

}  // namespace spoutstub
