// Where sounds come from before any server is involved: the WAV reader (the formats it takes,
// the ones it refuses, and files whose sizes lie) and the tone generator (pitch, length, the
// ramps at either end, and a frequency change that leaves no jump in the wave).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>

#include "platform/sound/tone.h"
#include "platform/sound/wave.h"
#include "wave_bytes.h"

using namespace wave_test;
using platform::SampleFormat;
using platform::SampleLayout;

namespace {

// Hands the bytes and their count to parseWave, so every reader case here runs on the in-memory
// parser and never touches a file.
std::optional<platform::WaveLayout> parse(const Bytes& bytes) {
    return platform::parseWave(bytes.data(), bytes.size());
}

// Fills count * frameBytes bytes with i * 7 + 1 cut to a byte (1, 8, 15, ... wrapping at 256, so i
// = 37 gives 4). Neighbouring bytes differ, so an offset that is off by even one byte compares
// unequal.
Bytes frames(std::size_t count, std::size_t frameBytes) {
    Bytes data(count * frameBytes);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::uint8_t(i * 7 + 1);
    return data;
}

// One accepted file: a label for failure messages, the header fields waveFile writes, and the
// layout parseWave must report for them.
struct Accepted {
    const char* name;
    Format format;
    SampleLayout layout;
};

TEST(WaveReader, TakesEveryPcmLayoutItPlays) {
    const Accepted cases[] = {
        {"8-bit mono", {1, 1, 8000, 8}, {SampleFormat::U8, 1, 8000}},
        {"16-bit stereo", {1, 2, 44100, 16}, {SampleFormat::S16, 2, 44100}},
        {"24-bit stereo", {1, 2, 48000, 24}, {SampleFormat::S24, 2, 48000}},
        {"32-bit mono", {1, 1, 96000, 32}, {SampleFormat::S32, 1, 96000}},
        {"float stereo", {3, 2, 22050, 32}, {SampleFormat::Float32, 2, 22050}},
        {"extensible 16-bit, 6 channels", {1, 6, 48000, 16, true}, {SampleFormat::S16, 6, 48000}},
        {"extensible float", {3, 2, 44100, 32, true}, {SampleFormat::Float32, 2, 44100}},
        {"the most channels and the highest rate",
         {1, 8, 384000, 16},
         {SampleFormat::S16, 8, 384000}},
        {"one frame a second", {1, 1, 1, 8}, {SampleFormat::U8, 1, 1}},
    };
    // Each case carries 10 whole frames, so the reported size must be exactly ten of that layout's
    // frames, with no rounding.
    for (const Accepted& c : cases) {
        const std::size_t frameBytes = c.layout.frameBytes();
        const Bytes file = waveFile(c.format, frames(10, frameBytes));
        const auto wave = parse(file);
        ASSERT_TRUE(wave) << c.name;
        EXPECT_EQ(wave->samples, c.layout) << c.name;
        EXPECT_EQ(wave->size, 10 * frameBytes) << c.name;
        // The samples start right behind the data chunk's header, the file's last chunk.
        EXPECT_EQ(wave->offset, file.size() - wave->size) << c.name;
    }
}

struct Refused {
    const char* name;
    Bytes file;
};

TEST(WaveReader, RefusesWhatItCannotPlayOrFindsIncomplete) {
    const Bytes data = chunk("data", frames(4, 4));
    const Bytes fmt = chunk("fmt ", formatBody({}));
    // Truncating the extensible format body to 30 bytes leaves its extension incomplete while the
    // chunk header still matches the bytes present.
    Bytes shortExtensible = formatBody({1, 2, 44100, 16, true});
    shortExtensible.resize(30);
    Bytes foreignGuid = formatBody({1, 2, 44100, 16, true});
    // Flipping every bit of the body's last byte keeps all sizes valid and changes only what the
    // case calls the sub-format.
    foreignGuid.back() ^= 0xFF;
    const Refused cases[] = {
        {"nothing", {}},
        {"eleven bytes", head(riff({}), 11)},
        {"text", text("This is not a sound at all, only words.")},
        {"big-endian RIFX", text("RIFX") + tail(riff(fmt + data), 4)},
        {"an AVI", text("RIFF") + Bytes{4, 0, 0, 0} + text("AVI ")},
        {"no chunks", riff({})},
        {"no format", riff(data)},
        {"no data", riff(fmt)},
        {"a 14-byte format", riff(chunk("fmt ", head(formatBody({}), 14)) + data)},
        {"the format cut off", head(riff(fmt + data), 28)},
        {"a format longer than the file", riff(chunk("fmt ", formatBody({}), 400))},
        {"ADPCM", riff(chunk("fmt ", formatBody({2, 2, 44100, 4})) + data)},
        {"64-bit float", riff(chunk("fmt ", formatBody({3, 2, 44100, 64})) + data)},
        {"12-bit", riff(chunk("fmt ", formatBody({1, 2, 44100, 12, false, 4})) + data)},
        {"0-bit", riff(chunk("fmt ", formatBody({1, 2, 44100, 0, false, 4})) + data)},
        {"no channels", riff(chunk("fmt ", formatBody({1, 0, 44100, 16, false, 4})) + data)},
        {"nine channels", riff(chunk("fmt ", formatBody({1, 9, 44100, 16})) + data)},
        {"rate 0", riff(chunk("fmt ", formatBody({1, 2, 0, 16})) + data)},
        {"a rate above 384000", riff(chunk("fmt ", formatBody({1, 2, 384001, 16})) + data)},
        {"a block size that is not a frame",
         riff(chunk("fmt ", formatBody({1, 2, 44100, 16, false, 3})) + data)},
        {"an extensible header cut short", riff(chunk("fmt ", shortExtensible) + data)},
        {"an unknown sub-format", riff(chunk("fmt ", foreignGuid) + data)},
        {"extensible ADPCM", riff(chunk("fmt ", formatBody({2, 2, 44100, 16, true})) + data)},
        {"a chunk claiming 4 GiB hides the rest",
         riff(chunk("LIST", text("ab"), 0xFFFFFFFF) + fmt + data)},
        {"a data chunk before a format past the RIFF's end",
         riff(data + fmt, std::uint32_t(4 + data.size()))},
    };
    // The same check for every case, as EXPECT rather than ASSERT, so one wrongly accepted file
    // does not hide the others.
    for (const Refused& c : cases) EXPECT_FALSE(parse(c.file)) << c.name;
}

TEST(WaveReader, TrustsNoSizeBeyondTheBytesPresent) {
    const Bytes fmt = chunk("fmt ", formatBody({1, 1, 8000, 16}));
    struct Case {
        const char* name;
        Bytes file;
        std::size_t size;  // the data taken
    };
    // With 16-bit mono, five bytes are two whole frames and half a frame, so only 4 bytes may be
    // taken.
    Bytes fiveBytes = frames(5, 1);
    const Case cases[] = {
        // A recording cut short keeps its whole frames.
        {"data longer than the file", riff(fmt + chunk("data", frames(3, 2), 4000)), 6},
        {"data claiming 4 GiB", riff(fmt + chunk("data", frames(3, 2), 0xFFFFFFFF)), 6},
        {"half a frame at the end", riff(fmt + chunk("data", fiveBytes)), 4},
        {"RIFF size 0, as streams write it", riff(fmt + chunk("data", frames(3, 2)), 0), 6},
        {"RIFF size 4 GiB", riff(fmt + chunk("data", frames(3, 2)), 0xFFFFFFFF), 6},
        {"no samples", riff(fmt + chunk("data", {})), 0},
        {"junk after the RIFF's end",
         riff(fmt + chunk("data", frames(3, 2))) + text("trailing junk"), 6},
    };
    // Whatever sizes the headers claim, offset + size must stay within the bytes present.
    for (const Case& c : cases) {
        const auto wave = parse(c.file);
        ASSERT_TRUE(wave) << c.name;
        EXPECT_EQ(wave->size, c.size) << c.name;
        EXPECT_LE(wave->offset + wave->size, c.file.size()) << c.name;
    }
}

// The data chunk comes before the format chunk, so the reader cannot stop at the first data it
// meets. The three-byte "odd" LIST body is followed by a pad byte.
TEST(WaveReader, FindsTheSamplesPastOtherAndPaddedChunks) {
    const Bytes samples = frames(6, 4);
    // An odd-sized chunk is followed by a pad byte; the data's offset must allow for it.
    const Bytes file = riff(chunk("LIST", text("odd")) + chunk("data", samples) +
                            chunk("fmt ", formatBody({})) + chunk("fact", Bytes(4, 0)));
    const auto wave = parse(file);
    ASSERT_TRUE(wave);
    ASSERT_EQ(wave->size, samples.size());
    EXPECT_EQ(
        Bytes(file.begin() + long(wave->offset), file.begin() + long(wave->offset + wave->size)),
        samples);
}

TEST(WaveReader, ReadsFilesAndImagesInMemory) {
    const Bytes good = waveFile({}, frames(20, 4));
    // The process id keeps test runs that share a temporary folder from writing into the same
    // files.
    const std::string folder = ::testing::TempDir() + "wave_reader_" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    writeFile(folder + "/good.wav", good);
    writeFile(folder + "/empty.wav", {});
    writeFile(folder + "/words.wav", text("RIFF but not really a sound file"));

    const auto fromFile = platform::readWaveFile((folder + "/good.wav").c_str());
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->bytes, good);
    // 20 frames of the default format's 4-byte frames give 80 bytes of samples.
    EXPECT_EQ(fromFile->layout.size, 80u);
    // An empty name joins to the folder itself, a directory rather than a wave file.
    for (const char* name : {"/missing.wav", "/empty.wav", "/words.wav", ""})
        EXPECT_FALSE(platform::readWaveFile((folder + name).c_str())) << name;
    EXPECT_FALSE(platform::readWaveFile(nullptr));

