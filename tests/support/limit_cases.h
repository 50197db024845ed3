// Calls made by a program of their own (tests/programs/limit_calls.cpp) with memory,
// descriptors or threads limited, and what each must answer: running out fails that one call,
// no exception or crash ends the program, and it draws on and exits normally afterwards.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

struct LimitCase {
    const char* call;
    const char* limit;    // memory, descriptors or threads (threads limit the address space)
    const char* points;   // fillpoly's and drawpoly's point count, else empty
    const char* answer;   // what the call answered, as the program prints it
    const char* message;  // what standard error must hold (the error box), else empty
};

// How gtest names a case in its messages: "floodfill under memory".
void PrintTo(const LimitCase& c, std::ostream* out);

// Runs the program for the case with `environment` ("NAME=value" set, "NAME" removed), calls
// `whileRunning` (which answers any error box a display shows) and checks the program's answer,
// that the limit held, that it drew afterwards and that it ended by itself within 20 seconds.
// Skips every case under a sanitizer, saying why.
void expectLimitedCall(
    const LimitCase& c, const std::vector<std::string>& environment,
    const std::function<void()>& whileRunning = [] {});

// The gtest name of a case: call_limit, and the point count when there is one.
std::string limitCaseName(const testing::TestParamInfo<LimitCase>& info);
