#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The names of a save's own files beside the settings file, and what such a name proves.
//
//   <file>.ritmova-save.<process id>.<process start>.<length>.<CRC-32>.<random>[.tmp|.bak]
//
// The marker word and the random part make a name no person types, so a file that does not
// parse is never ours and never touched. The process id with the process's start time tells
// whether the save that made it may still run, even when the id has been given to another
// process since. The length and CRC-32 are those of the text the temporary file is written
// with: a temporary file whose content does not match them is torn and is never moved in.
namespace ini {

// A process: its id and its start time, in the platform's own unit (FILETIME on Windows, clock
// ticks since boot on Linux).
struct Saver {
    std::uint32_t process = 0;
    std::uint64_t started = 0;
};

struct SaveFileName {
    Saver saver;
    std::uint64_t length = 0;
    std::uint32_t checksum = 0;
    std::string stem;   // the name without its suffix
    std::string suffix; // ".tmp", ".bak" or empty
};

std::uint32_t Crc32(std::string_view text);

// The stem of a save's files for the file named fileName (no folder), by saver, whose
// temporary file will hold text, ending in random (letters and digits, 6 to 16 of them).
std::string SaveStem(std::string_view fileName, const Saver& saver, std::string_view text,
                     std::string_view random);

// What the name entry beside fileName says, when it is one of our saves' files; nothing for
// every other name, however alike.
std::optional<SaveFileName> ParseSaveFileName(std::string_view fileName, std::string_view entry);

// Whether content is the whole text that the temporary file named so was written with.
bool IsWholeText(const SaveFileName& name, std::string_view content);

} // namespace ini
