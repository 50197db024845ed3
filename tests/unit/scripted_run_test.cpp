// Scripted runs of whole programs of each kind, headless: the script's clock, held keys and
// their repeats, the mouse, pictures on the way, and how each run ends (exit status and the
// last picture).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "scripted_runs.h"

namespace {

using picture_test::Picture;

constexpr std::uint32_t kGreen = 0x008000, kRed = 0x800000, kWhite = 0xFFFFFF, kYellow = 0xFFFF00;

int countIn(const Picture& picture, int row, std::uint32_t colour) {
    int count = 0;
    for (int x = 0; x < picture.width; ++x) count += picture.at(x, row) == colour;
    return count;
}

void expectEndedWell(const ScriptedRun& run) {
    EXPECT_TRUE(run.ending.exited) << run.ending.errorOutput;
    EXPECT_EQ(run.ending.status, 0) << run.ending.errorOutput;
    EXPECT_FALSE(reportsAFault(run.ending.errorOutput)) << run.ending.errorOutput;
    EXPECT_TRUE(run.snapshot);
}

// A `while (!kbhit())` animation draws frames until its key is due, or, with no key, until
// KORVEX_END_AFTER has passed: the old rule ended it at its first kbhit, before any frame.
TEST(ScriptedRun, AnAnimationDrawsUntilItsKeyOrTheEnd) {
    const struct {
        const char* name;
        std::string keys, endAfter, output;
        bool keyDrawn;
    } cases[] = {
        {"no key: ended by KORVEX_END_AFTER", "", "80", "", false},
        {"a key after a wait", "{wait 80}x", "0", "120\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScriptedRun run = runScripted(SCRIPTED_PROGRAM_PATH, {"animation"}, c.keys,
                                            {"KORVEX_END_AFTER=" + c.endAfter});
        expectEndedWell(run);
        EXPECT_EQ(run.ending.output, c.output);
        if (!run.snapshot) continue;
        EXPECT_GE(countIn(*run.snapshot, 5, kGreen), 5);  // frames, one column each
        EXPECT_EQ(run.snapshot->at(5, 25) == kRed, c.keyDrawn);
    }
}

// A GetAsyncKeyState game: the marker (from x = 80) moves one pixel a frame, a frame about 3 ms,
// while an arrow is held; each typed space is one press.
TEST(ScriptedRun, AGameLoopSeesHeldAndTypedKeys) {
    const struct {
        const char* keys;
        int lowest, highest;  // where the marker may end
        int presses;
    } cases[] = {
        {"{hold Right 100}", 83, 125, 0},
        {"{down Left}{wait 100}{up Left}", 35, 77, 0},
        {"{wait 20} {wait 30} {wait 30} ", 80, 80, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const ScriptedRun run =
            runScripted(SCRIPTED_PROGRAM_PATH, {"game"}, c.keys, {"KORVEX_END_AFTER=40"});
        expectEndedWell(run);
        if (!run.snapshot) continue;
        int marker = 0;
        while (marker < run.snapshot->width && run.snapshot->at(marker, 21) != kWhite) ++marker;
        EXPECT_GE(marker, c.lowest);
        EXPECT_LE(marker, c.highest);
        EXPECT_EQ(countIn(*run.snapshot, 40, kYellow), 2 * c.presses);
    }
}

// A held key repeats into getch: the press, then repeats 500 ms after it and every 33 ms; the
// count allows for one repeat more or less at the edges.
TEST(ScriptedRun, AHeldKeyRepeatsIntoGetch) {
    const struct {
        const char* keys;
        std::string code;
        int presses;  // the press and its repeats
    } cases[] = {
        {"{hold Left 600}", "0\n75\n", 5},        // repeats at 500, 533, 566, 599
        {"{down a}{wait 540}{up a}", "97\n", 3},  // repeats at 500, 533
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const ScriptedRun run = runScripted(HEADLESS_KEYS_PATH, {"getch"}, c.keys);
        expectEndedWell(run);
        const std::string& output = run.ending.output;
        int presses = 0;
        for (std::size_t at = 0; (at = output.find(c.code, at)) != std::string::npos;
             at += c.code.size())
            ++presses;
        EXPECT_EQ(output.size(), presses * c.code.size()) << output;
        EXPECT_GE(presses, c.presses - 1) << output;
        EXPECT_LE(presses, c.presses + 1) << output;
    }
}

// Clicks, a right click, a double click (press, release, double-click, release) and the wheel
// at the pointer reach the mouse queues, and the handler of left presses dots them.
TEST(ScriptedRun, TheMouseReachesQueuesAndHandlers) {
    const ScriptedRun run = runScripted(
        SCRIPTED_PROGRAM_PATH, {"mouse"},
        "{wait 50}{click 10 20}{wait 30}{click right 30 40}{wait 30}{dblclick 50 60}{wait 30}"
        "{wheel up}{wait 30}{wheel down}",
        {"KORVEX_END_AFTER=60"});
    expectEndedWell(run);
    const std::vector<std::string> expected = {
        "double 50 60",  "left-down 10 20",  "left-down 50 60", "left-up 10 20", "left-up 50 60",
        "left-up 50 60", "right-down 30 40", "wheel 50 60",     "wheel 50 60"};
    EXPECT_EQ(sortedLines(run.ending.output), expected) << run.ending.output;
    if (!run.snapshot) return;
    EXPECT_EQ(run.snapshot->at(10, 20), kYellow);
    EXPECT_EQ(run.snapshot->at(50, 60), kYellow);
    EXPECT_EQ(run.snapshot->at(30, 40), 0u);
}

// With KORVEX_END_AFTER at 0 the run ends at the first look after the script's last event, but
// not before the window has handled that event: a program looking for the click without pause
// gets it and answers it before the end picture.
TEST(ScriptedRun, TheLastEventReachesTheProgramBeforeTheEnd) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        const ScriptedRun run = runScripted(SCRIPTED_PROGRAM_PATH, {"click"}, "{click 10 20}");
        expectEndedWell(run);
        ASSERT_TRUE(run.snapshot);
        EXPECT_EQ(run.snapshot->at(10, 20), kYellow) << "attempt " << attempt;
    }
}

