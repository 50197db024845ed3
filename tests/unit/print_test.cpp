// printimage and the window menu's print commands, read back from the printed PDF: where the
// title and the picture land at 600 dpi, how wide the picture is, which page's pixels it holds,
// cancelling, the remembered destination, and printing through a real CUPS server.
//
// Every print asks the CUPS server for its default destination first, so these tests need the
// private server that ./run test starts (CUPS_SERVER and KORVEX_CUPS_PDF_OUT).
#include "platform/print/print.h"

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "drawing_fixture.h"
#include "imagefile_fixtures.h"
#include "pdf_readback.h"
#include "platform/dialogs/dialogs.h"

using namespace image_test;
using namespace pdf_test;

namespace {

constexpr char kQueue[] = "KorvexPDF";  // the private server's default queue

// A colour that differs from pixel to pixel of the page, never black or white.
constexpr std::uint32_t pagePattern(int x, int y, int page = 0) {
    const std::uint32_t red = 1 + std::uint32_t(x * 7 + page * 90) % 250;
    const std::uint32_t green = 1 + std::uint32_t(y * 11) % 250;
    const std::uint32_t blue = 1 + std::uint32_t(x * 3 + y * 5) % 250;
    return red << 16 | green << 8 | blue;
}

bool haveCupsServer() {
    return std::getenv("CUPS_SERVER") && std::getenv("KORVEX_CUPS_PDF_OUT");
}

// The next Print dialog chooses the "PDF file" destination and its Save dialog `path`.
void answerPdfFile(const std::string& path) {
    platform::printing::scriptAnswer(
        [](const platform::printing::DialogView&) { return std::string("PDF file"); });
    platform::dialogs::scriptAnswer(path);
}

class PrintImage : public drawing_test::DrawingTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(haveCupsServer()) << "needs the private CUPS server that ./run test starts";
        DrawingTest::SetUp();
        paintPage(0);
    }

    static void paintPage(int page) { DrawingTest::paintPage(page, pagePattern); }

    // Where the picture's ink lies, searched in a margin of 30 units around where it should be
    // (a title line ends more than 30 units above the picture).
    static Box pictureBox(const std::string& pdf, int left, int top, int width, int height) {
        return inkBox(render(pdf, left - 30, top - 30, width + 60, height + 60));
    }

    TempDirectory files;
};

// The window menu's three print commands: with the 600-dpi "PDF file" destination the title
// line starts at (450, 450), the picture at (450, 600), trunc(cx * sx) units wide.
TEST_F(PrintImage, MenuCommandsPrintTheWholeWindowAtTheMenusWidths) {
    struct Case {
        platform::WPARAM command;
        double inches;
    };
    for (const Case c : {Case{1, 2.0}, Case{2, 4.5}, Case{3, 7.0}}) {
        SCOPED_TRACE(c.inches);
        const std::string pdf = files / ("menu" + std::to_string(c.command) + ".pdf");
        answerPdfFile(pdf);
        platform::SendMessageA(window().window, platform::WM_SYSCOMMAND, c.command, 0);
        ASSERT_TRUE(std::filesystem::exists(pdf));
        EXPECT_EQ(pageCount(pdf), 1);

        const std::vector<Word> words = wordsOf(pdf);
        ASSERT_EQ(words.size(), 1u);
        EXPECT_EQ(words[0].text, "drawing");
        EXPECT_NEAR(words[0].left, 450, 2);
        EXPECT_NEAR(words[0].top, 450, 8);

        // The whole window is 321 by 241 pixels: one column and row past the page.
        const double sx = 600 * c.inches / (kWidth + 1);
        const int width = int((kWidth + 1) * sx), height = int((kHeight + 1) * sx);
        EXPECT_NEAR(width, 600 * c.inches, 1);
        const Box box = pictureBox(pdf, 450, 600, width, height);
        EXPECT_NEAR(box.left, 450, 1);
        EXPECT_NEAR(box.top, 600, 1);
        EXPECT_NEAR(box.right - box.left, width, 1);
        EXPECT_NEAR(box.bottom - box.top, height, 1);
    }
}

