// KORVEX_RECORD on X11: the recording tests' animation (tests/programs/record_animation.cpp) runs
// on the private X server, its pages shown by the server, and records what its window showed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <numeric>
#include <optional>
#include <string>

#include "program.h"
#include "recordings.h"

namespace {

TEST(RecordingX11, TheRecordingEndsOnThePictureTheWindowShowedForAsLongAsTheRun) {
    char folder[] = "/tmp/korvex-recording-x11-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string gif = std::string(folder) + "/run.gif";
    const std::string bitmap = std::string(folder) + "/last.bmp";
    Program program(RECORD_ANIMATION_PATH, {"16", "25", "return", bitmap},
                    {"KORVEX_HEADLESS", "KORVEX_RECORD_FPS", "KORVEX_RECORD=" + gif});
    ASSERT_TRUE(program.ready());
    const auto readySeen = std::chrono::steady_clock::now();
    ASSERT_TRUE(program.waitFor("ran "));
    const Ending ending = program.end();
    const long livedMs = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - readySeen)
                                  .count());
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.status, 0) << ending.errorOutput;
    const long ranMs = std::atol(ending.output.c_str());

    const std::optional<picture_test::Recording> recording = picture_test::readRecording(gif);
    ASSERT_TRUE(recording);
    EXPECT_GE(recording->delays.size(), 4u);
    const int lengthMs =
        10 * std::accumulate(recording->delays.begin(), recording->delays.end(), 0);
    // From the first frame until the program has ended: at least what the program measured, at
    // most how long it lived after making its window (its ending is slow on a busy machine).
    EXPECT_GE(lengthMs, ranMs - ranMs / 10);
    EXPECT_LE(lengthMs, livedMs + ranMs / 10);
    const picture_test::Picture last = picture_test::readBitmap(bitmap);
    ASSERT_EQ(last.width, 160);
    EXPECT_TRUE(recording->last.pixels == last.pixels);
    std::filesystem::remove_all(folder);
}

}  // namespace