    // An image is read exactly as far as its RIFF header says; a copy of that many bytes on the
    // heap lets the address checker catch a read past its end.
    const auto image = std::make_unique<std::uint8_t[]>(good.size());
    std::copy(good.begin(), good.end(), image.get());
    const auto fromImage = platform::readWaveImage(image.get());
    ASSERT_TRUE(fromImage);
    EXPECT_EQ(fromImage->bytes, good);
    // Something that is not an image is read no further than its first byte that differs.
    const auto oneByte = std::make_unique<std::uint8_t[]>(1);
    oneByte[0] = 'X';
    EXPECT_FALSE(platform::readWaveImage(oneByte.get()));
    EXPECT_FALSE(platform::readWaveImage(nullptr));
    std::filesystem::remove_all(folder);
}

// The tone's samples, read in pieces of `piece` bytes (odd, so frames must be kept whole).
std::vector<std::int16_t> readTone(platform::ToneSource& tone, std::size_t frames,
                                   std::size_t piece = 1001) {
    std::vector<std::int16_t> samples;
    std::vector<std::uint8_t> buffer(piece);
    // Reads until enough frames are collected or the source runs short. A full read of the odd
    // 1001-byte piece should return 1000 bytes, one frame's worth less.
    while (samples.size() < frames) {
        const std::size_t got = tone.read(buffer.data(), buffer.size());
        EXPECT_EQ(got % 2, 0u);
        // Rebuilds each little-endian 16-bit sample from its low and high byte.
        for (std::size_t i = 0; i + 1 < got; i += 2)
            samples.push_back(std::int16_t(buffer[i] | buffer[i + 1] << 8));
        // A read shorter than the largest even count the piece holds means the tone has ended. For
        // 1001 that is any read under 1000 bytes.
        if (got < piece - piece % 2) break;
    }
    return samples;
}

