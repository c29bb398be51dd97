/*
 * Formats a Guid as braced upper-case hex groups 8-4-4-4-12, as the format string lays out.
 */
#include "platform/guid.h"

#include <cstdio>

namespace platform {

std::string guidToString(const Guid& g) {
    // 38 characters of braced text plus the terminating null.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.data1, g.data2, g.data3,
                  g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return text;
}

}  // namespace platform
