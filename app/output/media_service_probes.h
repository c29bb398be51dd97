#pragma once

// Diagnostic reads of Webcast Mate's media service, run by hand through
// `--control probe` and `--control recording-probe`. They change nothing.

#include <nlohmann/json.hpp>

namespace tovask {

// The video parameters of input 0.
nlohmann::json runVideoParameterProbe();
// Everything the recording feature depends on, as one document.
nlohmann::json runRecordingProbe();

}  // namespace tovask
