// Image files: writeimagefile saves a rectangle of a window's page as a bitmap file, and
// readimagefile draws an image file, stretched and upright, into a rectangle of the active page.
// Without a file name each asks for one with the Save or Open dialog.
//
// Relies on the drawing lock and frame of windowdata.h, on BitmapToDIB and SaveDIB for the
// capture, and on the platform's picture loader for decoding. Guarantees: the dialog runs
// before the lock is taken, capture and file writing happen under it, and a file that cannot be
// read or decoded draws nothing and shows no message.
#include <linux/limits.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "capture.h"
#include "dibutil.h"
#include "file.h"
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

// The image file as a picture object, or null when it cannot be read whole or decoded.
IPicture* readipicture(const char* fileName) {
    HANDLE file =
        CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    const DWORD size = GetFileSize(file, nullptr);
    // An empty file holds no picture; it is not a lack of memory.
    if (size == INVALID_FILE_SIZE || size == 0) {
        CloseHandle(file);
        return nullptr;
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) {
        CloseHandle(file);
        showerrorbox("Insufficient memory to read image");
        return nullptr;
    }
    DWORD arrived = 0;
    bool whole = false;
    if (void* bytes = GlobalLock(block)) {
        whole = ReadFile(file, bytes, size, &arrived, nullptr) && arrived == size;
        GlobalUnlock(block);
    }
    CloseHandle(file);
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

}  // namespace

void writeimagefile(const char* filename, int left, int top, int right, int bottom, bool active,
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
    HDIB dib = nullptr;
    {
        const PageCopy copy(page,
                            clampToWindow({left, top, right, bottom}, data->width, data->height));
        if (copy) {
            dib = BitmapToDIB(copy.bitmap(), nullptr);
            // A save that failed (a full disk, say) has left any old file as it was; graphresult
            // tells the program, which has no other way to know.
            if (SaveDIB(dib, filename) != kSaveDibWritten) data->errorCode = grIOerror;
        }
        BGI__ReleaseKorvexDC(hwnd);
    }
    if (dib) DestroyDIB(dib);
}

void readimagefile(const char* filename, int left, int top, int right, int bottom) {
    std::string chosen;
    if (!filename) {
        chosen = askForName(false);
        if (chosen.empty()) return;
        filename = chosen.c_str();
    }
    IPicture* picture = readipicture(filename);
    if (!picture) return;
    bool drawn = false;
    {
        ActivePage page;
        if (page) {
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
                            LONG(std::min<long long>(down, INT_MAX)), 0, height, width, -height,
                            nullptr);
            drawn = true;
        }
    }
    picture->Release();
    // Like every drawing call, one that could not have the lock asks for no repaint.
    if (drawn) RefreshWindow(nullptr);
}
