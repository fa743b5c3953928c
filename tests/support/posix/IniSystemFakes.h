#pragma once

#include "IniSystemPosix.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/types.h>
#include <unistd.h>

// Replacements for entries of ini::SystemCalls() that several tests make fail, and the guard
// that puts the real calls back. The POSIX side; tests/support/windows has the same names for
// what both platforms share (SystemCallsRestorer, HideProgramFolder, FailReplacement,
// FailInPlaceWrite).
namespace initest {

// Puts the real system calls back when a test that replaced some of them ends.
class SystemCallsRestorer {
public:
    SystemCallsRestorer() = default;
    SystemCallsRestorer(const SystemCallsRestorer&) = delete;
    SystemCallsRestorer& operator=(const SystemCallsRestorer&) = delete;
    ~SystemCallsRestorer() { ini::SystemCalls() = ini::DefaultSystemCalls(); }
};

// A folder where no temporary file may be made.
inline int MkostempRefused(char*, int) {
    errno = EACCES;
    return -1;
}

// The executable's path cannot be read.
inline ssize_t ReadlinkFails(const char*, char*, size_t) {
    errno = ENOENT;
    return -1;
}

// The executable's path comes back relative, so its folder is not known either.
inline ssize_t ReadlinkRelative(const char*, char* buffer, size_t size) {
    const char relative[] = "build/ritmova";
    const size_t length = std::min(sizeof relative - 1, size);
    std::copy(relative, relative + length, buffer);
    return static_cast<ssize_t>(length);
}

enum class FolderFault { Unreadable, Relative };

// The program's folder cannot be found: its path cannot be read, or comes back relative. False
// when the platform has no such fault.
inline bool HideProgramFolder(FolderFault fault) {
    ini::SystemCalls().readlink = fault == FolderFault::Relative ? ReadlinkRelative : ReadlinkFails;
    return true;
}

inline int failingSave = 0; // which save fails, counted from 0
inline int savesSoFar = 0;

inline int RenameFailsOnce(const char* from, const char* to) {
    if (savesSoFar++ == failingSave) {
        errno = EIO;
        return -1;
    }
    return ::rename(from, to);
}

// One write takes three bytes and then finds the disk full; the others go through.
inline ssize_t WriteFailsOncePartWay(int fd, const void* buffer, size_t count) {
    if (savesSoFar++ == failingSave) {
        if (::write(fd, buffer, count < 3 ? count : 3) < 0) {
            return -1;
        }
        errno = ENOSPC;
        return -1;
    }
    return ::write(fd, buffer, count);
}

// Save number failing (from 0) fails as the new file is put in the old one's place.
inline void FailReplacement(int failing) {
    failingSave = failing;
    savesSoFar = 0;
    ini::SystemCalls().rename = RenameFailsOnce;
}

// Save number failing (from 0) is made where the file stands, as in a folder that refuses new
// files, and fails part-way through its write. False where saves are never made in place.
inline bool FailInPlaceWrite(int failing) {
    failingSave = failing;
    savesSoFar = 0;
    ini::SystemCalls().mkostemp = MkostempRefused;
    ini::SystemCalls().write = WriteFailsOncePartWay;
    return true;
}

} // namespace initest
