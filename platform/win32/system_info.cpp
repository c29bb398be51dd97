/*
 * Reports facts about the machine and system: OS version, processor architecture and count,
 * memory, DPI, time zone key, file versions and graphics adapters. Each function absorbs failures
 * and returns nothing or a fallback, catching exceptions where string conversion or allocation
 * could throw inside a noexcept function. Functions that may be absent are looked up at run time
 * through systemFunction, and four-part versions are split out of two 32-bit words by
 * versionParts.
 */
#include "platform/system_info.h"

#include <dxgi.h>

#include <utility>

#include "platform/win32/win32_util.h"

namespace platform {

namespace {

// Functions absent from older systems or from the import libraries are looked
// up at run time, so the program still starts where they are missing.
template <typename Function>
Function systemFunction(const wchar_t* module, const char* name) {
    // GetModuleHandleW only finds a module already loaded into the process and loads nothing, so a
    // module not yet loaded also gives null.
    const HMODULE handle = ::GetModuleHandleW(module);
    if (!handle) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(handle, name)));
}

// Each 32-bit word yields its high then its low 16 bits: 0x0001000A and 0x00030004 give 1, 10, 3,
// 4.
std::array<uint16_t, 4> versionParts(uint32_t high, uint32_t low) {
    return {static_cast<uint16_t>(high >> 16), static_cast<uint16_t>(high & 0xFFFF), static_cast<uint16_t>(low >> 16),
            static_cast<uint16_t>(low & 0xFFFF)};
}

}  // namespace

std::optional<OsVersion> osVersion() noexcept {
    // RtlGetVersion reports the real version whatever the program's manifest says.
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    const auto rtlGetVersion = systemFunction<RtlGetVersionFunction>(L"ntdll.dll", "RtlGetVersion");
    if (!rtlGetVersion) return std::nullopt;
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    // RtlGetVersion returns an NTSTATUS, where 0 means success.
    if (rtlGetVersion(&info) != 0) return std::nullopt;
    return OsVersion{info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber};
}

Architecture nativeArchitecture() noexcept {
    SYSTEM_INFO info{};
    ::GetNativeSystemInfo(&info);
    // GetNativeSystemInfo reports the machine's architecture even to a 32-bit process under
    // emulation; any other or unknown value is treated as X86.
    switch (info.wProcessorArchitecture) {
        case PROCESSOR_ARCHITECTURE_AMD64:
            return Architecture::X64;
        case PROCESSOR_ARCHITECTURE_ARM64:
            return Architecture::Arm64;
        default:
            return Architecture::X86;
    }
}

uint32_t logicalProcessorCount() noexcept {
    // ALL_PROCESSOR_GROUPS counts processors in every group, not only the current one; a result of
    // 0 signals failure and is raised to 1.
    const DWORD count = ::GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return count > 0 ? count : 1;
}

std::optional<MemoryStatus> memoryStatus() noexcept {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    if (!::GlobalMemoryStatusEx(&status)) return std::nullopt;
    return MemoryStatus{status.ullTotalPhys, status.ullAvailPhys};
}

uint32_t systemDpi() noexcept {
    using GetDpiForSystemFunction = UINT(WINAPI*)();
    const auto getDpiForSystem = systemFunction<GetDpiForSystemFunction>(L"user32.dll", "GetDpiForSystem");
    if (getDpiForSystem) {
        if (const UINT dpi = getDpiForSystem(); dpi > 0) return dpi;
    }
    // 96 is the DPI of 100% scaling, used when the function is missing or answers 0.
    return 96;
}

std::optional<std::string> timeZoneKeyName() noexcept {
    try {
        DYNAMIC_TIME_ZONE_INFORMATION info{};
        if (::GetDynamicTimeZoneInformation(&info) == TIME_ZONE_ID_INVALID) return std::nullopt;
        // An empty key name is treated as unknown.
        if (info.TimeZoneKeyName[0] == L'\0') return std::nullopt;
        return win32::narrow(info.TimeZoneKeyName);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::array<uint16_t, 4>> fileVersion(const std::filesystem::path& path) noexcept {
    constexpr DWORD kMaxVersionInfoBytes = 1024 * 1024;
    try {
        const std::wstring name = path.wstring();
        DWORD ignored = 0;
        const DWORD size = ::GetFileVersionInfoSizeW(name.c_str(), &ignored);
        // A real version resource is a few kilobytes; a bigger one is not read.
        if (size == 0 || size > kMaxVersionInfoBytes) return std::nullopt;
        std::vector<unsigned char> block(size);
        if (!::GetFileVersionInfoW(name.c_str(), 0, size, block.data())) return std::nullopt;
        void* value = nullptr;
        UINT length = 0;
        // The root path queries the fixed version block; a block shorter than the structure is
        // rejected before the cast.
        if (!::VerQueryValueW(block.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
            return std::nullopt;
        }
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
        // A wrong signature means the block isn't fixed file information.
        if (fixed->dwSignature != 0xFEEF04BD) return std::nullopt;
        // Uses the file version words, not the product version.
        return versionParts(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::vector<GraphicsAdapterInfo>> graphicsAdapters() noexcept {
    try {
        win32::Com<IDXGIFactory1> factory;
        if (FAILED(::CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(factory.out()))) ||
            !factory.get()) {
            return std::nullopt;
        }
        std::vector<GraphicsAdapterInfo> adapters;
        // At most eight adapters are listed; the walk also ends at the first index that fails,
        // which is how the end of the list shows up.
        for (UINT index = 0; index < 8; ++index) {
            win32::Com<IDXGIAdapter1> adapter;
            if (FAILED(factory->EnumAdapters1(index, adapter.out())) || !adapter.get()) break;
            GraphicsAdapterInfo info;
            DXGI_ADAPTER_DESC1 desc{};
            // If the description can't be read, the adapter is still listed with default fields.
            if (SUCCEEDED(adapter->GetDesc1(&desc))) {
                info.description = win32::narrow(desc.Description);
                info.dedicatedVideoMemory = desc.DedicatedVideoMemory;
                info.software = (desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0;
            }
            // The user-mode driver's version, as the device interface reports it.
            LARGE_INTEGER driver{};
            if (SUCCEEDED(adapter->CheckInterfaceSupport(__uuidof(IDXGIDevice), &driver))) {
                info.driverVersion =
                    versionParts(static_cast<uint32_t>(driver.HighPart), static_cast<uint32_t>(driver.LowPart));
            }
            adapters.push_back(std::move(info));
        }
        return adapters;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace platform
