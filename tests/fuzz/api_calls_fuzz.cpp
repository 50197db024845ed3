// Fuzzes the public interface the way a program drives it: each input is a sequence of at most
// 64 calls from graphics/include/graphics.h, made against one headless window that stays open for
// the whole run. Before each input the window is put back into one fixed state (defaults, pens,
// brushes, fill pattern, font, write mode, all four pages cleared, no image files), so inputs do
// not depend on one another and a kept input replays alone.
//
// Decoding: one byte chooses the call (modulo the number of calls in kCalls), the bytes after it
// give the arguments. An int argument is one byte choosing a value from kInteresting (the ends
// of the int range and the window's edges), a raw 4-byte value, or a small coordinate -16..207.
// Texts come from a few fixed ones (empty, multi-line, bytes above 127, thousands of characters)
// or from the input itself; pointers are valid buffers of exactly the size the call reads, or
// null where the call accepts null (texts, screen images, gettextsettings, polygons of no
// points). The other getters and setfillpattern write or read through their pointer unchecked,
// so they always get valid ones. Past the end of the input every byte reads as zero.
//
// Covered: colours, pixels, line styles with user patterns, write modes, fill styles and
// patterns, the viewport, current position, every outline and filled primitive, flood fill,
// clearing, screen images (valid buffers and buffers with rewritten headers), text styles, user
// sizes, justification, output and measures, the text stream, pages, refreshing, the mode and
// driver queries, aspect ratio, errors, image files in a private folder, kbhit and short delays.
// Left out:
//   initwindow, initgraph: open a window that replaces the current one.
//   closegraph: leaves no current window; the next call ends the process.
//   getch: blocks until a key arrives, and a headless window gets none.
//   printimage: asks with a dialog and needs a print system.
//   showerrorbox: in a headless window only prints to stderr, which would flood the log.
//   writeimagefile and readimagefile with a null name: ask for a name with a dialog.
//
// Run it alone (built by tests/fuzz/run_fuzzers.sh, which fuzzes it at least 120 s):
//   build/fuzz/api_calls_fuzz -max_total_time=120 build/fuzz/corpus/api_calls \
//       tests/fuzz/seeds/api_calls
#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "graphics.h"
#include "platform/memory/little_endian.h"
#include "platform/picture/picture.h"
#include "platform/user/headless/headless.h"
#include "platform/user/user.h"

namespace {

constexpr int kMaxCalls = 64;
constexpr int kMaxPoints = 16;                  // drawpoly and fillpoly
constexpr std::size_t kLargestImage = 1 << 22;  // bytes of a screen image the target allocates
constexpr std::size_t kLargestFile = 4096;      // bytes of an image file taken from the input
constexpr int kHeaderBytes = 24;                // a screen image's header

constexpr int kInteresting[16] = {
    INT_MIN, INT_MIN + 1, -100000, -1,   0,     1,     2,           7,
    100,     319,         320,     1000, 32767, 65536, INT_MAX - 1, INT_MAX,
};

// The input as a stream of arguments; past its end every read gives zero.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : at_(data), end_(data + size) {}

    bool done() const { return at_ == end_; }
    std::uint8_t byte() { return at_ < end_ ? *at_++ : 0; }
    bool flag() { return byte() & 1; }
    int below(int count) { return byte() % count; }

    std::uint32_t raw32() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= std::uint32_t(byte()) << (8 * i);
        return value;
    }

    int integer() {
        const std::uint8_t choice = byte();
        if (choice < 16) return kInteresting[choice];
        if (choice < 32) return int(raw32());
        return int(choice) - 48;
    }

    // Up to `most` bytes of the input, fewer when it ends first.
    std::string bytes(std::size_t most) {
        const std::size_t count = std::min<std::size_t>(most, std::size_t(end_ - at_));
        std::string taken(reinterpret_cast<const char*>(at_), count);
        at_ += count;
        return taken;
    }

private:
    const std::uint8_t* at_;
    const std::uint8_t* end_;
};

// The private folder for image files, made once; emptied before every input.
std::filesystem::path folder;

