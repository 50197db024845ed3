// A user's program for the limit tests: it prepares one call, limits memory, descriptors or
// threads, makes the call and prints what the call answered ("answer: ..."), whether the limit
// was really in force ("limit held") and whether drawing still works afterwards ("went on").
// Usage: limit_calls memory|descriptors|threads CALL FOLDER [POINTS]; files go in FOLDER.
#include <fcntl.h>
#include <graphics.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dialogs/dialogs.h"
#include "platform/print/print.h"

namespace {

// Room left above what the program already uses: enough for the small allocations of the
// calls, too little for the big one each of them makes.
constexpr rlim_t kMemoryRoom = 1 << 20;
// initwindow's room under the memory limit takes its thread but not its pages.
constexpr rlim_t kWindowRoom = 16 << 20;

std::string folder;
std::vector<int> points;
rlimit savedAddressSpace, savedDescriptors;
std::vector<int> fillers;  // descriptors opened only to use up the limit

// The address space in use, from /proc/self/statm (pages).
rlim_t addressSpaceInUse() {
    unsigned long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    return rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
}

void limitAddressSpace(rlim_t room) {
    const rlimit value{addressSpaceInUse() + room, savedAddressSpace.rlim_max};
    setrlimit(RLIMIT_AS, &value);
}

void* idle(void*) {
    return nullptr;
}

// Whether a new thread can be started now.
bool threadStarts() {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, idle, nullptr) != 0) return false;
    pthread_join(thread, nullptr);
    return true;
}

// The default stack of a new thread, which the threads limit keeps from being mapped.
rlim_t threadStackSize() {
    pthread_attr_t attributes;
    std::size_t size = 8 << 20;
    if (pthread_getattr_default_np(&attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &size);
        pthread_attr_destroy(&attributes);
    }
    return size;
}

// Sets the limit and says whether it holds: an allocation, a descriptor or a thread past it
// is refused. Root is not bound by RLIMIT_NPROC, so threads are limited through the address
// space: there is room for the call's small allocations but not for a thread's stack.
bool setLimit(const std::string& limit, const std::string& call) {
    if (limit == "memory") {
        const rlim_t room = call == "initwindow" ? kWindowRoom : kMemoryRoom;
        limitAddressSpace(room);
        void* probe = std::malloc(2 * room);
        std::free(probe);
        return probe == nullptr;
    }
    if (limit == "threads") {
        limitAddressSpace(threadStackSize() / 2);
        return !threadStarts();
    }
    // Descriptors: the limit is the count open, and any gap below it is filled.
    int highest = 0;
    for (int fd = 0; fd < 4096; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) highest = fd;
    }
    const rlimit value{rlim_t(highest + 1), savedDescriptors.rlim_max};
    setrlimit(RLIMIT_NOFILE, &value);
    fillers.reserve(std::size_t(highest));
    for (int fd; (fd = dup(STDIN_FILENO)) >= 0;) fillers.push_back(fd);
    return errno == EMFILE;
}

// Puts the limits back as they were: only the soft limits were lowered.
void liftLimits() {
    setrlimit(RLIMIT_AS, &savedAddressSpace);
    for (int fd : fillers) close(fd);
    setrlimit(RLIMIT_NOFILE, &savedDescriptors);
}

std::string answerCode() {
    return "graphresult " + std::to_string(graphresult());
}

// A 24-bit BMP picture of `side` by `side` red pixels, written with plain stdio.
bool writeRedPicture(const std::string& path, int side) {
    const int rowBytes = (side * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = std::uint32_t(rowBytes) * std::uint32_t(side);
    unsigned char header[54] = {'B', 'M'};
    const auto put = [&](int at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) header[at + i] = (value >> (8 * i)) & 0xFF;
    };
    put(2, 54 + pixelBytes, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, std::uint32_t(side), 4);
    put(22, std::uint32_t(side), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, pixelBytes, 4);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fwrite(header, 1, sizeof header, file);
    std::vector<unsigned char> row(std::size_t(rowBytes), 0);
    for (int x = 0; x < side; ++x) row[std::size_t(3 * x + 2)] = 0xFF;  // blue, green, red
    for (int y = 0; y < side; ++y) std::fwrite(row.data(), 1, row.size(), file);
    return std::fclose(file) == 0;
}

// A closed zigzag of `count` points across a 640 by 480 window.
std::vector<int> zigzag(int count) {
    std::vector<int> result;
    for (int i = 0; i < count; ++i) {
        result.push_back(20 + i % 600);
        result.push_back(i % 2 ? 40 : 440);
    }
    return result;
}

// Windows of these sizes: big ones make the calls' allocations bigger than the room left.
void openSmallWindow() {
    initwindow(640, 480, "limits");
}
void openBigWindow() {
    initwindow(3000, 2000, "limits");
}

std::string openHugeWindow() {
    return std::to_string(initwindow(6000, 6000, "limits"));
}

std::string fillAll() {
    setfillstyle(SOLID_FILL, BLUE);
    floodfill(10, 10, WHITE);
    return answerCode();
}

