// KORVEX_RECORD: a small animation (tests/programs/record_animation.cpp) runs headless and
// records itself; the GIF is read back with giflib, its frames laid one on another as a viewer
// shows them, and compared with the run: its length, the frame rate cap, its last picture.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "platform/user/gif_writer.h"
#include "program.h"
#include "recordings.h"

namespace {

using picture_test::Picture;
using picture_test::readBitmap;
using picture_test::readRecording;
using picture_test::Recording;

class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvex-recording-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    struct Run {
        Ending ending;
        long ranMs = -1;    // what the program measured from its first frame to its end
        long livedMs = -1;  // from its "ready" line until it had ended, as seen from here
    };
    // Runs the animation recording to `gif`; its last picture goes to picture().
    Run animate(int frames, int pauseMs, const std::string& end, const std::string& gif,
                std::vector<std::string> environment = {}) {
        environment.insert(environment.end(), {"DISPLAY", "KORVEX_HEADLESS=1",
                                               "KORVEX_KEYS=", "KORVEX_RECORD=" + gif});
        Program program(RECORD_ANIMATION_PATH,
                        {std::to_string(frames), std::to_string(pauseMs), end, picture()},
                        environment);
        EXPECT_TRUE(program.ready());
        const auto readySeen = std::chrono::steady_clock::now();
        std::string before;
        EXPECT_TRUE(program.waitFor("ran ", &before));
        Run run;
        run.ending = program.end();
        run.livedMs = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - readySeen)
                               .count());
        run.ranMs = std::atol(run.ending.output.c_str());
        return run;
    }
    std::string file(const char* name) const { return folder_ + "/" + name; }
    std::string picture() const { return file("last.bmp"); }

private:
    std::string folder_;
};

TEST_F(RecordingTest, FramesLastAsLongAsTheyWereShownAtMostAsOftenAsTheCapAllows) {
    const struct {
        const char* fps;  // KORVEX_RECORD_FPS, empty for the default
        int cap;          // frames a second
    } cases[] = {{"", 25}, {"10", 10}, {"50", 50}};
    constexpr int kFrames = 24;
    constexpr int kPauseMs = 25;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("KORVEX_RECORD_FPS=") + c.fps);
        const std::string gif = file("run.gif");
        const Run run =
            animate(kFrames, kPauseMs, "return", gif, {std::string("KORVEX_RECORD_FPS=") + c.fps});
        ASSERT_TRUE(run.ending.exited);
        EXPECT_EQ(run.ending.status, 0) << run.ending.errorOutput;
        EXPECT_EQ(run.ending.errorOutput, "");
        const std::optional<Recording> recording = readRecording(gif);
        ASSERT_TRUE(recording);
        ASSERT_GT(run.ranMs, kFrames * kPauseMs - 1);

        // The recording lasts from the first frame until the program has ended: at least the
        // time the program measured, at most the time it lived after its window was made (its
        // start and its ending take long on a busy machine).
        const int lengthHundredths =
            std::accumulate(recording->delays.begin(), recording->delays.end(), 0);
        EXPECT_GE(lengthHundredths * 10, run.ranMs - run.ranMs / 10);
        EXPECT_LE(lengthHundredths * 10, run.livedMs + run.ranMs / 10);

        // Frames start at least one cap interval apart, but for the last picture, taken however
        // soon the program ends after the frame before; the last frame lasts until the end.
        const int frames = int(recording->delays.size());
        const double allowed = run.ranMs / 1000.0 * c.cap;
        EXPECT_LE(frames, allowed + 2);
        EXPECT_GE(frames, std::min<double>(kFrames, allowed) / 2);
        for (int i = 0; i + 2 < frames; ++i) EXPECT_GE(recording->delays[i], 100 / c.cap) << i;

        const Picture last = readBitmap(picture());
        ASSERT_EQ(last.width, 160);
        EXPECT_TRUE(recording->last.pixels == last.pixels);
        std::filesystem::remove(gif);
    }
}

