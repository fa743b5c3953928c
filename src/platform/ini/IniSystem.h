#pragma once

#include <functional>
#include <optional>
#include <string>

// What an INI file needs of the operating system: reading a file whole, replacing its content
// crash-safely, and the program's own folder. One implementation per platform, chosen by the
// build: IniSystemPosix.cpp and IniSystemWindows.cpp. Paths are the file system's bytes on
// POSIX and UTF-8 on Windows.
namespace ini {

// The whole content of the regular file at path; nothing when it is missing, is not a regular
// file, or cannot be read. A save that was cut short (the program killed, the power lost) is
// first finished or undone, and its left-over files removed once the file stands; while a
// left-over that holds a whole text cannot be moved in, with no file in its place, that text is
// read instead (SaveFileName.h says which files are a save's).
std::optional<std::string> ReadWholeFile(const std::string& path);

// How long saves may still take, in all, while another program holds the file for a moment (a
// virus scanner, the search indexer, a sync client): the time of the writes counts, not only
// the waits. One budget serves all writes of one IniFile, so a close that writes three keys
// reports about a second after it began at most.
struct Patience {
    int remainingMs = 1000;
};

// Saves update(present content) as the file's new content; the present content is empty while
// the file does not exist yet. The file is replaced crash-safely (on POSIX, where it cannot be
// replaced, updated in place) and keeps its owner and mode or its attributes. False when it
// cannot be saved (read-only, a folder the user may not write, a full disk...), with the file
// and its folder left as they were. With no file, the text of a cut-short save that could not be
// moved in is what update is given, never an empty one. On Windows a file held by another program
// is tried again while patience lasts, and the time waited is taken from it; POSIX has no such
// conflicts.
bool UpdateFile(const std::string& path,
                const std::function<std::string(const std::string& present)>& update,
                Patience& patience);

// The folder of the running executable, ending in its separator; nothing when it cannot be
// found.
std::optional<std::string> ExecutableFolder();

} // namespace ini
