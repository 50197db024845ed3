// A playback stream fed from a sample source. The stream's callbacks carry the voice's address;
// they are all removed, and a pending drain cancelled, before the stream is let go, so that
// none can reach a voice that is gone.
#include "voice.h"

#include <pulse/pulseaudio.h>

namespace platform {
namespace {

pa_sample_format_t serverFormat(SampleFormat format) {
    switch (format) {
        case SampleFormat::U8:
            return PA_SAMPLE_U8;
        case SampleFormat::S16:
            return PA_SAMPLE_S16LE;
        case SampleFormat::S24:
            return PA_SAMPLE_S24LE;
        case SampleFormat::S32:
            return PA_SAMPLE_S32LE;
        case SampleFormat::Float32:
            return PA_SAMPLE_FLOAT32LE;
    }
    return PA_SAMPLE_INVALID;
}

}  // namespace

Voice::Voice(SoundServer& server, std::unique_ptr<SampleSource> source, const char* name,
             std::chrono::milliseconds buffered)
    : server_(server), source_(std::move(source)), name_(name), buffered_(buffered) {}

Voice::~Voice() {
    stop();
}

bool Voice::start() {
    const SampleLayout layout = source_->layout();
    // libpulse's record of the stream's sample format; pa_stream_new refuses one it cannot play.
    const pa_sample_spec format{serverFormat(layout.format), layout.rate,
                                std::uint8_t(layout.channels)};
    // Channels in the order WAV files keep them (front left, front right, centre, ...).
    pa_channel_map map;
    if (!pa_channel_map_init_extend(&map, format.channels, PA_CHANNEL_MAP_WAVEEX) ||
        !(stream_ = pa_stream_new(server_.context(), name_, &format, &map))) {
        stop();
        return false;
    }
    pa_stream_set_state_callback(stream_, onStateChange, this);
    pa_stream_set_write_callback(stream_, onWritable, this);
    const std::uint64_t bytesPerSecond =
        std::uint64_t(pa_sample_size_of_format(format.format)) * format.channels * format.rate;
    pa_buffer_attr buffer{};
    buffer.maxlength = std::uint32_t(-1);
    buffer.tlength = std::uint32_t(bytesPerSecond * std::uint64_t(buffered_.count()) / 1000);
    buffer.prebuf = std::uint32_t(-1);
    buffer.minreq = std::uint32_t(-1);
    buffer.fragsize = std::uint32_t(-1);
    if (pa_stream_connect_playback(stream_, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr,
                                   nullptr) < 0) {
        stop();
        return false;
    }
    server_.waitUntil(
        [this] { return finished_ || pa_stream_get_state(stream_) == PA_STREAM_READY; },
        SoundServer::Clock::now() + SoundServer::kAnswerLimit);
    if (finished_ || pa_stream_get_state(stream_) != PA_STREAM_READY) {
        stop();
        return false;
    }
    return true;
}

void Voice::stop() {
    if (stream_) {
        if (draining_) {
            pa_operation_cancel(draining_);
            pa_operation_unref(draining_);
            draining_ = nullptr;
        }
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    finish();
}

void Voice::finish() {
    if (finished_) return;
    finished_ = true;
    server_.wake();
}

void Voice::onStateChange(pa_stream* stream, void* voice) {
    auto* self = static_cast<Voice*>(voice);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        self->stop();  // the server ended it, or the connection went
    else
        self->server_.wake();
}

void Voice::onWritable(pa_stream*, std::size_t bytes, void* voice) {
    static_cast<Voice*>(voice)->feed(bytes);
}

void Voice::feed(std::size_t bytes) {
    const std::size_t frame = source_->layout().frameBytes();
    while (bytes >= frame && !draining_ && stream_) {
        void* buffer = nullptr;
        std::size_t room = bytes;
        if (pa_stream_begin_write(stream_, &buffer, &room) < 0 || !buffer) return;
        room -= room % frame;
        const std::size_t filled =
            room ? source_->read(static_cast<std::uint8_t*>(buffer), room) : 0;
        if (filled)
            pa_stream_write(stream_, buffer, filled, nullptr, 0, PA_SEEK_RELATIVE);
        else
            pa_stream_cancel_write(stream_);
        if (filled < room || room == 0) {
            if (filled < room) drain();
            return;
        }
        bytes -= filled;
    }
}

void Voice::drain() {
    draining_ = pa_stream_drain(stream_, onDrained, this);
    if (!draining_) stop();
}

void Voice::onDrained(pa_stream*, int, void* voice) {
    auto* self = static_cast<Voice*>(voice);
    // The operation is finishing; libpulse holds it until this returns.
    pa_operation_unref(self->draining_);
    self->draining_ = nullptr;
    self->stop();
}

}  // namespace platform
