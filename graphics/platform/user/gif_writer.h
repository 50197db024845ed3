// An animated GIF written frame by frame as a recording goes: each frame holds only the box of
// pixels that changed since the one before, unchanged pixels in it transparent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../types.h"

struct GifFileType;

namespace platform {

class GifWriter {
public:
    // Opens a replacement for `fileName` (kernel.h): the file appears, complete, only at finish().
    // Check ok() and error() afterwards.
    GifWriter(const char* fileName, int width, int height);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // False once something could not be written; error() then says what.
    bool ok() const { return gif_ != nullptr; }
    const std::string& error() const { return error_; }

    // The picture shown from `hundredths` (of a second, counted from the first frame) on: `frame`
    // is width × height pixels, 0x00RRGGBB. A picture equal to the last one adds nothing, and the
    // last one simply lasts longer. The last picture is written once the next one starts.
    void addFrame(const std::uint32_t* frame, long hundredths);
    // Writes the last picture as lasting until `hundredths`, ends the file and puts it in place.
    // Returns ok().
    bool finish(long hundredths);

    // The colour table of one frame: each colour of the frame itself when it uses at most 255
    // (exact: BGI programs use few), else a 6 × 6 × 6 cube the colours are rounded to. Index 0
    // is the transparent one.
    struct Indexed {
        std::vector<std::uint32_t> colours;  // index 1 on, 0x00RRGGBB
        std::vector<std::uint8_t> pixels;    // the box, row by row
        RECT box{};
    };
    // The changed box of `frame` against `previous` (both width × height), indexed; an empty box
    // when nothing changed.
    static Indexed indexChanges(const std::uint32_t* frame, const std::uint32_t* previous,
                                int width, int height);

private:
    void writePending(long endHundredths);
    void fail(const char* what);
    static int output(GifFileType* gif, const std::uint8_t* bytes, int count);
    bool flush();

    int width_, height_;
    HANDLE file_ = nullptr;
    GifFileType* gif_ = nullptr;
    std::string error_;
    std::vector<std::uint8_t> buffer_;  // written to the file in large pieces
    std::vector<std::uint32_t> shown_;  // the picture after the pending frame
    Indexed pending_;
    long pendingStart_ = -1;  // hundredths; -1 when nothing is pending
};

}  // namespace platform
