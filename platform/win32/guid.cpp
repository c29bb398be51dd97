/*
 * Makes a new GUID with CoCreateGuid and copies its fields into Guid, throwing with the HRESULT if
 * the call fails.
 */
#include "platform/guid.h"

#include <objbase.h>

#include <cstring>

#include "platform/win32/win32_util.h"

namespace platform {

Guid newGuid() {
    GUID g;
    const HRESULT hr = ::CoCreateGuid(&g);
    if (FAILED(hr)) win32::throwCode("CoCreateGuid", static_cast<uint32_t>(hr));
    Guid out;
    out.data1 = g.Data1;
    out.data2 = g.Data2;
    out.data3 = g.Data3;
    std::memcpy(out.data4.data(), g.Data4, 8);
    return out;
}

}  // namespace platform