// The title argument replaces the window's title; an empty one, given or the window's, prints
// no line and the picture starts at the top margin itself.
TEST_F(PrintImage, TheTitleLineAndWhereThePictureStarts) {
    HWND titledWindow = window().window;
    ASSERT_GE(initwindow(100, 80, ""), 0);
    HWND untitledWindow = window().window;

    struct Case {
        const char* what;
        const char* title;
        HWND window;
        std::vector<std::string> words;
        int pictureTop;
    };
    const Case cases[] = {
        {"the window's title", nullptr, titledWindow, {"drawing"}, 600},
        {"a title argument", "Quarterly chart", titledWindow, {"Quarterly", "chart"}, 600},
        {"an empty title argument", "", titledWindow, {}, 450},
        {"a window without a title", nullptr, untitledWindow, {}, 450},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string pdf = files / "title.pdf";
        answerPdfFile(pdf);
        ASSERT_EQ(printimage(c.title, 2.0, 0.75, 0.75, 0, 0, 19, 9, false, c.window), 1);
        std::vector<std::string> printed;
        for (const Word& word : wordsOf(pdf)) printed.push_back(word.text);
        EXPECT_EQ(printed, c.words);
        // 20 by 10 pixels, 2 inches wide: 60 units a pixel.
        const Box box = pictureBox(pdf, 450, c.pictureTop, 1200, 600);
        EXPECT_NEAR(box.left, 450, 1);
        EXPECT_NEAR(box.top, c.pictureTop, 1);
        EXPECT_NEAR(box.bottom - box.top, 600, 1);
    }
}

// Each printed pixel is a square of the page's pixel: the visible page's, or the active one's.
// The rectangle is in window pixels, whatever the viewport.
TEST_F(PrintImage, ThePictureHoldsTheChosenPagesPixels) {
    setviewport(30, 20, 200, 150, 1);
    paintPage(1);
    setactivepage(1);
    setvisualpage(0);
    for (const bool active : {false, true}) {
        SCOPED_TRACE(active ? "active page" : "visible page");
        const std::string pdf = files / "pixels.pdf";
        answerPdfFile(pdf);
        // 16 by 8 pixels from (40, 30), 2 inches wide: 75 units a pixel.
        ASSERT_EQ(printimage(nullptr, 2.0, 0.75, 0.75, 40, 30, 55, 37, active), 1);
        const Render picture = render(pdf, 450, 600, 1200, 600);
        ASSERT_EQ(picture.width, 1200);
        for (int v = 0; v < 8; ++v)
            for (int u = 0; u < 16; ++u)
                ASSERT_EQ(picture.at(450 + u * 75 + 37, 600 + v * 75 + 37),
                          pagePattern(40 + u, 30 + v, active ? 1 : 0))
                    << "pixel (" << u << ", " << v << ")";
    }
}

// printimage returns 1 only when the file was written. A name too long for the file system,
// a missing folder or a folder's name write nothing; a name near the longest allowed prints.
TEST_F(PrintImage, ReturnsZeroWhenThePdfFileCannotBeWritten) {
    std::filesystem::create_directory(files / "folder.pdf");
    struct Case {
        const char* what;
        std::string name;
        int result;
    };
    const Case cases[] = {
        {"a name of 251 bytes", std::string(247, 'n') + ".pdf", 1},
        {"a name of 300 bytes", std::string(296, 'n') + ".pdf", 0},
        {"a missing folder", "missing/out.pdf", 0},
        {"a folder", "folder.pdf", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string pdf = files / c.name;
        answerPdfFile(pdf);
        EXPECT_EQ(printimage("Title", 2.0, 0.75, 0.75, 0, 0, 19, 9), c.result);
        if (c.result == 1) {
            EXPECT_EQ(pageCount(pdf), 1);
            std::filesystem::remove(pdf);
        }
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(files.path()))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"folder.pdf"});
        EXPECT_TRUE(std::filesystem::is_directory(files / "folder.pdf"));
    }
}

