#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// Raised when a value cannot be saved; what() is "Unable to write to <path>".
class IniFileError : public std::runtime_error {
public:
    explicit IniFileError(const std::string& path);
};

// An INI file read and updated one key at a time. Nothing is kept open between calls: each
// read loads the file, each write replaces it whole and crash-safely, changing only its key.
class IniFile {
public:
    explicit IniFile(std::string path);

    const std::string& Path() const { return path_; }

    // The integer under section/key, or fallback when the file, section or key is missing or
    // its value is not a usable integer.
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t fallback) const;

    // Stores the decimal text of value under section/key; throws IniFileError on failure,
    // leaving the file exactly as it was.
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);

private:
    std::string path_;
};

// The settings file: "tap.ini" in the folder of the running executable.
std::string SettingsFilePath();
