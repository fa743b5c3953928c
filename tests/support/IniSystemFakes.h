#pragma once

#include "IniSystemPosix.h"

#include <algorithm>
#include <cerrno>
#include <sys/types.h>

// Replacements for entries of ini::SystemCalls() that several tests make fail, and the guard
// that puts the real calls back.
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

} // namespace initest
