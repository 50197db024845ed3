// Threads, events, mutexes, waits and system error texts. Every kernel object is reached through a
// HANDLE and reference counted: CloseHandle drops the caller's reference, and a running thread
// keeps its own, so a handle may be closed while the thread still runs.
#pragma once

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

// Normal process exit from any thread: static clean-up runs, as after returning from main.
[[noreturn]] void ExitProcess(UINT exitCode);

// The calling thread's last error. Codes below 0x20000000 are errno values; the layer's own
// failures (no display, for example) use the codes below.
DWORD GetLastError();
void SetLastError(DWORD code);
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
