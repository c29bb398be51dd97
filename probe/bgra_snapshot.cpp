/*
 * Saves one frame as a 32-bit BMP whose rows run top-down. captureSnapshot copies the mapped frame
 * into a tightly packed buffer, and bmpHeader builds the 54 header bytes with little-endian
 * helpers. writeBgraSnapshotBmp writes the header and then the buffer through writeFileChunked, so
 * no single stream write is larger than kWriteChunkBytes.
 */
#include "probe/bgra_snapshot.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace tovask::vcam {

namespace {

// Stores v little-endian at `at`: the low byte first, then the high byte.
void put16(std::vector<uint8_t>& out, std::size_t at, uint16_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}
// Stores v little-endian over four bytes, lowest byte first.
void put32(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace

void captureSnapshot(std::vector<uint8_t>& pixels, const void* frame, uint32_t rowPitch, uint32_t width,
                     uint32_t height) {
    // The mapped rowPitch can be larger than width * 4. Only width * 4 bytes of each row are kept,
    // so the buffer holds exactly width * height * 4 bytes.
    const std::size_t rowBytes = std::size_t(width) * 4;
    pixels.resize(rowBytes * height);
    const auto* src = static_cast<const uint8_t*>(frame);
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(pixels.data() + y * rowBytes, src + std::size_t(y) * rowPitch, rowBytes);
}

std::vector<uint8_t> bmpHeader(uint32_t width, uint32_t height) {
    std::vector<uint8_t> h(kBmpHeaderBytes, 0);
    // Example: 2160 x 3840 gives 33177600 image bytes, so the file size field at offset 2 is
    // 33177654.
    const uint32_t imageBytes = width * height * 4u;  // unsigned 32-bit arithmetic
    put16(h, 0, 0x4D42);
    put32(h, 2, uint32_t(kBmpHeaderBytes) + imageBytes);
    put32(h, 10, uint32_t(kBmpHeaderBytes));
    // Offset 14 starts the 40-byte information header. The compression field at offset 30 stays
    // zero, meaning uncompressed pixels.
    put32(h, 14, 40);
    put32(h, 18, width);
    put32(h, 22, uint32_t(-int32_t(height)));  // negative height: rows stored top-down
    put16(h, 26, 1);
    put16(h, 28, 32);
    put32(h, 34, imageBytes);
    return h;
}

// A failed write is still counted in `writes`, and it ends the loop at once. Example: 33177600
// bytes are written as seven 4 MiB pieces plus one piece of 3817472 bytes, which is 8 writes.
bool writeFileChunked(std::ostream& file, const uint8_t* data, std::size_t size, std::size_t* writes) {
    while (size > 0) {
        const std::size_t piece = std::min(size, kWriteChunkBytes);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(piece));
        if (writes) ++*writes;
        if (!file) return false;
        data += piece;
        size -= piece;
    }
    return true;
}

bool writeBgraSnapshotBmp(const std::filesystem::path& path, uint32_t width, uint32_t height,
                          const std::vector<uint8_t>& pixels) {
    if (pixels.empty()) return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    const auto header = bmpHeader(width, height);
    // File header (14 bytes), then the information header (40 bytes), then the pixels.
    bool ok = writeFileChunked(file, header.data(), 14) && writeFileChunked(file, header.data() + 14, 40) &&
              writeFileChunked(file, pixels.data(), pixels.size());
    // The stream is closed before the check, so a failure while flushing at close also makes the
    // result false.
    file.close();
    return ok && !file.fail();
}

}  // namespace tovask::vcam
