/*
 * Builds the settings path from the executable's folder and wraps it, or the reason it is lacking,
 * in an IniFile.
 */
#include "SettingsFile.h"

#include "IniSystem.h"

#include <utility>

std::optional<std::string> SettingsFilePath() {
    if (auto folder = ini::ExecutableFolder()) {
        // No separator is added here, so the folder must already end with one.
        return *folder + "tap.ini";
    }
    return std::nullopt;
}

IniFile SettingsFile() {
    if (auto path = SettingsFilePath()) {
        return IniFile(std::move(*path));
    }
    return IniFile::Unplaced("tap.ini", "the program's folder cannot be found");
}
