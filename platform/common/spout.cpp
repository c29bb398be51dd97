#include "platform/spout.h"

namespace platform {

std::string spoutElfSymbolName(const char* decorated) {
    std::string name = decorated;
    for (char& c : name) {
        if (c == '@') c = '$';
    }
    return name;
}

namespace {

void* bind(const DynamicLibrary& library, const char* decorated) {
#ifdef _WIN32
    return library.symbol(decorated);
#else
    return library.symbol(spoutElfSymbolName(decorated).c_str());
#endif
}

}  // namespace

SpoutLibrary SpoutLibrary::load(const std::filesystem::path& path, std::string* error) {
    const auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return SpoutLibrary();
    };
    SpoutLibrary binding;
    std::string loadError;
    binding.library_ = DynamicLibrary::load(path, &loadError);
    if (!binding.library_) return fail("load: " + loadError);
    auto getSpout = reinterpret_cast<SpoutGetSpoutFn>(binding.library_.symbol(kSpoutGetSpoutSymbol));
    binding.getSenderCount_ =
        reinterpret_cast<SpoutGetSenderCountFn>(bind(binding.library_, kSpoutGetSenderCountSymbol));
    binding.getSender_ = reinterpret_cast<SpoutGetSenderFn>(bind(binding.library_, kSpoutGetSenderSymbol));
    binding.getSenderInfo_ = reinterpret_cast<SpoutGetSenderInfoFn>(bind(binding.library_, kSpoutGetSenderInfoSymbol));
    if (!getSpout || !binding.getSenderCount_ || !binding.getSender_ || !binding.getSenderInfo_) {
        return fail("missing entry point");
    }
    void* object = getSpout();
    if (!object) return fail("GetSpout returned nothing");
    // The concrete Spout object sits in the second pointer-sized field.
    void* spout = static_cast<void**>(object)[1];
    if (!spout) return fail("no Spout object");
    binding.spout_ = spout;
    return binding;
}

void SpoutLibrary::unload() noexcept {
    spout_ = nullptr;
    getSenderCount_ = nullptr;
    getSender_ = nullptr;
    getSenderInfo_ = nullptr;
    library_ = DynamicLibrary();
}

int SpoutLibrary::senderCount() const {
    return spout_ ? getSenderCount_(spout_) : 0;
}

bool SpoutLibrary::sender(int index, char* name, int size) const {
    return spout_ && getSender_(spout_, index, name, size);
}

bool SpoutLibrary::senderInfo(const char* name, unsigned int& width, unsigned int& height, void*& shareHandle,
                              uint32_t& format) const {
    return spout_ && getSenderInfo_(spout_, name, width, height, shareHandle, format);
}

}  // namespace platform
