// Stand-in for the Spout library: the entry points the publisher binds, under
// the same names, over the shared sender registry. The member functions are
// plain functions taking the object first, which is how the platform's
// member-call convention passes it. The symbol names are quoted for the
// assembler, which does not take '?' in a bare name, and carry '$' for '@',
// which ELF linkers read as a version marker (see platform/spout.h).

#include <cstdint>
#include <cstring>

#include "tools/spout_stub/spout_registry.h"

#define SPOUT_STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Spout {
    uint32_t magic = 0x54554F50;
};

// The library's object: the concrete Spout object is its second field.
struct SpoutLibraryObject {
    void* reserved = nullptr;
    Spout* spout = nullptr;
};

Spout gSpout;
SpoutLibraryObject gLibrary{nullptr, &gSpout};

}  // namespace

SPOUT_STUB_EXPORT void* GetSpout() { return &gLibrary; }

SPOUT_STUB_EXPORT int spoutGetSenderCount(void*) __asm__("\"?GetSenderCount$Spout$$QEAAHXZ\"");
SPOUT_STUB_EXPORT bool spoutGetSender(void*, int, char*, int) __asm__("\"?GetSender$Spout$$QEAA_NHPEADH$Z\"");
SPOUT_STUB_EXPORT bool spoutGetSenderInfo(void*, const char*, unsigned int&, unsigned int&, void*&, uint32_t&) __asm__(
    "\"?GetSenderInfo$Spout$$QEAA_NPEBDAEAI1AEAPEAXAEAK$Z\"");

namespace {

__attribute__((noinline)) int senderCount() {
    try {
        return int(spoutstub::listSenders().size());
    } catch (...) {
        return 0;
    }
}

__attribute__((noinline)) bool senderName(int index, char* name, int size) {
    try {
        const auto senders = spoutstub::listSenders();
        if (index < 0 || std::size_t(index) >= senders.size() || !name || size <= 0) return false;
        const auto& n = senders[std::size_t(index)].name;
        if (n.size() + 1 > std::size_t(size)) return false;
        std::memcpy(name, n.c_str(), n.size() + 1);
        return true;
    } catch (...) {
        return false;
    }
}

__attribute__((noinline)) bool senderInfo(const char* name, unsigned int& width, unsigned int& height, void*& shareHandle, uint32_t& format) {
    try {
        if (!name) return false;
        auto entry = spoutstub::findSender(name);
        if (!entry) return false;
        width = entry->width;
        height = entry->height;
        shareHandle = reinterpret_cast<void*>(uintptr_t(entry->shareHandle));
        format = entry->format;
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

// Plain forwarders: the quoted names must not get compiler-made companions
// (such as cold parts), which the assembler cannot name.
int spoutGetSenderCount(void*) { return senderCount(); }
bool spoutGetSender(void*, int index, char* name, int size) { return senderName(index, name, size); }
bool spoutGetSenderInfo(void*, const char* name, unsigned int& width, unsigned int& height, void*& shareHandle,
                        uint32_t& format) {
    return senderInfo(name, width, height, shareHandle, format);
}
