// Where a document can go: the CUPS server's queues and the built-in "PDF file" destination, and
// the settings a new document for one of them starts with. Internal to the printing layer.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::printing {

// A destination's page: paper in tenths of a millimetre, resolution in dots per inch.
struct PageSettings {
    int paperWidth = 2100;  // A4
    int paperLength = 2970;
    int dpiX = 600;
    int dpiY = 600;
};

struct Queues {
    std::vector<std::string> names;
    std::string defaultName;  // empty when the server names no default
};

// The CUPS server's queues; none when no server answers.
Queues cupsQueues();
// The queue's default media and resolution as the server reports them; A4 at 600 dpi for
// whatever it does not say.
PageSettings cupsPageSettings(const std::string& queue);
// The "PDF file" destination's page: A4 at 600 dpi.
PageSettings pdfFilePageSettings();

}  // namespace platform::printing
