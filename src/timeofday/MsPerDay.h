#pragma once

#include <cstdint>

// Milliseconds from one local midnight to the next, as the time of day counts them.
inline constexpr std::int64_t MsPerDay = 86400000;

// Milliseconds in a minute: a tap interval keeps only its seconds and milliseconds, and a beat
// of b ms is 60000 / b beats per minute.
inline constexpr std::int64_t MsPerMinute = 60000;
