// The segment clock, step by step against its transition table.

#include "app/recording/recording_schedule.h"

#include <gtest/gtest.h>

using tovask::RecordingSchedule;
using State = RecordingSchedule::State;
using Action = RecordingSchedule::Action;

namespace {

// Table-driven checks of RecordingSchedule::step and remainingMs, the pure clock that moves a
// segmented recording through waiting, starting, recording, saving, gap, finished and failed. The
// helper builds a schedule already sitting in a chosen state with a 60 s segment, both timestamps
// at 1000 ms and one counted segment when a recording was seen. Each case then feeds one step with
// the current tick and the three observed flags (recorder active, stop asked, file closed) and
// checks the returned action, the new state and the segment count.
RecordingSchedule in(State state, bool stopping = false, bool seen = false) {
    RecordingSchedule s;
    s.state = state;
    s.segmentMs = 60000;
    s.changedAtMs = 1000;
    s.segmentStartMs = 1000;
    s.stopping = stopping;
    s.recordingSeen = seen;
    s.segments = seen ? 1 : 0;
    return s;
}

}  // namespace

// Each row states a schedule before the step, the inputs to step(now, recording, stop, closed) and
// the expected action, state and segment count afterwards.
TEST(RecordingSchedule, FollowsItsTransitionTable) {
    struct Case {
        const char* name;
        RecordingSchedule before;
        uint64_t now;
        bool recording, stop, closed;
        State after;
        Action action;
        int32_t segments;
    };
    // A waiting schedule told to follow the live push stays put even at a very late tick, because
    // no push is reported to it.
    RecordingSchedule waitingForLive = in(State::Waiting);
    waitingForLive.waitForLive = true;
    // Timings come from in(): changedAtMs is 1000, so a tick of 21000 is exactly 20000 ms in
    // Starting or Saving and fails, while 20999 is 1 ms short; the segment ends at 1000 + 60000 =
    // 61000; the gap ends at 1000 + 2000 = 3000.
    const Case cases[] = {
        {"waiting starts", in(State::Waiting), 5000, false, false, true, State::Starting, Action::StartRecording, 0},
        {"waiting for the live push", waitingForLive, 999999, false, false, true, State::Waiting, Action::None, 0},
        {"stop while waiting", in(State::Waiting), 5000, false, true, true, State::Finished, Action::None, 0},
        {"starting sees recording", in(State::Starting), 5000, true, false, true, State::Recording, Action::None, 1},
        {"starting sees recording with stop", in(State::Starting), 5000, true, true, true, State::Saving,
         Action::StopRecording, 1},
        {"starting 19999 ms", in(State::Starting), 20999, false, false, true, State::Starting, Action::None, 0},
        {"starting 20000 ms", in(State::Starting), 21000, false, false, true, State::Failed, Action::None, 0},
        {"starting 20000 ms with stop", in(State::Starting), 21000, false, true, true, State::Finished, Action::None,
         0},
        {"segment not over", in(State::Recording, false, true), 60999, true, false, true, State::Recording,
         Action::None, 1},
        {"segment over", in(State::Recording, false, true), 61000, true, false, true, State::Saving,
         Action::StopRecording, 1},
        {"stop while recording", in(State::Recording, false, true), 5000, true, true, true, State::Saving,
         Action::StopRecording, 1},
        {"recorder stopped, file closed", in(State::Recording, false, true), 5000, false, false, true, State::Finished,
         Action::None, 1},
        {"recorder stopped, file open", in(State::Recording, false, true), 5000, false, false, false, State::Saving,
         Action::None, 1},
        {"saved", in(State::Saving, false, true), 5000, false, false, true, State::Gap, Action::None, 1},
        {"saved with stop", in(State::Saving, false, true), 5000, false, true, true, State::Finished, Action::None, 1},
        {"saving 19999 ms", in(State::Saving, false, true), 20999, false, false, false, State::Saving, Action::None, 1},
        {"saving 20000 ms", in(State::Saving, false, true), 21000, false, false, false, State::Failed, Action::None, 1},
        {"still recording 20000 ms after the stop", in(State::Saving, false, true), 21000, true, false, true,
         State::Failed, Action::None, 1},
        {"gap 1999 ms", in(State::Gap), 2999, false, false, true, State::Gap, Action::None, 0},
        {"gap 2000 ms", in(State::Gap), 3000, false, false, true, State::Starting, Action::StartRecording, 0},
        {"recording during the gap", in(State::Gap), 1500, true, false, true, State::Failed, Action::None, 0},
        {"stop during the gap", in(State::Gap), 1500, false, true, true, State::Finished, Action::None, 0},
        {"stopping is sticky", in(State::Gap, true), 9000, false, false, true, State::Finished, Action::None, 0},
        {"finished stays", in(State::Finished), 9000, true, true, false, State::Finished, Action::None, 0},
        {"failed stays", in(State::Failed), 9000, true, false, true, State::Failed, Action::None, 0},
    };
    // Each case steps its own copy, so one row's changes never reach the next.
    for (const auto& c : cases) {
        RecordingSchedule s = c.before;
        // The case name is streamed into every failure message so a broken row can be found in the
        // table.
        EXPECT_EQ(s.step(c.now, c.recording, c.stop, c.closed), c.action) << c.name;
        EXPECT_EQ(s.state, c.after) << c.name;
        EXPECT_EQ(s.segments, c.segments) << c.name;
    }
}

// When the recorder stops without being asked, the schedule marks itself stopping, so the closed
// file ends the run instead of opening a gap.
TEST(RecordingSchedule, StoppingOnItsOwnStartsNoFurtherSegment) {
    RecordingSchedule s = in(State::Recording, false, true);
    // Recorder inactive but file still open: no action yet, only the stopping flag is raised.
    EXPECT_EQ(s.step(5000, false, false, false), Action::None);
    EXPECT_TRUE(s.stopping);
    // One second later the file is closed; with stopping set, Saving goes to Finished rather than
    // Gap.
    EXPECT_EQ(s.step(6000, false, false, true), Action::None);
    EXPECT_EQ(s.state, State::Finished);
}

// The time left runs from segmentStartMs + segmentMs down to zero and is zero outside Recording.
TEST(RecordingSchedule, RemainingTimeOfTheSegment) {
    RecordingSchedule s = in(State::Recording, false, true);
    // At the segment start the whole 60000 ms remain.
    EXPECT_EQ(s.remainingMs(1000), 60000u);
    EXPECT_EQ(s.remainingMs(60999), 1u);
    // At 61000 (1000 + 60000) nothing is left, matching the tick where step stops the segment.
    EXPECT_EQ(s.remainingMs(61000), 0u);
    s.state = State::Saving;
    // In Saving the remaining time reads zero, whatever the tick.
    EXPECT_EQ(s.remainingMs(2000), 0u);
}
