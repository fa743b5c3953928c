// The integer conversion against a second, deliberately plain implementation built on the
// standard library's own number parsing.
#include "FuzzIni.h"
#include "IniInteger.h"

#include <cstdint>
#include <optional>

namespace {

std::optional<std::int32_t> Plain(std::string text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    std::string rest = text.substr(at);
    std::string digitSet = "0123456789";
    // The sign comes before the prefix, and one prefix at most is removed: "-$10" is -16, while
    // "$0x1" fails on its x.
    for (const std::string prefix : {"$", "0x", "0X", "x", "X"}) {
        if (rest.rfind(prefix, 0) == 0) {
            rest.erase(0, prefix.size());
            digitSet = "0123456789abcdefABCDEF";
            break;
        }
    }
    const bool hex = digitSet.size() > 10;
    // Also rejects empty text, a lone sign, a bare prefix and trailing spaces.
    if (rest.empty() || rest.find_first_not_of(digitSet) != std::string::npos) {
        return std::nullopt;
    }
    // Without leading zeros, the length limits below count significant digits only, and they keep
    // stoul and stoll from throwing.
    const auto first = rest.find_first_not_of('0');
    const std::string digits = first == std::string::npos ? "0" : rest.substr(first);
    if (hex) {
        if (digits.size() > 8) {
            return std::nullopt;
        }
        const auto bits = static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
        // Hex digits are a 32-bit pattern: "$FFFFFFFF" is -1. Negating while unsigned wraps
        // instead of overflowing.
        return static_cast<std::int32_t>(negative ? 0u - bits : bits);
    }
    if (digits.size() > 10) {
        return std::nullopt;
    }
    const long long magnitude = std::stoll(digits);
    const long long value = negative ? -magnitude : magnitude;
    // Checked after the sign is applied, so "-2147483648" passes and "2147483648" does not.
    if (value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // An empty result is compared too, so both must reject the same texts.
    fuzzini::Require(ini::ParseInteger(text) == Plain(text), "same as the plain conversion");
    return 0;
}
