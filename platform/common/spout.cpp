/*
 * Binds a Spout library loaded at run time and reads its senders through four entry points. load()
 * resolves the entry points, asks GetSpout for an object and keeps the pointer stored in it. Every
 * accessor passes that pointer as the first argument and answers 0 or false while it is null,
 * which covers a failed load and unload().
 */
#include "platform/spout.h"

namespace platform {

// Rewrites each '@' to '$', so "x@4" becomes "x$4"; every other character stays as it is.
std::string spoutElfSymbolName(const char* decorated) {
    std::string name = decorated;
    for (char& c : name) {
        if (c == '@') c = '$';
    }
    return name;
}

namespace {

// Windows looks the decorated name up unchanged; other systems look up the rewritten name.
void* bind(const DynamicLibrary& library, const char* decorated) {
#ifdef _WIN32
    return library.symbol(decorated);
#else
    return library.symbol(spoutElfSymbolName(decorated).c_str());
#endif
}

}  // namespace

SpoutLibrary SpoutLibrary::load(const std::filesystem::path& path, std::string* error) {
    // Stores the reason when the caller asked for one and returns an empty binding. The partly
    // filled local binding is discarded.
    const auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return SpoutLibrary();
    };
    SpoutLibrary binding;
    std::string loadError;
    // The library is kept inside the binding, so the resolved entry points belong to a library
    // that the binding itself holds.
    binding.m_library = DynamicLibrary::load(path, &loadError);
    if (!binding.m_library) return fail("load: " + loadError);
    // GetSpout is looked up directly rather than through bind, so its name is never rewritten.
    auto getSpout = reinterpret_cast<SpoutGetSpoutFn>(binding.m_library.symbol(kSpoutGetSpoutSymbol));
    binding.m_getSenderCount =
        reinterpret_cast<SpoutGetSenderCountFn>(bind(binding.m_library, kSpoutGetSenderCountSymbol));
    binding.m_getSender = reinterpret_cast<SpoutGetSenderFn>(bind(binding.m_library, kSpoutGetSenderSymbol));
    binding.m_getSenderInfo =
        reinterpret_cast<SpoutGetSenderInfoFn>(bind(binding.m_library, kSpoutGetSenderInfoSymbol));
    // All four entry points are required; with any one missing the load fails as a whole.
    if (!getSpout || !binding.m_getSenderCount || !binding.m_getSender || !binding.m_getSenderInfo) {
        return fail("missing entry point");
    }
    void* object = getSpout();
    if (!object) return fail("GetSpout returned nothing");
    // The concrete Spout object sits in the second pointer-sized field.
    void* spout = static_cast<void**>(object)[1];
    if (!spout) return fail("no Spout object");
    binding.m_spout = spout;
    return binding;
}

// The pointers are cleared before the library is released, so the accessors' null check sees an
// unloaded binding.
void SpoutLibrary::unload() noexcept {
    m_spout = nullptr;
    m_getSenderCount = nullptr;
    m_getSender = nullptr;
    m_getSenderInfo = nullptr;
    m_library = DynamicLibrary();
}

int SpoutLibrary::senderCount() const {
    return m_spout ? m_getSenderCount(m_spout) : 0;
}

// The library writes the sender name into the caller's buffer of `size` bytes; false when unloaded
// or when the call fails.
bool SpoutLibrary::sender(int index, char* name, int size) const {
    return m_spout && m_getSender(m_spout, index, name, size);
}

bool SpoutLibrary::senderInfo(const char* name, unsigned int& width, unsigned int& height, void*& shareHandle,
                              uint32_t& format) const {
    return m_spout && m_getSenderInfo(m_spout, name, width, height, shareHandle, format);
}

}  // namespace platform
