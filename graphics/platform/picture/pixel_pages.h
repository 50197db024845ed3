// Picture pixels in fresh anonymous pages, which cost memory only once touched, and which rows
// of them a decoder wrote, told by the pages that became resident. Internal to the picture
// folder.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "../gdi/objects.h"

namespace platform::picture {

// width × height pixels reading as zero, or null when they cannot be mapped.
std::unique_ptr<Bitmap> mapPixels(int width, int height);

// Runs of rows [first, end), in order.
using RowRuns = std::vector<std::pair<int, int>>;

// The rows of a bitmap made by mapPixels that may hold something other than zero: those that
// touch a page that was ever touched. All of them, as one run, when that cannot be told.
RowRuns touchedRows(const Bitmap& pixels);

}  // namespace platform::picture