const std::string& longText() {
    static const std::string text = [] {
        std::string made;
        for (int i = 0; made.size() < 5000; ++i) {
            made += "Korvex draws \xE9\xFC\xA9 text ";
            made += char('A' + i % 26);
            if (i % 40 == 39) made += '\n';
        }
        return made;
    }();
    return text;
}

// A text for a call; null only when `nullable`. `storage` keeps a text taken from the input.
const char* text(Reader& in, std::string& storage, bool nullable) {
    switch (in.below(8)) {
        case 0:
            return "";
        case 1:
            return "A";
        case 2:
            return "Hello, world";
        case 3:
            return "first line\nsecond\n\nlast";
        case 4:
            return "\x80\x9F\xA0\xC3\xA9\xE2\x82\xAC\xFF caf\xE9";
        case 5:
            return longText().c_str();
        case 6:
            storage = in.bytes(in.byte());
            return storage.c_str();  // stops at a zero byte
        default:
            return nullable ? nullptr : "";
    }
}

// A file name inside the private folder (or next to it); never null, which opens a dialog.
std::string fileName(Reader& in) {
    switch (in.below(8)) {
        case 0:
            return (folder / "a.bmp").string();
        case 1:
            return (folder / "b.bmp").string();
        case 2:
            return (folder / "plain").string();
        case 3:
            return (folder / "input.img").string();  // what readimagefile's input bytes go to
        case 4:
            return (folder / "missing" / "c.bmp").string();
        case 5:
            return folder.string();  // a folder, not a file
        case 6:
            return (folder / std::string(5000, 'n')).string();
        default:
            return "";
    }
}

// What one input carries from call to call.
struct Session {
    std::vector<unsigned char> image;  // the last screen image getimage filled
    std::string storage;               // a text taken from the input
};

// A screen image whose header fields the input may rewrite. putimage reads bytes per row times
// height pixel bytes behind the header when those are positive, so the buffer is made that large,
// after cutting both until their product fits kLargestImage: the header may lie, the buffer is
// whole.
std::vector<unsigned char> rewrittenImage(Reader& in, const std::vector<unsigned char>& kept) {
    std::vector<unsigned char> image(kept);
    image.resize(std::max<std::size_t>(image.size(), kHeaderBytes));
    const std::uint8_t fields = in.byte();
    for (int field = 0; field < 6; ++field) {
        if (!(fields >> field & 1)) continue;
        const int offset = field < 4 ? 4 * field : 16 + 2 * (field - 4);
        platform::writeLittleEndian(image.data() + offset, field < 4 ? 4 : 2,
                                    std::uint32_t(in.integer()));
    }
    const auto height = std::int32_t(platform::readLittleEndian(image.data() + 8, 4));
    const auto bytesPerRow = std::int32_t(platform::readLittleEndian(image.data() + 12, 4));
    std::size_t pixels = 0;
    if (height > 0 && bytesPerRow > 0) {
        const std::size_t row = std::min<std::size_t>(bytesPerRow, kLargestImage);
        const std::size_t rows = std::min<std::size_t>(height, kLargestImage / row);
        platform::writeLittleEndian(image.data() + 8, 4, std::uint32_t(rows));
        platform::writeLittleEndian(image.data() + 12, 4, std::uint32_t(row));
        pixels = row * rows;
    }
    image.resize(std::max(image.size(), kHeaderBytes + pixels), 0x5A);
    return image;
}

void drawPolygon(Reader& in, void (*draw)(int, const int*)) {
    constexpr int kRefused[] = {INT_MIN, -100000, -1};
    const int choice = in.below(kMaxPoints + 4);
    const int count = choice <= kMaxPoints ? choice : kRefused[choice - kMaxPoints - 1];
    if (count <= 0 && in.flag()) return draw(count, nullptr);
    std::vector<int> points(2 * std::size_t(std::max(count, 0)));
    for (int& coordinate : points) coordinate = in.integer();
    draw(count, points.data());
}

// Reads what a string pointer points at, so that a bad pointer shows up here.
void touch(const char* text) {
    if (text) (void)std::strlen(text);
}

using Call = void (*)(Reader&, Session&);

