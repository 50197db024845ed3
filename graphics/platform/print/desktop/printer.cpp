// The printer device: a print job drawn as PDF pages with cairo and, at EndDoc, handed to CUPS or
// written to its file. Device units are 1/dpi inch from the paper's top-left corner; the whole
// sheet is the printable area. Text is set as real PDF text in the printer's own font, sans-serif
// at 10 points; pictures are embedded at their own pixel size and scaled without smoothing, so
// the printed pixels stay square and sharp.
#include "printer.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>

#include <algorithm>
#include <new>

#include "../../gdi/objects.h"
#include "../../kernel/kernel.h"
#include "../printing.h"

namespace platform::printing {
namespace {

// The size in points; startDoc turns it into dots because the context is scaled to device units:
// at 600 dpi, 10 * 600 / 72 ≈ 83.3 dots, which the scale turns back into 10 points on paper.
constexpr double kFontPoints = 10.0;

// Latin-1 bytes as UTF-8, which cairo takes.
std::string utf8FromLatin1(const char* text, int length) {
    std::string out;
    // Each Latin-1 byte becomes at most two UTF-8 bytes, so twice the length is always enough
    // room.
    out.reserve(std::size_t(length) * 2);
    for (int i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += char(c);
        } else {
            // Bytes 0x80 to 0xFF take two bytes: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 =
            // 0xA9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool writeAll(HANDLE file, const std::string& bytes) {
    // WriteFile takes a DWORD count, so the buffer goes out in pieces of at most 2^30 bytes: a 2.5
    // GiB document makes three calls, the last of 0.5 GiB. An empty buffer writes nothing and
    // succeeds.
    constexpr std::size_t kChunk = 1u << 30;
    for (std::size_t done = 0; done < bytes.size(); done += kChunk) {
        const DWORD count = DWORD(std::min(kChunk, bytes.size() - done));
        if (!WriteFile(file, bytes.data() + done, count, nullptr, nullptr)) return false;
    }
    return true;
}

// COLORREF channels run 0 to 255, cairo's from 0 to 1.
void setColor(cairo_t* cr, COLORREF color) {
    cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0,
                         GetBValue(color) / 255.0);
}

// A job moves Idle → InDocument → InPage and back. startDoc opens the destination and a PDF
// surface whose bytes collect() gathers into pdf_; endDoc finishes the surface and deliver() sends
// pdf_. Every failure goes through fail(), which aborts the whole job.
class PdfPrinter final : public OutputDevice {
public:
    PdfPrinter(Target target, const PageSettings& settings)
        : target_(std::move(target)), settings_(settings), scratch_(1, 1, 32) {}
    // Destroying the device mid-job cancels the CUPS job, or closes the replacement file without
    // committing it.
    ~PdfPrinter() override { abort(); }

    Bitmap* scratch() { return &scratch_; }

    int startDoc(const DOCINFOA* document);
    int startPage();
    int endPage();
    int endDoc();
    int abort();

    int caps(int index) const override;
    BOOL textOut(const DeviceContext& dc, int x, int y, const char* text, int length) override;
    BOOL stretchFrom(const DeviceContext& dc, int x, int y, int width, int height,
                     const Bitmap& source, int sourceX, int sourceY, int sourceWidth,
                     int sourceHeight) override;

private:
    enum class State { Idle, InDocument, InPage };

    // abort() runs before SetLastError so nothing it calls can replace the error being reported.
    int fail(DWORD error) {
        abort();
        SetLastError(error);
        return SP_ERROR;
    }
    bool deliver();
    void closeSurface();
    static cairo_status_t collect(void* closure, const unsigned char* data, unsigned int length);
    // Paper sizes are in tenths of a millimetre, 254 to the inch: A4's 2100 at 600 dpi gives 2100
    // * 600 / 254 ≈ 4960.6 dots, which caps truncates to 4960.
    double widthInDots() const { return settings_.paperWidth * settings_.dpiX / 254.0; }
    double heightInDots() const { return settings_.paperLength * settings_.dpiY / 254.0; }

