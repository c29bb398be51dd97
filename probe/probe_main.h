#pragma once

#include <string>
#include <vector>

namespace tovask::vcam {

// The probe's whole run; returns the exit code (0, or 2 to 15). Prints nothing.
int probeMain(const std::vector<std::string>& args);

}  // namespace tovask::vcam
