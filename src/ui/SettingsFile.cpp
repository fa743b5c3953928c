#include "SettingsFile.h"

#include "IniSystem.h"

#include <climits>
#include <utility>

std::optional<std::string> SettingsFilePath() {
    // Through the INI layer's system call table, so that tests can hide the program's folder.
    char executable[PATH_MAX];
    const ssize_t length =
        ini::SystemCalls().readlink("/proc/self/exe", executable, sizeof executable);
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof executable ||
        executable[0] != '/') {
        return std::nullopt;
    }
    const std::string path(executable, static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/') + 1) + "tap.ini";
}

IniFile SettingsFile() {
    if (auto path = SettingsFilePath()) {
        return IniFile(std::move(*path));
    }
    return IniFile::Unplaced("tap.ini", "the program's folder cannot be found");
}