// A program that never looks for input is ended by the script's own thread once
// KORVEX_END_AFTER has passed, after the click its handler drew.
TEST(ScriptedRun, AProgramThatNeverLooksEndsAfterTheScript) {
    const ScriptedRun run = runScripted(SCRIPTED_PROGRAM_PATH, {"handler"},
                                        "{wait 50}{click 10 20}", {"KORVEX_END_AFTER=50"});
    expectEndedWell(run);
    ASSERT_TRUE(run.snapshot);
    EXPECT_EQ(run.snapshot->at(10, 20), kYellow);
}

// {snapshot FILE} takes the picture at its point in the script: here after some frames of the
// animation and before its key, which the end picture shows answered.
TEST(ScriptedRun, ASnapshotInTheScriptTakesThePictureThere) {
    char folder[] = "/tmp/korvex-midway-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string midway = std::string(folder) + "/midway.bmp";
    const ScriptedRun run = runScripted(SCRIPTED_PROGRAM_PATH, {"animation"},
                                        "{wait 60}{snapshot " + midway + "}{wait 20}x");
    expectEndedWell(run);
    const auto picture = picture_test::readBmp(midway, nullptr);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 160);
    EXPECT_GE(countIn(*picture, 5, kGreen), 5);
    EXPECT_NE(picture->at(5, 25), kRed);
    if (run.snapshot) {
        EXPECT_EQ(run.snapshot->at(5, 25), kRed);
        EXPECT_GT(countIn(*run.snapshot, 5, kGreen), countIn(*picture, 5, kGreen));
    }
    std::filesystem::remove_all(folder);
}

// Varn played to a win by X down the first column: the banner is written in X's red.
TEST(ScriptedRun, VarnIsPlayedToAWin) {
    const ScriptedRun run = runScripted(
        SCRIPTED_VARN_PATH, {},
        "x {Right} {Down} {Right}{Down} {Down}{Down} {Right}{Down}{Down} {Down}{Down}{Down} ");
    expectEndedWell(run);
    if (!run.snapshot) return;
    int red = 0;
    for (int y = 200; y < 260; ++y)
        for (int x = 220; x < 420; ++x) red += run.snapshot->at(x, y) == kRed;
    EXPECT_GT(red, 100);
}

}  // namespace