    Target target_;
    PageSettings settings_;
    Bitmap scratch_;
    State state_ = State::Idle;
    // surface_ and cr_ exist only from a successful startDoc until endDoc or abort closes them.
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    // The whole PDF as cairo writes it; cleared when a job starts, ends or is aborted.
    std::string pdf_;
    std::string documentName_;
    int job_ = 0;                           // the CUPS job
    HANDLE output_ = INVALID_HANDLE_VALUE;  // the file's replacement, for a file destination
};

// cairo's write callback, with the printer as closure. No exception may cross into cairo's C code,
// so a failed append becomes CAIRO_STATUS_NO_MEMORY, which puts the surface in error for endDoc to
// find.
cairo_status_t PdfPrinter::collect(void* closure, const unsigned char* data, unsigned int length) {
    try {
        static_cast<PdfPrinter*>(closure)->pdf_.append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    } catch (const std::bad_alloc&) {
        return CAIRO_STATUS_NO_MEMORY;
    }
}

int PdfPrinter::startDoc(const DOCINFOA* document) {
    // A second StartDocA before EndDoc is refused and leaves the running job as it is.
    if (state_ != State::Idle) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    documentName_ = document && document->lpszDocName ? document->lpszDocName : "";
    const char* output = document && document->lpszOutput ? document->lpszOutput : nullptr;
    // lpszOutput wins over the target's file; with neither, the job goes to the CUPS queue.
    if (output || !target_.file.empty()) {
        // The document replaces the file only when whole.
        output_ = CreateReplacementFileA(output ? output : target_.file.c_str());
        if (output_ == INVALID_HANDLE_VALUE) return fail(GetLastError());
        job_ = 0;
    } else {
        job_ = cupsCreateJob(CUPS_HTTP_DEFAULT, target_.queue.c_str(), documentName_.c_str(), 0,
                             nullptr);
        // CUPS job ids are positive; 0 means the server refused to create the job.
        if (job_ <= 0) return fail(ERROR_INVALID_PARAMETER);
    }
    pdf_.clear();
    // The paper in points, 72 to the inch; 254 tenths of a millimetre make an inch.
    surface_ = cairo_pdf_surface_create_for_stream(collect, this, settings_.paperWidth * 72 / 254.0,
                                                   settings_.paperLength * 72 / 254.0);
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, documentName_.c_str());
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "Korvex");
    cr_ = cairo_create(surface_);
    // An error of the surface, or of creating the context, shows in the context's status.
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) return fail(ERROR_NOT_ENOUGH_MEMORY);
    // From here on, user units are device dots: at 600 dpi one dot is 72 / 600 = 0.12 points, so x
    // = 600 lands one inch in.
    cairo_scale(cr_, 72.0 / settings_.dpiX, 72.0 / settings_.dpiY);
    cairo_select_font_face(cr_, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, kFontPoints * settings_.dpiY / 72.0);
    state_ = State::InDocument;
    // A file destination has no job id, so 1 keeps the result positive.
    return job_ > 0 ? job_ : 1;
}

int PdfPrinter::startPage() {
    if (state_ != State::InDocument) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    // Nothing else needs preparing: cairo's PDF surface starts drawing a new page by itself after
    // each show_page.
    state_ = State::InPage;
    return 1;
}

int PdfPrinter::endPage() {
    if (state_ != State::InPage) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    // Emits the page even when nothing was drawn on it, so an empty StartPage/EndPage pair still
    // makes a blank sheet.
    cairo_show_page(cr_);
    state_ = State::InDocument;
    return 1;
}

void PdfPrinter::closeSurface() {
    // The context goes before the surface. Destroying the last reference to an unfinished surface
    // finishes it, which may still call collect.
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
    cr_ = nullptr;
    surface_ = nullptr;
}

int PdfPrinter::endDoc() {
    if (state_ == State::Idle) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    // An open page is ended first so that its drawing becomes the document's last page.
    if (state_ == State::InPage) endPage();
    // Finishing writes the rest of the PDF through collect; the status afterwards covers every
    // drawing or writing error of the job, a failed append included.
    cairo_surface_finish(surface_);
    const bool drawn = cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
    closeSurface();
    if (!drawn) return fail(ERROR_NOT_ENOUGH_MEMORY);
    // fail() then cancels the unsent job or drops the uncommitted file, passing deliver's error
    // through.
    if (!deliver()) return fail(GetLastError());
    state_ = State::Idle;
    pdf_.clear();
    return 1;
}

