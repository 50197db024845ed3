// What a process holds that windows which come and go must give back: descriptors, threads,
// sockets (a test process's only sockets are its X connections), System V shared-memory segments
// and resident memory, read from /proc.
#pragma once

#include <string>

struct ProcessCounts {
    int descriptors = 0;
    int threads = 0;
    int sockets = 0;
    int sharedSegments = 0;  // segments this process made that still exist
    long residentKb = 0;     // after malloc_trim gave back what it can

    std::string describe() const;
};

ProcessCounts countProcess();

// What the soak tests do with each window: shapes and text drawn, the picture written to
// `picture` and read back over a cleared page (checked), on the current window.
void drawWriteAndReadBack(const std::string& picture);

// Prints the three counts and checks that `last` holds what `first` held: descriptors, threads,
// sockets and segments exactly, resident memory within `memoryBoundKb` (not under a sanitizer).
void expectGivenBack(const ProcessCounts& open, const ProcessCounts& first,
                     const ProcessCounts& last, int windows, long memoryBoundKb);

// Whether the build runs under a sanitizer, whose allocator keeps freed memory for a while (so
// resident memory says nothing about leaks there; the leak checker does).
constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#else
    false;
#endif