// Cancelling the Print dialog, or the Save dialog of the "PDF file" destination, prints nothing,
// takes no lock and leaves the pages alone.
TEST_F(PrintImage, CancellingPrintsNothingAndLeavesThePagesAlone) {
    const std::string pdf = files / "never.pdf";
    platform::printing::scriptAnswer(
        [](const platform::printing::DialogView&) { return std::nullopt; });
    EXPECT_EQ(printimage(), 0);
    platform::printing::scriptAnswer(
        [](const platform::printing::DialogView&) { return std::string("PDF file"); });
    platform::dialogs::scriptAnswer(std::nullopt);
    EXPECT_EQ(printimage(), 0);

    EXPECT_TRUE(std::filesystem::is_empty(files.path()));
    for (int y = 0; y < kHeight; y += 9)
        for (int x = 0; x < kWidth; x += 9) ASSERT_EQ(at(x, y), pagePattern(x, y));
    EXPECT_TRUE(takeRepaints().empty());
    // Another thread gets the drawing lock at once: nothing kept it.
    bool free = false;
    std::thread([&] {
        free = platform::WaitForSingleObject(window().drawMutex, 0) == platform::WAIT_OBJECT_0;
        if (free) platform::ReleaseMutex(window().drawMutex);
    }).join();
    EXPECT_TRUE(free);
}

// The remembered printer lives for the whole run, so these run `body` in a fresh process: the
// thread-safe death-test style starts the test binary anew for it. A failed check is reported
// on standard error and in the exit status.
void expectInFreshProcess(const std::function<bool()>& body) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(body() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

bool check(bool condition, const char* what) {
    if (!condition) std::cerr << "failed: " << what << "\n";
    return condition;
}

// The first dialog opens on the server's default queue and lists the "PDF file" destination
// last; the next one opens on what was chosen.
TEST(PrintDestination, ASecondPrintOpensOnTheDestinationChosenFirst) {
    ASSERT_TRUE(haveCupsServer()) << "needs the private CUPS server that ./run test starts";
    TempDirectory files;
    expectInFreshProcess([&] {
        if (initwindow(40, 30, "remembered") < 0) return false;
        std::vector<platform::printing::DialogView> seen;
        for (int i = 0; i < 2; ++i) {
            platform::printing::scriptAnswer([&](const platform::printing::DialogView& view) {
                seen.push_back(view);
                return std::string("PDF file");
            });
            platform::dialogs::scriptAnswer(files / "remembered.pdf");
            if (!check(printimage() == 1, "printimage prints")) return false;
        }
        const std::vector<std::string> listed{kQueue, "PDF file"};
        return check(seen.size() == 2, "two dialogs") &&
               check(seen[0].destinations == listed, "the destinations") &&
               check(seen[0].selected == kQueue, "the first opens on the default queue") &&
               check(seen[1].selected == "PDF file", "the second opens on the choice");
    });
}

// Without a CUPS server, or with one that names no default printer, the Print dialog still
// opens, on the "PDF file" destination, and printimage and the menu's print commands make the
// file. (The server's default is hidden by naming a missing queue in PRINTER, which libcups then
// takes as no default at all.)
TEST(PrintDestination, WithoutADefaultPrinterTheDialogOffersThePdfFile) {
    struct Case {
        const char* what;
        bool server;
        bool fromMenu;
    };
    const Case cases[] = {
        {"no server, printimage", false, false},
        {"no server, the menu", false, true},
        {"no default printer, printimage", true, false},
        {"no default printer, the menu", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.server && !haveCupsServer()) {
            ADD_FAILURE() << "needs the private CUPS server that ./run test starts";
            continue;
        }
        TempDirectory files;
        const std::string pdf = files / "made.pdf";
        expectInFreshProcess([&] {
            // Set for every thread, the window's too, which prints from the menu.
            if (c.server) {
                ::setenv("PRINTER", "NoSuchQueue", 1);
            } else {
                ::setenv("CUPS_SERVER", (files / "no-server.sock").c_str(), 1);
            }
            if (initwindow(40, 30, "no default") < 0) return false;
            std::vector<platform::printing::DialogView> seen;
            platform::printing::scriptAnswer([&](const platform::printing::DialogView& view) {
                seen.push_back(view);
                return std::string("PDF file");
            });
            platform::dialogs::scriptAnswer(pdf);
            bool printed = true;
            if (c.fromMenu) {
                platform::SendMessageA(BGI__GetWindowDataPtr()->window, platform::WM_SYSCOMMAND, 1,
                                       0);
            } else {
                printed = printimage() == 1;
            }
            std::vector<std::string> listed{"PDF file"};
            if (c.server) listed.insert(listed.begin(), kQueue);
            return check(printed, "printimage returns 1") &&
                   check(seen.size() == 1, "one dialog is shown") &&
                   check(seen[0].destinations == listed, "the destinations") &&
                   check(seen[0].selected == "PDF file", "it opens on the PDF file") &&
                   check(std::filesystem::exists(pdf) && pageCount(pdf) == 1, "a PDF is made");
        });
    }
}

// The newest PDF cups-pdf has written since `since`, once its job has finished; empty when none
// arrives within 30 seconds.
std::filesystem::path awaitCupsPdf(std::filesystem::file_time_type since) {
    const std::filesystem::path folder = std::getenv("KORVEX_CUPS_PDF_OUT");
    std::filesystem::path found;
    eventually(
        [&] {
            cups_job_t* jobs = nullptr;
            const int active =
                cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, kQueue, 0, CUPS_WHICHJOBS_ACTIVE);
            cupsFreeJobs(active, jobs);
            if (active != 0) return false;
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
                const std::string name = entry.path().filename().string();
                if (name.rfind("Korvex-job_", 0) == 0 && entry.last_write_time() >= since &&
                    entry.file_size() > 0)
                    found = entry.path();
            }
            return !found.empty();
        },
        std::chrono::seconds(30));
    return found;
}

