// The picture comparison itself: what the tolerance on antialiased text edges lets through and
// what it does not, on a glyph stem drawn by hand.
#include <gtest/gtest.h>

#include <algorithm>

#include "reference_pictures.h"

using namespace picture_test;

namespace {

// A white stem two pixels wide on black, with a grey antialiased column on each side.
Picture stem() {
    const std::uint32_t columns[] = {0, 0, 0, 0x808080, 0xFFFFFF, 0xFFFFFF, 0x404040, 0, 0, 0};
    Picture picture(10, 6);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) picture.at(x, y) = columns[x];
    return picture;
}

struct Change {
    int x, y;
    std::uint32_t pixel;
};

struct Case {
    const char* name;
    Match match;
    std::vector<Change> changes;
    int mismatched;
    int tolerated;
    bool matches;
};

const Case kCases[] = {
    {"Unchanged", Match::Exact, {}, 0, 0, true},
    {"EdgeCoverageExactly", Match::Exact, {{3, 2, 0x909090}}, 1, 0, false},
    {"EdgeCoverageAsText", Match::TextEdges, {{3, 2, 0x909090}, {6, 0, 0}}, 0, 2, true},
    {"EdgeInForeignColour", Match::TextEdges, {{3, 2, 0xC04040}}, 1, 0, false},
    {"InkPixelAsText", Match::TextEdges, {{4, 2, 0xE0E0E0}}, 1, 0, false},
    {"BackgroundPixelAsText", Match::TextEdges, {{1, 2, 0x101010}}, 1, 0, false},
    // A quarter of the twelve grey pixels may differ; four is too many.
    {"TooManyEdgesAsText",
     Match::TextEdges,
     {{3, 0, 0x707070}, {3, 1, 0x707070}, {3, 2, 0x707070}, {3, 3, 0x707070}},
     0,
     4,
     false},
};

// Names the case in gtest's messages.
void PrintTo(const Case& tested, std::ostream* out) {
    *out << tested.name;
}

class ComparisonTest : public ::testing::TestWithParam<Case> {};

TEST_P(ComparisonTest, AllowsOnlyWhatTheMatchAllows) {
    const Picture expected = stem();
    Picture actual = expected;
    for (const Change& change : GetParam().changes) actual.at(change.x, change.y) = change.pixel;
    const Comparison comparison = compare(expected, actual, GetParam().match);
    EXPECT_EQ(comparison.mismatched, GetParam().mismatched);
    EXPECT_EQ(comparison.tolerated, GetParam().tolerated);
    EXPECT_EQ(comparison.matches(), GetParam().matches);
    // The difference picture marks mismatches in red and tolerated pixels in yellow.
    const std::vector<std::uint32_t>& marks = comparison.difference.pixels;
    EXPECT_EQ(std::count(marks.begin(), marks.end(), 0xFF0000u), GetParam().mismatched);
    EXPECT_EQ(std::count(marks.begin(), marks.end(), 0xFFFF00u), GetParam().tolerated);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ComparisonTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Comparison, PicturesOfDifferentSizesDoNotMatch) {
    EXPECT_FALSE(compare(stem(), Picture(10, 5), Match::TextEdges).matches());
}

}  // namespace
