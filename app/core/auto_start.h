#pragma once

// Starting vantrel hidden in the tray when the user logs on. The setting lives
// only in the system's log-on start entry, never in the settings file.

#include <string>
#include <string_view>

namespace tovask {

// The entry's name: the Run value "TovaskVantrel" on Windows; on Linux the
// autostart entry "vantrel.desktop", whose Name= the desktop shows the user.
#ifdef _WIN32
inline constexpr std::string_view kAutoStartEntryName = "TovaskVantrel";
#else
inline constexpr std::string_view kAutoStartEntryName = "Vantrel";
#endif
// The entry of the program's earlier name: removed on every switch, never read.
inline constexpr std::string_view kLegacyAutoStartEntryName = "LoomcamWebcastBridge";

// The stored command line that means "on": this program at its current path
// with "--hidden".
std::string expectedAutoStartCommand();
// Whether the log-on start is on for this program at its current path. Never
// throws: any problem reads as off.
bool isAutoStartEnabled() noexcept;
// Switches it and removes the legacy entry. Throws std::runtime_error
// "Could not update Windows startup setting" when the entry's place cannot be
// opened or created, "Could not write Windows startup setting" when the entry
// cannot be written; a failed removal shows only in the read-back.
void setAutoStart(bool enabled);

}  // namespace tovask