// A print to the server's cups-pdf queue comes out of CUPS as a one-page PDF with the title
// line above the picture. CUPS' filters turn the text into outlines and fit the page into the
// queue's printable area, so the page is read as a picture at 150 dpi: the title's ink, then
// below it the picture, left-aligned with it, twice as wide as high and about 2 inches wide.
TEST_F(PrintImage, PrintsThroughTheCupsServer) {
    const auto since = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(1);
    platform::printing::scriptAnswer(
        [](const platform::printing::DialogView&) { return std::string(kQueue); });
    // 20 by 10 pixels, 2 inches wide.
    ASSERT_EQ(printimage("Printed through CUPS", 2.0, 0.75, 0.75, 0, 0, 19, 9), 1);
    const std::filesystem::path pdf = awaitCupsPdf(since);
    ASSERT_FALSE(pdf.empty()) << "no PDF from cups-pdf";
    EXPECT_EQ(pageCount(pdf), 1);

    const Render page = render(pdf, 0, 0, 0, 0, 150);
    const Box all = inkBox(page);
    ASSERT_FALSE(all.empty()) << "a blank page";
    // The picture is the ink's lower part: the rows below the first wholly white row.
    int gap = all.top;
    auto blankRow = [&](int y) {
        for (int x = all.left; x < all.right; ++x)
            if (page.at(x, y) != 0xFFFFFF) return false;
        return true;
    };
    while (gap < all.bottom && !blankRow(gap)) ++gap;
    ASSERT_LT(gap, all.bottom) << "no title line above the picture";
    Render below = page;
    for (int y = 0; y <= gap; ++y)
        for (int x = 0; x < page.width; ++x)
            below.pixels[std::size_t(y) * page.width + x] = 0xFFFFFF;
    const Box picture = inkBox(below);
    EXPECT_NEAR(picture.left, all.left, 2);
    EXPECT_NEAR(double(picture.right - picture.left) / (picture.bottom - picture.top), 2.0, 0.05);
    EXPECT_NEAR(picture.right - picture.left, 2 * 150, 30);
    if (!HasFailure()) std::filesystem::remove(pdf);
}

