#pragma once

// Starting a program file the way the shell's "open" does.

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// Starts `file` with these arguments, its window shown, without waiting for
// it. True when it started. Windows: ShellExecuteW with the verb "open" and the
// parameter text joinArgumentsWhereNeeded(arguments), so switches reach the
// program as written (success is a result above 32). Linux:
// the file is run as a program (made executable for its owner first, as any
// ".exe" is on Windows) in a process of its own that this one never waits for.
bool shellOpen(const std::filesystem::path& file, const std::vector<std::string>& arguments);

}  // namespace platform
