// What the sound tests share: the check that the private server is there (they fail, saying
// so, when it is not), a folder for their WAV files, the signals those files hold, and a clock.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

#include "dos.h"
#include "mmsystem.h"
#include "recording.h"
#include "wave_bytes.h"

namespace sound_test {

using wave_test::Bytes;
using wave_test::operator+;

// How long `call` takes, in milliseconds.
template <class Call>
double timed(Call call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// 16-bit samples, little-endian, as a data chunk holds them.
inline Bytes pcm16(const std::vector<std::int16_t>& samples) {
    Bytes out;
    for (std::int16_t sample : samples) wave_test::putLittleEndian(out, std::uint16_t(sample), 2);
    return out;
}

// A sine of `hertz` for `milliseconds`, 16-bit, the same in every channel.
inline std::vector<std::int16_t> sine(double hertz, int milliseconds, unsigned rate = kRate,
                                      unsigned channels = 2) {
    std::vector<std::int16_t> samples;
    const std::size_t frames = std::size_t(milliseconds) * rate / 1000;
    for (std::size_t i = 0; i < frames; ++i) {
        const auto value =
            std::int16_t(std::lround(9000 * std::sin(2 * std::numbers::pi * hertz * i / rate)));
        for (unsigned channel = 0; channel < channels; ++channel) samples.push_back(value);
    }
    return samples;
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = whyNoServer();
        ASSERT_EQ(why, "") << why;
        folder_ = ::testing::TempDir() + "korvex_sound_" + std::to_string(getpid());
        std::filesystem::create_directories(folder_);
    }

    void TearDown() override {
        PlaySound(nullptr, nullptr, 0);
        nosound();
        std::filesystem::remove_all(folder_);
    }

    // Writes the bytes to a file of the test's folder and returns its path.
    std::string file(const std::string& name, const Bytes& bytes) const {
        const std::string path = folder_ + "/" + name;
        wave_test::writeFile(path, bytes);
        return path;
    }

    // A 16-bit stereo WAV file at the sink's rate holding a sine.
    std::string sineFile(const std::string& name, double hertz, int milliseconds) const {
        return file(name, wave_test::waveFile({}, pcm16(sine(hertz, milliseconds))));
    }

    std::string folder_;
};

}  // namespace sound_test
