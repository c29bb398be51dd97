#pragma once

// Facts about the computer for the user's diagnostic summary. Every query
// answers "unknown" (nullopt) rather than failing.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct OsVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
};
// RtlGetVersion. On Linux the kernel release (major.minor.patch).
std::optional<OsVersion> osVersion() noexcept;

enum class Architecture { X86, X64, Arm64 };
// GetNativeSystemInfo; on Linux the machine name of uname.
Architecture nativeArchitecture() noexcept;
uint32_t logicalProcessorCount() noexcept;

struct MemoryStatus {
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
};
// GlobalMemoryStatusEx; on Linux /proc/meminfo.
std::optional<MemoryStatus> memoryStatus() noexcept;
// GetDpiForSystem; 96 on Linux.
uint32_t systemDpi() noexcept;
// The dynamic time zone's key name ("China Standard Time"); on Linux the
// zone name ("Asia/Shanghai") from $TZ, /etc/timezone or /etc/localtime.
std::optional<std::string> timeZoneKeyName() noexcept;

// The four parts of a file's fixed version resource; none when the file has no
// usable one, or one over 1 MiB as GetFileVersionInfoSizeW counts it (on Linux
// files never have one).
std::optional<std::array<uint16_t, 4>> fileVersion(const std::filesystem::path& path) noexcept;

struct GraphicsAdapterInfo {
    std::string description;  // UTF-8, empty when unreadable
    uint64_t dedicatedVideoMemory = 0;
    bool software = false;
    std::optional<std::array<uint16_t, 4>> driverVersion;  // user-mode driver
};
// Adapters 0 to 7 in order; none when no factory can be made.
std::optional<std::vector<GraphicsAdapterInfo>> graphicsAdapters() noexcept;

}  // namespace platform
