// The screen picture of each window and putting it on the screen. The picture is an XImage whose
// pixels the window's screen Bitmap wraps, so painting writes straight into what the server
// reads: shared memory (MIT-SHM) when the server can attach it, which a remote display cannot,
// and memory of our own sent with XPutImage otherwise. With MIT-SHM the window's pages are
// shared images too, and a paint of a page puts it on the screen straight from the page, with no
// copy in between. present() returns only once the server has drawn, so the pixels are on the
// screen and the memory is free to be painted again.
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>

#include "../../kernel/kernel.h"
#include "x11.h"

namespace platform::x11 {

bool X11Backend::attachScreen(Window& window, X11Window& native) {
    const int width = window.clientWidth, height = window.clientHeight;
    if (width == 0 || height == 0) {
        window.screen = std::make_unique<Bitmap>(width, height, 32);
        return true;
    }
    if (!(shmAvailable_ && attachSharedImage(native, width, height)) &&
        !attachPlainImage(native, width, height)) {
        SetLastError(ENOMEM);
        return false;
    }
    XImage* image = native.image;
    window.screen = std::make_unique<Bitmap>(
        width, height, reinterpret_cast<std::uint32_t*>(image->data), image->bytes_per_line / 4);
    return true;
}

namespace {

// A page's pixels in a segment the server has attached. The image refers to the segment
// record, so the record lives here, beside it.
class SharedPage final : public BitmapStorage {
public:
    explicit SharedPage(Display* display) : display(display) {}
    ~SharedPage() override {
        if (!image) return;
        // The segment lives on until the server, too, has let go of it.
        XShmDetach(display, &shm);
        shmdt(shm.shmaddr);
        image->data = nullptr;
        image->obdata = nullptr;
        XDestroyImage(image);
    }
    Display* const display;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
};

}  // namespace

Bitmap* X11Backend::createBitmap(Window&, int width, int height) {
    if (!shmAvailable_ || width <= 0 || height <= 0) return nullptr;
    auto storage = std::make_unique<SharedPage>(display_);
    XImage* image = storage->image = createSharedImage(width, height, storage->shm);
    if (!image) return nullptr;
    // A new bitmap is zero-filled, as the segment is.
    return new Bitmap(width, height, reinterpret_cast<std::uint32_t*>(image->data),
                      image->bytes_per_line / 4, std::move(storage));
}

bool X11Backend::canPresentFrom(Window& window, const Bitmap& bitmap) const {
    const auto* page = dynamic_cast<const SharedPage*>(bitmap.storage());
    return page && page->display == display_ && bitmap.width() >= window.clientWidth &&
           bitmap.height() >= window.clientHeight;
}

bool X11Backend::attachSharedImage(X11Window& native, int width, int height) {
    XImage* image = createSharedImage(width, height, native.shm);
    if (!image) return false;
    native.image = image;
    native.shared = true;
    return true;
}

// A shared-memory image of the visual, attached to the server; null when that fails.
XImage* X11Backend::createSharedImage(int width, int height, XShmSegmentInfo& shm) {
    XImage* image = XShmCreateImage(display_, visual_.visual, unsigned(visual_.depth), ZPixmap,
                                    nullptr, &shm, unsigned(width), unsigned(height));
    if (!image) return nullptr;
    // The image refers to the segment record, which is ours and must not be freed with it.
    auto discard = [&] {
        image->data = nullptr;
        image->obdata = nullptr;
        XDestroyImage(image);
    };
    shm.shmid = shmget(IPC_PRIVATE, std::size_t(image->bytes_per_line) * std::size_t(height),
                       IPC_CREAT | 0600);
    if (shm.shmid < 0) {
        discard();
        return nullptr;
    }
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = False;
    bool attached = false;
    if (shm.shmaddr != reinterpret_cast<char*>(-1)) {
        ErrorTrap trap(display_);
        XShmAttach(display_, &shm);
        attached = !trap.failed();
    }
    // Marked for removal now, the segment goes away with its last attachment, even if we crash.
    shmctl(shm.shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (shm.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm.shmaddr);
        discard();
        return nullptr;
    }
    return image;
}

bool X11Backend::attachPlainImage(X11Window& native, int width, int height) {
    const std::size_t rowBytes = std::size_t(width) * 4;
    char* pixels = static_cast<char*>(std::calloc(std::size_t(height), rowBytes));
    if (!pixels) return false;
    XImage* image = XCreateImage(display_, visual_.visual, unsigned(visual_.depth), ZPixmap, 0,
                                 pixels, unsigned(width), unsigned(height), 32, int(rowBytes));
    if (!image) {
        std::free(pixels);
        return false;
    }
    // The pixels are words in this machine's order; Xlib swaps them if the server's differs.
    image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    native.image = image;
    native.shared = false;
    return true;
}

void X11Backend::releaseScreen(Window& window, X11Window& native) {
    window.screen.reset();
    XImage* image = native.image;
    if (!image) return;
    if (native.shared) {
        // The segment lives on until the server, too, has let go of it.
        XShmDetach(display_, &native.shm);
        shmdt(native.shm.shmaddr);
        image->data = nullptr;
        image->obdata = nullptr;
    }
    XDestroyImage(image);  // frees plain pixels with the image
    native.image = nullptr;
}

void X11Backend::present(Window& window, const RECT& rect, const Bitmap* source) {
    X11Window* native = nativeOf(window);
    if (!native) return;
    XImage* image = native->image;
    bool shared = native->shared;
    if (source) {
        image = static_cast<const SharedPage*>(source->storage())->image;
        shared = true;
    }
    if (!image) return;
    const int left = std::max<int>(rect.left, 0);
    const int top = std::max<int>(rect.top, 0);
    const int right = std::min<int>(rect.right, window.clientWidth);
    const int bottom = std::min<int>(rect.bottom, window.clientHeight);
    if (left >= right || top >= bottom) return;
    const int x = left + window.frame, y = top + window.frame;
    const unsigned width = unsigned(right - left), height = unsigned(bottom - top);
    if (shared) {
        XShmPutImage(display_, native->id, native->gc, image, left, top, x, y, width, height,
                     False);
    } else {
        XPutImage(display_, native->id, native->gc, image, left, top, x, y, width, height);
    }
    XSync(display_, False);
}

}  // namespace platform::x11
