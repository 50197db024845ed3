// Runs without a display: KORVEX_HEADLESS=1 makes every window headless, and KORVEX_KEYS
// scripts the keyboard. A small program (tests/programs/headless_keys.cpp) is started as a
// user would start it, with no DISPLAY, and prints each key code it receives.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program.h"
#include "scripted_keys.h"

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
    EXPECT_NE(ending.errorOutput.find("unknown key name {Nope}"), std::string::npos)
        << ending.errorOutput;
}

TEST(HeadlessRun, PicturesAreSavedWithoutADisplay) {
    char folder[] = "/tmp/korvex-headless-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/picture.bmp";
    const Ending ending = runHeadless("", {"picture", file});
    EXPECT_EQ(ending.status, 0) << ending.errorOutput;
    // A 24-bit bitmap of 120 x 80: the red bar's pixel at (20, 20), rows stored bottom-up.
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 54u + 80u * 360u);
    const std::size_t at = 54 + std::size_t(79 - 20) * 360 + 20 * 3;
    EXPECT_GE(bytes[at + 2], 0x80);  // blue, green, red: RED is red alone
    EXPECT_EQ(bytes[at + 1], 0);
    EXPECT_EQ(bytes[at], 0);
    EXPECT_EQ(bytes[54], 0);  // the bottom-left corner stays black
    std::filesystem::remove_all(folder);
}

TEST(HeadlessRun, TheSnapshotHoldsThePictureAsTheKeysRunOut) {
    char folder[] = "/tmp/korvex-snapshot-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string saved = std::string(folder) + "/saved.bmp";
    const std::string snapshot = std::string(folder) + "/snapshot.bmp";
    Program program(HEADLESS_KEYS_PATH, {"picture", saved},
                    {"DISPLAY", "KORVEX_HEADLESS=1", "KORVEX_KEYS=k", "KORVEX_SNAPSHOT=" + snapshot});
    ASSERT_TRUE(program.ready());
    const Ending ending = program.end();
    EXPECT_EQ(ending.status, 0) << ending.errorOutput;
    EXPECT_EQ(ending.output, "107\n");
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)), {});
    };
    EXPECT_FALSE(bytes(snapshot).empty());
    EXPECT_EQ(bytes(snapshot), bytes(saved));  // the same page, the same whole-window region
    std::filesystem::remove_all(folder);
}

TEST(ScriptedKeys, TheNotationAndItsErrors) {
    std::string error;
    const auto keys = parseScriptedKeys("a{{{Down}{enter}", &error);
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), 4u);
    EXPECT_EQ((*keys)[0].typed, 'a');
    EXPECT_EQ((*keys)[1].typed, '{');
    EXPECT_EQ((*keys)[2].virtualKey, platform::VK_DOWN);
    EXPECT_EQ((*keys)[2].typed, 0);
    EXPECT_EQ((*keys)[3].typed, '\r');

    const struct {
        const char* text;
        const char* error;
    } bad[] = {{"{Up", "position 1 is not closed"}, {"x{}", "unknown key name {}"},
               {"{F10}", "unknown key name {F10}"}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        EXPECT_FALSE(parseScriptedKeys(b.text, &error));
        EXPECT_NE(error.find(b.error), std::string::npos) << error;
    }
}

}  // namespace
