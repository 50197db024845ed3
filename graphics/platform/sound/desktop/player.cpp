// The process's sounds: the WAV sound playing, the endless tone, and the server connection they
// share. One player serves the process, made on first use and never destroyed, so that a
// process ending while a sound plays runs no clean-up against the server's thread, which may
// still be feeding a stream; the sound stops as the process's connection closes.
//
// Two locks: `calls_` keeps calls that connect or start a stream (and let go of the server's
// lock while they wait for its answer) one at a time; the server's lock guards the sounds
// themselves. A caller waiting for a sound to end holds only the server's lock, which the wait
// lets go of, so any other thread can stop or replace the sound meanwhile.
#include "../player.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "../tone.h"
#include "voice.h"

namespace platform {
namespace {

// How far the server is fed ahead: a WAV sound's stream has room against hiccups, a tone's is
// short so that a new frequency is heard soon.
constexpr std::chrono::milliseconds kWaveBuffered{200};
constexpr std::chrono::milliseconds kToneBuffered{40};
// How much longer than its length a sound may take before a waiting caller gives up on it (a
// stalled server), stopping it.
constexpr std::chrono::milliseconds kLateness{2000};

// A WAV sound's samples, once through or over and over.
class WaveSource : public SampleSource {
public:
    WaveSource(WaveSound sound, bool loop) : sound_(std::move(sound)), loop_(loop) {}

    SampleLayout layout() const override { return sound_.layout.samples; }

    std::size_t read(std::uint8_t* into, std::size_t bytes) override {
        const std::uint8_t* samples = sound_.bytes.data() + sound_.layout.offset;
        const std::size_t size = sound_.layout.size;
        std::size_t written = 0;
        while (written < bytes && size > 0) {
            if (position_ == size) {
                if (!loop_) break;
                position_ = 0;
            }
            const std::size_t part = std::min(bytes - written, size - position_);
            std::memcpy(into + written, samples + position_, part);
            written += part;
            position_ += part;
        }
        return written;
    }

    std::optional<std::chrono::milliseconds> length() const override {
        if (loop_) return std::nullopt;
        const SampleLayout samples = layout();
        const std::uint64_t frames = sound_.layout.size / samples.frameBytes();
        return std::chrono::milliseconds((frames * 1000 + samples.rate - 1) / samples.rate);
    }

private:
    WaveSound sound_;
    bool loop_;
    std::size_t position_ = 0;
};

class Player {
public:
    bool playWave(WaveSound sound, const WavePlayback& how) {
        std::unique_lock calls(calls_);
        const SoundServer::Lock lock(server_);
        if (how.unlessPlaying && wavePlaying()) return false;
        if (!ready()) return false;
        dropWave();
        auto source = std::make_unique<WaveSource>(std::move(sound), how.loop);
        const std::optional<std::chrono::milliseconds> length = source->length();
        auto voice =
            std::make_unique<Voice>(server_, std::move(source), "PlaySound", kWaveBuffered);
        if (!voice->start()) return false;
        wave_ = std::move(voice);
        const std::uint64_t number = ++waveNumber_;
        if (!how.wait || !length) return true;

        calls.unlock();
        const bool ended =
            server_.waitUntil([&] { return waveNumber_ != number || wave_->finished(); },
                              SoundServer::Clock::now() + *length + kLateness);
        if (!ended) dropWave();
        return true;
    }

    bool stopWave(bool unlessPlaying) {
        const SoundServer::Lock lock(server_);
        if (unlessPlaying && wavePlaying()) return false;
        dropWave();
        return true;
    }

    bool playTone(unsigned frequency, std::chrono::milliseconds length) {
        std::unique_lock calls(calls_);
        const SoundServer::Lock lock(server_);
        if (!ready()) return false;
        if (length.count() <= 0) return true;
        Voice voice(server_, std::make_unique<ToneSource>(frequency, length), "Beep",
                    kToneBuffered);
        if (!voice.start()) return false;
        calls.unlock();
        server_.waitUntil([&] { return voice.finished(); },
                          SoundServer::Clock::now() + length + kLateness);
        return true;
    }

    void startTone(unsigned frequency) {
        const std::lock_guard calls(calls_);
        const SoundServer::Lock lock(server_);
        if (tone_ && !tone_->finished()) {
            static_cast<ToneSource&>(tone_->source()).setFrequency(frequency);
            return;
        }
        tone_.reset();
        if (!ready()) return;
        auto voice = std::make_unique<Voice>(
            server_, std::make_unique<ToneSource>(frequency, std::nullopt), "sound", kToneBuffered);
        if (voice->start()) tone_ = std::move(voice);
    }

    void stopTone() {
        const SoundServer::Lock lock(server_);
        tone_.reset();
    }

private:
    bool wavePlaying() const { return wave_ && !wave_->finished(); }

    // Stops the WAV sound; a caller waiting for it sees its number change.
    void dropWave() {
        wave_.reset();
        ++waveNumber_;
    }

    // The connection, made when it is down; the sounds of a connection that went are dropped.
    bool ready() {
        if (!server_.connected()) {
            dropWave();
            tone_.reset();
        }
        return server_.connect();
    }

    std::mutex calls_;
    SoundServer server_;
    std::unique_ptr<Voice> wave_;
    std::uint64_t waveNumber_ = 0;  // counts the WAV sounds started and stopped
    std::unique_ptr<Voice> tone_;
};

Player& player() {
    static Player* const instance = new Player;
    return *instance;
}

}  // namespace

bool playWave(WaveSound sound, const WavePlayback& how) {
    return player().playWave(std::move(sound), how);
}

bool stopWave(bool unlessPlaying) {
    return player().stopWave(unlessPlaying);
}

bool playTone(unsigned frequency, std::chrono::milliseconds length) {
    return player().playTone(frequency, length);
}

void startTone(unsigned frequency) {
    player().startTone(frequency);
}

void stopTone() {
    player().stopTone();
}

}  // namespace platform
