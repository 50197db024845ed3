// Animated GIFs through giflib's record-by-record writer, into a replacement file.
#include "gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "../kernel/kernel.h"

namespace platform {
namespace {

// Only the low 24 bits take part in indexing, so two pixels that differ only in the top byte get
// the same colour index.
constexpr std::uint32_t kRgb = 0xFFFFFF;
// output() gathers giflib's small writes here and hands them to the file once this many bytes have
// built up.
constexpr std::size_t kBufferSize = 64 * 1024;
// Six levels per component give 6 × 6 × 6 = 216 cube colours; with transparent index 0 that is 217
// entries, which fits in a byte.
constexpr int kCubeLevels = 6;

// giflib's own text for the code, or the bare number when giflib has none.
std::string gifError(int code) {
    const char* text = GifErrorString(code);
    return text ? text : "giflib error " + std::to_string(code);
}

// The colours of one frame, looked up by an open-addressed table large enough for 255 of them.
class ColourTable {
public:
    // kEmpty marks a free slot; looked-up colours are masked to 24 bits, so none of them can equal
    // it.
    ColourTable() { keys_.fill(kEmpty); }
    // The colour's index from 1 on, or 0 when the table already holds 255 colours.
    std::uint8_t indexOf(std::uint32_t colour, std::vector<std::uint32_t>& colours) {
        // A multiplicative hash whose top 9 bits pick one of the 512 slots, followed by linear
        // probing that wraps through kMask. With at most 255 of the 512 slots filled, the probe
        // always reaches either the colour or a free slot.
        for (std::uint32_t slot = (colour * 2654435761u) >> 23;; slot = (slot + 1) & kMask) {
            if (keys_[slot] == colour) return indexes_[slot];
            if (keys_[slot] != kEmpty) continue;
            // A 256th colour gets no index: 0 tells the caller the table is full.
            if (colours.size() == 255) return 0;
            colours.push_back(colour);
            keys_[slot] = colour;
            // The index is the count after the push, so the first colour gets 1 and 0 stays free
            // for transparency.
            indexes_[slot] = std::uint8_t(colours.size());
            return indexes_[slot];
        }
    }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    static constexpr std::uint32_t kMask = 511;
    std::array<std::uint32_t, 512> keys_;
    std::array<std::uint8_t, 512> indexes_;
};

// level rounds a component to 0..5, and the index is 1 + r·36 + g·6 + b. For 0xFF8000: r = 5, g =
// (128·5+127)/255 = 3, b = 0, giving index 199.
std::uint8_t cubeIndex(std::uint32_t colour) {
    const auto level = [](std::uint32_t component) {
        return (component * (kCubeLevels - 1) + 127) / 255;
    };
    return std::uint8_t(1 + level(colour >> 16 & 0xFF) * kCubeLevels * kCubeLevels +
                        level(colour >> 8 & 0xFF) * kCubeLevels + level(colour & 0xFF));
}

// The nesting order matches cubeIndex, so the colour at position i has index i + 1; level·51 maps
// 0..5 onto 0..255.
std::vector<std::uint32_t> cubeColours() {
    std::vector<std::uint32_t> colours;
    for (int r = 0; r < kCubeLevels; ++r)
        for (int g = 0; g < kCubeLevels; ++g)
            for (int b = 0; b < kCubeLevels; ++b)
                colours.push_back(std::uint32_t(r * 51) << 16 | std::uint32_t(g * 51) << 8 |
                                  std::uint32_t(b * 51));
    return colours;
}

// The smallest box holding every pixel where `frame` differs from `previous`; all of it when
// there is no previous picture.
RECT changedBox(const std::uint32_t* frame, const std::uint32_t* previous, int width, int height) {
    if (!previous) return {0, 0, width, height};
    // The box starts inverted (left = width, right = 0), so the first changed row sets it, and a
    // frame with no changed rows stays empty.
    RECT box{width, height, 0, 0};
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* now = frame + std::size_t(y) * width;
        const std::uint32_t* before = previous + std::size_t(y) * width;
        // Rows equal byte for byte are skipped; a row that gets past this differs somewhere, so
        // the scans from both ends stop inside it. For width 10 with differences at x = 3 and x =
        // 6, left becomes 3 and right 7.
        if (std::memcmp(now, before, std::size_t(width) * 4) == 0) continue;
        int left = 0, right = width;
        while (now[left] == before[left]) ++left;
        while (now[right - 1] == before[right - 1]) --right;
        // Rows are scanned top-down, so the last changed row sets the exclusive bottom.
        box = {std::min<LONG>(box.left, left), std::min<LONG>(box.top, y),
               std::max<LONG>(box.right, right), y + 1};
    }
    // An unchanged frame returns all zeros, which addFrame recognises by left == right.
    return box.left < box.right ? box : RECT{};
}

}  // namespace

