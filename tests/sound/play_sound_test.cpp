// PlaySound through the private sound server, checked against what its null sink records: the
// samples of each WAV format arrive as the file holds them, a file at another rate keeps its
// pitch and length, SND_SYNC waits and SND_ASYNC does not, a new sound or a null name stops the
// one playing, SND_NOSTOP leaves it alone, SND_LOOP repeats it seamlessly, a call waiting on
// one thread is ended from another, and files that cannot be played are refused while the
// sound playing goes on.
#include <algorithm>
#include <cstring>
#include <thread>

#include "sound_fixture.h"

using namespace sound_test;
using namespace std::chrono_literals;
using wave_test::Format;

namespace {

// A stereo signal that starts loud in both channels and does not repeat within 100 ms, so that
// the recording lines up with it at exactly one place.
std::vector<std::int16_t> reference(std::size_t frames) {
    std::vector<std::int16_t> samples;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / kRate;
        const double tau = 2 * std::numbers::pi;
        samples.push_back(std::int16_t(
            std::lround(9000 * std::sin(tau * 523 * t + 1.0) + 5000 * std::sin(tau * 1319 * t))));
        samples.push_back(std::int16_t(
            std::lround(8000 * std::cos(tau * 659 * t) + 4000 * std::sin(tau * 2003 * t))));
    }
    return samples;
}

struct FormatCase {
    const char* name;
    Format format;
    Bytes data;
    std::vector<std::int16_t> expected;  // what the 16-bit stereo sink should play
    int tolerance;                       // in 16-bit steps, for formats converted on the way
    bool fromMemory = false;
};

std::vector<FormatCase> formatCases() {
    constexpr std::size_t kFrames = kRate / 10;
    const std::vector<std::int16_t> signal = reference(kFrames);
    std::vector<FormatCase> cases;
    cases.push_back({"16-bit stereo", {}, pcm16(signal), signal, 0});
    cases.push_back(
        {"16-bit stereo, extensible header", {1, 2, kRate, 16, true}, pcm16(signal), signal, 0});
    cases.push_back({"16-bit stereo from memory", {}, pcm16(signal), signal, 0, true});

    // 8-bit mono: the left channel's top byte, played in both channels.
    FormatCase mono{"8-bit mono", {1, 1, kRate, 8}, {}, {}, 0};
    for (std::size_t i = 0; i < kFrames; ++i) {
        const int top = signal[2 * i] >> 8;
        mono.data.push_back(std::uint8_t(top + 128));
        mono.expected.insert(mono.expected.end(), 2, std::int16_t(top * 256));
    }
    cases.push_back(mono);

    // Wider formats: the 16-bit signal with lower bits below it, which the sink rounds away.
    FormatCase wide24{"24-bit stereo", {1, 2, kRate, 24}, {}, signal, 1};
    FormatCase wide32{"32-bit stereo", {1, 2, kRate, 32}, {}, signal, 1};
    FormatCase floats{"32-bit float stereo", {3, 2, kRate, 32}, {}, signal, 1};
    for (std::size_t i = 0; i < signal.size(); ++i) {
        wave_test::putLittleEndian(wide24.data, std::uint32_t(signal[i] * 256 + (i * 37) % 128), 3);
        wave_test::putLittleEndian(wide32.data,
                                   std::uint32_t(signal[i] * 65536 + (i * 977) % 32768), 4);
        const float value = float(signal[i]) / 32768.0f;
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        wave_test::putLittleEndian(floats.data, bits, 4);
    }
    cases.push_back(wide24);
    cases.push_back(wide32);
    cases.push_back(floats);
    return cases;
}

class PlaySoundTest : public SoundTest {};

TEST_F(PlaySoundTest, DeliversTheSamplesOfEveryFormat) {
    for (const FormatCase& c : formatCases()) {
        SCOPED_TRACE(c.name);
        const Bytes image = wave_test::waveFile(c.format, c.data);
        const std::string path = file("format.wav", image);
        Recorder recorder;
        ASSERT_TRUE(recorder.recording()) << recorder.error();
        const BOOL played = c.fromMemory
                                ? PlaySound(reinterpret_cast<const char*>(image.data()), nullptr,
                                            SND_MEMORY | SND_SYNC)
                                : PlaySound(path.c_str(), nullptr, SND_SYNC | SND_FILENAME);
        ASSERT_TRUE(played);
        const Recording recording = recorder.stop();

        const std::optional<std::size_t> start = firstSound(recording);
        ASSERT_TRUE(start) << "nothing was played";
        const std::size_t frames = c.expected.size() / 2;
        ASSERT_GE(recording.frames(), *start + frames + kRate / 20) << "the recording ends early";
        int worst = 0;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const int difference = std::abs(recording.samples[2 * *start + i] - c.expected[i]);
            worst = std::max(worst, difference);
            if (difference > c.tolerance) ++differing;
        }
        EXPECT_LE(worst, c.tolerance)
            << differing << " of " << c.expected.size() << " samples differ";
        // Nothing follows the sound: not a repeat, not a tail.
        for (std::size_t frame = *start + frames; frame < recording.frames(); ++frame)
            ASSERT_TRUE(recording.silent(frame)) << "sound after the end, at frame " << frame;
    }
}

