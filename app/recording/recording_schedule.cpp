/*
 * Advances the segment state machine one turn. Waiting, or a Gap after its pause, asks for a
 * start. Starting waits for recording to be seen, Recording asks for a stop once segmentMs has
 * passed, and Saving waits for the file to close. A stop request is remembered in stopping and
 * leads to Finished once any running segment is saved.
 */
#include "app/recording/recording_schedule.h"

namespace tovask {

using State = RecordingSchedule::State;
using Action = RecordingSchedule::Action;

Action RecordingSchedule::step(uint64_t nowMs, bool recording, bool stop, bool closed) {
    if (state == State::Finished || state == State::Failed) return Action::None;
    // stop is forced true so the switch below treats a remembered stop like a fresh one.
    if (stopping || stop) {
        stopping = true;
        stop = true;
        if (state != State::Saving) {
            // A segment still recording is asked to stop; one seen but not closed waits in Saving.
            // With nothing to save the run finishes, except in Starting, where confirmation is
            // still awaited.
            if (recordingSeen && recording) {
                state = State::Saving;
                changedAtMs = nowMs;
                return Action::StopRecording;
            }
            if (recordingSeen && !closed) {
                state = State::Saving;
                changedAtMs = nowMs;
            } else if (state != State::Starting) {
                state = State::Finished;
                return Action::None;
            }
        }
    }
    switch (state) {
        case State::Waiting:
            if (!waitForLive) {
                state = State::Starting;
                changedAtMs = nowMs;
                return Action::StartRecording;
            }
            break;
        case State::Starting:
            if (recording) {
                ++segments;
                recordingSeen = true;
                segmentStartMs = nowMs;
                if (stop) {
                    state = State::Saving;
                    changedAtMs = nowMs;
                    return Action::StopRecording;
                }
                state = State::Recording;
            } else if (nowMs - changedAtMs >= kConfirmMs) {
                state = stop ? State::Finished : State::Failed;
            }
            break;
        case State::Recording:
            // Recording that ended without a stop request still sets stopping, so no further
            // segment is started.
            if (!recording) {
                stopping = true;
                if (closed) {
                    recordingSeen = false;
                    state = State::Finished;
                } else {
                    state = State::Saving;
                    changedAtMs = nowMs;
                }
            } else if (nowMs - segmentStartMs >= segmentMs) {
                state = State::Saving;
                changedAtMs = nowMs;
                return Action::StopRecording;
            }
            break;
        case State::Saving:
            // The save is confirmed only when recording has ended and the file is closed; past
            // kConfirmMs without that, the run fails.
            if (recording || !closed) {
                if (nowMs - changedAtMs >= kConfirmMs) state = State::Failed;
            } else {
                recordingSeen = false;
                state = stop ? State::Finished : State::Gap;
                changedAtMs = nowMs;
            }
            break;
        case State::Gap:
            // Recording seen during the pause was not started by this schedule, so the run fails.
            if (recording) {
                state = State::Failed;
            } else if (nowMs - changedAtMs >= kGapMs) {
                state = State::Starting;
                changedAtMs = nowMs;
                return Action::StartRecording;
            }
            break;
        case State::Finished:
        case State::Failed:
            break;
    }
    return Action::None;
}

uint64_t RecordingSchedule::remainingMs(uint64_t nowMs) const {
    // Returns 0 once the segment is due, so the subtraction below cannot wrap.
    if (state != State::Recording || nowMs - segmentStartMs >= segmentMs) return 0;
    return segmentStartMs + segmentMs - nowMs;
}

std::string_view recordingStateWord(State state) {
    switch (state) {
        case State::Waiting:
            return "waiting";
        case State::Starting:
            return "starting";
        case State::Recording:
            return "recording";
        case State::Saving:
            return "saving";
        case State::Gap:
            return "gap";
        case State::Finished:
            return "finished";
        case State::Failed:
            return "failed";
    }
    // Reached only for values outside the enum's named states.
    return "failed";
}

std::string_view recordingStateDetail(State state) {
    switch (state) {
        case State::Waiting:
            return "等待直播开始；主直播输出连接后自动录制并分段";
        case State::Starting:
            return "正在等待 Webcast Mate 确认开始录制";
        case State::Recording:
            return "分段录制运行中";
        case State::Saving:
            return "正在结束当前段并等待文件保存";
        case State::Gap:
            return "上一段已保存，正在准备下一段";
        case State::Finished:
            return "分段录制已结束，已保存的文件会保留";
        case State::Failed:
            return "";
    }
    return "";
}

}  // namespace tovask
