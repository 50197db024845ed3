// Scripted runs of the test programs (KORVEX_KEYS): a run in a folder of its own that ends with
// the picture KORVEX_SNAPSHOT wrote, read back from its bitmap file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bmp_pictures.h"
#include "program.h"

struct ScriptedRun {
    Ending ending;
    std::optional<picture_test::Picture> snapshot;  // nothing when no snapshot was written
};

// Runs `path` with `arguments` and the script `keys`; `environment` adds to (or, without '=',
// removes from) the variables the run sets: KORVEX_KEYS and KORVEX_SNAPSHOT, and with
// `headless` KORVEX_HEADLESS=1 and no DISPLAY. The output leaves out a first line "ready".
ScriptedRun runScripted(const std::string& path, const std::vector<std::string>& arguments,
                        const std::string& keys, std::vector<std::string> environment = {},
                        bool headless = true);

// The lines of `text`, sorted: output whose order between threads is not fixed, compared.
std::vector<std::string> sortedLines(const std::string& text);
