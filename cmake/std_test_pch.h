#pragma once
// The Qt-free tests' precompiled header: the libraries' one plus GoogleTest.
#include "std_pch.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>
