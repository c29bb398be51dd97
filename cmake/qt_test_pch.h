#pragma once
// The widget tests' precompiled header: the libraries' one plus GoogleTest and
// Qt Test (whose folder macros every test program shares, see VantrelHelpers).
#include "qt_pch.h"
#include <QtTest/qsignalspy.h>
#include <QtTest/qtest.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
