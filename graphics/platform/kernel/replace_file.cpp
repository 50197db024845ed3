// Replacement files: a new file written unnamed (O_TMPFILE) in the target's folder, then linked
// in under the target's name, or, when the target exists, under a hidden name renamed over it
// at once. Where the file system has no unnamed files, it is written under the hidden name from
// the start. A writer killed while its file has a hidden name leaves it behind; the next
// replacement in that folder removes the hidden files of writers that have ended.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "objects.h"

namespace platform {
namespace {

class Replacement final : public File {
public:
    Replacement(int fd, int folder, std::string name, std::string tempName)
        : File(fd), folder(folder), name(std::move(name)), tempName(std::move(tempName)) {}
    ~Replacement() override {
        if (!tempName.empty()) ::unlinkat(folder, tempName.c_str(), 0);
        ::close(folder);
    }

    const int folder;        // open on the target's folder
    const std::string name;  // the target's name in it
    std::string tempName;    // the new file's name while it has one
    bool committed = false;
};

HANDLE failWith(int error) {
    SetLastError(DWORD(error));
    return INVALID_HANDLE_VALUE;
}

constexpr char kTempPrefix[] = ".korvex-save-";

// A hidden name beside the target, short so that a long target name cannot make it too long.
std::string freshTempName() {
    static std::atomic<unsigned> serial{0};
    return kTempPrefix + std::to_string(::getpid()) + "-" + std::to_string(serial++);
}

// The writer's process number in a hidden name, or 0 when the name is not one of ours.
pid_t writerOf(const char* name) {
    if (std::strncmp(name, kTempPrefix, sizeof kTempPrefix - 1) != 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(name + sizeof kTempPrefix - 1, &end, 10);
    if (pid <= 0 || pid > INT_MAX || *end != '-') return 0;
    return pid_t(pid);
}

// Removes the hidden files in `folder` whose writer has ended (killed between naming its file
// and renaming it). A live writer's file, and anything not named like ours, is left alone.
void removeLeftovers(int folder) {
    const int copy = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0) return;
    DIR* listing = ::fdopendir(copy);
    if (!listing) {
        ::close(copy);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const pid_t writer = writerOf(entry->d_name);
        if (writer > 0 && ::kill(writer, 0) != 0 && errno == ESRCH)
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(listing);
}

// Where a file is: its folder, open, and its name there.
struct Place {
    int folder = -1;
    std::string name;
};

// Splits a path into its folder, opened, and its last name; false (errno set) when the folder
// cannot be opened or the path ends in a slash.
bool openPlace(const std::string& path, Place& place) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    place.name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (place.name.empty() || place.name == "." || place.name == "..") {
        errno = EISDIR;
        return false;
    }
    place.folder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return place.folder >= 0;
}

// The kernel's rule for links in shared folders: in a sticky folder anyone may write to, a link
// is followed only when it belongs to the follower or to the folder's owner, since anyone else's
// may have been planted there to redirect the follower.
bool mayFollow(const struct stat& folder, const struct stat& link) {
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// The path of the file open on `fd`, as the kernel knows it; realpath of `name` without /proc.
std::string pathOf(int fd, const char* name) {
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), path, sizeof path - 1);
    if (length > 0) return std::string(path, std::size_t(length));
    return ::realpath(name, path) ? std::string(path) : std::string();
}

// Follows the link at `place`, whose status `info` holds, to the file it names, leaving `place`
// on that file and `info` its status. The kernel follows it, so its own rules apply as well.
bool followLink(const char* name, Place& place, struct stat& info) {
    struct stat folder;
    if (::fstat(place.folder, &folder) != 0) return false;
    if (!mayFollow(folder, info)) {
        errno = EACCES;
        return false;
    }
    const int target = ::openat(place.folder, place.name.c_str(), O_PATH | O_CLOEXEC);
    if (target < 0) return false;
    const bool found = ::fstat(target, &info) == 0;
    const std::string path = found ? pathOf(target, name) : std::string();
    ::close(target);
    if (path.empty()) return false;
    ::close(place.folder);
    if (!openPlace(path, place)) return false;
    // The name must still be the file the link led to.
    struct stat there;
    if (::fstatat(place.folder, place.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
        there.st_dev != info.st_dev || there.st_ino != info.st_ino) {
        errno = ENOENT;
        return false;
    }
    return true;
}

// A new file in `folder`, unnamed where the file system allows; `tempName` gets its name
// otherwise.
int createTemp(int folder, std::string& tempName) {
    int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return fd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = freshTempName();
        fd = ::openat(folder, tempName.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) break;
    }
    if (fd < 0) tempName.clear();
    return fd;
}

// Links the unnamed file open on `fd` under `name` in `folder`; false (errno set) when the name
// is taken or the file cannot be linked.
bool linkUnder(int fd, int folder, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    // Without /proc, only a caller allowed to link any open file can name it.
    return errno != EEXIST && ::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
}

// Gives the unnamed file open on `fd` a hidden name in `folder`.
bool nameTemp(int fd, int folder, std::string& tempName) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = freshTempName();
        if (linkUnder(fd, folder, tempName)) return true;
        if (errno != EEXIST) break;
    }
    tempName.clear();
    return false;
}

}  // namespace

HANDLE CreateReplacementFileA(const char* name) {
    if (!name || !*name) return failWith(int(ERROR_INVALID_PARAMETER));
    Place place;
    if (!openPlace(name, place)) return failWith(errno);
    auto fail = [&](int error) {
        ::close(place.folder);
        return failWith(error);
    };

    struct stat existing;
    bool exists = ::fstatat(place.folder, place.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) return fail(errno);
    if (exists && S_ISLNK(existing.st_mode) && !followLink(name, place, existing))
        return fail(errno);
    if (exists && !S_ISREG(existing.st_mode))
        return fail(S_ISDIR(existing.st_mode) ? EISDIR : EINVAL);
    if (exists && ::faccessat(place.folder, place.name.c_str(), W_OK, AT_EACCESS) != 0)
        return fail(errno);

    removeLeftovers(place.folder);
    std::string tempName;
    const int fd = createTemp(place.folder, tempName);
    if (fd < 0) return fail(errno);
    if (exists) {
        // Owner first: changing it clears the set-user and set-group bits.
        if (::fchown(fd, existing.st_uid, existing.st_gid) != 0)
            (void)::fchown(fd, uid_t(-1), existing.st_gid);
        (void)::fchmod(fd, existing.st_mode & 07777);
    }
    return new Replacement(fd, place.folder, std::move(place.name), std::move(tempName));
}

BOOL CommitReplacementFile(HANDLE handle) {
    auto* file =
        handle && handle != INVALID_HANDLE_VALUE ? dynamic_cast<Replacement*>(handle) : nullptr;
    if (!file || file->committed) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto fail = [] {
        SetLastError(DWORD(errno));
        return FALSE;
    };
    if (::fsync(file->fd) != 0) return fail();
    const bool unnamed = file->tempName.empty();
    // A new target takes the unnamed file's link directly: no moment with a hidden name.
    if (unnamed && linkUnder(file->fd, file->folder, file->name)) {
        file->committed = true;
        return ::fsync(file->folder) == 0 ? TRUE : fail();
    }
    if (unnamed && !nameTemp(file->fd, file->folder, file->tempName)) return fail();
    if (::renameat(file->folder, file->tempName.c_str(), file->folder, file->name.c_str()) != 0)
        return fail();
    file->tempName.clear();
    file->committed = true;
    return ::fsync(file->folder) == 0 ? TRUE : fail();
}

}  // namespace platform
