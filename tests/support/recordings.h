// Reading back what a recorded run left: the animated GIF of KORVEX_RECORD, laid frame on frame
// as a viewer shows it, and the 24-bit bitmap a program saved with writeimagefile to compare it
// with.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "png_pictures.h"

namespace picture_test {

struct Recording {
    std::vector<int> delays;  // hundredths of a second, one per frame
    Picture last;             // what a viewer shows at the end
};

// Nothing when giflib cannot read the file whole.
std::optional<Recording> readRecording(const std::string& path);
// An empty picture when the file is not such a bitmap.
Picture readBitmap(const std::string& path);

}  // namespace picture_test
