#pragma once
// The widget tests' precompiled header: the libraries' one plus GoogleTest. Qt
// Test's headers stay out: they test QT_TESTCASE_BUILDDIR, which differs per
// test folder, and a header built without it is refused where it is defined.
#include "qt_pch.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>