// Every call the target makes, chosen by one byte of the input.
constexpr Call kCalls[] = {
    // Colours and pixels.
    [](Reader& in, Session&) { setcolor(in.integer()); },
    [](Reader& in, Session&) { setbkcolor(in.integer()); },
    [](Reader&, Session&) {
        (void)getcolor();
        (void)getbkcolor();
        (void)getmaxcolor();
    },
    [](Reader& in, Session&) {
        const int r = in.integer(), g = in.integer(), b = in.integer();
        (void)COLOR(r, g, b);
    },
    [](Reader& in, Session&) { (void)converttorgb(in.integer()); },
    [](Reader& in, Session&) { (void)getdisplaycolor(in.integer()); },
    [](Reader& in, Session&) {
        const int x = in.integer(), y = in.integer();
        (void)getpixel(x, y);
    },
    [](Reader& in, Session&) {
        const int x = in.integer(), y = in.integer(), color = in.integer();
        putpixel(x, y, color);
    },
    // Line styles, write mode and fills.
    [](Reader& in, Session&) {
        const int style = in.integer();
        const unsigned pattern = in.raw32();
        const int thickness = in.integer();
        setlinestyle(style, pattern, thickness);
    },
    [](Reader&, Session&) {
        linesettingstype settings;
        getlinesettings(&settings);
    },
    [](Reader& in, Session&) { setwritemode(in.integer()); },
    [](Reader& in, Session&) {
        const int pattern = in.integer(), color = in.integer();
        setfillstyle(pattern, color);
    },
    [](Reader& in, Session&) {
        std::vector<char> pattern(8);
        for (char& row : pattern) row = char(in.byte());
        setfillpattern(pattern.data(), in.integer());
    },
    [](Reader&, Session&) {
        fillsettingstype settings;
        getfillsettings(&settings);
        std::vector<char> pattern(8);
        getfillpattern(pattern.data());
    },
    // Viewport, position and window metrics.
    [](Reader& in, Session&) {
        const int left = in.integer(), top = in.integer(), right = in.integer();
        const int bottom = in.integer(), clip = in.integer();
        setviewport(left, top, right, bottom, clip);
    },
    [](Reader&, Session&) {
        viewporttype viewport;
        getviewsettings(&viewport);
    },
    [](Reader& in, Session&) {
        const int x = in.integer(), y = in.integer();
        moveto(x, y);
    },
    [](Reader& in, Session&) {
        const int dx = in.integer(), dy = in.integer();
        moverel(dx, dy);
    },
    [](Reader&, Session&) {
        for (int (*metric)() : {getx, gety, getmaxx, getmaxy, getmaxwidth, getmaxheight,
                                getwindowwidth, getwindowheight})
            (void)metric();
    },
    [](Reader&, Session&) {
        arccoordstype coords;
        getarccoords(&coords);
    },
    [](Reader& in, Session&) {
        constexpr int kWaits[] = {INT_MIN, -1, 0, 1, 2};
        delay(kWaits[in.below(5)]);
    },
    // Defaults, modes, aspect ratio and errors.
    [](Reader&, Session&) { graphdefaults(); },
    [](Reader& in, Session&) {
        int driver, mode, lowest, highest;
        detectgraph(&driver, &mode);
        getmoderange(in.integer(), &lowest, &highest);
        touch(getdrivername());
        touch(getmodename(in.integer()));
        (void)getgraphmode();
        (void)getmaxmode();
    },
    [](Reader& in, Session&) { setgraphmode(in.integer()); },
    [](Reader&, Session&) { restorecrtmode(); },
    [](Reader& in, Session&) {
        const int x = in.integer(), y = in.integer();
        setaspectratio(x, y);
        int readX, readY;
        getaspectratio(&readX, &readY);
    },
    [](Reader& in, Session&) {
        (void)graphresult();
        touch(grapherrormsg(in.integer()));
    },
    // Outlines.
    [](Reader& in, Session&) {
        const int x1 = in.integer(), y1 = in.integer(), x2 = in.integer(), y2 = in.integer();
        line(x1, y1, x2, y2);
    },
    [](Reader& in, Session&) {
        const int x = in.integer(), y = in.integer();
        lineto(x, y);
    },
    [](Reader& in, Session&) {
        const int dx = in.integer(), dy = in.integer();
        linerel(dx, dy);
    },
    [](Reader& in, Session&) {
        const int left = in.integer(), top = in.integer(), right = in.integer();
        rectangle(left, top, right, in.integer());
    },
    [](Reader& in, Session&) { drawPolygon(in, drawpoly); },
    [](Reader& in, Session&) {
        const int x = in.integer(), y = in.integer();
        circle(x, y, in.integer());
    },
    [](Reader& in, Session&) {
        const int x = in.integer(), y = in.integer(), start = in.integer(), end = in.integer();
        arc(x, y, start, end, in.integer());
    },
    [](Reader& in, Session&) {
        const int x = in.integer(), y = in.integer(), start = in.integer(), end = in.integer();
        const int xRadius = in.integer();
        ellipse(x, y, start, end, xRadius, in.integer());
    },
    // Filled shapes and clearing.
    [](Reader& in, Session&) {
        const int left = in.integer(), top = in.integer(), right = in.integer();
        bar(left, top, right, in.integer());
    },
    [](Reader& in, Session&) {
        const int left = in.integer(), top = in.integer(), right = in.integer();
        const int bottom = in.integer(), depth = in.integer();
        bar3d(left, top, right, bottom, depth, in.integer());
    },
    [](Reader& in, Session&) {
        const int x = in.integer(), y = in.integer(), xRadius = in.integer();
        fillellipse(x, y, xRadius, in.integer());
    },
    [](Reader& in, Session&) { drawPolygon(in, fillpoly); },
    [](Reader& in, Session&) {
        const int x = in.integer(), y = in.integer(), start = in.integer(), end = in.integer();
        pieslice(x, y, start, end, in.integer());
    },
    [](Reader& in, Session&) {
        const int x = in.integer(), y = in.integer(), start = in.integer(), end = in.integer();
        const int xRadius = in.integer();
        sector(x, y, start, end, xRadius, in.integer());
    },
    [](Reader& in, Session&) {
        const int x = in.integer(), y = in.integer();
        floodfill(x, y, in.integer());
    },
    [](Reader&, Session&) { clearviewport(); },
    [](Reader&, Session&) { cleardevice(); },
    // Screen images. getimage gets a buffer of exactly imagesize bytes; one too large for the
    // target to allocate is not taken, and a rectangle imagesize refuses gets a header-sized
    // buffer, which getimage must leave alone.
    [](Reader& in, Session& session) {
        const int left = in.integer(), top = in.integer(), right = in.integer();
        const int bottom = in.integer();
        const unsigned size = imagesize(left, top, right, bottom);
        if (in.flag()) return getimage(left, top, right, bottom, nullptr);
        if (size > kLargestImage) return;
        std::vector<unsigned char> image(size == 0 ? kHeaderBytes : size);
        getimage(left, top, right, bottom, image.data());
        if (size != 0) session.image = std::move(image);
    },
    [](Reader& in, Session& session) {
        const int left = in.integer(), top = in.integer(), op = in.integer();
        switch (in.below(3)) {
            case 0:
                putimage(left, top, nullptr, op);
                break;
            case 1:
                if (!session.image.empty()) putimage(left, top, session.image.data(), op);
                break;
            default: {
                const std::vector<unsigned char> image = rewrittenImage(in, session.image);
                putimage(left, top, image.data(), op);
            }
        }
    },
    // Text.
    [](Reader& in, Session&) {
        const int font = in.integer(), direction = in.integer();
        settextstyle(font, direction, in.integer());
    },
    [](Reader& in, Session&) {
        const int multX = in.integer(), divX = in.integer(), multY = in.integer();
        setusercharsize(multX, divX, multY, in.integer());
    },
    [](Reader& in, Session&) {
        const int horiz = in.integer();
        settextjustify(horiz, in.integer());
    },
    [](Reader& in, Session&) {
        textsettingstype settings;
        gettextsettings(in.flag() ? nullptr : &settings);  // null is accepted
    },
    [](Reader& in, Session& session) { outtext(text(in, session.storage, true)); },
    [](Reader& in, Session& session) {
        const int x = in.integer(), y = in.integer();
        outtextxy(x, y, text(in, session.storage, true));
    },
    [](Reader& in, Session& session) {
        const char* measured = text(in, session.storage, true);
        (void)textwidth(measured);
        (void)textheight(measured);
    },
    [](Reader& in, Session& session) {
        if (in.flag())
            bgiout << text(in, session.storage, false);
        else
            bgiout << in.integer();
    },
    [](Reader& in, Session& session) {
        std::ostringstream own;
        own << text(in, session.storage, false);
        const int x = in.integer(), y = in.integer();
        switch (in.below(4)) {
            case 0:
                outstreamxy(x, y);
                break;
            case 1:
                outstream();
                break;
            case 2:
                outstreamxy(x, y, own);
                break;
            default:
                outstream(own);
                break;
        }
    },
    // Pages, refreshing and the current window (the only one is always current).
    [](Reader& in, Session&) {
        setactivepage(in.integer());
        (void)getactivepage();
    },
    [](Reader& in, Session&) {
        setvisualpage(in.integer());
        (void)getvisualpage();
    },
    [](Reader&, Session&) { swapbuffers(); },
    [](Reader& in, Session&) {
        const int x1 = in.integer(), y1 = in.integer(), x2 = in.integer(), y2 = in.integer();
        refreshbgi(x1, y1, x2, y2);
    },
    [](Reader&, Session&) { refreshallbgi(); },
    [](Reader& in, Session&) {
        setrefreshingbgi(in.flag());
        (void)getrefreshingbgi();
    },
    [](Reader& in, Session&) {
        setcurrentwindow(in.integer());
        (void)getcurrentwindow();
    },
    // Image files, in the private folder. readimagefile may first have input bytes written to
    // the file it reads, behind one of the decoders' signatures when the input asks for one.
    [](Reader& in, Session&) {
        const std::string name = fileName(in);
        if (in.flag()) return writeimagefile(name.c_str());
        const int left = in.integer(), top = in.integer(), right = in.integer();
        const int bottom = in.integer();
        writeimagefile(name.c_str(), left, top, right, bottom, in.flag());
    },
    [](Reader& in, Session&) {
        if (in.flag()) {
            static const std::string kSignatures[] = {
                "", "BM", "GIF89a", "\x89PNG\r\n\x1A\n", "\xFF\xD8\xFF", std::string("\0\0\1\0", 4),
            };
            const std::string& signature = kSignatures[in.below(6)];
            std::size_t length = in.byte();
            length = length << 8 | in.byte();
            const std::string bytes = signature + in.bytes(std::min(length, kLargestFile));
            if (FILE* file = std::fopen((folder / "input.img").c_str(), "wb")) {
                std::fwrite(bytes.data(), 1, bytes.size(), file);
                std::fclose(file);
            }
        }
        const std::string name = fileName(in);
        const int left = in.integer(), top = in.integer(), right = in.integer();
        readimagefile(name.c_str(), left, top, right, in.integer());
    },
    // Keyboard, without waiting.
    [](Reader&, Session&) { (void)kbhit(); },
};

