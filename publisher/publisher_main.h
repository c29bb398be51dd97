#pragma once

#include <string>
#include <vector>

namespace tovask::vcam {

// The publisher's whole run; `args` are the UTF-8 arguments, the program first.
// Returns the exit code (0, 1, 2 or 4).
int publisherMain(const std::vector<std::string>& args);

}  // namespace tovask::vcam
