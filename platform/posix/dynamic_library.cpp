#include "platform/dynamic_library.h"

#include <dlfcn.h>

namespace platform {

void DynamicLibrary::unload(void* handle) noexcept {
    ::dlclose(handle);
}

DynamicLibrary DynamicLibrary::load(const std::filesystem::path& path, std::string* error) {
    DynamicLibrary lib;
    // A bare name would search the system paths; only the given file may load.
    std::error_code ec;
    const auto absolute = path.is_absolute() ? path : std::filesystem::absolute(path, ec);
    lib.handle_ = ::dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib.handle_ && error) {
        const char* text = ::dlerror();
        *error = text ? text : "dlopen failed";
    }
    return lib;
}

void* DynamicLibrary::symbol(const char* name) const noexcept {
    return handle_ ? ::dlsym(handle_, name) : nullptr;
}

}  // namespace platform
