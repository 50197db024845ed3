// Scripted runs on a real X server: the same script drives the same program to the same last
// picture and output as it does headless, the input going through the X11 window's own queue.
#include <gtest/gtest.h>

#include <algorithm>

#include "scripted_runs.h"

namespace {

TEST(ScriptedRunX11, TheSameScriptGivesTheSamePictureAsHeadless) {
    const struct {
        const char* name;
        std::string path;
        std::vector<std::string> arguments;
        std::string keys, endAfter;
        std::vector<std::string> lines;  // sorted: the mouse program's come kind by kind
    } cases[] = {
        {"Varn played to a win",
         SCRIPTED_VARN_PATH,
         {},
         "x {Right} {Down} {Right}{Down} {Down}{Down} {Right}{Down}{Down} {Down}{Down}{Down} ",
         "0",
         {}},
        {"clicks and a handler",
         SCRIPTED_PROGRAM_PATH,
         {"mouse"},
         "{wait 50}{click 10 20}{wait 30}{dblclick 50 60}{wait 30}{click right 30 40}",
         "100",
         {"double 50 60", "left-down 10 20", "left-down 50 60", "left-up 10 20", "left-up 50 60",
          "left-up 50 60", "right-down 30 40"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> environment = {"KORVEX_END_AFTER=" + c.endAfter};
        const ScriptedRun headless = runScripted(c.path, c.arguments, c.keys, environment);
        const ScriptedRun onX11 =
            runScripted(c.path, c.arguments, c.keys, environment, /*headless=*/false);
        for (const ScriptedRun* run : {&headless, &onX11}) {
            EXPECT_TRUE(run->ending.exited) << run->ending.errorOutput;
            EXPECT_EQ(run->ending.status, 0) << run->ending.errorOutput;
            EXPECT_FALSE(reportsAFault(run->ending.errorOutput)) << run->ending.errorOutput;
            EXPECT_EQ(sortedLines(run->ending.output), c.lines) << run->ending.output;
        }
        ASSERT_TRUE(headless.snapshot);
        ASSERT_TRUE(onX11.snapshot);
        ASSERT_EQ(onX11.snapshot->pixels.size(), headless.snapshot->pixels.size());
        const auto differing =
            std::mismatch(onX11.snapshot->pixels.begin(), onX11.snapshot->pixels.end(),
                          headless.snapshot->pixels.begin());
        EXPECT_TRUE(differing.first == onX11.snapshot->pixels.end())
            << "first difference at pixel " << differing.first - onX11.snapshot->pixels.begin();
    }
}

}  // namespace
