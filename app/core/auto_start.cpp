/*
 * Switches log-on start for this program by writing or removing a platform entry that holds the
 * program's current path and "--hidden", and reads the entry back to decide whether it is on. It
 * counts as on only when the stored command matches expectedAutoStartCommand exactly, so an entry
 * left by the program at another path reads as off.
 */
#include "app/core/auto_start.h"

#include <stdexcept>

#include "app/core/app_paths.h"
#include "platform/errors.h"
#include "platform/logon_start.h"

namespace tovask {
namespace {

void removeQuietly(std::string_view entry) noexcept {
    try {
        platform::removeLogonStart(entry);
    } catch (...) {
    }
}

}  // namespace

std::string expectedAutoStartCommand() {
    return platform::logonStartCommand(modulePath(), {"--hidden"});
}

bool isAutoStartEnabled() noexcept {
    try {
        const auto stored = platform::readLogonStart(kAutoStartEntryName);
        return stored && *stored == expectedAutoStartCommand();
    } catch (...) {
        return false;
    }
}

void setAutoStart(bool enabled) {
    if (enabled) {
        const auto program = modulePath();
        try {
            platform::setLogonStart(kAutoStartEntryName, program, {"--hidden"});
        } catch (const platform::LogonStartPlaceError&) {
            throw std::runtime_error("Could not update Windows startup setting");
        } catch (const std::exception&) {
            throw std::runtime_error("Could not write Windows startup setting");
        }
    } else {
        // A missing entry is not an error; one that cannot be removed shows in the read-back.
        removeQuietly(kAutoStartEntryName);
    }
    // Reached only when the branch above did not throw; if writing the entry fails, the legacy
    // entry is left in place.
    removeQuietly(kLegacyAutoStartEntryName);
}

}  // namespace tovask
