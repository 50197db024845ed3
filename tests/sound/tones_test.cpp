// Beep and the PC speaker's sound and nosound through the private sound server, measured in what
// its null sink records: a Beep is a tone of its frequency for its length and returns once it
// has played; frequencies outside 37..32767 Hz are refused at once; sound plays until nosound,
// changes pitch when called again, and neither call waits.
#include <thread>

#include "sound_fixture.h"

using namespace sound_test;
using namespace std::chrono_literals;

namespace {

class TonesTest : public SoundTest {};

TEST_F(TonesTest, BeepPlaysItsFrequencyForItsLengthAndWaitsForIt) {
    for (DWORD hertz : {220u, 880u, 3000u}) {
        SCOPED_TRACE(hertz);
        Recorder recorder;
        ASSERT_TRUE(recorder.recording()) << recorder.error();
        const double took = timed([&] { EXPECT_TRUE(Beep(hertz, 200)); });
        EXPECT_GE(took, 190);
        EXPECT_LT(took, 700);
        const Recording recording = recorder.stop();
        const std::vector<Span> spans = soundingSpans(recording);
        ASSERT_EQ(spans.size(), 1u);
        EXPECT_NEAR(spans[0].milliseconds(), 200, 8);
        EXPECT_NEAR(frequency(recording, spans[0]), hertz, hertz * 0.01 + 5);
    }
}

TEST_F(TonesTest, BeepRefusesFrequenciesOutsideItsRangeAtOnce) {
    Recorder recorder;
    ASSERT_TRUE(recorder.recording()) << recorder.error();
    for (DWORD hertz : {0u, 36u, 32768u, 4000000000u}) {
        const double took = timed([&] { EXPECT_FALSE(Beep(hertz, 300)) << hertz; });
        EXPECT_LT(took, 50) << hertz;
    }
    EXPECT_TRUE(soundingSpans(recorder.stop(0)).empty()) << "a refused beep made a sound";

    // The ends of the range play (32767 Hz is beyond what the sink can reproduce, so silently),
    // and a beep of no length returns at once.
    for (DWORD hertz : {37u, 32767u})
        EXPECT_GE(timed([&] { EXPECT_TRUE(Beep(hertz, 100)) << hertz; }), 90) << hertz;
    EXPECT_LT(timed([] { EXPECT_TRUE(Beep(440, 0)); }), 50);
}

TEST_F(TonesTest, SoundPlaysUntilNosoundAndChangesPitchWithoutWaiting) {
    // A beep of no length makes the connection, so that the times below are the calls' own.
    ASSERT_TRUE(Beep(440, 0));
    Recorder recorder;
    ASSERT_TRUE(recorder.recording()) << recorder.error();
    EXPECT_LT(timed([] { sound(440); }), 100);
    std::this_thread::sleep_for(300ms);
    EXPECT_LT(timed([] { sound(660); }), 20);
    std::this_thread::sleep_for(300ms);
    EXPECT_LT(timed([] { nosound(); }), 20);
    std::this_thread::sleep_for(300ms);
    sound(500);
    std::this_thread::sleep_for(100ms);
    EXPECT_LT(timed([] { sound(0); }), 20);  // sound(0) is nosound
    const Recording recording = recorder.stop(300);

    const std::vector<Span> spans = soundingSpans(recording);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_NEAR(spans[0].milliseconds(), 600, 40);
    const std::size_t third = spans[0].frames() / 3;  // well inside each pitch's half
    EXPECT_NEAR(frequency(recording, {spans[0].begin, spans[0].begin + third}), 440, 6);
    EXPECT_NEAR(frequency(recording, {spans[0].end - third, spans[0].end}), 660, 8);
    EXPECT_NEAR(spans[1].milliseconds(), 100, 40);
    EXPECT_NEAR(frequency(recording, spans[1]), 500, 20);
    EXPECT_GE(recording.frames() - spans[1].end, kRate / 5) << "too little recorded after the end";
}

}  // namespace
