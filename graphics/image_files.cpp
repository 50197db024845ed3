// Image files: writeimagefile saves a rectangle of a window's page as a bitmap file, and
// readimagefile draws an image file, stretched and upright, into a rectangle of the active page.
// Without a file name each asks for one with the Save or Open dialog.
//
// Relies on the drawing lock and frame of windowdata.h, on capture.h's page copy and its bitmap
// file for the capture, and on the platform's picture loader for decoding. Guarantees: the
// dialog runs before the lock is taken, capture and file writing happen under it, a file that
// cannot be read or decoded draws nothing and shows no message, only regular files are read
// (never waiting on a FIFO or a device), and no std::bad_alloc leaves either call.
#include <limits.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "capture.h"
#include "platform/dialogs/dialogs.h"
#include "platform/picture/picture.h"
#include "windowdata.h"

using namespace platform;

namespace {

// The dialogs' name buffer: room for any path Linux can open, so a chosen name is never cut.
constexpr DWORD kNameBufferSize = PATH_MAX;

constexpr char kSaveFilter[] = "Bitmap files (*.bmp)\0*.BMP\0";
constexpr char kOpenFilter[] =
    "Image files (*.bmp, *.gif, *.jpg, *.ico, *.emf, *.wmf)\0"
    "*.BMP;*.GIF;*.JPG;*.ICO;*.EMF;*.WMF\0";

// Asks for a file name; empty when the dialog was cancelled or failed.
std::string askForName(bool saving) {
    std::string name(kNameBufferSize, '\0');
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.lpstrFilter = saving ? kSaveFilter : kOpenFilter;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = kNameBufferSize;
    dialog.Flags =
        saving ? OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN
               : OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    const BOOL chosen = saving ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog);
    if (!chosen) return {};
    name.resize(std::strlen(name.c_str()));
    return name;
}

// A name chosen for saving gets ".BMP" unless it already ends in a dot and three characters.
std::string withBitmapExtension(std::string name) {
    if (name.size() <= 3 || name[name.size() - 4] != '.') name += ".BMP";
    return name;
}

// A regular file's bytes as a picture object, or null when they are no picture or cannot be
// read whole or decoded. Its size and first bytes tell whether the file may be a picture before
// any memory the size of the file is taken; the file is then read once, into the block the
// loader decodes in place.
IPicture* loadPicture(HANDLE file) {
    const DWORD size = GetFileSize(file, nullptr);
    // An empty file holds no picture; it is not a lack of memory.
    if (size == INVALID_FILE_SIZE || size == 0 || size > picture::largestFile()) return nullptr;
    BYTE first[picture::kSignatureBytes];
    DWORD arrived = 0;
    if (!ReadFile(file, first, std::min<DWORD>(size, sizeof first), &arrived, nullptr) ||
        !picture::opensLikePicture({first, arrived}))
        return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) {
        showerrorbox("Insufficient memory to read image");
        return nullptr;
    }
    bool whole = false;
    if (auto* bytes = static_cast<BYTE*>(GlobalLock(block))) {
        std::memcpy(bytes, first, arrived);
        DWORD rest = 0;
        whole = ReadFile(file, bytes + arrived, size - arrived, &rest, nullptr) &&
                arrived + rest == size;
        GlobalUnlock(block);
    }
    IStream* stream = nullptr;
    if (!whole || FAILED(CreateStreamOnHGlobal(block, TRUE, &stream)) || !stream) {
        GlobalFree(block);
        return nullptr;
    }
    IPicture* picture = nullptr;
    const HRESULT loaded =
        OleLoadPicture(stream, LONG(size), FALSE, IID_IPicture, reinterpret_cast<void**>(&picture));
    stream->Release();
    if (FAILED(loaded)) return nullptr;
    return picture;
}

// The image file as a picture object, or null. Only a regular file is read: a FIFO or a device
// could keep the caller waiting, or never end.
IPicture* readipicture(const char* fileName) {
    HANDLE file =
        CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    IPicture* picture = GetFileType(file) == FILE_TYPE_DISK ? loadPicture(file) : nullptr;
    CloseHandle(file);
    return picture;
}

struct ReleasePicture {
    void operator()(IPicture* picture) const { picture->Release(); }
};

// Captures the rectangle and saves it; false when either failed, for want of memory included.
// The caller holds the drawing lock.
bool saveRectangle(HDC page, const CaptureRegion& region, const char* filename) {
    try {
        const PageCopy copy(page, region);
        return copy && saveCopy(copy, filename, PictureFormat::bitmap);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void writeImage(const char* filename, int left, int top, int right, int bottom, bool active,
                HWND hwnd) {
    std::string chosen;
    if (!filename) {
        chosen = askForName(true);
        if (chosen.empty()) return;
        chosen = withBitmapExtension(chosen);
        filename = chosen.c_str();
    }
    WindowData* data = BGI__GetWindowDataPtr(hwnd);
    if (!data) return;
    // The lock is taken as every drawing call takes it; when it is not had in time, nothing is
    // captured and graphresult reports the failure.
    if (!BGI__GetKorvexDC(hwnd)) return;
    const HDC page = data->pageDC[active ? data->drawPage : data->visiblePage];
    // A save that failed (a full disk, say, or no memory for the capture) has left any old file
    // as it was; graphresult tells the program, which has no other way to know.
    const bool saved = saveRectangle(
        page, clampToWindow({left, top, right, bottom}, data->width, data->height), filename);
    if (!saved) data->errorCode = grIOerror;
    BGI__ReleaseKorvexDC(hwnd);
    if (saved) handOverSavedFile(filename);
}

void readImage(const char* filename, int left, int top, int right, int bottom) {
    std::string chosen;
    if (!filename) {
        chosen = askForName(false);
        if (chosen.empty()) return;
        filename = chosen.c_str();
    }
    const std::unique_ptr<IPicture, ReleasePicture> picture(readipicture(filename));
    if (!picture) return;
    // Like every drawing call, one that could not have the lock draws nothing and asks for no
    // repaint.
    const ActivePage page;
    if (!page) return;
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    picture->get_Width(&width);
    picture->get_Height(&height);
    // The source runs up from the picture's bottom edge, which draws it upright.
    const long long across = std::llabs(0LL + right - left) + 1;
    const long long down = std::llabs(0LL + bottom - top) + 1;
    // A side longer than INT_MAX pixels (possible only past 2^31) is cut to INT_MAX,
    // measured from (left, top): the platform's extents are ints.
    picture->Render(page.dc, left, top, LONG(std::min<long long>(across, INT_MAX)),
                    LONG(std::min<long long>(down, INT_MAX)), 0, height, width, -height, nullptr);
    page.repaint(nullptr);
}

}  // namespace

// Neither call lets a lack of memory escape as an exception: the save reports it through
// graphresult, the read draws nothing.
void writeimagefile(const char* filename, int left, int top, int right, int bottom, bool active,
                    HWND hwnd) {
    try {
        writeImage(filename, left, top, right, bottom, active, hwnd);
    } catch (const std::bad_alloc&) {
    }
}

void readimagefile(const char* filename, int left, int top, int right, int bottom) {
    try {
        readImage(filename, left, top, right, bottom);
    } catch (const std::bad_alloc&) {
    }
}
