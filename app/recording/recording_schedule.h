#pragma once

// The segment clock of the recording supervisor. Once per turn it is told the
// system tick and what was seen (recording active, stop asked, last file
// closed) and answers whether to start or stop the recorder; it carries the
// run's state and counts the segments. Pure logic, no input or output.

#include <cstdint>
#include <string_view>

namespace tovask {

struct RecordingSchedule {
    enum class State : int32_t { Waiting = 0, Starting, Recording, Saving, Gap, Finished, Failed };
    enum class Action : int32_t { None = 0, StartRecording, StopRecording };

    static constexpr uint64_t kConfirmMs = 20000;  // a start or a save must be confirmed within this
    static constexpr uint64_t kGapMs = 2000;       // pause between a saved segment and the next start

    State state = State::Waiting;
    uint64_t segmentMs = 0;
    uint64_t changedAtMs = 0;     // last start or stop request, or last confirmed save
    uint64_t segmentStartMs = 0;  // when the current segment was first seen recording
    bool waitForLive = false;
    bool recordingSeen = false;  // a segment was seen recording and its file is not confirmed closed
    bool stopping = false;       // sticky once set
    int32_t segments = 0;

    Action step(uint64_t nowMs, bool recording, bool stop, bool closed);
    // Milliseconds left of the current segment; 0 outside Recording.
    uint64_t remainingMs(uint64_t nowMs) const;
};

// "waiting", "starting", "recording", "saving", "gap", "finished", "failed".
std::string_view recordingStateWord(RecordingSchedule::State state);
// The status detail of a state; empty for Failed, whose text is the failure's.
std::string_view recordingStateDetail(RecordingSchedule::State state);

}  // namespace tovask
