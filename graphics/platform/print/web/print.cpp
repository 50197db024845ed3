// Printing in the browser: the one destination is the browser's own print dialog. PrintDlgA shows
// nothing and returns a printer device context whose pages are A4 bitmaps at 150 dots per inch,
// drawn by the library's own text and stretch code (text in a 10-point sans-serif face, as the
// desktop's PDF pages have it). EndDoc hands the pages to the page (web/files.js), which prints
// them through window.print(). The browser does not say whether the user then printed or
// cancelled: a document handed over counts as printed.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "../../dialogs/file_dialog.h"
#include "../../font/font_object.h"
#include "../../gdi/objects.h"
#include "../../kernel/kernel.h"
#include "../printing.h"

extern "C" {
// web/files.js, on the page's thread: adds a page (32-bit pixels, stride in pixels, its paper size
// in tenths of a millimetre) to the document being put together, then prints the document and
// forgets it; 0 when the page could not print.
void korvex_files_print_page(const void* pixels, int width, int height, int stride, int paperWidth,
                             int paperLength);
int korvex_files_print_document(const char* title);
}

namespace platform {
namespace {

// The one destination name the dialog offers and accepts.
constexpr char kDestination[] = "Browser";
constexpr int kPaperWidth = 2100;  // A4, tenths of a millimetre
constexpr int kPaperLength = 2970;
constexpr int kDpi = 150;
constexpr int kFontPoints = 10;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// A4 comes out as 2100 * 150 / 254 ≈ 1240.2 → 1240 by 2970 * 150 / 254 ≈ 1753.9 → 1754 dots.
int dots(int tenthsOfMillimetre) {
    return int(std::lround(tenthsOfMillimetre * kDpi / 254.0));
}

// Draws each page into a bitmap of its own, through a memory context holding its own font so that
// text goes through the library's TextOutA. Finished pages wait in pages_ until endDoc hands them,
// in order, to the page's script.
class PagePrinter final : public OutputDevice {
public:
    PagePrinter() : scratch_(1, 1, 32) {}
    // Only the page context and font need releasing here; no pages are sent on destruction.
    ~PagePrinter() override { closePage(); }
    // Copies would delete the same page context and font twice.
    PagePrinter(const PagePrinter&) = delete;
    PagePrinter& operator=(const PagePrinter&) = delete;

    Bitmap* scratch() { return &scratch_; }

    int startDoc(const DOCINFOA* document) {
        if (state_ != State::Idle) return refuse();
        title_ = document && document->lpszDocName ? document->lpszDocName : "";
        pages_.clear();
        state_ = State::InDocument;
        return 1;
    }

    int startPage() {
        if (state_ != State::InDocument) return refuse();
        try {
            // A failed allocation keeps the state InDocument, so StartPage can be tried again.
            page_ = std::make_unique<Bitmap>(dots(kPaperWidth), dots(kPaperLength), 32);
        } catch (const std::bad_alloc&) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return SP_ERROR;
        }
        // Filled over stride × height, padding included, so the sheet stays white wherever nothing
        // draws.
        std::fill_n(page_->pixelsToOverwrite(), std::size_t(page_->stride()) * page_->height(),
                    kWhite);
        pageDC_ = CreateCompatibleDC(nullptr);
        // A negative height asks for a character height in pixels: -10 * 150 / 72 truncates to
        // -20.
        font_ = CreateFontA(-kFontPoints * kDpi / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            VARIABLE_PITCH | FF_SWISS, "");
        if (!pageDC_ || !font_) {
            // closePage releases whichever of the context and font was made.
            closePage();
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return SP_ERROR;
        }
        // The previous selections are kept so that closePage can put them back before deleting the
        // context and font.
        keptBitmap_ = SelectObject(pageDC_, page_.get());
        keptFont_ = SelectObject(pageDC_, font_);
        state_ = State::InPage;
        return 1;
    }

