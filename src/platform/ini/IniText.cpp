/*
 * Both public functions rest on one scan, Locate, which goes through the text line by line,
 * starting behind a byte-order mark, cuts each line out with LineAt, sorts it with Parse and stops
 * at the key or at the next section's header. It works with offsets and views into the caller's
 * text, so the view FindValue returns is good only as long as that text lives. WithValue copies
 * the bytes before and after the found place into a new string and puts the new line between them.
 */
#include "IniText.h"

namespace ini {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
// '\r' counts as a blank because LineAt takes it off only before a '\n'; a last line "a=1\r"
// without '\n' still gives the value "1".
constexpr std::string_view Blanks = " \t\r";

// One line of the text: [begin, contentEnd) is its content, [contentEnd, end) its line end.
struct Line {
    std::size_t begin;
    std::size_t contentEnd;
    std::size_t end;

    bool Terminated() const { return end != contentEnd; }
};

// For "a=1\r\nb" from 0 the newline is at 4, so the content ends at 3 and the next line begins at
// 5.
Line LineAt(std::string_view text, std::size_t begin) {
    const std::size_t newline = text.find('\n', begin);
    if (newline == std::string_view::npos) {
        return {begin, text.size(), text.size()};
    }
    // The test newline > begin keeps an empty line from looking at the byte before its own start.
    const bool crlf = newline > begin && text[newline - 1] == '\r';
    return {begin, crlf ? newline - 1 : newline, newline + 1};
}

std::size_t FirstLineBegin(std::string_view text) {
    return text.substr(0, ByteOrderMark.size()) == ByteOrderMark ? ByteOrderMark.size() : 0;
}

std::string_view Trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(Blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(Blanks) - first + 1);
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only A to Z are folded; the bytes of other letters, such as UTF-8 umlauts, must match exactly.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

enum class Kind { Other, Section, Key };

struct Entry {
    Kind kind = Kind::Other;
    std::string_view name;
    std::string_view value;
};

// What one line holds: a section header, a key line, or anything else (blank, comment, junk).
Entry Parse(std::string_view content) {
    content = Trimmed(content);
    if (content.empty() || content[0] == ';' || content[0] == '#') {
        return {};
    }
    if (content[0] == '[') {
        // In "[Main]" the bracket is at 5, so 4 characters are taken. Without a ']' the count
        // stays huge and substr cuts it at the line's end, so "[Main" names the same section.
        const std::string_view inside = content.substr(1, content.find(']') - 1);
        return {Kind::Section, Trimmed(inside), {}};
    }
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
        return {};
    }
    // The first '=' divides the line, so "a=b=c" has the value "b=c". "a=" is a key with an empty
    // value, which differs from a missing key.
    return {Kind::Key, Trimmed(content.substr(0, equals)), Trimmed(content.substr(equals + 1))};
}

// Where a section stands: found or not, its key line for the key if any, and the line after
// which a missing key goes (its last key line, or its header when it has none).
struct Place {
    bool sectionFound = false;
    std::optional<Line> keyLine;
    std::optional<std::string_view> value;
    Line insertAfter{};
};

Place Locate(std::string_view text, std::string_view section, std::string_view key) {
    Place place;
    for (std::size_t at = FirstLineBegin(text); at < text.size();) {
        const Line line = LineAt(text, at);
        at = line.end;
        const Entry entry = Parse(text.substr(line.begin, line.contentEnd - line.begin));
        if (entry.kind == Kind::Section) {
            // The next header ends the search even if it repeats the name, so keys under a second
            // section of that name are not seen.
            if (place.sectionFound) {
                break;
            }
            place.sectionFound = SameName(entry.name, section);
            // Overwritten by each header until the section is found, so it means something only
            // together with sectionFound.
            place.insertAfter = line;
        } else if (entry.kind == Kind::Key && place.sectionFound) {
            if (SameName(entry.name, key)) {
                place.keyLine = line;
                place.value = entry.value;
                break;
            }
            // Blank and comment lines do not move this on, so a new key lands before the empty
            // line that parts two sections.
            place.insertAfter = line;
        }
    }
    return place;
}

// The first line end decides for the whole text; a text without one gets "\n".
std::string_view LineEndOf(std::string_view text) {
    const std::size_t newline = text.find('\n');
    return newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r' ? "\r\n"
                                                                                         : "\n";
}

// A text that is empty or just a byte-order mark has no open line, so a new section header follows
// it directly.
bool EndsInsideLine(std::string_view text) {
    const std::size_t first = FirstLineBegin(text);
    return text.size() > first && text.back() != '\n';
}

} // namespace

std::optional<std::string_view> FindValue(std::string_view text, std::string_view section,
                                          std::string_view key) {
    return Locate(text, section, key).value;
}

std::string WithValue(std::string_view text, std::string_view section, std::string_view key,
                      std::string_view value) {
    const std::string_view lineEnd = LineEndOf(text);
    std::string keyLine(key);
    keyLine += '=';
    keyLine += value;
    const Place place = Locate(text, section, key);
    std::string result;
    if (place.keyLine) {
        result.append(text.substr(0, place.keyLine->begin));
        result += keyLine;
        // Going on from contentEnd rather than end keeps the line's own line end, or its absence
        // on the last line.
        result.append(text.substr(place.keyLine->contentEnd));
    } else if (place.sectionFound) {
        const std::size_t at = place.insertAfter.end;
        result.append(text.substr(0, at));
        // A last line that is still open must be closed first, or "[A]" and "k=1" would run
        // together as "[A]k=1".
        if (!place.insertAfter.Terminated()) {
            result += lineEnd;
        }
        result.append(keyLine).append(lineEnd);
        result.append(text.substr(at));
    } else {
        result.append(text);
        if (EndsInsideLine(text)) {
            result += lineEnd;
        }
        result.append("[").append(section).append("]").append(lineEnd);
        result.append(keyLine).append(lineEnd);
    }
    return result;
}

} // namespace ini
