#pragma once

// LoadLibraryW / dlopen by path.

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

class DynamicLibrary {
public:
    DynamicLibrary() noexcept;
    DynamicLibrary(DynamicLibrary&&) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&&) noexcept;
    ~DynamicLibrary();

    // Invalid library on failure; `error` (optional) gets the system's text.
    static DynamicLibrary load(const std::filesystem::path& path, std::string* error = nullptr);

    bool valid() const noexcept;
    explicit operator bool() const noexcept { return valid(); }
    void* symbol(const char* name) const noexcept;

private:
    // dlclose / FreeLibrary: the only part of the lifetime the backend writes.
    static void unload(void* handle) noexcept;

    void* m_handle = nullptr;
};

}  // namespace platform
