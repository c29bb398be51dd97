/*
 * Gathers basic machine facts from uname, sysconf, /proc/meminfo, the time zone settings and the
 * gpu layer. Each call answers nullopt or a fixed fallback when its source fails rather than
 * letting an error escape.
 */
#include "platform/system_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/environment.h"
#include "platform/gpu.h"
#include "platform/strings.h"

namespace platform {

std::optional<OsVersion> osVersion() noexcept {
    utsname name{};
    if (::uname(&name) != 0) return std::nullopt;
    OsVersion version;
    // Needs at least major and minor: a release of 6.8.0-45-generic gives 6, 8 and 0, and one of
    // 5.15 leaves build as it was.
    if (std::sscanf(name.release, "%u.%u.%u", &version.major, &version.minor, &version.build) < 2) return std::nullopt;
    return version;
}

Architecture nativeArchitecture() noexcept {
    utsname name{};
    if (::uname(&name) != 0) return Architecture::X86;
    const std::string_view machine = name.machine;
    if (machine == "x86_64") return Architecture::X64;
    if (machine == "aarch64" || machine == "arm64") return Architecture::Arm64;
    // Both a uname failure and any other machine name fall back to X86.
    return Architecture::X86;
}

uint32_t logicalProcessorCount() noexcept {
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    // A failed or zero count still reports one processor.
    return count > 0 ? static_cast<uint32_t>(count) : 1;
}

std::optional<MemoryStatus> memoryStatus() noexcept {
    try {
        std::ifstream in("/proc/meminfo");
        if (!in) return std::nullopt;
        std::optional<uint64_t> total, available;
        std::string key;
        uint64_t kib = 0;
        std::string unit;
        while (in >> key >> kib >> unit) {
            // meminfo gives kibibytes, hence the factor of 1024; both totals must appear or the
            // result is nullopt.
            if (key == "MemTotal:") total = kib * 1024;
            if (key == "MemAvailable:") available = kib * 1024;
        }
        if (!total || !available) return std::nullopt;
        return MemoryStatus{*total, *available};
    } catch (...) {
        return std::nullopt;
    }
}

uint32_t systemDpi() noexcept {
    return 96;
}

std::optional<std::string> timeZoneKeyName() noexcept {
    try {
        // A leading colon in TZ is dropped: :Europe/Paris gives Europe/Paris.
        if (auto tz = environmentVariable("TZ"); tz && !tz->empty()) return tz->front() == ':' ? tz->substr(1) : *tz;
        std::ifstream in("/etc/timezone");
        std::string zone;
        if (in && std::getline(in, zone) && !zone.empty()) return zone;
        std::error_code ec;
        const auto target = std::filesystem::read_symlink("/etc/localtime", ec);
        if (ec) return std::nullopt;
        const std::string text = target.string();
        const auto at = text.find("zoneinfo/");
        if (at == std::string::npos) return std::nullopt;
        // Skips the 9 characters of zoneinfo/: a link to /usr/share/zoneinfo/America/New_York
        // gives America/New_York.
        return text.substr(at + 9);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::array<uint16_t, 4>> fileVersion(const std::filesystem::path&) noexcept {
    // No version is read here, so every path gives nullopt.
    return std::nullopt;
}

std::optional<std::vector<GraphicsAdapterInfo>> graphicsAdapters() noexcept {
    try {
        std::shared_ptr<gpu::Factory> factory;
        if (gpu::hr::failed(gpu::createFactory(factory)) || !factory) return std::nullopt;
        std::vector<GraphicsAdapterInfo> adapters;
        // Tries adapter indexes 0 to 7 at most and stops at the first one that cannot be
        // enumerated; an adapter whose description cannot be read is still listed, with a default
        // description.
        for (uint32_t index = 0; index < 8; ++index) {
            std::shared_ptr<gpu::Adapter> adapter;
            if (gpu::hr::failed(factory->enumAdapters1(index, adapter)) || !adapter) break;
            GraphicsAdapterInfo info;
            gpu::AdapterDesc desc;
            if (!gpu::hr::failed(adapter->getDesc1(desc))) info.description = desc.description;
            adapters.push_back(std::move(info));
        }
        return adapters;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace platform
