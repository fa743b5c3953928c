#pragma once

#include <optional>
#include <string_view>
#include <sys/types.h>

// The process's file-creation mask, read without changing it: umask() can only be read by
// setting it, and for that moment a file created by another thread (Qt runs several) would get
// the wrong mode.
namespace ini {

// The mask given in the "Umask:" line of a /proc/<pid>/status text (octal, as "Umask:\t0022");
// nothing when the line is missing or unusable.
std::optional<mode_t> UmaskFromStatus(std::string_view statusText);

// The mask from /proc/self/status; where that cannot be read, 077, so that a new file is never
// opened wider to others than its user may have wanted.
mode_t ProcessUmask();

} // namespace ini
