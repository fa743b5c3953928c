// The clocks on Windows: the performance counter, which times the presses at their arrival
// (PressStamper, and PressStampsWindows.cpp in src/ui) and is TapClock's monotonic clock; the
// tick count, only the base in which input messages' times are read; and the precise system time
// in local time. Why these: docs/windows-tap-time.md.
#include "SystemClocksWindows.h"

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

std::int64_t Counter() {
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

std::int64_t CounterHz() {
    LARGE_INTEGER frequency{};
    ::QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

std::uint32_t TickCount() {
    return ::GetTickCount();
}

} // namespace

const PressClockCalls& WindowsPressClocks() {
    static const PressClockCalls calls{Counter, CounterHz(), TickCount, LocalNsOfDay};
    return calls;
}

ClockReading ReadSystemClocks() {
    return ReadPressClocks(WindowsPressClocks());
}