// Hands the finished document to its destination; the last error says why when it fails. A
// job left unsent or a file left unwritten is abort()'s to throw away.
bool PdfPrinter::deliver() {
    if (output_ != INVALID_HANDLE_VALUE) {
        // The file is committed only after every byte is written, so a failed write leaves the
        // previous file untouched.
        if (!writeAll(output_, pdf_) || !CommitReplacementFile(output_)) return false;
        CloseHandle(output_);
        output_ = INVALID_HANDLE_VALUE;
        return true;
    }
    const char* queue = target_.queue.c_str();
    // The last argument marks this as the job's only document.
    bool sent = cupsStartDocument(CUPS_HTTP_DEFAULT, queue, job_, documentName_.c_str(),
                                  CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE;
    sent = sent && cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf_.data(), pdf_.size()) ==
                       HTTP_STATUS_CONTINUE;
    // cupsFinishDocument runs even when an earlier step failed, closing the request the start
    // opened; its result is ANDed only after the call.
    sent = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue) == IPP_STATUS_OK && sent;
    // Only a delivered job clears job_, so abort(), reached through fail(), cancels one that was
    // not.
    if (sent) job_ = 0;
    if (!sent) SetLastError(ERROR_INVALID_PARAMETER);
    return sent;
}

int PdfPrinter::abort() {
    // abort() may run in any state and more than once, since the destructor calls it too; it
    // returns 1 only when a job was open.
    const bool wasOpen = state_ != State::Idle;
    // The surface closes before pdf_ is cleared, because finishing it on destruction may still
    // append bytes.
    closeSurface();
    if (output_ != INVALID_HANDLE_VALUE) CloseHandle(output_);
    output_ = INVALID_HANDLE_VALUE;
    if (job_ > 0) cupsCancelJob2(CUPS_HTTP_DEFAULT, target_.queue.c_str(), job_, 1);
    job_ = 0;
    pdf_.clear();
    state_ = State::Idle;
    return wasOpen ? 1 : SP_ERROR;
}

int PdfPrinter::caps(int index) const {
    return printing::printerCaps(index, int(widthInDots()), int(heightInDots()), settings_.dpiX,
                                 settings_.dpiY);
}

BOOL PdfPrinter::textOut(const DeviceContext& dc, int x, int y, const char* text, int length) {
    if (state_ != State::InPage) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // An empty string succeeds with nothing drawn, not even an opaque background.
    if (length == 0) return TRUE;
    const std::string utf8 = utf8FromLatin1(text, length);
    cairo_font_extents_t font;
    cairo_font_extents(cr_, &font);
    cairo_text_extents_t run;
    cairo_text_extents(cr_, utf8.c_str(), &run);

    const UINT align = dc.textAlign;
    // With TA_UPDATECP the context's current position is the anchor, not (x, y).
    const POINT at = (align & TA_UPDATECP) ? dc.position : POINT{x, y};
    double left = double(at.x) + dc.viewportOrg.x;
    // TA_CENTER is tested whole first because its bits include TA_RIGHT's: a run 200 dots wide
    // centred at 1000 starts at 900.
    if ((align & TA_CENTER) == TA_CENTER)
        left -= run.x_advance / 2;
    else if (align & TA_RIGHT)
        left -= run.x_advance;
    double baseline = double(at.y) + dc.viewportOrg.y;
    // TA_BASELINE's bits include TA_BOTTOM's, so it is tested whole first and keeps y as the
    // baseline; TA_BOTTOM puts the descent on y, and the default TA_TOP puts the ascent's top
    // there.
    if ((align & TA_BASELINE) == TA_BASELINE) {
    } else if (align & TA_BOTTOM) {
        baseline -= font.descent;
    } else {
        baseline += font.ascent;
    }
    if (dc.bkMode == OPAQUE) {
        setColor(cr_, dc.bkColor);
        // The background box spans the run's advance and the font's full height around the
        // baseline.
        cairo_rectangle(cr_, left, baseline - font.ascent, run.x_advance,
                        font.ascent + font.descent);
        cairo_fill(cr_);
    }
    setColor(cr_, dc.textColor);
    cairo_move_to(cr_, left, baseline);
    cairo_show_text(cr_, utf8.c_str());
    return TRUE;
}

