#pragma once

// Helpers shared by the Win32 backend files.

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/errors.h"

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

// Owns one kernel handle (null and INVALID_HANDLE_VALUE both mean none).
class UniqueHandle {
public:
    UniqueHandle() noexcept = default;
    explicit UniqueHandle(HANDLE h) noexcept : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        if (this != &o) reset(std::exchange(o.h_, nullptr));
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    HANDLE get() const noexcept { return h_; }
    bool valid() const noexcept { return h_ != nullptr; }
    explicit operator bool() const noexcept { return valid(); }
    HANDLE release() noexcept { return std::exchange(h_, nullptr); }
    void reset(HANDLE h = nullptr) noexcept {
        if (h_) ::CloseHandle(h_);
        h_ = h == INVALID_HANDLE_VALUE ? nullptr : h;
    }

private:
    HANDLE h_ = nullptr;
};

// Owns one COM reference.
template <typename T>
class Com {
public:
    Com() = default;
    explicit Com(T* p) : p_(p) {}
    Com(Com&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Com& operator=(Com&& o) noexcept {
        if (this != &o) {
            if (p_) p_->Release();
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() {
        if (p_) p_->Release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T** out() { return &p_; }

private:
    T* p_ = nullptr;
};

}  // namespace platform::win32
