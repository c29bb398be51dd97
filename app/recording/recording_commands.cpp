/*
 * Builds the recording control hooks: segmented recording, and recovery that converts the wide
 * journal folder to a path and returns recoverUnfinishedNaming's warning as wide text.
 */
#include "app/recording/recording_commands.h"

#include "app/core/text.h"
#include "app/recording/naming_recovery.h"
#include "app/recording/recording_supervisor.h"
#include "platform/strings.h"

namespace tovask {

ControlCommandHooks recordingControlHooks() {
    ControlCommandHooks hooks;
    hooks.runSegmentedRecording = runSegmentedRecording;
    hooks.recoverUnfinishedNaming = [](const std::wstring& journalRoot) {
        return utf8ToWide(materials::recoverUnfinishedNaming(platform::pathFromUtf8(wideToUtf8(journalRoot))));
    };
    return hooks;
}

}  // namespace tovask
