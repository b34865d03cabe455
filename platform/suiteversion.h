#pragma once

// The suite's version, shared by every program of the suite.

#define HALV_SUITE_VERSION "2.11.5.0"
inline constexpr const char* kHalvSuiteVersion = HALV_SUITE_VERSION;