// Counts sign changes between neighbours in [from, to). A sine crosses zero twice per period, so
// crossings / 2 / seconds gives its frequency.
int zeroCrossings(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
    return crossings;
}

TEST(ToneSource, PlaysItsFrequencyForItsLengthBetweenRamps) {
    for (unsigned frequency : {37u, 440u, 1000u, 5000u}) {
        platform::ToneSource tone(frequency, std::chrono::milliseconds(500));
        ASSERT_EQ(tone.layout(), (SampleLayout{SampleFormat::S16, 1, 48000}));
        const std::vector<std::int16_t> samples = readTone(tone, 1000000);
        // 500 ms at 48000 frames a second is 24000 frames. A single frame more or less fails.
        ASSERT_EQ(samples.size(), 24000u) << frequency;  // exactly 500 ms, then the end
        EXPECT_EQ(tone.read(std::vector<std::uint8_t>(64).data(), 64), 0u);
        // For 440 Hz, 0.5 s holds about 440 crossings, and 440 / 2 / 0.5 = 440. The tolerance is
        // 1% plus 2 Hz, which allows for the few crossings lost at the quiet ends.
        EXPECT_NEAR(zeroCrossings(samples, 0, samples.size()) / 2.0 / 0.5, frequency,
                    frequency * 0.01 + 2)
            << frequency;
        // Loud in the middle, rising from and falling to silence at the ends.
        int middlePeak = 0;
        // Skips the first and last 2400 frames, 50 ms each, where the ramps may still be rising or
        // falling.
        for (std::size_t i = 2400; i < 21600; ++i)
            middlePeak = std::max(middlePeak, std::abs(int(samples[i])));
        // The steady part must peak at three tenths of full scale, within 2%.
        EXPECT_NEAR(middlePeak, 0.3 * 32767, 0.3 * 32767 * 0.02) << frequency;
        EXPECT_LT(std::abs(samples.front()), 200) << frequency;
        EXPECT_LT(std::abs(samples.back()), 200) << frequency;
    }
}

