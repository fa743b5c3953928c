#pragma once

#include "IniSystem.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// Raised when a value cannot be saved; what() is "Unable to write to <path>", followed by
// ": <reason>" when the path itself is not known.
class IniFileError : public std::runtime_error {
public:
    explicit IniFileError(const std::string& path, const std::string& reason = {});
};

// An INI file read and updated one key at a time. Nothing is kept open between calls: each
// read loads the file, each write updates it and changes only its key. A write replaces the
// file crash-safely (temporary file, flush, then rename or ReplaceFileW) and keeps its owner,
// group and mode on POSIX, its attributes on Windows; on POSIX, where no temporary file may be
// made beside it, or the replacement could not be given the owner, the file is updated in place
// instead, without ever being left half-written by a failure (IniSystem.h).
class IniFile {
public:
    explicit IniFile(std::string path);

    // A file whose place is not known: reads give their fallbacks and writes fail with
    // "Unable to write to <name>: <reason>". Nothing is read or written anywhere else.
    static IniFile Unplaced(std::string name, std::string reason);

    const std::string& Path() const { return path_; }

    // The integer under section/key, or fallback when the file, section or key is missing or
    // its value is not a usable integer.
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t fallback) const;

    // Stores the decimal text of value under section/key; throws IniFileError on failure,
    // leaving the file exactly as it was. A file that another program holds for a moment is
    // waited for, about a second in all over the writes of this object.
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);

private:
    std::string path_;
    std::string unplacedReason_; // empty while the path is known
    ini::Patience patience_;
};
