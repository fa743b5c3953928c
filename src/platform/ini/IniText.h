#pragma once

#include <optional>
#include <string>
#include <string_view>

// INI text as bytes in memory: finding a key's value and changing one key, nothing else.
//
// Reading is tolerant: LF or CRLF line ends, a UTF-8 byte-order mark, blank lines, comment
// lines starting with ';' or '#', blanks around names and values, and section and key names in
// any ASCII letter case. When a section or a key appears more than once, the first one counts,
// for reading and for updating alike.
namespace ini {

// The value text of key in section, without surrounding blanks; nothing when the section or
// the key is missing.
std::optional<std::string_view> FindValue(std::string_view text, std::string_view section,
                                          std::string_view key);

// The text with key in section set to value. An existing key line becomes "key=value" where it
// stands; a missing key is added after the last key line of its section; a missing section is
// added at the end. Every other byte stays as it was. New lines use the text's own line end.
std::string WithValue(std::string_view text, std::string_view section, std::string_view key,
                      std::string_view value);

} // namespace ini
