// One sound playing: a playback stream on the sound server, fed from a sample source until the
// source ends (then the stream is drained, and the voice has finished once the server has played
// the last sample) or until it is stopped. Every member is used with the server's lock held,
// destruction included; destroying a voice stops it.
#pragma once

#include <memory>

#include "../samples.h"
#include "server.h"

namespace platform {

class Voice {
public:
    // `buffered` is how much the server holds ahead of what it plays: the delay before a change
    // of the source (a new frequency) is heard.
    Voice(SoundServer& server, std::unique_ptr<SampleSource> source, const char* name,
          std::chrono::milliseconds buffered);
    ~Voice();
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // Creates the stream and waits (at most SoundServer::kAnswerLimit) until the server has
    // taken it; false when it refused it or did not answer, and the voice has then finished.
    bool start();
    // Stops the sound at once.
    void stop();
    bool finished() const { return finished_; }
    SampleSource& source() { return *source_; }

private:
    static void onStateChange(pa_stream* stream, void* voice);
    static void onWritable(pa_stream* stream, std::size_t bytes, void* voice);
    static void onDrained(pa_stream* stream, int success, void* voice);
    void feed(std::size_t bytes);
    void drain();
    void finish();

    SoundServer& server_;
    std::unique_ptr<SampleSource> source_;
    const char* name_;
    std::chrono::milliseconds buffered_;
    pa_stream* stream_ = nullptr;
    pa_operation* draining_ = nullptr;
    bool finished_ = false;
};

}  // namespace platform
