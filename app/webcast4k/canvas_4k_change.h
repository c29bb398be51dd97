#pragma once

// The only two operations that change Webcast Mate's files. Both refuse while
// Webcast Mate or its media service runs and end with an inspection that must
// report the expected state.

#include <filesystem>
#include <functional>

#include "app/core/processes.h"

namespace tovask::webcast4k {

// Whether Webcast Mate or its media service runs (a process list that cannot
// be taken counts as running); tests may pass their own.
using RunningCheck = std::function<bool()>;

// Adds the 4K entry to every recognised preset list after backing the scripts
// up; every written script goes back to its copy when anything fails.
void enable4KCanvas(const std::filesystem::path& versionDirectory, const std::filesystem::path& backupRoot,
                    const RunningCheck& running = tovask::isWebcastMateRunning);
// Writes the backed-up scripts back; no rollback.
void restore4KCanvas(const std::filesystem::path& versionDirectory, const std::filesystem::path& backupRoot,
                     const RunningCheck& running = tovask::isWebcastMateRunning);

}  // namespace tovask::webcast4k
