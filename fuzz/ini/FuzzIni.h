#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// Small helpers shared by the INI fuzz targets.
namespace fuzzini {

// Stops the run with a message, so libFuzzer saves the input that broke the rule.
inline void Require(bool holds, const char* rule) {
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", rule);
        std::abort();
    }
}

// The text cut at every '\n', line ends dropped; a text ending in '\n' ends with an empty piece.
inline std::vector<std::string> Pieces(std::string_view text) {
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    for (;;) {
        const auto newline = text.find('\n', start);
        if (newline == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, newline - start));
        start = newline + 1;
    }
}

inline char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

inline std::string LowerCase(std::string text) {
    for (char& c : text) {
        c = Lower(c);
    }
    return text;
}

inline std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

} // namespace fuzzini
