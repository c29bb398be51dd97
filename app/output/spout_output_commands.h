#pragma once

// The one-shot commands `--control start` and `--control stop`: they drive
// Webcast Mate's Spout output stream directly. A sized start changes the
// companion's video parameters first and saves the ones in force in a backup
// file, which the stop (or the failed start itself) puts back.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>

#include "app/output/control_options.h"
#include "app/output/media_sdk_pipe.h"

namespace tovask {

// Options "--spout-name", "--input-track", "--fps" (1..60), "--width",
// "--height", "--video-fps", "--backup". Returns {"request", "result", "parameterChange"}.
nlohmann::json runNativeSpoutStart(const ControlArguments& arguments);
// Options "--spout-name", "--backup". Returns {"request", "result", "parameterRestore"}.
nlohmann::json runNativeSpoutStop(const ControlArguments& arguments);

// Applies the backup {"ioIndex", "video"}; returns {"backup", "result", "restored"}.
nlohmann::json restoreVideoParameters(MediaSdkConnection& connection, const std::filesystem::path& backupPath);
// Throws "MediaSDK did not <verb> <width>x<height>" when the output size differs.
void verifyOutputSize(MediaSdkConnection& connection, int32_t ioIndex, int64_t width, int64_t height,
                      std::string_view verb);

}  // namespace tovask