// Puts the window back into the state it had after the first reset: what graphdefaults does
// not restore (the user line pattern, the fill pattern, the pages' font and write modes, the
// last arc, the other pages' pictures, the text stream and the files) is restored here.
void resetWindow() {
    static const char kNoPattern[8] = {};
    bgiout.str("");
    bgiout.clear();
    setlinestyle(SOLID_LINE, 0, 1);
    setfillpattern(kNoPattern, WHITE);
    arc(0, 0, 0, 0, 0);
    graphdefaults();
    settextstyle(DEFAULT_FONT, 0, 1);
    for (int page = 3; page >= 0; --page) {
        setactivepage(page);
        setwritemode(COPY_PUT);
        cleardevice();
    }
    setvisualpage(0);
    (void)graphresult();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::selectWindowSystem(platform::headless::windowSystem);
    // As in the picture targets: no single decoded picture takes long.
    platform::picture::setPixelLimit(std::uint64_t(1) << 22);
    char pattern[] = "/tmp/korvex-api-calls-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    folder = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    if (initwindow(320, 240, "fuzz") < 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    resetWindow();
    Reader in(data, size);
    Session session;
    for (int call = 0; call < kMaxCalls && !in.done(); ++call)
        kCalls[in.below(int(std::size(kCalls)))](in, session);
    return 0;
}
