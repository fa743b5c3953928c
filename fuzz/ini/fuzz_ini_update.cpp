// INI text, a key and a value: after the update the key reads back that value, every other key
// reads back as before, and every line that was not the key's own stays byte for byte.
//
// Input: one byte choosing the key, four bytes of value, then the INI text.
#include "FuzzIni.h"
#include "IniText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace {

using fuzzini::Require;

const std::pair<const char*, const char*> Keys[] = {
    {"Tap", "TapParam"}, {"Layout", "Top"}, {"Layout", "Left"}, {"tap", "TAPPARAM"},
    {"LAYOUT", "top"},   {"Other", "Key"},  {"Recent", "File1"}};

std::optional<std::string> Find(std::string_view text, const char* section, const char* key) {
    const auto value = ini::FindValue(text, section, key);
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

bool IsKeyLine(const std::string& piece, const std::string& key) {
    const auto equals = piece.find('=');
    return equals != std::string::npos &&
           fuzzini::LowerCase(fuzzini::Trim(piece.substr(0, equals))) == fuzzini::LowerCase(key);
}

// The lines of text, each without its line end; a line that gains a line end in the update
// (the last one) compares equal to itself without it.
std::vector<std::string> Lines(std::string_view text) {
    auto lines = fuzzini::Pieces(text);
    for (std::string& line : lines) {
        line.erase(line.find_last_not_of('\r') + 1);
    }
    return lines;
}

// How many elements the two sequences share at the front, and then at the back.
template <typename Sequence>
std::pair<std::size_t, std::size_t> CommonEnds(const Sequence& a, const Sequence& b) {
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) {
        ++suffix;
    }
    return {prefix, suffix};
}

// The bytes of the old text all stay, except part of at most one line: one block of bytes
// without a line end is replaced, or new bytes are put in one place.
void CheckBytes(std::string_view before, std::string_view after) {
    const auto [prefix, suffix] = CommonEnds(before, after);
    const std::string_view removed = before.substr(prefix, before.size() - prefix - suffix);
    Require(removed.find('\n') == std::string_view::npos, "no old line end is lost");
}

// The old and the new lines agree except for the key's own line, replaced or added, and a
// section header added with it.
void CheckLines(std::string_view before, std::string_view after, const std::string& header,
                const std::string& keyLine, const std::string& key) {
    const auto a = Lines(before);
    const auto b = Lines(after);
    const auto [prefix, suffix] = CommonEnds(a, b);
    const std::vector<std::string> gone(a.begin() + prefix, a.end() - suffix);
    std::vector<std::string> added(b.begin() + prefix, b.end() - suffix);
    const std::string bom = "\xEF\xBB\xBF";
    if (gone.size() == 1 && gone[0] == bom && !added.empty() && added[0] == bom + header) {
        added[0] = header; // a file holding only a byte-order mark keeps it in front
    } else {
        Require(gone.empty() || (gone.size() == 1 && IsKeyLine(fuzzini::Trim(gone[0]), key)),
                "only the key's own line is replaced");
    }
    for (const std::string& line : added) {
        Require(line.empty() || line == header || line == keyLine, "only the key line is added");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) {
        return 0;
    }
    const auto& [section, key] = Keys[data[0] % std::size(Keys)];
    std::int32_t number = 0;
    std::memcpy(&number, data + 1, sizeof number);
    const std::string value = std::to_string(number);
    const std::string_view text(reinterpret_cast<const char*>(data + 5), size - 5);

    const std::string updated = ini::WithValue(text, section, key, value);
    Require(Find(updated, section, key) == value, "the key reads back its new value");
    for (const auto& [otherSection, otherKey] : Keys) {
        const bool same = fuzzini::LowerCase(otherSection) == fuzzini::LowerCase(section) &&
                          fuzzini::LowerCase(otherKey) == fuzzini::LowerCase(key);
        Require(same || Find(updated, otherSection, otherKey) == Find(text, otherSection, otherKey),
                "every other key reads back as before");
    }
    CheckBytes(text, updated);
    CheckLines(text, updated, "[" + std::string(section) + "]", std::string(key) + "=" + value,
               key);
    return 0;
}
