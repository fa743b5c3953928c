// The clocks on Windows: the tick count, the time base of input messages (MSG::time, which the
// window records for each press: PressStampsWindows.cpp in src/ui), and the precise system time
// in local time. Why these: docs/windows-tap-time.md.
#include "TapClock.h"

#include <windows.h>

namespace {

constexpr std::int64_t NsPerMs = 1000000;
constexpr std::int64_t NsPerFileTimeUnit = 100;

std::int64_t LocalNsOfDay() {
    FILETIME utc{};
    ::GetSystemTimePreciseAsFileTime(&utc);
    SYSTEMTIME utcTime{};
    SYSTEMTIME local{};
    ::FileTimeToSystemTime(&utc, &utcTime);
    ::SystemTimeToTzSpecificLocalTime(nullptr, &utcTime, &local);
    const std::uint64_t units = (std::uint64_t{utc.dwHighDateTime} << 32) | utc.dwLowDateTime;
    // SYSTEMTIME stops at milliseconds; the file time keeps the 100 ns units below them.
    const auto belowMs = static_cast<std::int64_t>(units % 10000) * NsPerFileTimeUnit;
    const std::int64_t msOfDay =
        ((local.wHour * 60 + local.wMinute) * 60 + local.wSecond) * 1000 + local.wMilliseconds;
    return msOfDay * NsPerMs + belowMs;
}

} // namespace

ClockReading ReadSystemClocks() {
    // Its low 32 bits are GetTickCount, the clock that stamps input messages.
    const auto ticks = static_cast<std::int64_t>(::GetTickCount64());
    return {ticks * NsPerMs, LocalNsOfDay()};
}
