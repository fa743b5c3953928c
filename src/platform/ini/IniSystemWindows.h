#pragma once

#include <windows.h>

namespace ini {

// The Windows calls through which an INI file is saved, and the program finds its own folder.
// They are called only through WindowsCalls(); tests replace single entries to make one fail at
// a chosen moment (a full disk, a flush or a replacement refused, a file held by a scanner, a
// module name that cannot be read, a process of another user) and put the defaults back
// afterwards. sleep is the wait between two tries of a save and tickCount the clock that the
// wait is measured by, so that tests need not wait in earnest; randomNumber gives the random part
// of a save's file names.
struct WindowsCallTable {
    DWORD(WINAPI* getModuleFileName)(HMODULE module, LPWSTR buffer, DWORD size);
    BOOL(WINAPI* writeFile)
    (HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED overlapped);
    BOOL(WINAPI* flushFileBuffers)(HANDLE file);
    BOOL(WINAPI* replaceFile)
    (LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,
     LPVOID reserved);
    BOOL(WINAPI* moveFileEx)(LPCWSTR from, LPCWSTR to, DWORD flags);
    VOID(WINAPI* sleep)(DWORD milliseconds);
    ULONGLONG(WINAPI* tickCount)();
    HANDLE(WINAPI* openProcess)(DWORD access, BOOL inherit, DWORD id);
    unsigned (*randomNumber)();
};

WindowsCallTable& WindowsCalls();

// The table as it is before any test changes it.
WindowsCallTable DefaultWindowsCalls();

} // namespace ini