TEST(ToneSource, ChangesFrequencyWithoutAJump) {
    // No length, so the tone never ends and every read below is full.
    platform::ToneSource tone(500, std::nullopt);
    EXPECT_EQ(tone.length(), std::nullopt);
    // 4800 frames is 100 ms, read in even 2000-byte pieces so no frame is split across reads.
    std::vector<std::int16_t> samples = readTone(tone, 4800, 2000);
    tone.setFrequency(2000);
    const std::size_t change = samples.size();
    const std::vector<std::int16_t> after = readTone(tone, 4800, 2000);
    samples.insert(samples.end(), after.begin(), after.end());
    ASSERT_GE(samples.size(), change + 4800);
    // The steepest a 2000 Hz sine of this loudness gets from one frame to the next.
    const double steepest = 0.3 * 32767 * 2 * std::numbers::pi * 2000 / 48000;
    // Checks the 100 frames on either side of the change, where a restarted phase would show.
    for (std::size_t i = change - 100; i < change + 100; ++i)
        EXPECT_LE(std::abs(samples[i + 1] - samples[i]), steepest + 2) << i;
    // 4800 frames after the change is 0.1 s. At 2000 Hz that is about 400 crossings, and 400 / 2 /
    // 0.1 = 2000.
    EXPECT_NEAR(zeroCrossings(samples, change, change + 4800) / 2.0 / 0.1, 2000, 25);

    // A tone above half the rate cannot be played: it is silent, for as long as asked.
    platform::ToneSource tooHigh(30000, std::chrono::milliseconds(10));
    const std::vector<std::int16_t> silent = readTone(tooHigh, 1000);
    EXPECT_EQ(silent.size(), 480u);
    for (std::int16_t sample : silent) ASSERT_EQ(sample, 0);
}

}  // namespace
