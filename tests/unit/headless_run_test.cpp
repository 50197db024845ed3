// Runs without a display: KORVEX_HEADLESS=1 makes every window headless, and KORVEX_KEYS
// scripts the keyboard. A small program (tests/programs/headless_keys.cpp) is started as a
// user would start it, with no DISPLAY, and prints each key code it receives.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "program.h"

namespace {

Ending runHeadless(const std::string& keys, const std::vector<std::string>& arguments) {
    Program program(HEADLESS_KEYS_PATH, arguments,
                    {"DISPLAY", "KORVEX_HEADLESS=1", "KORVEX_KEYS=" + keys});
    EXPECT_TRUE(program.ready());
    return program.end();
}

TEST(HeadlessRun, GetchReturnsTheScriptedKeysThenTheCloseEndsTheProgram) {
    const struct {
        const char* name;
        std::string keys;
        const char* scenario;
        std::string codes;
    } cases[] = {
        {"characters and names", "aZ {Enter}{Esc}{{", "getch", "97\n90\n32\n13\n27\n123\n"},
        {"extended keys as 0 and a code", "{Up}{f1}{PgDn}", "getch", "0\n72\n0\n59\n0\n81\n"},
        {"no keys", "", "getch", ""},
        {"kbhit sees each key", "xy", "kbhit", "120\n121\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Ending ending = runHeadless(c.keys, {c.scenario});
        EXPECT_TRUE(ending.exited) << ending.errorOutput;
        EXPECT_EQ(ending.status, 0) << ending.errorOutput;
        EXPECT_EQ(ending.output, c.codes);
        EXPECT_FALSE(reportsAFault(ending.errorOutput)) << ending.errorOutput;
    }
}

TEST(HeadlessRun, AWindowThatStaysOpenWhenClosedEndsTheRunOnceTheKeysAreUsedUp) {
    const Ending ending = runHeadless("q", {"stays-open"});
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.status, 0);
    EXPECT_EQ(ending.output, "113\n");
    EXPECT_NE(ending.errorOutput.find("KORVEX_KEYS are used up"), std::string::npos)
        << ending.errorOutput;
}

TEST(HeadlessRun, ABadScriptIsReportedAndTypesNothing) {
    const Ending ending = runHeadless("ab{Nope}", {"getch"});
    EXPECT_EQ(ending.status, 0);
    EXPECT_EQ(ending.output, "");
    EXPECT_NE(ending.errorOutput.find("unknown key name {Nope} at position 3"), std::string::npos)
        << ending.errorOutput;
}

std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), {});
}

// Checks that `path` is the picture the "picture" scenario draws: a 24-bit bitmap of the whole
// 120 x 80 window, the red bar at window pixel (20, 20), the green one drawn in a viewport at
// window pixel (65, 35) and black around them.
void expectTheWholePicture(const std::string& path) {
    const std::vector<unsigned char> bytes = fileBytes(path);
    ASSERT_EQ(bytes.size(), 54u + 80u * 360u);
    // Blue, green, red of a window pixel; rows are stored bottom-up.
    auto pixel = [&](int x, int y) {
        const std::size_t at = 54 + std::size_t(79 - y) * 360 + std::size_t(x) * 3;
        return std::uint32_t(bytes[at + 2]) << 16 | bytes[at + 1] << 8 | bytes[at];
    };
    EXPECT_EQ(pixel(20, 20), 0x800000u);  // RED
    EXPECT_EQ(pixel(65, 35), 0x008000u);  // GREEN
    EXPECT_EQ(pixel(79, 49), 0x008000u);
    for (auto [x, y] : {std::pair{0, 79}, {55, 20}, {80, 35}, {65, 50}, {119, 79}})
        EXPECT_EQ(pixel(x, y), 0u) << x << ", " << y;
}

TEST(HeadlessRun, PicturesAreSavedWithoutADisplay) {
    char folder[] = "/tmp/korvex-headless-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/picture.bmp";
    const Ending ending = runHeadless("", {"picture", file});
    EXPECT_EQ(ending.status, 0) << ending.errorOutput;
    expectTheWholePicture(file);
    std::filesystem::remove_all(folder);
}

TEST(HeadlessRun, TheSnapshotHoldsThePictureAsTheKeysRunOut) {
    char folder[] = "/tmp/korvex-snapshot-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string saved = std::string(folder) + "/saved.bmp";
    const std::string snapshot = std::string(folder) + "/snapshot.bmp";
    Program program(
        HEADLESS_KEYS_PATH, {"picture", saved},
        {"DISPLAY", "KORVEX_HEADLESS=1", "KORVEX_KEYS=k", "KORVEX_SNAPSHOT=" + snapshot});
    ASSERT_TRUE(program.ready());
    const Ending ending = program.end();
    EXPECT_EQ(ending.status, 0) << ending.errorOutput;
    EXPECT_EQ(ending.output, "107\n");
    expectTheWholePicture(snapshot);  // window pixels, whatever the program's viewport
    EXPECT_EQ(fileBytes(snapshot), fileBytes(saved));
    std::filesystem::remove_all(folder);
}

}  // namespace
