// Threads, events, mutexes, waits and system error texts. Every kernel object is reached through a
// HANDLE and reference counted: CloseHandle drops the caller's reference, and a running thread
// keeps its own, so a handle may be closed while the thread still runs.
#pragma once

#include <cstddef>

#include "../types.h"

namespace platform {

using LPTHREAD_START_ROUTINE = DWORD (*)(void*);

HANDLE CreateThread(void* attributes, std::size_t stackSize, LPTHREAD_START_ROUTINE start,
                    void* parameter, DWORD flags, DWORD* threadId);
DWORD GetCurrentThreadId();
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);

HANDLE CreateEventA(void* attributes, BOOL manualReset, BOOL initialState, const char* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

HANDLE CreateMutexA(void* attributes, BOOL initialOwner, const char* name);
BOOL ReleaseMutex(HANDLE mutex);

// A mutex is waited on alone; WaitForMultipleObjects takes events and threads.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds);

BOOL CloseHandle(HANDLE object);

void Sleep(DWORD milliseconds);

// Normal process exit from any thread: the other threads are held still where they next stop in
// the layer (process_hold.h), then static clean-up runs as after returning from main.
[[noreturn]] void ExitProcess(UINT exitCode);
// Lets ExitProcess know when a return from main has begun to end the process; called before
// the first thread starts.
void watchForProcessExit();

// The calling thread's last error. Codes below 0x20000000 are errno values; the layer's own
// failures (no display, for example) use the codes below.
DWORD GetLastError();
void SetLastError(DWORD code);
// Sets the last error together with a sentence that says more than the code's own text can
// (which display could not be reached, and why). FormatMessageA gives that sentence for the
// code for as long as it is the calling thread's last error; SetLastError forgets it.
void SetLastErrorText(DWORD code, const char* text);
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_DISPLAY_UNAVAILABLE = 0x20000001;
constexpr DWORD ERROR_DISPLAY_UNSUPPORTED = 0x20000002;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 0x20000003;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 0x20000004;
constexpr DWORD ERROR_INVALID_HANDLE = 0x20000005;
constexpr DWORD ERROR_INVALID_PARAMETER = 0x20000006;
constexpr DWORD ERROR_WINDOW_THREAD_GONE = 0x20000007;

// With FORMAT_MESSAGE_ALLOCATE_BUFFER, *(char**)buffer receives a block to free with LocalFree.
DWORD FormatMessageA(DWORD flags, const void* source, DWORD messageId, DWORD languageId,
                     char* buffer, DWORD size, void* arguments);
void* LocalFree(void* block);

}  // namespace platform

// Files. A file handle is a kernel object like the others: CloseHandle closes it. Sharing modes
// are accepted and ignored (Linux has no mandatory sharing); the attribute flags are ignored
// apart from FILE_FLAG_SEQUENTIAL_SCAN, which becomes a read-ahead hint. Directories never open
// as files; opening for reading never waits (a FIFO without a writer opens at once). Failures
// set the last error to the errno value behind them.
namespace platform {

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t(0));
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

constexpr DWORD ERROR_FILE_NOT_FOUND = 2;      // ENOENT
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 12;  // ENOMEM
constexpr DWORD ERROR_FILE_EXISTS = 17;        // EEXIST

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000u;
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

// INVALID_HANDLE_VALUE on failure. CREATE_NEW fails with ERROR_FILE_EXISTS when the name is
// taken, so a caller can claim a fresh name beside another file.
HANDLE CreateFileA(const char* name, DWORD access, DWORD shareMode, void* security,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile);
// Reads until `count` bytes arrived or the file ended; *done receives what arrived either way.
// Overlapped (asynchronous) transfers are not offered: the last argument must be null.
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* done, void* overlapped);
// Writes all `count` bytes or fails; *done receives what was written either way.
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done, void* overlapped);
// Without a high part, a size that does not fit in 32 bits fails with INVALID_FILE_SIZE rather
// than handing back its low half.
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
constexpr DWORD FILE_TYPE_UNKNOWN = 0;
constexpr DWORD FILE_TYPE_DISK = 1;  // a regular file
constexpr DWORD FILE_TYPE_CHAR = 2;  // a character device
constexpr DWORD FILE_TYPE_PIPE = 3;  // a FIFO or a socket
DWORD GetFileType(HANDLE file);
// Waits until the file's data is on disk.
BOOL FlushFileBuffers(HANDLE file);
BOOL DeleteFileA(const char* name);
// Renames in one step. Without MOVEFILE_REPLACE_EXISTING an existing target makes it fail with
// ERROR_FILE_EXISTS; MOVEFILE_WRITE_THROUGH also waits until the new name is on disk.
BOOL MoveFileExA(const char* existing, const char* replacement, DWORD flags);

// Replacing a file by a new one written whole, so that nobody ever finds it half written,
// whatever happens to the writer (a killed writer leaves nothing behind).
//
// CreateReplacementFileA gives a new, unnamed file to write, in the folder of the file `name`
// means. A symbolic link is followed only where the kernel's rule for links in shared folders
// allows it (fs.protected_symlinks, applied here even where the setting is off): in a sticky
// folder anyone may write to, only a link of the caller's or of the folder's owner. The file
// the link names is replaced, never the link; a link to nothing is refused, so no file is ever
// made through a link. An existing file must be a regular file the caller may write; its owner
// and group (as far as the caller may give them) and its mode pass to the new file. A new
// file's mode is 0666 less the umask. Fails with the errno value behind the refusal.
HANDLE CreateReplacementFileA(const char* name);
// Puts the written file in place in one step and waits until it is on disk. The new file is a
// new inode: other hard links of the old file keep the old contents. Closing the handle without
// this call discards the new file.
BOOL CommitReplacementFile(HANDLE file);

}  // namespace platform
