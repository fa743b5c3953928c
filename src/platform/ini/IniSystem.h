#pragma once

#include <sys/types.h>

namespace ini {

// The system calls through which a save writes, flushes and renames. Saving calls them only
// through SystemCalls(); tests replace single entries to make one fail at a chosen moment (a
// disk that fills part-way, a rename refused) and put the defaults back afterwards.
struct SystemCallTable {
    ssize_t (*write)(int fd, const void* buffer, size_t count);
    int (*fsync)(int fd);
    int (*fchmod)(int fd, mode_t mode);
    int (*rename)(const char* from, const char* to);
};

SystemCallTable& SystemCalls();

// The table as it is before any test changes it.
SystemCallTable DefaultSystemCalls();

} // namespace ini
