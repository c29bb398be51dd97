#pragma once

// `vantrel --control <command>`: runs one control command, writes its outcome
// to the file named by "--result" ({"ok": true, "data"} or {"ok": false,
// "error"}) and returns the exit code: 0 success, 1 failure, 2 when the result
// document could not be written. "supervise" and "recording-supervise" write
// no document on success and return their own codes.

#include <functional>
#include <string>

#include "app/output/control_options.h"

namespace tovask {

inline constexpr std::string_view kSegmentedRecordingMutexName = "Local\\Tovask.Vantrel.SegmentedRecording";

// The recording side sits above this library; it hands its commands in here.
// An empty hook fails its command with "<command> is not available in this build".
struct ControlCommandHooks {
    // `--control recording-supervise`: the whole argument list; returns the exit code.
    std::function<int(const ControlArguments&)> runSegmentedRecording;
    // `--control recording-naming-recover`: the journal folder; returns the warning (may be empty).
    std::function<std::wstring(const std::wstring& journalRoot)> recoverUnfinishedNaming;
};

int dispatchControlCommand(const ControlArguments& arguments, const ControlCommandHooks& hooks = {});

}  // namespace tovask
