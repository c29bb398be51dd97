#pragma once
// The widget tests' precompiled header: the libraries' one plus GoogleTest and Qt Test.
#include "qt_pch.h"
#include <QtTest/qsignalspy.h>
#include <QtTest/qtest.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