BOOL PdfPrinter::stretchFrom(const DeviceContext& dc, int x, int y, int width, int height,
                             const Bitmap& source, int sourceX, int sourceY, int sourceWidth,
                             int sourceHeight) {
    if (state_ != State::InPage) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The part of the source rectangle that lies on the bitmap.
    using i64 = long long;
    // 64-bit sums cannot overflow. A negative size makes the end come before the start, so min and
    // max order the edges before clipping: sourceX 10, width -4 on an 8-pixel bitmap gives 6 to 8,
    // two pixels.
    const i64 sourceRight = i64(sourceX) + sourceWidth, sourceBottom = i64(sourceY) + sourceHeight;
    const i64 x0 = std::max<i64>(0, std::min<i64>(sourceX, sourceRight));
    const i64 x1 = std::min<i64>(source.width(), std::max<i64>(sourceX, sourceRight));
    const i64 y0 = std::max<i64>(0, std::min<i64>(sourceY, sourceBottom));
    const i64 y1 = std::min<i64>(source.height(), std::max<i64>(sourceY, sourceBottom));
    // A source rectangle wholly off the bitmap, or of zero size, succeeds with nothing drawn. Past
    // this line sourceWidth and sourceHeight cannot be zero, so the scale below never divides by
    // zero.
    if (x0 >= x1 || y0 >= y1) return TRUE;
    const int w = int(x1 - x0), h = int(y1 - y0);

    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    // Page pixels are 0x00RRGGBB words, which is cairo's RGB24 layout.
    cairo_surface_flush(image);
    unsigned char* bytes = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int row = 0; row < h; ++row) {
        // Rows are copied one at a time because the image's stride can differ from the bitmap's
        // row.
        std::copy_n(source.row(int(y0) + row) + x0, w,
                    reinterpret_cast<std::uint32_t*>(bytes + std::ptrdiff_t(row) * stride));
    }
    cairo_surface_mark_dirty(image);

    // Source pixel (u, v) lands at (x, y) + ((u, v) - source origin) * scale.
    cairo_save(cr_);
    cairo_translate(cr_, double(x) + dc.viewportOrg.x, double(y) + dc.viewportOrg.y);
    // The scale keeps its sign, so a negative width or height mirrors the picture.
    cairo_scale(cr_, double(width) / sourceWidth, double(height) / sourceHeight);
    // Moves the clipped image to where it sat in the full source rectangle: sourceX -5 with x0 = 0
    // starts it 5 source pixels in.
    cairo_translate(cr_, double(x0 - sourceX), double(y0 - sourceY));
    cairo_set_source_surface(cr_, image, 0, 0);
    // Nearest-pixel filtering keeps enlarged pixels square and unsmoothed in the PDF.
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr_, 0, 0, w, h);
    cairo_fill(cr_);
    // Restoring drops the image's transform, so later text and pictures are placed in plain dots
    // again.
    cairo_restore(cr_);
    cairo_surface_destroy(image);
    return TRUE;
}

PdfPrinter* printerOf(HDC dc) {
    // Only contexts whose device is a PdfPrinter qualify; null or any other context fails with
    // ERROR_INVALID_HANDLE.
    PdfPrinter* printer = dc ? dynamic_cast<PdfPrinter*>(dc->device.get()) : nullptr;
    if (!printer) SetLastError(ERROR_INVALID_HANDLE);
    return printer;
}

}  // namespace

HDC createPrinterDC(const Target& target, const PageSettings& settings) {
    return makePrinterDC<PdfPrinter>(target, settings);
}

}  // namespace platform::printing

namespace platform {

// Each entry point finds the printer and forwards to it; the state checks live in the printer's
// methods.
int StartDocA(HDC dc, const DOCINFOA* document) {
    auto* printer = printing::printerOf(dc);
    return printer ? printer->startDoc(document) : SP_ERROR;
}
int StartPage(HDC dc) {
    auto* printer = printing::printerOf(dc);
    return printer ? printer->startPage() : SP_ERROR;
}
int EndPage(HDC dc) {
    auto* printer = printing::printerOf(dc);
    return printer ? printer->endPage() : SP_ERROR;
}
int EndDoc(HDC dc) {
    auto* printer = printing::printerOf(dc);
    return printer ? printer->endDoc() : SP_ERROR;
}
int AbortDoc(HDC dc) {
    auto* printer = printing::printerOf(dc);
    return printer ? printer->abort() : SP_ERROR;
}

}  // namespace platform
