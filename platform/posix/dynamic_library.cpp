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
    lib.m_handle = ::dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib.m_handle && error) {
        const char* text = ::dlerror();
        *error = text ? text : "dlopen failed";
    }
    return lib;
}

void* DynamicLibrary::symbol(const char* name) const noexcept {
    return m_handle ? ::dlsym(m_handle, name) : nullptr;
}

}  // namespace platform