GifWriter::Indexed GifWriter::indexChanges(const std::uint32_t* frame,
                                           const std::uint32_t* previous, int width, int height) {
    Indexed indexed;
    indexed.box = changedBox(frame, previous, width, height);
    const int boxWidth = indexed.box.right - indexed.box.left;
    const int boxHeight = indexed.box.bottom - indexed.box.top;
    // Sized once; each pass writes the pixels again from the start.
    indexed.pixels.resize(std::size_t(boxWidth) * boxHeight);
    // Each pass indexes the box; the first gives up at a 256th colour, the second rounds to the
    // cube.
    for (const bool cube : {false, true}) {
        ColourTable table;
        // The cube pass preloads all 216 colours, so the indexes cubeIndex returns match their
        // positions in this list.
        indexed.colours = cube ? cubeColours() : std::vector<std::uint32_t>{};
        std::uint8_t* out = indexed.pixels.data();
        bool full = false;
        for (int y = indexed.box.top; y < indexed.box.bottom && !full; ++y) {
            const std::size_t start = std::size_t(y) * width + indexed.box.left;
            const std::uint32_t* now = frame + start;
            const std::uint32_t* before = previous ? previous + start : nullptr;
            // ~0u never equals a masked colour, so the first changed pixel of each row is always
            // looked up; after that, runs of one colour skip the lookup.
            std::uint32_t lastColour = ~0u;
            std::uint8_t lastIndex = 0;
            for (int x = 0; x < boxWidth; ++x, ++out) {
                // A pixel equal to the one already shown becomes transparent index 0. The first
                // frame has no previous picture, so all of its pixels are indexed.
                if (before && now[x] == before[x]) {
                    *out = 0;
                    continue;
                }
                const std::uint32_t colour = now[x] & kRgb;
                if (colour != lastColour) {
                    lastColour = colour;
                    lastIndex = cube ? cubeIndex(colour) : table.indexOf(colour, indexed.colours);
                    // cubeIndex never returns 0, so only the first pass can end full.
                    full = lastIndex == 0;
                    if (full) break;
                }
                *out = lastIndex;
            }
        }
        // When the exact colours fit, the cube pass never runs.
        if (!full) break;
    }
    return indexed;
}

GifWriter::GifWriter(const char* fileName, int width, int height) : width_(width), height_(height) {
    file_ = CreateReplacementFileA(fileName);
    if (file_ == INVALID_HANDLE_VALUE) {
        // Cleared so that the destructor does not close an invalid handle.
        file_ = nullptr;
        error_ = std::strerror(int(GetLastError()));
        return;
    }
    int error = 0;
    // The writer passes itself as user data, and output() gets it back through gif->UserData.
    gif_ = EGifOpen(this, output, &error);
    if (!gif_) {
        error_ = gifError(error);
        return;
    }
    EGifSetGifVersion(gif_, true);
    // The application extension that makes viewers play the recording over and over.
    static const GifByteType kLoopName[] = "NETSCAPE2.0";
    static const GifByteType kLoopForever[] = {1, 0, 0};
    // Colour resolution 8 and background 0, with no global colour map: each frame carries its own
    // local map.
    if (EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) == GIF_ERROR ||
        EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 11, kLoopName) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 3, kLoopForever) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif_) == GIF_ERROR)
        fail("the file could not be written");
}

GifWriter::~GifWriter() {
    if (gif_) EGifCloseFile(gif_, nullptr);
    // The replacement file is closed without a commit.
    if (file_) CloseHandle(file_);  // without a commit, the file never appears
}

void GifWriter::fail(const char* what) {
    // Only the first error is kept; later failures do not overwrite it.
    if (error_.empty()) error_ = what;
    if (gif_) EGifCloseFile(gif_, nullptr);
    gif_ = nullptr;
}

// giflib's write callback; returning 0 instead of count makes giflib report a failed write.
int GifWriter::output(GifFileType* gif, const std::uint8_t* bytes, int count) {
    auto* writer = static_cast<GifWriter*>(gif->UserData);
    writer->buffer_.insert(writer->buffer_.end(), bytes, bytes + count);
    if (writer->buffer_.size() >= kBufferSize && !writer->flush()) return 0;
    return count;
}