TEST_F(PlaySoundTest, SoundAtAnotherRateKeepsItsPitchAndLength) {
    const std::string path =
        file("22050.wav", wave_test::waveFile({1, 1, 22050, 16}, pcm16(sine(1000, 300, 22050, 1))));
    Recorder recorder;
    ASSERT_TRUE(recorder.recording()) << recorder.error();
    ASSERT_TRUE(PlaySound(path.c_str(), nullptr, SND_SYNC));
    const Recording recording = recorder.stop();
    const std::vector<Span> spans = soundingSpans(recording);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_NEAR(spans[0].milliseconds(), 300, 10);
    EXPECT_NEAR(frequency(recording, spans[0]), 1000, 10);
}

TEST_F(PlaySoundTest, SyncWaitsForTheSoundAndAsyncReturnsAtOnce) {
    const std::string path = sineFile("600ms.wav", 440, 600);
    double took = timed([&] { EXPECT_TRUE(PlaySound(path.c_str(), nullptr, SND_SYNC)); });
    EXPECT_GE(took, 560);
    EXPECT_LT(took, 1100);

    took = timed([&] { EXPECT_TRUE(PlaySound(path.c_str(), nullptr, SND_ASYNC)); });
    EXPECT_LT(took, 150);
    EXPECT_FALSE(PlaySound(path.c_str(), nullptr, SND_ASYNC | SND_NOSTOP)) << "should be playing";
    std::this_thread::sleep_for(800ms);
    EXPECT_TRUE(PlaySound(path.c_str(), nullptr, SND_ASYNC | SND_NOSTOP)) << "should have ended";

    // A looping sound never ends, so SND_LOOP never waits, with or without SND_ASYNC.
    took = timed([&] { EXPECT_TRUE(PlaySound(path.c_str(), nullptr, SND_LOOP)); });
    EXPECT_LT(took, 150);
}

TEST_F(PlaySoundTest, NewSoundStopsTheOldOneAndNoStopLeavesItAlone) {
    const std::string low = sineFile("low.wav", 440, 2000);
    const std::string high = sineFile("high.wav", 1000, 200);
    Recorder recorder;
    ASSERT_TRUE(recorder.recording()) << recorder.error();
    ASSERT_TRUE(PlaySound(low.c_str(), nullptr, SND_ASYNC));
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(PlaySound(high.c_str(), nullptr, SND_ASYNC | SND_NOSTOP));
    EXPECT_FALSE(PlaySound(nullptr, nullptr, SND_NOSTOP));
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(PlaySound(high.c_str(), nullptr, SND_SYNC));
    const Recording recording = recorder.stop(300);

    // The low sound for the 500 ms until the high one replaced it, then the high one's 200 ms,
    // and then nothing: the low one does not come back.
    const std::vector<Span> spans = soundingSpans(recording);
    ASSERT_FALSE(spans.empty());
    const std::size_t end = spans.back().end;
    const std::size_t highFrames = kRate / 5;
    const Span lowPart{spans.front().begin, end - highFrames - kRate / 100};
    EXPECT_NEAR(lowPart.milliseconds(), 490, 60);
    EXPECT_NEAR(frequency(recording, lowPart), 440, 5);
    EXPECT_NEAR(frequency(recording, {end - highFrames, end}), 1000, 10);
    EXPECT_GE(recording.frames() - end, kRate / 5) << "too little recorded after the end";

    // With nothing playing, SND_NOSTOP is no obstacle.
    EXPECT_TRUE(PlaySound(nullptr, nullptr, SND_NOSTOP));
    EXPECT_TRUE(PlaySound(high.c_str(), nullptr, SND_SYNC | SND_NOSTOP));
}

