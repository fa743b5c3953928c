#pragma once

#include <sys/types.h>

namespace ini {

// The POSIX system calls through which an INI file is saved, and the program finds its own folder
// (readlink). They are called only through SystemCalls(); tests replace single entries to make
// one fail at a chosen moment (a disk that fills part-way, a rename refused, a folder where no
// temporary file may be made, an executable whose path cannot be read) and put the defaults
// back afterwards.
struct SystemCallTable {
    ssize_t (*write)(int fd, const void* buffer, size_t count);
    int (*fsync)(int fd);
    int (*fchmod)(int fd, mode_t mode);
    int (*fchown)(int fd, uid_t owner, gid_t group);
    int (*rename)(const char* from, const char* to);
    int (*mkostemp)(char* pattern, int flags);
    int (*posix_fallocate)(int fd, off_t offset, off_t length); // returns the error number
    int (*ftruncate)(int fd, off_t length);
    ssize_t (*readlink)(const char* path, char* buffer, size_t size);
};

SystemCallTable& SystemCalls();

// The table as it is before any test changes it.
SystemCallTable DefaultSystemCalls();

} // namespace ini
