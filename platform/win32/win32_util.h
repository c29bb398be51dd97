#pragma once

// Helpers shared by the Win32 backend files.

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/errors.h"
#include "platform/kernel_objects.h"

namespace platform::win32 {

// UTF-8 -> UTF-16 for the W functions; malformed input becomes U+FFFD.
std::wstring wide(std::string_view text);
// UTF-16 -> UTF-8; malformed input becomes U+FFFD.
std::string narrow(std::wstring_view text);

[[noreturn]] inline void throwCode(const std::string& context, uint32_t code) {
    throwSystemError(context, code);
}

// Kernel object and pipe names of the test namespace: with
// $VANTREL_OBJECT_NAMESPACE set, "Local\X" becomes "Local\<namespace>.X".
std::wstring scopedObjectName(std::string_view name);
std::wstring scopedPipeName(std::string_view name);

uint64_t fileTimeValue(const FILETIME& ft) noexcept;

// A wait's result as the platform layer names it.
WaitStatus waitStatusOf(DWORD rc) noexcept;
// Waits on one handle; a null handle fails with ERROR_INVALID_HANDLE.
WaitStatus waitOn(HANDLE h, uint32_t timeoutMs) noexcept;

// The window a native handle names, when it is one of this process's; null
// otherwise. Under another Qt platform (offscreen, say) a handle is no window
// of the system's, or names another program's, which must never be touched.
HWND ownWindow(const void* handle) noexcept;

// Owns one kernel handle (null and INVALID_HANDLE_VALUE both mean none).
class UniqueHandle {
public:
    UniqueHandle() noexcept = default;
    explicit UniqueHandle(HANDLE h) noexcept : m_h(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    UniqueHandle(UniqueHandle&& o) noexcept : m_h(std::exchange(o.m_h, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        if (this != &o) reset(std::exchange(o.m_h, nullptr));
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    HANDLE get() const noexcept { return m_h; }
    bool valid() const noexcept { return m_h != nullptr; }
    explicit operator bool() const noexcept { return valid(); }
    HANDLE release() noexcept { return std::exchange(m_h, nullptr); }
    void reset(HANDLE h = nullptr) noexcept {
        if (m_h) ::CloseHandle(m_h);
        m_h = h == INVALID_HANDLE_VALUE ? nullptr : h;
    }

private:
    HANDLE m_h = nullptr;
};

// Owns one COM reference.
template <typename T>
class Com {
public:
    Com() = default;
    explicit Com(T* p) : m_p(p) {}
    Com(Com&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    Com& operator=(Com&& o) noexcept {
        if (this != &o) {
            if (m_p) m_p->Release();
            m_p = std::exchange(o.m_p, nullptr);
        }
        return *this;
    }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() {
        if (m_p) m_p->Release();
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T** out() { return &m_p; }

private:
    T* m_p = nullptr;
};

}  // namespace platform::win32
