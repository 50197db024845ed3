#include "reference_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace picture_test {

namespace {

constexpr std::uint32_t kMismatchColour = 0xFF0000;
constexpr std::uint32_t kToleratedColour = 0xFFFF00;
constexpr std::size_t kMismatchesListed = 5;

int channel(std::uint32_t pixel, int shift) {
    return int(pixel >> shift) & 0xFF;
}
constexpr int kShifts[] = {16, 8, 0};

// `pixel` is a mix of `a` and `b` (either of them included): it lies on the line between them in
// colour space, give or take rounding.
bool isMixOf(std::uint32_t pixel, std::uint32_t a, std::uint32_t b) {
    int widest = 0;  // the channel along which a and b differ most gives the mix's proportion
    for (int shift : kShifts)
        if (std::abs(channel(b, shift) - channel(a, shift)) >
            std::abs(channel(b, widest) - channel(a, widest)))
            widest = shift;
    const int span = channel(b, widest) - channel(a, widest);
    if (span == 0) return pixel == a;
    const double t = double(channel(pixel, widest) - channel(a, widest)) / span;
    if (t < 0 || t > 1) return false;
    for (int shift : kShifts) {
        const double mixed = channel(a, shift) + t * (channel(b, shift) - channel(a, shift));
        if (std::abs(mixed - channel(pixel, shift)) > 2) return false;
    }
    return true;
}

// The pixels around (x, y) inside the picture, (x, y) itself left out.
std::vector<std::uint32_t> neighbours(const Picture& picture, int x, int y) {
    std::vector<std::uint32_t> around;
    for (int ny = std::max(0, y - 1); ny <= std::min(picture.height - 1, y + 1); ++ny)
        for (int nx = std::max(0, x - 1); nx <= std::min(picture.width - 1, x + 1); ++nx)
            if (nx != x || ny != y) around.push_back(picture.at(nx, ny));
    return around;
}

// `pixel` is a mix of two of the pixels around (x, y) that differ from `besides`.
bool mixesNeighbours(const Picture& picture, int x, int y, std::uint32_t pixel,
                     std::uint32_t besides) {
    const std::vector<std::uint32_t> around = neighbours(picture, x, y);
    for (std::size_t i = 0; i < around.size(); ++i)
        for (std::size_t j = i + 1; j < around.size(); ++j)
            if (around[i] != besides && around[j] != besides && around[i] != around[j] &&
                isMixOf(pixel, around[i], around[j]))
                return true;
    return false;
}

// A blended pixel is a mix of two of its neighbours other than itself, as an antialiased edge
// mixes the ink with what is behind it. The inside of a shape, and a hard edge between two
// colours, are not blended.
bool isBlended(const Picture& picture, int x, int y) {
    const std::uint32_t pixel = picture.at(x, y);
    return mixesNeighbours(picture, x, y, pixel, pixel);
}

// Three quarters of the way to white, so that marks over it stand out.
std::uint32_t faded(std::uint32_t pixel) {
    std::uint32_t out = 0;
    for (int shift : kShifts) out |= std::uint32_t(191 + channel(pixel, shift) / 4) << shift;
    return out;
}

std::string hex(std::uint32_t pixel) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", pixel & 0xFFFFFF);
    return text;
}

bool updating() {
    const char* update = std::getenv("KORVEX_UPDATE_PICTURES");
    return update && std::string(update) == "1";
}

}  // namespace

// Text is compared with a tolerance; everything else exactly. Glyph edges are antialiased, and
// their coverage values depend on the installed fonts and FreeType's version (the references
// are made on Debian 12 with fonts-liberation2 and fonts-urw-base35, which ./run installs). With
// Match::TextEdges a pixel may differ only where the expected pixel is blended (see isBlended),
// only to another mix of two of the expected pixels around it (more or less ink, never a foreign
// colour), and at most a quarter of the expected picture's blended pixels may differ so. A glyph
// moved, missing or in another colour, and every pixel of a shape, still fails.
Comparison compare(const Picture& expected, const Picture& actual, Match match) {
    Comparison result;
    if (expected.width != actual.width || expected.height != actual.height) {
        result.sameSize = false;
        result.difference = actual;
        for (std::uint32_t& pixel : result.difference.pixels) pixel = faded(pixel);
        return result;
    }
    result.difference = Picture(expected.width, expected.height);
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            const std::uint32_t want = expected.at(x, y), got = actual.at(x, y);
            std::uint32_t& mark = result.difference.at(x, y);
            mark = faded(want);
            if (want == got) continue;
            if (match == Match::TextEdges && isBlended(expected, x, y) &&
                mixesNeighbours(expected, x, y, got, want)) {
                ++result.tolerated;
                mark = kToleratedColour;
                continue;
            }
            ++result.mismatched;
            mark = kMismatchColour;
            if (result.firstMismatches.size() < kMismatchesListed)
                result.firstMismatches.push_back({x, y, want, got});
        }
    }
    if (result.tolerated > 0) {
        int blended = 0;
        for (int y = 0; y < expected.height; ++y)
            for (int x = 0; x < expected.width; ++x) blended += isBlended(expected, x, y);
        result.toleranceBudget = blended / 4;
    }
    return result;
}

::testing::AssertionResult matchesReference(const std::string& name, const Picture& actual,
                                            Match match) {
    namespace fs = std::filesystem;
    const fs::path reference = fs::path(PICTURES_SOURCE_DIR) / (name + ".png");
    std::string error;
    const std::optional<Picture> expected = readPng(reference, &error);
    Comparison comparison;
    if (expected)
        comparison = compare(*expected, actual, match);
    else
        comparison.sameSize = false;
    if (comparison.matches()) return ::testing::AssertionSuccess();

    if (updating()) {
        fs::create_directories(reference.parent_path());
        if (!writePng(reference, actual, &error))
            return ::testing::AssertionFailure()
                   << "cannot write " << reference.string() << ": " << error;
        return ::testing::AssertionSuccess();
    }

    // What was drawn, and where it differs, beside the build for a look.
    const fs::path output = fs::path(PICTURES_OUTPUT_DIR) / name;
    fs::create_directories(output.parent_path());
    const fs::path actualFile = output.string() + ".png";
    const fs::path differenceFile = output.string() + ".diff.png";
    writePng(actualFile, actual, &error);
    auto failure = ::testing::AssertionFailure();
    if (!expected) {
        failure << "no reference picture " << reference.string() << " (" << error << ")";
    } else {
        writePng(differenceFile, comparison.difference, &error);
        if (!comparison.sameSize) {
            failure << "the picture is " << actual.width << " x " << actual.height << ", "
                    << reference.string() << " is " << expected->width << " x " << expected->height;
        } else {
            failure << comparison.mismatched << " pixels differ from " << reference.string();
            for (const Mismatch& m : comparison.firstMismatches)
                failure << "\n  (" << m.x << ", " << m.y << "): expected " << hex(m.expected)
                        << ", got " << hex(m.actual);
            if (comparison.tolerated > comparison.toleranceBudget)
                failure << "\n  and " << comparison.tolerated
                        << " antialiased edge pixels, more than the " << comparison.toleranceBudget
                        << " allowed";
        }
        failure << "\ndifferences (red, yellow for edge pixels): " << differenceFile.string();
    }
    failure << "\nactual picture: " << actualFile.string()
            << "\nafter a deliberate change, ./run pictures remakes the references";
    return failure;
}

}  // namespace picture_test
