#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ini {

// The signed 32-bit integer that a value text stands for, or nothing when the text is not a
// usable integer. Accepted: leading spaces, an optional sign, then decimal digits within the
// signed 32-bit range, or hexadecimal digits after "$", "0x" or "x" (either case) taken as a
// 32-bit two's-complement pattern. Nothing may follow the digits.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// ParseInteger, or fallback when the text is not a usable integer.
std::int32_t IntegerOr(std::string_view text, std::int32_t fallback);

} // namespace ini