TEST_F(RecordingTest, TheFileIsCompleteHoweverTheProgramEnds) {
    const struct {
        const char* end;
        bool endsWithTheProgram;  // else with its window, before the program ends
    } cases[] = {{"return", true}, {"exit", true}, {"getch", true}, {"closegraph", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        const std::string gif = file("end.gif");
        const Run run = animate(4, 10, c.end, gif);
        ASSERT_TRUE(run.ending.exited);
        EXPECT_EQ(run.ending.status, 0) << run.ending.errorOutput;
        const std::optional<Recording> recording = readRecording(gif);
        ASSERT_TRUE(recording);
        EXPECT_TRUE(recording->last.pixels == readBitmap(picture()).pixels);
        // The closegraph program lives on 200 ms after its window.
        const int lengthMs =
            10 * std::accumulate(recording->delays.begin(), recording->delays.end(), 0);
        if (!c.endsWithTheProgram) {
            EXPECT_LT(lengthMs, run.ranMs + 150);
        }
        std::filesystem::remove(gif);
    }
}

TEST_F(RecordingTest, AFileThatCannotBeMadeIsOneLineAndTheProgramRunsOn) {
    const std::string gif = file("no/such/folder/run.gif");
    const Run run = animate(3, 10, "return", gif);
    EXPECT_TRUE(run.ending.exited);
    EXPECT_EQ(run.ending.status, 0);
    EXPECT_GE(run.ranMs, 30);
    const std::string& message = run.ending.errorOutput;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_NE(message.find(gif), std::string::npos) << message;
    EXPECT_EQ(readBitmap(picture()).width, 160);
    EXPECT_FALSE(std::filesystem::exists(gif));
}

TEST(GifFrames, ColoursAreExactUpTo255AndRoundedToACubeBeyond) {
    constexpr int kWidth = 32, kHeight = 16;
    for (const std::uint32_t colours : {255u, 256u}) {
        SCOPED_TRACE(colours);
        std::vector<std::uint32_t> frame(kWidth * kHeight);
        for (std::uint32_t i = 0; i < frame.size(); ++i)
            frame[i] = (i % colours) * 0x010307 & 0xFFFFFF;  // distinct: 7 is odd
        const auto indexed =
            platform::GifWriter::indexChanges(frame.data(), nullptr, kWidth, kHeight);
        ASSERT_EQ(indexed.pixels.size(), frame.size());
        EXPECT_EQ(indexed.colours.size(), colours <= 255 ? colours : 216u);
        for (std::size_t i = 0; i < frame.size(); ++i) {
            ASSERT_GT(indexed.pixels[i], 0);
            const std::uint32_t shown = indexed.colours.at(indexed.pixels[i] - 1u);
            if (colours <= 255) {
                ASSERT_EQ(shown, frame[i]) << i;
                continue;
            }
            for (const int shift : {0, 8, 16})
                ASSERT_LE(std::abs(int(shown >> shift & 0xFF) - int(frame[i] >> shift & 0xFF)), 26)
                    << i;
        }
    }
}

TEST(GifFrames, OnlyTheChangedBoxIsKeptWithItsUnchangedPixelsTransparent) {
    constexpr int kWidth = 12, kHeight = 9;
    const std::vector<std::uint32_t> previous(kWidth * kHeight, 0x102030);
    std::vector<std::uint32_t> frame = previous;
    frame[2 * kWidth + 3] = 0xFF0000;
    frame[5 * kWidth + 7] = 0x00FF00;
    const auto indexed =
        platform::GifWriter::indexChanges(frame.data(), previous.data(), kWidth, kHeight);
    EXPECT_EQ(indexed.box.left, 3);
    EXPECT_EQ(indexed.box.top, 2);
    EXPECT_EQ(indexed.box.right, 8);
    EXPECT_EQ(indexed.box.bottom, 6);
    ASSERT_EQ(indexed.pixels.size(), 5u * 4u);
    for (std::size_t i = 0; i < indexed.pixels.size(); ++i) {
        const bool changed = i == 0 || i == 3 * 5 + 4;
        EXPECT_EQ(indexed.pixels[i] != 0, changed) << i;
    }
    EXPECT_EQ(platform::GifWriter::indexChanges(previous.data(), previous.data(), kWidth, kHeight)
                  .pixels.size(),
              0u);
}

}  // namespace
