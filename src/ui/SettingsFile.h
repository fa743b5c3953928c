#pragma once

#include "IniFile.h"

#include <optional>
#include <string>

// The program's choice of settings file: "tap.ini" in the folder of the running executable;
// nothing when that folder cannot be found.
std::optional<std::string> SettingsFilePath();

// The settings file to read and write. When the program's folder cannot be found it is
// unplaced: reads give the defaults and a save reports that, rather than writing elsewhere.
IniFile SettingsFile();
