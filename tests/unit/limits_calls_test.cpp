// Running out of memory, descriptors or threads in the calls that need them, on headless
// windows: each call fails alone with its documented answer and the program goes on.
#include "limit_cases.h"

namespace {

// 100000 points outgrow the platform's outline buffers; 2000000 the library's own copy of the
// caller's points, before the platform is reached. A headless window needs no descriptor, so
// initwindow meets the descriptor limit on a display only (tests/x11/limits_x11_test.cpp).
// getimage and putimage move the pixels straight between the buffer and the page and need no
// memory of their own: with memory short they still do their whole work.
const LimitCase kCases[] = {
    {"initwindow", "threads", "", "-1", "Resource temporarily unavailable"},
    {"initwindow", "memory", "", "-1", "Cannot allocate memory"},
    {"floodfill", "memory", "", "graphresult -7", ""},
    {"fillpoly", "memory", "100000", "graphresult -6", ""},
    {"fillpoly", "memory", "2000000", "graphresult -6", ""},
    {"drawpoly", "memory", "100000", "graphresult -6", ""},
    {"drawpoly", "memory", "2000000", "graphresult -6", ""},
    {"readimagefile", "memory", "", "nothing drawn", ""},
    {"writeimagefile", "memory", "", "graphresult -12", ""},
    {"getimage", "memory", "", "written", ""},
    {"putimage", "memory", "", "drawn", ""},
    {"outtextxy", "memory", "", "nothing drawn", ""},
    {"printimage", "descriptors", "", "0", ""},
};

class Limits : public testing::TestWithParam<LimitCase> {};

TEST_P(Limits, RunningOutFailsTheOneCallAndTheProgramGoesOn) {
    expectLimitedCall(GetParam(), {"KORVEX_HEADLESS=1"});
}

INSTANTIATE_TEST_SUITE_P(Headless, Limits, testing::ValuesIn(kCases), limitCaseName);

}  // namespace
