/*
 * Builds a random version-4 GUID. It fills 16 bytes from the kernel's random source, sets the
 * version and variant bits, and packs the bytes big-endian into the Guid fields.
 */
#include "platform/guid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/posix_util.h"

namespace platform {

Guid newGuid() {
    uint8_t bytes[16];
    std::size_t got = 0;
    // getrandom may return fewer bytes than asked for, or fail with EINTR, so the loop keeps
    // filling from where it stopped until all 16 bytes are set.
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throwLastError("getrandom");
        }
        got += static_cast<std::size_t>(n);
    }
    // Version 4 (random), RFC 4122 variant, as CoCreateGuid makes them.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    Guid g;
    g.data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    g.data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    g.data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(g.data4.data(), bytes + 8, 8);
    return g;
}

}  // namespace platform
