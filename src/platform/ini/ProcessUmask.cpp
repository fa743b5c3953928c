/*
 * Parsing the status text is kept apart from reading the file, so the parser works on any text;
 * the first line that begins with the label decides, and a failure there or in reading leads to
 * the fallback mask.
 */
#include "ProcessUmask.h"

#include <fstream>
#include <iterator>
#include <string>

namespace ini {

std::optional<mode_t> UmaskFromStatus(std::string_view statusText) {
    constexpr std::string_view label = "Umask:";
    std::size_t start = 0;
    while (start < statusText.size()) {
        std::size_t end = statusText.find('\n', start);
        // A last line without '\n' is read too; start then passes the size and ends the loop.
        if (end == std::string_view::npos) {
            end = statusText.size();
        }
        std::string_view line = statusText.substr(start, end - start);
        start = end + 1;
        if (line.substr(0, label.size()) != label) {
            continue;
        }
        line.remove_prefix(label.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
        if (line.empty() || line.size() > 4) {
            return std::nullopt;
        }
        mode_t mask = 0;
        for (const char digit : line) {
            if (digit < '0' || digit > '7') {
                return std::nullopt;
            }
            // "0022" runs through 0, 0, 2 and 18, which is octal 022.
            mask = static_cast<mode_t>(mask * 8 + static_cast<mode_t>(digit - '0'));
        }
        return mask & 0777;
    }
    return std::nullopt;
}

mode_t ProcessUmask() {
    std::ifstream status("/proc/self/status");
    const std::string text((std::istreambuf_iterator<char>(status)),
                           std::istreambuf_iterator<char>());
    // A file that does not open gives an empty text and so 077, while a mask of 0 is a real value
    // and is kept.
    return UmaskFromStatus(text).value_or(077);
}

} // namespace ini
