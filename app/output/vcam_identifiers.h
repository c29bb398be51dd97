#pragma once

// Where the Loomcam virtual camera's installer registers it. Header-only, so
// the tools that stand in for the camera's installer share the same names.

#include <array>
#include <string>
#include <string_view>

namespace tovask::vcam {

// The camera's COM class identifier of each instance, 1 to 4 in order.
inline constexpr std::array<std::string_view, 4> kInstanceClassIds = {
    "{F0DAA9D3-3CF4-4CBE-B8E6-6E051AF944F9}",
    "{60DA00FB-D740-488C-8C8B-B07D5A0D9230}",
    "{52B778B7-B768-46CD-8587-0181D5E06FD3}",
    "{98B89900-F855-412B-A934-1AB07A2D1063}",
};

// HKEY_LOCAL_MACHINE key with the REG_DWORD values "EnabledMask" and "VisibleMask".
inline constexpr std::string_view kCameraSettingsKey = "SOFTWARE\\Tovask\\Loomcam";
// The video-input device category of DirectShow.
inline constexpr std::string_view kVideoInputCategory = "{860BB310-5D01-11D0-BD3B-00A0C911CE86}";

// HKEY_CLASSES_ROOT key whose default value is the instance's in-process server path.
inline std::string serverKeyPath(std::string_view classId) {
    return "CLSID\\" + std::string(classId) + "\\InprocServer32";
}
// HKEY_CLASSES_ROOT key whose value "CLSID" registers the instance as a video-input device.
inline std::string deviceKeyPath(std::string_view classId) {
    return "CLSID\\" + std::string(kVideoInputCategory) + "\\Instance\\" + std::string(classId);
}

}  // namespace tovask::vcam
