#pragma once

// Helpers shared by the status widget tests.

#include <QAccessible>
#include <QCoreApplication>
#include <functional>

#include "kit/core/motion_policy.h"
#include "tests/kit/accessibility/event_recorder.h"
#include "tests/support/test_env.h"

namespace statustest {

// Sets the motion mode for one test and puts Full back afterwards.
struct MotionScope {
    explicit MotionScope(fluent::MotionPolicy::Mode mode) { fluent::MotionPolicy::instance()->setMode(mode); }
    ~MotionScope() { fluent::MotionPolicy::instance()->setMode(fluent::MotionPolicy::Mode::Full); }
};

inline bool waitFor(const std::function<bool()>& condition) {
    return testsupport::waitUntil([&] {
        QCoreApplication::processEvents();
        return condition();
    });
}

inline int countOf(const fluent::testing::EventRecorder& recorder, QAccessible::Event type) {
    return int(recorder.ofType(type).size());
}

}  // namespace statustest
