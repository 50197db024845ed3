// The pictures of scripted runs: KORVEX_SNAPSHOT written at whatever ends the program
// (tests/programs/snapshot_ends.cpp ends in each way, with no key script) in the format its name
// asks for, and writeSnapshot called from another thread while the program draws.
#include <gtest/gtest.h>
#include <strings.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <tuple>

#include "../programs/snapshot_picture.h"
#include "bmp_pictures.h"
#include "child.h"
#include "imagefile_fixtures.h"
#include "program.h"
#include "snapshot.h"

using picture_test::Picture;

namespace {

constexpr std::uint32_t kRed = 0x800000, kGreen = 0x008000, kBlue = 0x000080;

// Checks that `path` holds, in the format its name gives, drawSnapshotPicture's picture: the
// whole 120 x 80 window in window pixels, its bar in `barColour`.
void expectThePicture(const std::string& path, std::uint32_t barColour) {
    const bool png = path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".png") == 0;
    std::string error;
    const std::optional<Picture> picture =
        png ? picture_test::readPng(path, &error) : picture_test::readBmp(path, &error);
    ASSERT_TRUE(picture) << path << ": " << error;
    ASSERT_EQ(picture->width, 120);
    ASSERT_EQ(picture->height, 80);
    EXPECT_EQ(picture->at(20, 20), barColour);
    EXPECT_EQ(picture->at(65, 35), kGreen);
    EXPECT_EQ(picture->at(79, 49), kGreen);
    for (auto [x, y] : {std::pair{0, 79}, {55, 20}, {80, 35}, {65, 50}, {119, 79}})
        EXPECT_EQ(picture->at(x, y), 0u) << x << ", " << y;
}

Ending runEnding(const std::string& ending, const std::string& snapshot) {
    Program program(SNAPSHOT_ENDS_PATH, {ending},
                    {"DISPLAY", "KORVEX_KEYS", "KORVEX_HEADLESS=1", "KORVEX_SNAPSHOT=" + snapshot});
    return program.end();
}

TEST(SnapshotEnds, EveryEndOfTheProgramLeavesItsPicture) {
    const struct {
        const char* ending;
        int status;
        std::uint32_t barColour;  // of the window current at the end
        const char* output;
    } cases[] = {
        {"return", 0, kRed, ""},
        {"exit", 3, kRed, ""},
        {"closegraph", 0, kRed, "after\n"},  // taken as the window closed, before the work after
        {"two-windows", 0, kRed, ""},        // the first window, made current again
    };
    for (const auto& c : cases) {
        for (const char* extension : {".bmp", ".png"}) {
            SCOPED_TRACE(std::string(c.ending) + extension);
            const image_test::TempDirectory folder;
            const std::string snapshot = folder / ("end" + std::string(extension));
            const Ending ending = runEnding(c.ending, snapshot);
            EXPECT_TRUE(ending.exited) << ending.errorOutput;
            EXPECT_EQ(ending.status, c.status) << ending.errorOutput;
            EXPECT_EQ(ending.output, c.output);
            EXPECT_FALSE(reportsAFault(ending.errorOutput)) << ending.errorOutput;
            expectThePicture(snapshot, c.barColour);
        }
    }
}

TEST(SnapshotEnds, AnUnwritablePictureIsReportedAndTheStatusKept) {
    const image_test::TempDirectory folder;
    const std::string missing = folder / "missing";
    const Ending ending = runEnding("exit", missing + "/end.png");
    EXPECT_TRUE(ending.exited) << ending.errorOutput;
    EXPECT_EQ(ending.status, 3);
    EXPECT_NE(ending.errorOutput.find("the picture " + missing + "/end.png could not be written"),
              std::string::npos)
        << ending.errorOutput;
    EXPECT_FALSE(reportsAFault(ending.errorOutput)) << ending.errorOutput;
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// The program is still drawing when the close box ends it: the picture is taken before the
// program's thread is held, as it may be held inside a drawing call.
TEST(SnapshotEnds, TheCloseBoxThatEndsTheProgramLeavesItsPicture) {
    const image_test::TempDirectory folder;
    const std::string snapshot = folder / "closed.PNG";
    const ChildResult child = runInChild([&] {
        setenv("KORVEX_SNAPSHOT", snapshot.c_str(), 1);
        initwindow(120, 80, "close box");
        drawSnapshotPicture(BLUE);
        platform::PostMessageA(BGI__GetWindowDataPtr()->window, platform::WM_CLOSE, 0, 0);
        for (;;) getpixel(0, 0);
    });
    EXPECT_TRUE(child.exited) << child.errorOutput;
    EXPECT_EQ(child.status, 0) << child.errorOutput;
    expectThePicture(snapshot, kBlue);
}

TEST(Snapshot, WrittenFromAnotherThreadWhileTheProgramDrawsLeavesTheProgramsStateAlone) {
    const image_test::TempDirectory folder;
    const std::string good = folder / "visible.png";
    const std::string bad = folder / "missing/visible.bmp";
    const int window = initwindow(120, 80, "snapshot thread");
    drawSnapshotPicture(RED);
    setactivepage(1);  // drawn into below; the window still shows page 0
    viewporttype before;
    getviewsettings(&before);
    WindowData& data = *BGI__GetWindowDataPtr();

    testing::internal::CaptureStderr();
    std::atomic<bool> done{false};
    bool goodWritten = true, badRefused = true;
    std::thread writer([&] {
        for (int round = 0; round < 5; ++round) {
            goodWritten = writeSnapshot(good.c_str(), data) && goodWritten;
            badRefused = !writeSnapshot(bad.c_str(), data) && badRefused;
        }
        done = true;
    });
    for (int i = 0; !done; ++i) {
        setfillstyle(SOLID_FILL, BLUE);
        bar(i % 40, 0, i % 40 + 20, 60);
    }
    writer.join();
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(goodWritten);
    EXPECT_TRUE(badRefused);
    EXPECT_NE(errors.find("the picture " + bad + " could not be written"), std::string::npos)
        << errors;
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(getcurrentwindow(), window);
    EXPECT_EQ(getactivepage(), 1);
    EXPECT_EQ(getvisualpage(), 0);
    viewporttype after;
    getviewsettings(&after);
    EXPECT_EQ(std::tie(after.left, after.top, after.right, after.bottom, after.clip),
              std::tie(before.left, before.top, before.right, before.bottom, before.clip));
    expectThePicture(good, kRed);
    closegraph(window);
}

}  // namespace
