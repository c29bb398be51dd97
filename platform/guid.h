#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    std::array<uint8_t, 8> data4{};
};

// A fresh random GUID (CoCreateGuid); throws SystemError on failure.
Guid newGuid();
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case, as StringFromGUID2 writes it.
std::string guidToString(const Guid& guid);

}  // namespace platform
