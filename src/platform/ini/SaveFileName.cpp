/*
 * SaveStem writes a name and ParseSaveFileName reads it back, so both must agree on the order of
 * the fields, their widths and their number bases. The parser checks the file name and marker in
 * front, takes the suffix off the end, then splits the rest at its dots and refuses the whole name
 * if one field does not fit. IsWholeText afterwards holds a content against the length and
 * checksum from such a name. No file is opened here; all of it works on strings.
 */
#include "SaveFileName.h"

#include <array>
#include <cstdio>

namespace {

constexpr std::string_view Marker = ".ritmova-save.";

// One entry for each byte value: the byte after eight shift steps, lowest bit first, which is why
// the constant is the CRC-32 polynomial in reversed bit order.
constexpr std::array<std::uint32_t, 256> Crc32Table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit) {
            value = (value & 1) != 0 ? 0xEDB88320u ^ (value >> 1) : value >> 1;
        }
        table[i] = value;
    }
    return table;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLowerHex(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f');
}

// The next field up to a dot, taken off text; nothing when there is no dot.
std::optional<std::string_view> TakeField(std::string_view& text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view field = text.substr(0, dot);
    // The dot goes with the field, so the next call starts at the next field. Without a dot the
    // text is left as it was.
    text.remove_prefix(dot + 1);
    return field;
}

// A decimal number as we write it: no leading zero, no sign, within max digits.
std::optional<std::uint64_t> Decimal(std::string_view field, std::size_t maxDigits) {
    // "0" passes and "07" does not, so each number has one spelling. Up to 19 digits fit into 64
    // bits without overflow; callers must not allow more.
    if (field.empty() || field.size() > maxDigits || (field.size() > 1 && field[0] == '0')) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : field) {
        if (!IsDigit(c)) {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// Lower-case hexadecimal of exactly the given width.
std::optional<std::uint64_t> Hex(std::string_view field, std::size_t width) {
    if (field.size() != width) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : field) {
        if (!IsLowerHex(c)) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint64_t>(IsDigit(c) ? c - '0' : c - 'a' + 10);
    }
    return value;
}

std::string HexText(std::uint64_t value, int width) {
    // Room for the 16 digits of a full 64-bit value and the closing zero.
    char text[17];
    // The width pads with zeros and does not cut: 0x1a with width 8 becomes "0000001a", the fixed
    // width that Hex asks for.
    std::snprintf(text, sizeof text, "%0*llx", width, static_cast<unsigned long long>(value));
    return text;
}

} // namespace

namespace ini {

// One table step per byte, starting from all ones and inverted at the end, as zip and PNG do it.
// An empty text gives 0.
std::uint32_t Crc32(std::string_view text) {
    static constexpr std::array<std::uint32_t, 256> table = Crc32Table();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : text) {
        crc = table[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

std::string SaveStem(std::string_view fileName, const Saver& saver, std::string_view text,
                     std::string_view random) {
    return std::string(fileName) + std::string(Marker) + std::to_string(saver.process) + "." +
           HexText(saver.started, 16) + "." + std::to_string(text.size()) + "." +
           HexText(Crc32(text), 8) + "." + std::string(random);
}

std::optional<SaveFileName> ParseSaveFileName(std::string_view fileName, std::string_view entry) {
    // The size is tested first because substr throws when its start lies beyond the end. The
    // comparison is exact, letter case included.
    if (entry.size() <= fileName.size() + Marker.size() ||
        entry.substr(0, fileName.size()) != fileName ||
        entry.substr(fileName.size(), Marker.size()) != Marker) {
        return std::nullopt;
    }
    SaveFileName name;
    std::string_view rest = entry.substr(fileName.size() + Marker.size());
    // At most one suffix is taken off. A name without one is accepted and leaves suffix empty.
    for (const std::string_view suffix : {".tmp", ".bak"}) {
        if (rest.size() > suffix.size() && rest.substr(rest.size() - suffix.size()) == suffix) {
            name.suffix = suffix;
            rest.remove_suffix(suffix.size());
            break;
        }
    }
    // These calls must stay in the order in which SaveStem writes the fields, since each takes its
    // field off the front of rest.
    const auto process = TakeField(rest);
    const auto started = TakeField(rest);
    const auto length = TakeField(rest);
    const auto checksum = TakeField(rest);
    if (!process || !started || !length || !checksum) {
        return std::nullopt;
    }
    // Ten digits can exceed 32 bits, so the value is compared with 0xFFFFFFFF below before it is
    // narrowed.
    const auto processValue = Decimal(*process, 10);
    const auto startedValue = Hex(*started, 16);
    const auto lengthValue = Decimal(*length, 19);
    const auto checksumValue = Hex(*checksum, 8);
    const std::string_view random = rest;
    // The random part is all that remains after four fields, so a further dot ends up in it and
    // makes the name fail here.
    const bool randomFits = random.size() >= 6 && random.size() <= 16 &&
                            random.find_first_not_of(
                                "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") ==
                                std::string_view::npos;
    if (!processValue || *processValue > 0xFFFFFFFFu || !startedValue || !lengthValue ||
        !checksumValue || !randomFits) {
        return std::nullopt;
    }
    name.saver = {static_cast<std::uint32_t>(*processValue), *startedValue};
    name.length = *lengthValue;
    name.checksum = static_cast<std::uint32_t>(*checksumValue);
    // Names that differ only in their suffix get the same stem, which ties them to one save.
    name.stem = std::string(entry.substr(0, entry.size() - name.suffix.size()));
    return name;
}

bool IsWholeText(const SaveFileName& name, std::string_view content) {
    // The length is compared first, so a content of another size is refused without computing its
    // checksum.
    return content.size() == name.length && Crc32(content) == name.checksum;
}

} // namespace ini