    int endPage() {
        if (state_ != State::InPage) return refuse();
        // The bitmap is taken out before closePage deletes the context that holds it selected.
        std::unique_ptr<Bitmap> page = std::move(page_);
        closePage();
        try {
            pages_.push_back(std::move(page));
        } catch (const std::bad_alloc&) {
            // Losing one page loses the whole document, not only that page.
            abort();
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return SP_ERROR;
        }
        state_ = State::InDocument;
        return 1;
    }

    int endDoc() {
        if (state_ == State::Idle) return refuse();
        // If ending the open page fails, the document has already been aborted.
        if (state_ == State::InPage && endPage() == SP_ERROR) return SP_ERROR;
        for (const auto& page : pages_)
            korvex_files_print_page(page->pixels(), page->width(), page->height(), page->stride(),
                                    kPaperWidth, kPaperLength);
        // Only the final call reports failure; either way the document is gone afterwards, so the
        // printer goes back to Idle.
        const bool printed = korvex_files_print_document(title_.c_str()) != 0;
        pages_.clear();
        state_ = State::Idle;
        if (!printed) SetLastError(ERROR_INVALID_PARAMETER);
        return printed ? 1 : SP_ERROR;
    }

    int abort() {
        const bool wasOpen = state_ != State::Idle;
        page_.reset();
        closePage();
        pages_.clear();
        state_ = State::Idle;
        return wasOpen ? 1 : SP_ERROR;
    }

    int caps(int index) const override {
        return printing::printerCaps(index, dots(kPaperWidth), dots(kPaperLength), kDpi, kDpi);
    }

    BOOL textOut(const DeviceContext& dc, int x, int y, const char* text, int length) override {
        // refuse() returns SP_ERROR, so the comparison gives FALSE.
        if (state_ != State::InPage) return refuse() != SP_ERROR;
        // The caller's context holds the settings, but the drawing goes to the page context, so
        // they are copied on each call.
        SetTextColor(pageDC_, dc.textColor);
        SetBkColor(pageDC_, dc.bkColor);
        SetBkMode(pageDC_, dc.bkMode);
        // The current position is applied here, so the page context's own position never takes
        // part.
        SetTextAlign(pageDC_, dc.textAlign & ~TA_UPDATECP);
        const POINT at = (dc.textAlign & TA_UPDATECP) ? dc.position : POINT{x, y};
        return TextOutA(pageDC_, at.x + dc.viewportOrg.x, at.y + dc.viewportOrg.y, text, length);
    }

    // Each page pixel takes the source pixel under its centre, as StretchBlt does.
    BOOL stretchFrom(const DeviceContext& dc, int x, int y, int width, int height,
                     const Bitmap& source, int sourceX, int sourceY, int sourceWidth,
                     int sourceHeight) override {
        if (state_ != State::InPage) return refuse() != SP_ERROR;
        // A zero size on either side draws nothing and keeps the divisions below from dividing by
        // zero.
        if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) return TRUE;
        using i64 = long long;
        const i64 left = i64(x) + dc.viewportOrg.x, top = i64(y) + dc.viewportOrg.y;
        // The destination rectangle is sorted for negative sizes, then clipped to the page.
        const i64 x0 = std::max<i64>(0, std::min(left, left + width));
        const i64 x1 = std::min<i64>(page_->width(), std::max(left, left + width));
        const i64 y0 = std::max<i64>(0, std::min(top, top + height));
        const i64 y1 = std::min<i64>(page_->height(), std::max(top, top + height));
        for (i64 py = y0; py < y1; ++py) {
            // Samples at each page pixel's centre: a source 100 wide stretched to 200 maps page
            // column left + 3 to 3.5 * 100 / 200 = 1.75, source pixel 1. A negative width turns
            // the sign and mirrors the picture.
            const double v = sourceY + (py - top + 0.5) * sourceHeight / height;
            const i64 sy = i64(std::floor(v));
            // Page pixels whose source falls off the bitmap keep what they had.
            if (sy < 0 || sy >= source.height()) continue;
            std::uint32_t* to = page_->row(int(py));
            const std::uint32_t* from = source.row(int(sy));
            for (i64 px = x0; px < x1; ++px) {
                const i64 sx = i64(std::floor(sourceX + (px - left + 0.5) * sourceWidth / width));
                if (sx >= 0 && sx < source.width()) to[px] = from[sx];
            }
        }
        return TRUE;
    }

private:
    enum class State { Idle, InDocument, InPage };

