#pragma once

// The elevated "--webcast-4k-config enable|restore" mode: resolves the
// version folder, runs the change, takes a final inspection and reports
// through the "--result" JSON file and the exit code (0 success, 1 failure,
// 2 the result file could not be written). A result path through a link or
// with something other than a file in its place is refused before anything
// changes.

#include <string>
#include <vector>

#include "app/webcast4k/canvas_4k_change.h"

namespace tovask::webcast4k {

// `arguments` is the process's whole argument list.
int runWebcast4KConfig(const std::vector<std::wstring>& arguments);
// The same with the Webcast Mate check supplied, for tests that run in-process.
int runWebcast4KConfig(const std::vector<std::wstring>& arguments, const RunningCheck& running);

}  // namespace tovask::webcast4k