// An empty buffer counts as written. The buffer is cleared even when the write fails.
bool GifWriter::flush() {
    DWORD done = 0;
    const bool written =
        buffer_.empty() || WriteFile(file_, buffer_.data(), DWORD(buffer_.size()), &done, nullptr);
    if (!written && error_.empty()) error_ = std::strerror(int(GetLastError()));
    buffer_.clear();
    return written;
}

void GifWriter::addFrame(const std::uint32_t* frame, long hundredths) {
    if (!ok()) return;
    const bool first = shown_.empty();
    Indexed changes = indexChanges(frame, first ? nullptr : shown_.data(), width_, height_);
    // When nothing changed, the pending frame keeps its start time and so lasts until the next
    // change.
    if (changes.box.left == changes.box.right) return;
    // The pending frame's delay ends where this frame starts; GIF stores each delay ahead of its
    // image, which is why a frame waits here until its end is known.
    writePending(hundredths);
    if (!ok()) return;
    // On the first frame the box covers the whole picture, so the copy below fills all of shown_.
    if (first) shown_.resize(std::size_t(width_) * height_);
    for (int y = changes.box.top; y < changes.box.bottom; ++y) {
        const std::size_t start = std::size_t(y) * width_ + changes.box.left;
        std::copy_n(frame + start, changes.box.right - changes.box.left, shown_.data() + start);
    }
    pending_ = std::move(changes);
    pendingStart_ = hundredths;
}

void GifWriter::writePending(long endHundredths) {
    if (pendingStart_ < 0) return;
    // The delay is end minus start in hundredths. Do-not-dispose leaves each frame on screen, so
    // the next frame's transparent pixels (index 0, the last field) show it through.
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, int(endHundredths - pendingStart_), 0};
    GifByteType extension[4];
    const std::size_t size = EGifGCBToExtension(&control, extension);
    // giflib wants a colour table of a power of two entries, at least 2.
    int entries = 2;
    while (entries < int(pending_.colours.size()) + 1) entries *= 2;
    // For example, 5 colours plus the transparent entry make 6, which rounds up to 8; the cube's
    // 217 rounds up to 256. Unused entries stay black.
    std::vector<GifColorType> colours(std::size_t(entries), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < pending_.colours.size(); ++i) {
        const std::uint32_t c = pending_.colours[i];
        colours[i + 1] = {GifByteType(c >> 16), GifByteType(c >> 8), GifByteType(c)};
    }
    ColorMapObject* map = GifMakeMapObject(entries, colours.data());
    const RECT& box = pending_.box;
    const int boxWidth = box.right - box.left;
    // The calls short-circuit, so nothing more is written after the first failure.
    bool written =
        map && EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, int(size), extension) != GIF_ERROR &&
        EGifPutImageDesc(gif_, box.left, box.top, boxWidth, box.bottom - box.top, false, map) !=
            GIF_ERROR;
    for (int row = 0; written && row < box.bottom - box.top; ++row)
        written = EGifPutLine(gif_, pending_.pixels.data() + std::size_t(row) * boxWidth,
                              boxWidth) != GIF_ERROR;
    GifFreeMapObject(map);
    // Reset even on failure, so the same frame is never written twice.
    pendingStart_ = -1;
    if (!written) fail("the file could not be written");
}

bool GifWriter::finish(long hundredths) {
    // For example, a frame pending from 300 that is finished at 300 is written as lasting until
    // 302. With nothing pending, writePending returns at once.
    if (!ok()) return false;
    // A frame of no length is shown for a tenth of a second by most viewers: give it the least
    // they show as asked.
    writePending(std::max(hundredths, pendingStart_ + 2));
    if (!ok()) return false;
    int error = 0;
    // Closing writes the trailer through output(); gif_ is cleared whether or not that succeeds.
    const bool closed = EGifCloseFile(gif_, &error) != GIF_ERROR;
    gif_ = nullptr;
    if (!closed) error_ = gifError(error);
    // The order matters: the last buffered bytes must reach the file before the commit puts it in
    // place.
    if (!closed || !flush() || !CommitReplacementFile(file_)) {
        if (error_.empty()) error_ = std::strerror(int(GetLastError()));
        return false;
    }
    return true;
}

}  // namespace platform
