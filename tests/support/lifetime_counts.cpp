/*
 * Gathers the resources a process holds from /proc and supports the soak tests that open windows
 * one after another. countProcess lists descriptors and threads with forEachEntry, then counts
 * System V segments and resident memory. A test counts once with a window open, once after it
 * closes and once after more windows, and expectGivenBack compares the last count with the second;
 * the counts of descriptors, threads, sockets and segments must match exactly.
 * drawWriteAndReadBack is the work done in each window.
 */
#include "lifetime_counts.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "graphics.h"

namespace {

// Calls `seen` with each entry of a folder but . and .., and counts them.
template <typename Seen>
int forEachEntry(const char* folder, Seen seen) {
    // -1 when the folder cannot be opened; otherwise only entries for which `seen` answers true
    // are counted.
    DIR* dir = opendir(folder);
    if (!dir) return -1;
    int count = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (seen(name)) ++count;
    }
    closedir(dir);
    return count;
}

}  // namespace

std::string ProcessCounts::describe() const {
    std::ostringstream text;
    text << "descriptors " << descriptors << ", threads " << threads << ", sockets " << sockets
         << ", shared-memory segments " << sharedSegments << ", resident " << residentKb << " kB";
    return text.str();
}

ProcessCounts countProcess() {
    ProcessCounts counts;
    // A socket descriptor's link reads "socket:[inode]", so the prefix alone picks sockets out;
    // the lambda answers true, so every descriptor is counted.
    counts.descriptors = forEachEntry("/proc/self/fd", [&](const std::string& name) {
        char target[256];
        const std::string path = "/proc/self/fd/" + name;
        // readlink adds no terminating zero, so the string is built from the returned length; one
        // byte is kept spare.
        const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        if (length > 0 && std::string(target, std::size_t(length)).rfind("socket:", 0) == 0)
            ++counts.sockets;
        return true;
    });
    // opendir keeps its own descriptor open while /proc/self/fd is listed, so that one is taken
    // off.
    --counts.descriptors;  // the listing's own, open while it is read
    counts.threads = forEachEntry("/proc/self/task", [](const std::string&) { return true; });

    std::ifstream segments("/proc/sysvipc/shm");
    std::string line;
    std::getline(segments, line);  // the column names
    while (std::getline(segments, line)) {
        std::istringstream fields(line);
        long key, id, perms, size, creator;
        // The fifth column is the creating process's id, so only segments this process made are
        // counted, whoever attaches them.
        if (fields >> key >> id >> perms >> size >> creator && creator == getpid())
            ++counts.sharedSegments;
    }

    // Freed heap memory is given back to the system first, so resident memory reflects what is
    // still held.
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    // statm's second field counts pages; with 4096-byte pages, 1000 resident pages give 1000 * 4 =
    // 4000 kB.
    counts.residentKb = resident * (sysconf(_SC_PAGESIZE) / 1024);
    return counts;
}

void drawWriteAndReadBack(const std::string& picture) {
    setfillstyle(SOLID_FILL, LIGHTBLUE);
    bar(10, 10, 200, 100);
    setcolor(YELLOW);
    circle(160, 120, 60);
    settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 2);
    outtextxy(20, 180, "come and go");
    // The region 0,0 to 319,239 is 320 by 240 pixels and holds the bar.
    writeimagefile(picture.c_str(), 0, 0, 319, 239);
    cleardevice();
    readimagefile(picture.c_str(), 0, 0, 319, 239);
    // Point (50,50) lies inside the bar (10..200, 10..100), so it is light blue again only if the
    // cleared page was restored from the file.
    EXPECT_EQ(getpixel(50, 50), LIGHTBLUE) << "the picture read back";
}

void expectGivenBack(const ProcessCounts& open, const ProcessCounts& first,
                     const ProcessCounts& last, int windows, long memoryBoundKb) {
    std::printf(
        "with one window open:   %s\nonce it had closed:     %s\nafter %d more windows: %s\n",
        open.describe().c_str(), first.describe().c_str(), windows, last.describe().c_str());
    EXPECT_EQ(last.descriptors, first.descriptors);
    EXPECT_EQ(last.threads, first.threads);
    EXPECT_EQ(last.sockets, first.sockets);
    EXPECT_EQ(last.sharedSegments, first.sharedSegments);
    if (kSanitized) {
        std::printf("resident memory not compared: the sanitizer's allocator holds freed memory\n");
    } else {
        // Only growth is bounded: a drop in resident memory gives a negative difference and
        // passes.
        EXPECT_LT(last.residentKb - first.residentKb, memoryBoundKb);
    }
}
