#pragma once

#include "IniSystemWindows.h"

// Replacements for entries of ini::WindowsCalls() that several tests make fail, and the guard
// that puts the real calls back. The Windows side of tests/support/posix/IniSystemFakes.h, with
// the same names for what both platforms share.
namespace initest {

// Puts the real calls back when a test that replaced some of them ends.
class SystemCallsRestorer {
public:
    SystemCallsRestorer() = default;
    SystemCallsRestorer(const SystemCallsRestorer&) = delete;
    SystemCallsRestorer& operator=(const SystemCallsRestorer&) = delete;
    ~SystemCallsRestorer() { ini::WindowsCalls() = ini::DefaultWindowsCalls(); }
};

inline DWORD WINAPI ModuleFileNameFails(HMODULE, LPWSTR, DWORD) {
    ::SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}

enum class FolderFault { Unreadable, Relative };

// The program's folder cannot be found. Windows always gives the module's full path, so only
// a path that cannot be read is a fault here.
inline bool HideProgramFolder(FolderFault fault) {
    if (fault != FolderFault::Unreadable) {
        return false;
    }
    ini::WindowsCalls().getModuleFileName = ModuleFileNameFails;
    return true;
}

inline int failingSave = 0; // which save fails, counted from 0
inline int savesSoFar = 0;

inline BOOL WINAPI ReplaceFailsOnce(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup,
                                    DWORD flags, LPVOID exclude, LPVOID reserved) {
    if (savesSoFar++ == failingSave) {
        ::SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return ::ReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
}

inline BOOL WINAPI MoveFailsOnce(LPCWSTR from, LPCWSTR to, DWORD flags) {
    if (savesSoFar++ == failingSave) {
        ::SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return ::MoveFileExW(from, to, flags);
}

// Save number failing (from 0) fails as the new file is put in the old one's place (or, for a
// file that is new, moved to its name), with a fault that no wait cures, so that nothing is
// tried again.
inline void FailReplacement(int failing) {
    failingSave = failing;
    savesSoFar = 0;
    ini::WindowsCalls().replaceFile = ReplaceFailsOnce;
    ini::WindowsCalls().moveFileEx = MoveFailsOnce;
}

// Windows saves always go through a replacement: there is no update in place to fail.
inline bool FailInPlaceWrite(int) {
    return false;
}

} // namespace initest
