// Files as kernel objects: a descriptor opened with the access and disposition the caller asks
// for, read and written in whole transfers (short reads and writes and interrupted calls are
// retried), positioned in 64 bits, closed with the last reference. Renames replace their target
// in one step, so a file written beside another can take its place without a moment in which
// neither exists.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "objects.h"

namespace platform {
namespace {

// Null and INVALID_HANDLE_VALUE are refused before anything looks inside the handle.
File* asFile(HANDLE h) {
    File* file = h && h != INVALID_HANDLE_VALUE ? dynamic_cast<File*>(h) : nullptr;
    if (!file) SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

BOOL failWithErrno() {
    SetLastError(DWORD(errno));
    return FALSE;
}

int openFlags(DWORD access, DWORD disposition) {
    int flags = O_CLOEXEC;
    const bool reads = access & GENERIC_READ, writes = access & GENERIC_WRITE;
    flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    switch (disposition) {
        case CREATE_NEW:
            return flags | O_CREAT | O_EXCL;
        case CREATE_ALWAYS:
            return flags | O_CREAT | O_TRUNC;
        case OPEN_EXISTING:
            return flags;
        case OPEN_ALWAYS:
            return flags | O_CREAT;
        case TRUNCATE_EXISTING:
            return writes ? flags | O_TRUNC : -1;
        default:
            return -1;
    }
}

// The directory holding `name`, for making a rename durable.
std::string directoryOf(const std::string& name) {
    const std::size_t slash = name.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}

}  // namespace

File::~File() {
    ::close(fd);
}

HANDLE CreateFileA(const char* name, DWORD access, DWORD, void*, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE) {
    const int flags = openFlags(access, disposition);
    if (!name || flags < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Read-only opens do not wait for a FIFO's writer; reads then block as usual.
    const bool readOnly = (flags & O_ACCMODE) == O_RDONLY;
    int fd;
    do {
        fd = ::open(name, readOnly ? flags | O_NONBLOCK : flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        failWithErrno();
        return INVALID_HANDLE_VALUE;
    }
    // A directory opened read-only succeeds on Linux; as a file it would only fail later.
    struct stat info;
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        SetLastError(S_ISDIR(info.st_mode) ? DWORD(EISDIR) : DWORD(errno));
        ::close(fd);
        return INVALID_HANDLE_VALUE;
    }
    if (readOnly) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (flagsAndAttributes & FILE_FLAG_SEQUENTIAL_SCAN)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return new File(fd);
}

BOOL ReadFile(HANDLE h, void* buffer, DWORD count, DWORD* done, void* overlapped) {
    if (done) *done = 0;
    File* file = asFile(h);
    if (!file) return FALSE;
    if (overlapped || (!buffer && count > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* out = static_cast<char*>(buffer);
    DWORD total = 0;
    while (total < count) {
        const ssize_t n = ::read(file->fd, out + total, count - total);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failWithErrno();
        if (n == 0) break;  // end of file: not an error
        total += DWORD(n);
        if (done) *done = total;
    }
    return TRUE;
}

BOOL WriteFile(HANDLE h, const void* buffer, DWORD count, DWORD* done, void* overlapped) {
    if (done) *done = 0;
    File* file = asFile(h);
    if (!file) return FALSE;
    if (overlapped || (!buffer && count > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* in = static_cast<const char*>(buffer);
    DWORD total = 0;
    while (total < count) {
        const ssize_t n = ::write(file->fd, in + total, count - total);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failWithErrno();
        total += DWORD(n);
        if (done) *done = total;
    }
    return TRUE;
}

DWORD GetFileType(HANDLE h) {
    File* file = asFile(h);
    struct stat info;
    if (!file || ::fstat(file->fd, &info) != 0) return FILE_TYPE_UNKNOWN;
    if (S_ISREG(info.st_mode)) return FILE_TYPE_DISK;
    if (S_ISCHR(info.st_mode)) return FILE_TYPE_CHAR;
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

DWORD GetFileSize(HANDLE h, DWORD* sizeHigh) {
    File* file = asFile(h);
    if (!file) return INVALID_FILE_SIZE;
    struct stat info;
    if (::fstat(file->fd, &info) != 0) {
        SetLastError(DWORD(errno));
        return INVALID_FILE_SIZE;
    }
    const auto size = std::uint64_t(info.st_size);
    if (sizeHigh) {
        *sizeHigh = DWORD(size >> 32);
    } else if (size > 0xFFFFFFFFu) {
        SetLastError(DWORD(EFBIG));
        return INVALID_FILE_SIZE;
    }
    SetLastError(ERROR_SUCCESS);
    return DWORD(size & 0xFFFFFFFFu);
}

BOOL FlushFileBuffers(HANDLE h) {
    File* file = asFile(h);
    if (!file) return FALSE;
    return ::fsync(file->fd) == 0 ? TRUE : failWithErrno();
}

BOOL DeleteFileA(const char* name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ::unlink(name) == 0 ? TRUE : failWithErrno();
}

namespace {

// Renames `existing` to `replacement` unless that name is taken (errno EEXIST then).
bool renameUnlessTaken(const char* existing, const char* replacement) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, existing, AT_FDCWD, replacement, RENAME_NOREPLACE) == 0) return true;
    // File systems without the no-replace rename still refuse a taken name to link().
    if (errno != EINVAL || ::link(existing, replacement) != 0) return false;
    ::unlink(existing);
    return true;
#else
    // The browser's in-memory file system: no such rename and no links, and one process.
    struct stat taken;
    if (::lstat(replacement, &taken) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(existing, replacement) == 0;
#endif
}

}  // namespace

BOOL MoveFileExA(const char* existing, const char* replacement, DWORD flags) {
    if (!existing || !replacement) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (flags & MOVEFILE_REPLACE_EXISTING) {
        if (::rename(existing, replacement) != 0) return failWithErrno();
    } else if (!renameUnlessTaken(existing, replacement)) {
        return failWithErrno();
    }
    if (flags & MOVEFILE_WRITE_THROUGH) {
        const int directory = ::open(directoryOf(replacement).c_str(), O_RDONLY | O_CLOEXEC);
        if (directory < 0) return failWithErrno();
        const int synced = ::fsync(directory);
        ::close(directory);
        if (synced != 0) return failWithErrno();
    }
    return TRUE;
}

}  // namespace platform
