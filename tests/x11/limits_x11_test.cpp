// Opening a window on the display with descriptors, threads or memory limited: initwindow
// fails with -1 and the system's own words in an error box, and once the box is answered the
// program goes on to open a window without the limit.
// clang-format off
#include <gtest/gtest.h>  // before Xlib, whose None macro breaks it
// clang-format on

#include <X11/keysym.h>

#include "limit_cases.h"
#include "x11probe.h"

namespace {

const LimitCase kCases[] = {
    {"initwindow", "descriptors", "", "-1", "Too many open files"},
    {"initwindow", "threads", "", "-1", "Resource temporarily unavailable"},
    {"initwindow", "memory", "", "-1", "Cannot allocate memory"},
};

class Limits : public testing::TestWithParam<LimitCase> {};

TEST_P(Limits, RunningOutFailsTheOneCallAndTheProgramGoesOn) {
    // Without descriptors no connection to the display is made, and the error is told on
    // standard error alone: no box appears and the wait for one ends empty.
    expectLimitedCall(GetParam(), {"KORVEX_HEADLESS"}, [] {
        X11Probe probe;
        if (const unsigned long box = probe.findWindow("Error", 5000)) {
            probe.waitForFocus(box);
            probe.tap(XK_Return);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(OnTheDisplay, Limits, testing::ValuesIn(kCases), limitCaseName);

}  // namespace