// A job the server refuses fails StartDocA, and the program goes on.
TEST(PrinterContext, AJobTheServerRefusesFailsStartDoc) {
    ASSERT_TRUE(haveCupsServer()) << "needs the private CUPS server that ./run test starts";
    auto setAccepting = [](bool accepting) {
        ipp_t* request =
            ippNewRequest(accepting ? IPP_OP_CUPS_ACCEPT_JOBS : IPP_OP_CUPS_REJECT_JOBS);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                     "ipp://localhost/printers/KorvexPDF");
        ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/admin/"));
        return cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
    };
    platform::PRINTDLGA dialog{};
    dialog.lStructSize = platform::kPackedPrintDialogSize;
    dialog.Flags = platform::PD_RETURNDEFAULT | platform::PD_RETURNDC;
    ASSERT_TRUE(platform::PrintDlgA(&dialog));
    // The packed record's fields are copied out, never bound to references.
    const platform::HDC printer = dialog.hDC;
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(platform::GetDeviceCaps(printer, platform::RASTERCAPS) & platform::RC_BITBLT,
              platform::RC_BITBLT);

    ASSERT_TRUE(setAccepting(false));
    const platform::DOCINFOA document{20, "Korvex", nullptr, nullptr, 0};
    EXPECT_EQ(platform::StartDocA(printer, &document), platform::SP_ERROR);
    EXPECT_EQ(platform::EndDoc(printer), platform::SP_ERROR);
    ASSERT_TRUE(setAccepting(true));
    EXPECT_GT(platform::StartDocA(printer, &document), 0);
    EXPECT_GT(platform::AbortDoc(printer), 0);

    platform::DeleteDC(printer);
    platform::GlobalFree(dialog.hDevNames);
    platform::GlobalFree(dialog.hDevMode);
}

// The record's checks: its size, and a silent query over a record that already holds a printer.
TEST(PrinterContext, PrintDlgRefusesBadRecords) {
    ASSERT_TRUE(haveCupsServer()) << "needs the private CUPS server that ./run test starts";
    platform::PRINTDLGA dialog{};
    dialog.lStructSize = 65;
    dialog.Flags = platform::PD_RETURNDEFAULT;
    EXPECT_FALSE(platform::PrintDlgA(&dialog));
    EXPECT_EQ(platform::CommDlgExtendedError(), platform::CDERR_STRUCTSIZE);

    dialog.lStructSize = sizeof dialog;
    ASSERT_TRUE(platform::PrintDlgA(&dialog));
    EXPECT_TRUE(dialog.hDC == nullptr);  // no context without PD_RETURNDC
    {
        auto* names = static_cast<const char*>(platform::GlobalLock(dialog.hDevNames));
        ASSERT_NE(names, nullptr);
        const auto* header = reinterpret_cast<const platform::DEVNAMES*>(names);
        EXPECT_STREQ(names + header->wDeviceOffset, kQueue);
        EXPECT_EQ(header->wDefault, platform::DN_DEFAULTPRN);
        platform::GlobalUnlock(dialog.hDevNames);
    }
    EXPECT_FALSE(platform::PrintDlgA(&dialog));
    EXPECT_EQ(platform::CommDlgExtendedError(), platform::PDERR_RETDEFFAILURE);
    platform::GlobalFree(dialog.hDevNames);
    platform::GlobalFree(dialog.hDevMode);
}

}  // namespace
