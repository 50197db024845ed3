// The recording of one window: a present copies the picture shown when a frame is due, on the
// window's thread; a worker thread encodes the frames taken, so at most one frame waits.
#include "recorder.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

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
          windowThread_(std::this_thread::get_id()),
          fileName_(std::move(fileName)),
          writer_(std::move(writer)),
          screen_(std::size_t(width_) * height_),
          frame_(screen_.size()),
          worker_([this] { run(); }) {}

    // The window's thread: `rect` of `source`, which holds the whole picture shown, is now on the
    // screen. A frame is taken when one is due; a present sooner only notes what it changed.
    void present(const RECT& rect, const Bitmap& source) {
        const RECT area{std::max<LONG>(0, rect.left), std::max<LONG>(0, rect.top),
                        std::min<LONG>({rect.right, width_, source.width()}),
                        std::min<LONG>({rect.bottom, height_, source.height()})};
        if (area.left >= area.right || area.top >= area.bottom) return;
        const Clock::time_point now = Clock::now();
        {
            std::lock_guard guard(lock_);
            if (ended_) return;
            const bool firstUnseen = !hasUnseen_;
            if (firstUnseen)
                unseen_ = area;
            else
                unite(unseen_, area);
            hasUnseen_ = true;
            if (taken_ > 0 && now < lastFrame_ + interval_ && !lastPictureWanted_) {
                // The worker, told of the first such present, asks for a repaint once the frame
                // falls due.
                if (!firstUnseen) return;
            } else {
                take(source, now);
            }
        }
        wake_.notify_all();
    }

    // Any thread, any number of times: returns once the file is written. With `paint`, the
    // window is repainted first, so that the recording ends on the picture it shows then, drawing
    // not yet presented included: at once on the window's thread, else by its thread within
    // kLastPaintWait (a thread held by ExitProcess never paints).
    void end(bool paint) {
        bool repaint;
        long takenBefore;
        {
            std::lock_guard guard(lock_);
            repaint = !ended_ && paint;
            lastPictureWanted_ = repaint;
            takenBefore = taken_;
        }
        if (repaint) {
            InvalidateRect(window, nullptr, FALSE);
            if (std::this_thread::get_id() == windowThread_) {
                UpdateWindow(window);
            } else {
                std::unique_lock guard(lock_);
                wake_.wait_for(guard, kLastPaintWait, [&] { return taken_ != takenBefore; });
            }
        }
        {
            std::lock_guard guard(lock_);
            if (!ended_) {
                ended_ = true;
                endedAt_ = Clock::now();
            }
        }
        wake_.notify_all();
        std::call_once(joined_, [this] { worker_.join(); });
    }

    Window* const window;

private:
    static constexpr auto kLastPaintWait = std::chrono::milliseconds(200);
    [[maybe_unused]] static constexpr int kWorkerNiceness = 10;

    // The picture `source` shows where it changed since the last frame, as a new frame.
    void take(const Bitmap& source, Clock::time_point now) {
        for (LONG y = unseen_.top; y < unseen_.bottom; ++y)
            std::copy(source.row(y) + unseen_.left, source.row(y) + unseen_.right,
                      screen_.data() + std::size_t(y) * width_ + unseen_.left);
        if (hasFrame_)
            unite(changed_, unseen_);
        else
            changed_ = unseen_;
        hasFrame_ = true;
        hasUnseen_ = false;
        repaintAsked_ = false;
        ++taken_;
        lastFrame_ = now;
    }

    // The worker: hands each frame taken to the writer. When a frame falls due and presents
    // were passed over meanwhile with none since, it asks for a repaint, whose present takes it:
    // the last picture of a burst is recorded. At the end, the last frame lasts until then.
    void run() {
        // Below the program's threads: when the animation keeps every core busy, frames fold
        // together (each still lasting as long as it was shown) instead of the drawing slowing.
#ifdef SYS_gettid  // the browser has no thread priorities
        setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), kWorkerNiceness);
#endif
        std::unique_lock guard(lock_);
        for (;;) {
            if (hasFrame_) {
                for (LONG y = changed_.top; y < changed_.bottom; ++y) {
                    const std::size_t row = std::size_t(y) * width_;
                    std::copy(screen_.data() + row + changed_.left,
                              screen_.data() + row + changed_.right,
                              frame_.data() + row + changed_.left);
                }
                hasFrame_ = false;
                const Clock::time_point start = lastFrame_;
                guard.unlock();
                if (!first_) first_ = start;
                writer_->addFrame(frame_.data(), hundredths(start));
                guard.lock();
                continue;
            }
            if (ended_) break;
            if (hasUnseen_ && !repaintAsked_) {
                const Clock::time_point due = lastFrame_ + interval_;
                if (Clock::now() < due) {
                    wake_.wait_until(guard, due);
                    continue;
                }
                repaintAsked_ = true;
                const RECT unseen = unseen_;
                guard.unlock();
                InvalidateRect(window, &unseen, FALSE);
                guard.lock();
                continue;
            }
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
    const std::thread::id windowThread_;
    const std::string fileName_;
    std::unique_ptr<GifWriter> writer_;  // the worker's

    std::mutex lock_;  // guards the members below
    std::condition_variable wake_;
    std::vector<std::uint32_t> screen_;  // the picture as the last frame taken saw it
    long taken_ = 0;                     // frames taken
    Clock::time_point lastFrame_;        // when the last frame was taken
    bool hasFrame_ = false;              // a frame waits for the worker
    RECT changed_{};                     // where it differs from the one before
    bool hasUnseen_ = false;             // presents since the last frame were passed over
    RECT unseen_{};                      // what they changed
    bool repaintAsked_ = false;
    bool lastPictureWanted_ = false;  // the end waits for it: take it however soon
    bool ended_ = false;
    Clock::time_point endedAt_;

    // The worker's.
    std::vector<std::uint32_t> frame_;
    std::optional<Clock::time_point> first_;  // when the first frame started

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
    std::atexit([] { recording.load()->end(true); });
}

void recordPresent(Window& window, const RECT& rect, const Bitmap* source) {
    Recorder* recorder = recording.load(std::memory_order_acquire);
    if (!recorder || recorder->window != &window) return;
    if (const Bitmap* shown = source ? source : window.screen.get())
        recorder->present(rect, *shown);
}

void endRecording(Window& window, bool paint) {
    Recorder* recorder = recording.load(std::memory_order_acquire);
    if (recorder && recorder->window == &window) recorder->end(paint);
}

}  // namespace platform
