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
// file, or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Saves update(present content) as the file's new content; the present content is empty while
// the file does not exist yet. The file is replaced crash-safely (on POSIX, where it cannot be
// replaced, updated in place) and keeps its owner and mode or its attributes. False when it
// cannot be saved (read-only, a folder the user may not write, a full disk...), with the file
// and its folder left as they were.
bool UpdateFile(const std::string& path,
                const std::function<std::string(const std::string& present)>& update);

// The folder of the running executable, ending in its separator; nothing when it cannot be
// found.
std::optional<std::string> ExecutableFolder();

} // namespace ini
