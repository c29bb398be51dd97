#pragma once

// Starting a program when the user logs on: on Windows the value `entryName`
// under HKCU\Software\Microsoft\Windows\CurrentVersion\Run holding the command
// line; on Linux the XDG autostart entry "<entryName lower-cased>.desktop" in
// $XDG_CONFIG_HOME/autostart (default ~/.config/autostart).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"

namespace platform {

// A setLogonStart that could not open or create the place of the entry (the Run
// key; on Linux the autostart folder), as against one that failed to write it.
class LogonStartPlaceError : public SystemError {
public:
    using SystemError::SystemError;
};

// Throws LogonStartPlaceError or, when the entry itself cannot be written, SystemError.
void setLogonStart(std::string_view entryName, const std::filesystem::path& program,
                   const std::vector<std::string>& arguments);
// False when there was no entry.
bool removeLogonStart(std::string_view entryName);
// The stored command line (Windows: the Run value, only when of type REG_SZ;
// Linux: the Exec line), nullopt when none.
std::optional<std::string> readLogonStart(std::string_view entryName);
// The command line exactly as readLogonStart returns it after setLogonStart
// with these arguments: the program's path quoted, each argument quoted only
// where it needs it ("<path>" --hidden). Windows: quoteArgument and
// quoteArgumentWhereNeeded; Linux: the Desktop Entry quoting of the Exec key.
std::string logonStartCommand(const std::filesystem::path& program, const std::vector<std::string>& arguments);
// Where the Linux entry lives (empty on Windows).
std::filesystem::path logonStartEntryPath(std::string_view entryName);

}  // namespace platform
