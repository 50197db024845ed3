// The window menu on a real X server: "Save image as..." writes what the window shows, and the
// print entries print it.
// clang-format off
#include <gtest/gtest.h>  // before Xlib, whose None macro breaks it
// clang-format on

#include <X11/keysym.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "headless_windows.h"
#include "pdf_readback.h"
#include "platform/dialogs/dialogs.h"
#include "platform/print/print.h"
#include "x11probe.h"

namespace {

struct Bmp {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top row first
};

std::uint32_t little(const std::vector<unsigned char>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes.at(at + std::size_t(i));
    return value;
}

// Reads a 24-bit bottom-up bitmap file, the kind the library writes.
Bmp readBmp(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
    Bmp bmp;
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || little(bytes, 28, 2) != 24)
        return bmp;
    const std::size_t offset = little(bytes, 10, 4);
    bmp.width = int(little(bytes, 18, 4));
    bmp.height = int(little(bytes, 22, 4));
    const std::size_t rowBytes = (std::size_t(bmp.width) * 3 + 3) & ~std::size_t(3);
    bmp.pixels.resize(std::size_t(bmp.width) * std::size_t(bmp.height));
    for (int y = 0; y < bmp.height; ++y) {
        const std::size_t row = offset + std::size_t(bmp.height - 1 - y) * rowBytes;
        for (int x = 0; x < bmp.width; ++x)
            bmp.pixels[std::size_t(y) * std::size_t(bmp.width) + std::size_t(x)] =
                little(bytes, row + std::size_t(x) * 3, 3);
    }
    return bmp;
}

}  // namespace

TEST(X11Menu, SaveImageAsWritesTheVisiblePage) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("korvex-menu-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto target = folder / "shot.bmp";

    initwindow(160, 120, "Korvex save menu");
    setfillstyle(SOLID_FILL, RED);
    bar(10, 10, 50, 40);
    setcolor(YELLOW);
    line(0, 119, 159, 0);
    X11Probe probe;
    const auto window = probe.findWindow("Korvex save menu");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(probe.waitForFocus(window));
    ASSERT_TRUE(probe.waitForPixel(window, 30, 20, 0x800000));

    platform::dialogs::scriptAnswer(target.string());
    probe.tap(XK_Menu);
    ASSERT_NE(probe.findWindow("Korvex menu"), 0u);
    probe.tap(XK_s);  // "Save image as..."
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(target); },
                           std::chrono::milliseconds(5000)));
    ASSERT_TRUE(eventually([&] { return readBmp(target).width > 0; }));

    const Bmp saved = readBmp(target);
    // The whole-window region reaches one column and one row past the page.
    EXPECT_EQ(saved.width, 161);
    EXPECT_EQ(saved.height, 121);
    // The menu has closed and the window shows its page again where the menu covered it.
    ASSERT_TRUE(probe.waitForPixel(window, 100, 100, 0x000000));
    ASSERT_TRUE(probe.waitForPixel(window, 30, 20, 0x800000));
    const auto shown = probe.picture(window, 0, 0, 160, 120);
    int differing = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            differing += saved.pixels[std::size_t(y) * 161 + std::size_t(x)] != shown.at(x, y);
    EXPECT_EQ(differing, 0);
    closegraph(-2);
    std::filesystem::remove_all(folder);
}

// The Menu key, then "Print 4.5\" wide..." (the fifth entry, four steps down) with the Print
// dialog answered "PDF file": the PDF holds the window's title and its picture 4.5 inches wide.
TEST(X11Menu, PrintFromTheMenuWritesThePdf) {
    ASSERT_TRUE(std::getenv("CUPS_SERVER")) << "needs the private CUPS server of ./run test";
    const auto folder =
        std::filesystem::temp_directory_path() / ("korvex-print-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto target = folder / "printed.pdf";

    initwindow(160, 120, "Korvex print menu");
    setfillstyle(SOLID_FILL, RED);
    bar(0, 0, 159, 119);
    X11Probe probe;
    const auto window = probe.findWindow("Korvex print menu");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(probe.waitForFocus(window));
    ASSERT_TRUE(probe.waitForPixel(window, 30, 20, 0x800000));

    platform::printing::scriptAnswer(
        [](const platform::printing::DialogView&) { return std::string("PDF file"); });
    platform::dialogs::scriptAnswer(target.string());
    probe.tap(XK_Menu);
    ASSERT_NE(probe.findWindow("Korvex menu"), 0u);
    probe.tapAll({XK_Down, XK_Down, XK_Down, XK_Down, XK_Return});
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(target); },
                           std::chrono::milliseconds(5000)));

    const std::string words = pdf_test::outputOf("pdftotext '" + target.string() + "' -");
    EXPECT_NE(words.find("Korvex print menu"), std::string::npos) << words;
    // 161 pixels across (one past the page) at 600 dpi, 4.5 inches: 2700 units.
    const pdf_test::Box box =
        pdf_test::inkBox(pdf_test::render(target.string(), 420, 570, 2760, 2100));
    EXPECT_NEAR(box.left, 450, 1);
    EXPECT_NEAR(box.top, 600, 1);
    EXPECT_NEAR(box.right - box.left, 2700, 1);
    closegraph(-2);
    std::filesystem::remove_all(folder);
}
