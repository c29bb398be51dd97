#include "platform/dynamic_library.h"

#include <utility>

namespace platform {

DynamicLibrary::DynamicLibrary() noexcept = default;
DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        if (handle_) unload(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}
DynamicLibrary::~DynamicLibrary() {
    if (handle_) unload(handle_);
}

bool DynamicLibrary::valid() const noexcept {
    return handle_ != nullptr;
}

}  // namespace platform