std::string fillZigzag() {
    fillpoly(int(points.size() / 2), points.data());
    return answerCode();
}

std::string drawZigzag() {
    drawpoly(int(points.size() / 2), points.data());
    return answerCode();
}

std::string bigPicture() {
    return folder + "/big.bmp";
}

void writeBigPicture() {
    writeRedPicture(bigPicture(), 3000);
    initwindow(200, 200, "limits");
}

std::string readBigPicture() {
    readimagefile(bigPicture().c_str(), 0, 0, 199, 199);
    return getpixel(100, 100) == BLACK ? "nothing drawn" : "drawn";
}

std::string saveWindow() {
    writeimagefile((folder + "/window.bmp").c_str());
    return answerCode();
}

// The image buffer of the getimage and putimage calls: the whole big window, filled with 0xA5.
unsigned char* image = nullptr;
unsigned imageBytes = 0;

void makeImageBuffer() {
    openBigWindow();
    imageBytes = imagesize(0, 0, 2999, 1999);
    image = static_cast<unsigned char*>(std::malloc(imageBytes));
    if (image) std::memset(image, 0xA5, imageBytes);
}

std::string getWindow() {
    getimage(0, 0, 2999, 1999, image);
    const bool untouched = image && image[0] == 0xA5 && image[imageBytes - 1] == 0xA5;
    return untouched ? "nothing written" : "written";
}

// A red square's image, taken from the window before it is cleared.
void takeImage() {
    makeImageBuffer();
    setfillstyle(SOLID_FILL, RED);
    bar(100, 100, 200, 200);
    getimage(0, 0, 2999, 1999, image);
    cleardevice();
}

std::string putImage() {
    putimage(0, 0, image, COPY_PUT);
    return getpixel(150, 150) == BLACK ? "nothing drawn" : "drawn";
}

// Letters hundreds of pixels tall, whose glyph pictures are bigger than the room left.
std::string writeInTrueType() {
    setusercharsize(60, 1, 60, 1);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, USER_CHAR_SIZE);
    outtextxy(100, 100, "Korvex");
    bool drawn = false;
    for (int y = 0; y < 480 && !drawn; ++y) {
        for (int x = 0; x < 640 && !drawn; ++x) drawn = getpixel(x, y) != BLACK;
    }
    return drawn ? "drawn" : "nothing drawn";
}

// The Print dialog's answer is "PDF file", the Save dialog's a file in the folder.
void choosePdfFile() {
    initwindow(200, 200, "limits");
    platform::printing::scriptAnswer(
        [](const platform::printing::DialogView&) { return std::string("PDF file"); });
    platform::dialogs::scriptAnswer(folder + "/window.pdf");
}

std::string print() {
    return std::to_string(printimage());
}

struct Call {
    const char* name;
    void (*prepare)();      // before the limit
    std::string (*make)();  // under it; gives the answer
};

constexpr Call kCalls[] = {
    {"initwindow", [] {}, openHugeWindow},
    {"floodfill", openBigWindow, fillAll},
    {"fillpoly", openSmallWindow, fillZigzag},
    {"drawpoly", openSmallWindow, drawZigzag},
    {"readimagefile", writeBigPicture, readBigPicture},
    {"writeimagefile", openBigWindow, saveWindow},
    {"getimage", makeImageBuffer, getWindow},
    {"putimage", takeImage, putImage},
    {"outtextxy", openSmallWindow, writeInTrueType},
    {"printimage", choosePdfFile, print},
};

}  // namespace

int main(int argc, char** argv) {
    static char outputBuffer[4096];  // no allocation for the output under the limit
    std::setvbuf(stdout, outputBuffer, _IOLBF, sizeof outputBuffer);
    // Big blocks go back to the system when freed, so that the address space in use is what
    // the program holds: otherwise the allocator keeps a freed big block for the next one, and
    // a call under the limit would be served from it.
    mallopt(M_MMAP_THRESHOLD, 1 << 17);
    mallopt(M_TRIM_THRESHOLD, 1 << 17);
    if (argc < 4) {
        std::fprintf(stderr, "usage: limit_calls LIMIT CALL FOLDER [POINTS]\n");
        return 2;
    }
    const std::string limit = argv[1], name = argv[2];
    folder = argv[3];
    if (argc > 4) points = zigzag(std::atoi(argv[4]));
    const Call* call = nullptr;
    for (const Call& each : kCalls) {
        if (name == each.name) call = &each;
    }
    if (!call) return 2;
    call->prepare();
    getrlimit(RLIMIT_AS, &savedAddressSpace);
    getrlimit(RLIMIT_NOFILE, &savedDescriptors);

    const bool held = setLimit(limit, name);
    const std::string answer = call->make();
    std::printf("answer: %s\n", answer.c_str());
    if (held) std::printf("limit held\n");

    // A window that failed to open leaves none to draw on: one is opened without the limit.
    if (name == "initwindow") {
        liftLimits();
        if (initwindow(64, 64, "limits") < 0) return 3;
    }
    putpixel(1, 1, GREEN);
    if (getpixel(1, 1) == GREEN) std::printf("went on\n");
    return 0;
}