    static int refuse() {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }

    void closePage() {
        if (pageDC_) {
            if (keptFont_) SelectObject(pageDC_, keptFont_);
            if (keptBitmap_) SelectObject(pageDC_, keptBitmap_);
            DeleteDC(pageDC_);
        }
        if (font_) DeleteObject(font_);
        pageDC_ = nullptr;
        font_ = nullptr;
        keptBitmap_ = keptFont_ = nullptr;
    }

    Bitmap scratch_;
    State state_ = State::Idle;
    std::string title_;
    std::unique_ptr<Bitmap> page_;
    HDC pageDC_ = nullptr;
    HFONT font_ = nullptr;
    HGDIOBJ keptBitmap_ = nullptr;
    HGDIOBJ keptFont_ = nullptr;
    std::vector<std::unique_ptr<Bitmap>> pages_;
};

PagePrinter* printerOf(HDC dc) {
    PagePrinter* printer = dc ? dynamic_cast<PagePrinter*>(dc->device.get()) : nullptr;
    if (!printer) SetLastError(ERROR_INVALID_HANDLE);
    return printer;
}

}  // namespace

// The silent default query answers with no blocks: the browser keeps its printers to itself.
BOOL PrintDlgA(PRINTDLGA* dialog) {
    if (!dialog ||
        (dialog->lStructSize != sizeof(PRINTDLGA) && dialog->lStructSize != kPackedPrintDialogSize))
        return printing::failDialog(CDERR_STRUCTSIZE);
    if (dialog->Flags & PD_RETURNDEFAULT) return printing::failDialog(PDERR_NODEFAULTPRN);
    // A scripted answer replaces this call's dialog: nullopt is Cancel, with extended error 0, and
    // any name but the one destination fails as not found. Without one, the call accepts at once.
    if (auto scripted = printing::takeScriptedAnswer()) {
        const std::optional<std::string> chosen =
            (*scripted)(printing::DialogView{{kDestination}, kDestination});
        if (!chosen) return printing::failDialog(0);
        if (*chosen != kDestination) return printing::failDialog(PDERR_PRINTERNOTFOUND);
    }
    // Without PD_RETURNDC the call succeeds with no context; hDevMode and hDevNames are left as
    // they were.
    if (dialog->Flags & PD_RETURNDC) {
        const HDC printer = printing::makePrinterDC<PagePrinter>();
        if (!printer) return printing::failDialog(CDERR_INITIALIZATION);
        dialog->hDC = printer;
    }
    dialogs::setExtendedError(0);
    return TRUE;
}

// As on the desktop, each entry point only finds the printer and forwards to it.
int StartDocA(HDC dc, const DOCINFOA* document) {
    auto* printer = printerOf(dc);
    return printer ? printer->startDoc(document) : SP_ERROR;
}
int StartPage(HDC dc) {
    auto* printer = printerOf(dc);
    return printer ? printer->startPage() : SP_ERROR;
}
int EndPage(HDC dc) {
    auto* printer = printerOf(dc);
    return printer ? printer->endPage() : SP_ERROR;
}
int EndDoc(HDC dc) {
    auto* printer = printerOf(dc);
    return printer ? printer->endDoc() : SP_ERROR;
}
int AbortDoc(HDC dc) {
    auto* printer = printerOf(dc);
    return printer ? printer->abort() : SP_ERROR;
}

}  // namespace platform
