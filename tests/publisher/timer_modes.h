#pragma once

// The waitable timers a publisher can be given, each by its value of the test
// switch VANTREL_TEST_TIMER: the system's own (high resolution where offered),
// an ordinary one, none.

namespace pubtest {

struct TimerMode {
    const char* name;
    const char* value;  // of VANTREL_TEST_TIMER; null: unset
    bool timer;         // a timer is made
};

inline constexpr TimerMode kTimerModes[] = {
    {"high resolution", nullptr, true},
    {"no-high-resolution", "no-high-resolution", true},
    {"none", "none", false},
};

}  // namespace pubtest
