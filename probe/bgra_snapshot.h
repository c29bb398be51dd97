#pragma once

// The probe's snapshot: the first acquired frame as a 32-bit top-down BMP.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <vector>

namespace tovask::vcam {

inline constexpr std::size_t kBmpHeaderBytes = 54;
inline constexpr std::size_t kWriteChunkBytes = 4194304;

// Copies the rows without their padding.
void captureSnapshot(std::vector<uint8_t>& pixels, const void* frame, uint32_t rowPitch, uint32_t width,
                     uint32_t height);
// The 54 header bytes for a width x height frame.
std::vector<uint8_t> bmpHeader(uint32_t width, uint32_t height);
// Fails without touching the file system when `pixels` is empty.
bool writeBgraSnapshotBmp(const std::filesystem::path& path, uint32_t width, uint32_t height,
                          const std::vector<uint8_t>& pixels);
// Writes in pieces of at most 4 MiB; `writes` (optional) counts the calls.
bool writeFileChunked(std::ostream& file, const uint8_t* data, std::size_t size, std::size_t* writes = nullptr);

}  // namespace tovask::vcam
