// Compares a picture a test drew with its reference PNG kept under tests/pictures/. On a mismatch
// the actual picture and a difference picture are written under the build folder and named in the
// failure. With KORVEX_UPDATE_PICTURES=1 (what `./run pictures` sets) a picture that does not
// match its reference, or has none yet, becomes the reference instead.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "png_pictures.h"

namespace picture_test {

// How closely a picture must match its reference.
enum class Match {
    Exact,      // every pixel
    TextEdges,  // every pixel but some antialiased edges; see compare()
};

struct Mismatch {
    int x = 0, y = 0;
    std::uint32_t expected = 0, actual = 0;
};

struct Comparison {
    bool sameSize = true;
    int mismatched = 0;                     // pixels that differ beyond what the match allows
    std::vector<Mismatch> firstMismatches;  // the first few of them, row by row
    int tolerated = 0;                      // antialiased edge pixels that differ within it
    int toleranceBudget = 0;                // how many such pixels may differ
    // Mismatches in red and tolerated differences in yellow over a faded copy of the expected
    // picture (the actual picture when the sizes differ).
    Picture difference;

    bool matches() const { return sameSize && mismatched == 0 && tolerated <= toleranceBudget; }
};

Comparison compare(const Picture& expected, const Picture& actual, Match match);

// `name` is the reference's path under tests/pictures/ without ".png", e.g. "scenes/arcs".
::testing::AssertionResult matchesReference(const std::string& name, const Picture& actual,
                                            Match match);

}  // namespace picture_test
