/*
 * Owns one library handle; moves exchange it with null, so only one object ever unloads it.
 */
#include "platform/dynamic_library.h"

#include <utility>

namespace platform {

DynamicLibrary::DynamicLibrary() noexcept = default;
DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
// The handle held before is unloaded first; self-assignment keeps it.
DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        if (m_handle) unload(m_handle);
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}
DynamicLibrary::~DynamicLibrary() {
    if (m_handle) unload(m_handle);
}

bool DynamicLibrary::valid() const noexcept {
    return m_handle != nullptr;
}

}  // namespace platform
