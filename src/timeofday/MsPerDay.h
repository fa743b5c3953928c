#pragma once

#include <cstdint>

// Milliseconds from one local midnight to the next, as the time of day counts them.
inline constexpr std::int64_t MsPerDay = 86400000;
