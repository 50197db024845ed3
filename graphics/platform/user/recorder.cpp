// The recording of one window: presents fold into a copy of its screen on the window's thread; a
// worker thread takes a frame from it when one is due and encodes it, so at most one frame waits.
#include "recorder.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "gif_writer.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// 25 frames a second is smooth for a BGI animation and 4 hundredths apart, as GIF delays count.
// Most viewers slow down frames shorter than 2 hundredths, hence the most.
constexpr int kDefaultFramesPerSecond = 25;
constexpr int kMostFramesPerSecond = 50;

int framesPerSecond() {
    const char* text = std::getenv("KORVEX_RECORD_FPS");
    if (!text || !*text) return kDefaultFramesPerSecond;
    char* end = nullptr;
    const long fps = std::strtol(text, &end, 10);
    if (*end || fps < 1 || fps > kMostFramesPerSecond) {
        std::fprintf(stderr,
                     "Korvex: KORVEX_RECORD_FPS must be a whole number from 1 to %d; recording "
                     "at %d frames a second.\n",
                     kMostFramesPerSecond, kDefaultFramesPerSecond);
        return kDefaultFramesPerSecond;
    }
    return int(fps);
}

class Recorder {
public:
    Recorder(Window& window, std::string fileName, std::unique_ptr<GifWriter> writer, int fps)
        : window(&window),
          width_(window.clientWidth),
          height_(window.clientHeight),
          interval_(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / fps),
          fileName_(std::move(fileName)),
          writer_(std::move(writer)),
          screen_(std::size_t(width_) * height_),
          frame_(screen_.size()),
          worker_([this] { run(); }) {}

    // The window's thread: `rect` of `source` is now on the screen.
    void present(const RECT& rect, const Bitmap& source) {
        const int left = std::max(0, int(rect.left));
        const int top = std::max(0, int(rect.top));
        const int right = std::min({int(rect.right), width_, source.width()});
        const int bottom = std::min({int(rect.bottom), height_, source.height()});
        if (left >= right || top >= bottom) return;
        bool first;
        {
            std::lock_guard guard(lock_);
            if (ending_) return;
            for (int y = top; y < bottom; ++y)
                std::copy(source.row(y) + left, source.row(y) + right,
                          screen_.data() + std::size_t(y) * width_ + left);
            first = !hasChange_;
            if (first) {
                hasChange_ = true;
                changedAt_ = Clock::now();
                changed_ = {left, top, right, bottom};
            } else {
                changed_ = {std::min<LONG>(changed_.left, left), std::min<LONG>(changed_.top, top),
                            std::max<LONG>(changed_.right, right),
                            std::max<LONG>(changed_.bottom, bottom)};
            }
        }
        if (first) wake_.notify_one();
    }

    // Any thread, any number of times: returns once the file is written.
    void end() {
        {
            std::lock_guard guard(lock_);
            if (!ending_) {
                ending_ = true;
                endedAt_ = Clock::now();
            }
        }
        wake_.notify_one();
        std::call_once(joined_, [this] { worker_.join(); });
    }

    Window* const window;

private:
    // The worker: takes each frame when it falls due, the picture the screen shows then, and
    // hands it to the writer; at the end, the last frame lasts until then.
    void run() {
        std::unique_lock guard(lock_);
        for (;;) {
            if (hasChange_) {
                // After a quiet spell a frame starts with its present; presents closer together
                // than the cap allows fold into the frame due next.
                Clock::time_point start =
                    first_ ? std::max(changedAt_, lastStart_ + interval_) : changedAt_;
                if (!ending_ && Clock::now() < start) {
                    wake_.wait_until(guard, start);
                    continue;
                }
                if (ending_) start = std::min(start, endedAt_);
                for (LONG y = changed_.top; y < changed_.bottom; ++y) {
                    const std::size_t row = std::size_t(y) * width_;
                    std::copy(screen_.data() + row + changed_.left,
                              screen_.data() + row + changed_.right, frame_.data() + row);
                }
                hasChange_ = false;
                guard.unlock();
                if (!first_) first_ = start;
                lastStart_ = start;
                writer_->addFrame(frame_.data(), hundredths(start));
                guard.lock();
                continue;
            }
            if (ending_) break;
            wake_.wait(guard);
        }
        const Clock::time_point end = endedAt_;
        guard.unlock();
        if (!writer_->finish(first_ ? hundredths(end) : 0))
            std::fprintf(stderr, "Korvex: the recording %s could not be written: %s\n",
                         fileName_.c_str(), writer_->error().c_str());
        writer_.reset();
        frame_ = {};
        guard.lock();
        screen_ = {};
    }

    // GIF delays count hundredths of a second: each frame's start is rounded down from the
    // first frame's, so the delays add up to the recording's length.
    long hundredths(Clock::time_point at) const {
        return long(std::chrono::duration_cast<std::chrono::milliseconds>(at - *first_).count() /
                    10);
    }

    const int width_, height_;
    const Clock::duration interval_;
    const std::string fileName_;
    std::unique_ptr<GifWriter> writer_;  // the worker's

    std::mutex lock_;  // guards the members below
    std::condition_variable wake_;
    std::vector<std::uint32_t> screen_;  // what the window's screen shows
    bool hasChange_ = false;             // since the last frame was taken
    RECT changed_{};
    Clock::time_point changedAt_;
    bool ending_ = false;
    Clock::time_point endedAt_;

    // The worker's.
    std::vector<std::uint32_t> frame_;
    std::optional<Clock::time_point> first_;  // when the first frame started
    Clock::time_point lastStart_;

    std::once_flag joined_;
    std::thread worker_;  // last: it starts with everything above made
};

// Never destroyed: the window's thread may still present while the process ends.
std::atomic<Recorder*> recording{nullptr};

}  // namespace

void recordNewWindow(Window& window) {
    static std::atomic<bool> asked{false};
    const char* fileName = std::getenv("KORVEX_RECORD");
    if (!fileName || !*fileName || asked.exchange(true)) return;
    if (window.clientWidth <= 0 || window.clientHeight <= 0) return;
    auto writer = std::make_unique<GifWriter>(fileName, window.clientWidth, window.clientHeight);
    if (!writer->ok()) {
        std::fprintf(stderr, "Korvex: cannot record to %s: %s\n", fileName,
                     writer->error().c_str());
        return;
    }
    const int fps = framesPerSecond();
    try {
        recording.store(new Recorder(window, fileName, std::move(writer), fps));
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "Korvex: cannot record to %s: %s\n", fileName, error.what());
        return;
    }
    std::atexit([] { recording.load()->end(); });
}

void recordPresent(Window& window, const RECT& rect, const Bitmap* source) {
    Recorder* recorder = recording.load(std::memory_order_acquire);
    if (!recorder || recorder->window != &window) return;
    if (const Bitmap* shown = source ? source : window.screen.get())
        recorder->present(rect, *shown);
}

void endRecording(Window& window) {
    Recorder* recorder = recording.load(std::memory_order_acquire);
    if (recorder && recorder->window == &window) recorder->end();
}

}  // namespace platform