TEST_F(PlaySoundTest, LoopRepeatsSeamlesslyUntilANullNameStopsIt) {
    const std::vector<std::int16_t> clip = reference(kRate / 10);
    const std::string path = file("clip.wav", wave_test::waveFile({}, pcm16(clip)));
    Recorder recorder;
    ASSERT_TRUE(recorder.recording()) << recorder.error();
    ASSERT_TRUE(PlaySound(path.c_str(), nullptr, SND_ASYNC | SND_LOOP));
    std::this_thread::sleep_for(450ms);
    EXPECT_LT(timed([] { EXPECT_TRUE(PlaySound(nullptr, nullptr, 0)); }), 50);
    const Recording recording = recorder.stop(300);

    const std::vector<Span> spans = soundingSpans(recording);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_NEAR(spans[0].milliseconds(), 450, 60);
    const std::size_t clipFrames = clip.size() / 2;
    std::size_t differing = 0;
    for (std::size_t frame = spans[0].begin; frame < spans[0].end; ++frame) {
        const std::size_t at = (frame - spans[0].begin) % clipFrames;
        if (recording.left(frame) != clip[2 * at] || recording.right(frame) != clip[2 * at + 1])
            ++differing;
    }
    EXPECT_EQ(differing, 0u) << "of " << spans[0].frames() << " frames over "
                             << spans[0].frames() / clipFrames << " repeats";

    // A null name stops whatever the other flags say, and returns TRUE with nothing playing.
    for (DWORD flags : {DWORD(SND_ASYNC), DWORD(SND_MEMORY), DWORD(SND_LOOP | SND_ASYNC),
                        DWORD(SND_RESOURCE), DWORD(SND_ALIAS_ID), DWORD(SND_PURGE)}) {
        ASSERT_TRUE(PlaySound(path.c_str(), nullptr, SND_ASYNC | SND_LOOP));
        EXPECT_TRUE(PlaySound(nullptr, nullptr, flags)) << flags;
        EXPECT_TRUE(PlaySound(path.c_str(), nullptr, SND_ASYNC | SND_NOSTOP)) << flags;
    }
}

TEST_F(PlaySoundTest, AWaitingCallHoldsOnlyItsOwnThread) {
    const std::string path = sineFile("3s.wav", 440, 3000);
    double waited = 0;
    BOOL played = FALSE;
    std::thread waiting(
        [&] { waited = timed([&] { played = PlaySound(path.c_str(), nullptr, SND_SYNC); }); });
    std::this_thread::sleep_for(300ms);
    // Meanwhile this thread beeps (the two play together) and then stops the waiting sound.
    const double beep = timed([] { EXPECT_TRUE(Beep(880, 100)); });
    EXPECT_GE(beep, 90);
    EXPECT_LT(beep, 600);
    EXPECT_TRUE(PlaySound(nullptr, nullptr, 0));
    waiting.join();
    EXPECT_TRUE(played);
    EXPECT_GE(waited, 380);
    EXPECT_LT(waited, 1500);
}

TEST_F(PlaySoundTest, RefusesWhatItCannotPlayAndLeavesTheSoundPlaying) {
    const std::string playing = sineFile("playing.wav", 440, 400);
    const Bytes fmt = wave_test::chunk("fmt ", wave_test::formatBody({}));
    const Bytes data = wave_test::chunk("data", Bytes(400, 1));
    const std::string text = "This is a text file, no sound in it.";
    const Bytes cut = wave_test::head(wave_test::riff(fmt + data), 30);
    const Bytes huge =
        wave_test::riff(wave_test::chunk("fmt ", wave_test::formatBody({}), 0xFFFFFFFF) + data);
    const Bytes adpcm =
        wave_test::riff(wave_test::chunk("fmt ", wave_test::formatBody({2, 2, 44100, 4})) + data);
    const std::string paths[] = {folder_ + "/missing.wav", folder_,
                                 file("empty.wav", {}),    file("text.wav", wave_test::text(text)),
                                 file("cut.wav", cut),     file("huge.wav", huge),
                                 file("adpcm.wav", adpcm)};
    struct Case {
        const char* what;
        const char* name;
        DWORD flags;
    };
    // Resources and system sound numbers are small numbers in the name's place, which must not
    // be read as text.
    const auto number = [](std::uintptr_t value) { return reinterpret_cast<const char*>(value); };
    const Case cases[] = {
        {"a missing file", paths[0].c_str(), SND_ASYNC | SND_NODEFAULT},
        {"a folder", paths[1].c_str(), SND_ASYNC},
        {"an empty file", paths[2].c_str(), SND_ASYNC | SND_FILENAME},
        {"text", paths[3].c_str(), SND_SYNC},
        {"a header cut short", paths[4].c_str(), SND_ASYNC},
        {"a format chunk claiming 4 GiB", paths[5].c_str(), SND_ASYNC},
        {"ADPCM", paths[6].c_str(), SND_SYNC},
        {"a resource number", number(101), SND_RESOURCE | SND_ASYNC},
        {"a system sound number", number('S' | '*' << 8), SND_ALIAS_ID | SND_ASYNC},
        {"an alias with no file", "SystemExclamation", SND_ALIAS | SND_ASYNC},
        {"text as an image in memory", text.c_str(), SND_MEMORY | SND_ASYNC},
    };
    ASSERT_TRUE(PlaySound(playing.c_str(), nullptr, SND_ASYNC | SND_LOOP));
    for (const Case& c : cases) {
        const double took =
            timed([&] { EXPECT_FALSE(PlaySound(c.name, nullptr, c.flags)) << c.what; });
        EXPECT_LT(took, 100) << c.what;
    }
    EXPECT_FALSE(PlaySound(playing.c_str(), nullptr, SND_ASYNC | SND_NOSTOP)) << "stopped";
}

}  // namespace
