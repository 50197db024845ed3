// Each example run headless with scripted keys, its window's picture at the end of the script
// (KORVEX_SNAPSHOT) compared with tests/pictures/examples/<name>.png. After a deliberate change,
// `./run pictures` remakes the references and lists the files that changed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "graphics.h"
#include "headless_windows.h"
#include "program.h"
#include "reference_pictures.h"

using namespace picture_test;

namespace {

// The snapshot is taken when the program asks for a key past its script. With no keys that is
// its first wait for one: the last getch of most examples, and the animation's first kbhit,
// which always comes after frame 40 where otherwise the frame shown would depend on timing. The
// sketch pad gets the keys of its exit test (examples/CMakeLists.txt) but the Esc that ends it.
struct Example {
    const char* name;
    const char* keys;
};

const Example kExamples[] = {
    {"shapes", ""},
    {"charts", ""},
    {"text", ""},
    {"animation", ""},
    {"images", ""},
    {"sound", ""},
    {"keys_and_mouse", "{Right}{Right}{Down}{Down}4{Left}{Left}{Left}{Up}Hi!"},
};

// The width and height a bitmap file's header records.
bool bitmapSize(const std::string& path, int* width, int* height) {
    std::ifstream file(path, std::ios::binary);
    unsigned char header[26] = {};
    if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    auto little = [&](int at) {
        return std::int32_t(std::uint32_t(header[at]) | std::uint32_t(header[at + 1]) << 8 |
                            std::uint32_t(header[at + 2]) << 16 |
                            std::uint32_t(header[at + 3]) << 24);
    };
    *width = little(18);
    *height = std::abs(little(22));
    return header[0] == 'B' && header[1] == 'M';
}

// The snapshot's pixels, read with readimagefile into a window of its size.
Picture readSnapshot(const std::string& path) {
    int width = 0, height = 0;
    if (!bitmapSize(path, &width, &height)) return {};
    Picture picture(width, height);
    if (initwindow(width, height, "snapshot") < 0) return {};
    readimagefile(path.c_str(), 0, 0, width - 1, height - 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.at(x, y) = pagePixel(getactivepage(), x, y);
    closegraph(ALL_WINDOWS);
    return picture;
}

// Names the case in gtest's messages.
void PrintTo(const Example& example, std::ostream* out) {
    *out << example.name;
}

class ExampleTest : public ::testing::TestWithParam<Example> {};

TEST_P(ExampleTest, EndsOnItsReferencePicture) {
    const std::string name = GetParam().name;
    const std::string snapshot = std::filesystem::absolute(name + ".snapshot.bmp");
    std::filesystem::remove(snapshot);
    // No sound server answers at that address, so the sound example shows each step unheard
    // whichever server the machine has.
    Program example(std::string(EXAMPLES_DIR) + "/example_" + name, {},
                    {"DISPLAY", "KORVEX_HEADLESS=1", std::string("KORVEX_KEYS=") + GetParam().keys,
                     "KORVEX_SNAPSHOT=" + snapshot, "PULSE_SERVER=unix:/nonexistent/pulse"});
    const Ending ending = example.end(std::chrono::seconds(10));
    ASSERT_TRUE(ending.exited && ending.status == 0) << ending.errorOutput;
    const Picture picture = readSnapshot(snapshot);
    ASSERT_GT(picture.width, 0) << "no snapshot in " << snapshot;
    // Every example shows text.
    EXPECT_TRUE(matchesReference("examples/" + name, picture, Match::TextEdges));
}

INSTANTIATE_TEST_SUITE_P(Pictures, ExampleTest, ::testing::ValuesIn(kExamples),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
