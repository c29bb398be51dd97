// Stand-in for the Spout library: the entry points the publisher binds, under
// the same names, over the shared sender registry. The member functions are
// plain functions taking the object first, which is how the platform's
// member-call convention passes it. The symbol names are quoted for the
// assembler, which does not take '?' in a bare name, and carry '$' for '@',
// which ELF linkers read as a version marker (see platform/spout.h).

#include <cstdint>
#include <cstring>

#include "tools/spout_stub/spout_registry.h"

#ifdef _WIN32
#define SPOUT_STUB_EXPORT extern "C" __declspec(dllexport)
#define SPOUT_STUB_NOINLINE __declspec(noinline)
#else
#define SPOUT_STUB_EXPORT extern "C" __attribute__((visibility("default")))
#define SPOUT_STUB_NOINLINE __attribute__((noinline))
#endif

namespace {

// The library's object: the concrete Spout object is its second field.
struct SpoutLibraryObject {
    void* reserved = nullptr;
    void* spout = nullptr;
};

SpoutLibraryObject gLibrary;
void* spoutObject();

}  // namespace

SPOUT_STUB_EXPORT void* GetSpout() {  // NOLINT(readability-identifier-naming): the exported name
    gLibrary.spout = spoutObject();
    return &gLibrary;
}

#ifndef _WIN32
SPOUT_STUB_EXPORT int spoutGetSenderCount(void*) __asm__("\"?GetSenderCount$Spout$$QEAAHXZ\"");
SPOUT_STUB_EXPORT bool spoutGetSender(void*, int, char*, int) __asm__("\"?GetSender$Spout$$QEAA_NHPEADH$Z\"");
SPOUT_STUB_EXPORT bool spoutGetSenderInfo(void*, const char*, unsigned int&, unsigned int&, void*&,
                                          uint32_t&) __asm__("\"?GetSenderInfo$Spout$$QEAA_NPEBDAEAI1AEAPEAXAEAK$Z\"");
#endif

namespace {

SPOUT_STUB_NOINLINE int senderCount() {
    try {
        return int(spoutstub::listSenders().size());
    } catch (...) {
        return 0;
    }
}

SPOUT_STUB_NOINLINE bool senderName(int index, char* name, int size) {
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

SPOUT_STUB_NOINLINE bool senderInfo(const char* name, unsigned int& width, unsigned int& height, void*& shareHandle,
                                    uint32_t& format) {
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

#ifdef _WIN32
// The compiler decorates these members with the names the publisher binds.
class Spout {
public:
    __declspec(dllexport) int GetSenderCount() { return senderCount(); }
    __declspec(dllexport) bool GetSender(int index, char* name, int size) { return senderName(index, name, size); }
    __declspec(dllexport) bool GetSenderInfo(const char* name, unsigned int& width, unsigned int& height,
                                             void*& shareHandle, unsigned long& format) {
        uint32_t f = 0;
        const bool ok = senderInfo(name, width, height, shareHandle, f);
        format = f;
        return ok;
    }
};
namespace {
Spout gSpout;
void* spoutObject() {
    return &gSpout;
}
}  // namespace
#else
// Plain forwarders: the quoted names must not get compiler-made companions
// (such as cold parts), which the assembler cannot name.
int spoutGetSenderCount(void*) {
    return senderCount();
}
bool spoutGetSender(void*, int index, char* name, int size) {
    return senderName(index, name, size);
}
bool spoutGetSenderInfo(void*, const char* name, unsigned int& width, unsigned int& height, void*& shareHandle,
                        uint32_t& format) {
    return senderInfo(name, width, height, shareHandle, format);
}

namespace {
// Never dereferenced by the caller; the members ignore it.
uint32_t gSpout = 0x54554F50;
void* spoutObject() {
    return &gSpout;
}
}  // namespace
#endif
