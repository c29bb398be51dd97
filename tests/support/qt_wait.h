#pragma once

// Waits for a condition while the event loop runs, failing the GoogleTest test
// on timeout. QTest's own QTRY_* macros report to Qt Test's runner and, under
// GoogleTest, merely return from the test function: a timed-out wait passed.

#include <gtest/gtest.h>

#include <QTest>

#include "tests/support/qt_print.h"

#define ASSERT_EVENTUALLY(condition, timeoutMs) \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, timeoutMs)) << "waited for: " #condition

#define EXPECT_EVENTUALLY(condition, timeoutMs) \
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, timeoutMs)) << "waited for: " #condition

#define ASSERT_EVENTUALLY_EQ(actual, expected, timeoutMs)                                    \
    do {                                                                                     \
        if (!QTest::qWaitFor([&] { return (actual) == (expected); }, timeoutMs)) {           \
            ASSERT_EQ(actual, expected) << "still different after " << (timeoutMs) << " ms"; \
        }                                                                                    \
    } while (false)
