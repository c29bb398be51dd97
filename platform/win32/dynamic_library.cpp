/*
 * Loads a library by path, looks up its exported symbols and frees it. A failed load leaves the
 * object empty and can describe the system error as text.
 */
#include "platform/dynamic_library.h"

#include "platform/win32/win32_util.h"

namespace platform {
namespace {

// Formats an error as "error <code>: <text>", with trailing line breaks and blanks stripped from
// the system text. When there is no system text, only "error <code>" remains.
std::string systemMessage(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = n ? win32::narrow(std::wstring_view(text, n)) : std::string();
    ::LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    return "error " + std::to_string(code) + (message.empty() ? "" : ": " + message);
}

}  // namespace

void DynamicLibrary::unload(void* handle) noexcept {
    ::FreeLibrary(static_cast<HMODULE>(handle));
}

DynamicLibrary DynamicLibrary::load(const std::filesystem::path& path, std::string* error) {
    DynamicLibrary library;
    // The library's own folder is searched for the libraries it depends on.
    HMODULE module = ::LoadLibraryExW(path.wstring().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        // The error code is read right after the failed load, before any other call can change the
        // thread's last error.
        if (error) *error = systemMessage(::GetLastError());
        return library;
    }
    library.m_handle = module;
    return library;
}

void* DynamicLibrary::symbol(const char* name) const noexcept {
    // An empty object returns null for every name.
    if (!m_handle) return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(m_handle), name));
}

}  // namespace platform
