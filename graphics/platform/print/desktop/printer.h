// Printer device contexts: where a document goes and the page it is drawn on. Internal to the
// printing layer.
#pragma once

#include <string>

#include "../print.h"
#include "destinations.h"

namespace platform::printing {

// A CUPS queue, or a file for the "PDF file" destination: exactly one is set.
struct Target {
    std::string queue;
    std::string file;
};

// A new printer device context, or null when none can be made.
HDC createPrinterDC(const Target& target, const PageSettings& settings);

}  // namespace platform::printing
