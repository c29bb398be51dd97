#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include <utility>

namespace platform {

DynamicLibrary::DynamicLibrary() noexcept = default;
DynamicLibrary::DynamicLibrary(DynamicLibrary&& o) noexcept : handle_(std::exchange(o.handle_, nullptr)) {}
DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& o) noexcept {
    if (this != &o) {
        if (handle_) ::dlclose(handle_);
        handle_ = std::exchange(o.handle_, nullptr);
    }
    return *this;
}
DynamicLibrary::~DynamicLibrary() {
    if (handle_) ::dlclose(handle_);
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

bool DynamicLibrary::valid() const noexcept {
    return handle_ != nullptr;
}

void* DynamicLibrary::symbol(const char* name) const noexcept {
    return handle_ ? ::dlsym(handle_, name) : nullptr;
}

}  // namespace platform
