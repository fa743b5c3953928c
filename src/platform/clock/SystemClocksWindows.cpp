// The clocks on Windows: the performance counter, the precise system time in local time, and the
// queue wait of the input message being handled. Why these: docs/windows-tap-time.md.
#include "TapClock.h"

#include <windows.h>

namespace {

constexpr std::int64_t NsPerSecond = 1000000000;
constexpr std::int64_t NsPerMs = 1000000;
constexpr std::int64_t NsPerFileTimeUnit = 100;

std::int64_t CounterNs() {
    LARGE_INTEGER frequency{};
    LARGE_INTEGER counter{};
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&counter);
    // Whole seconds and the rest apart, so that the product cannot overflow.
    const std::int64_t seconds = counter.QuadPart / frequency.QuadPart;
    const std::int64_t rest = counter.QuadPart % frequency.QuadPart;
    return seconds * NsPerSecond + rest * NsPerSecond / frequency.QuadPart;
}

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

// GetMessageTime is the tick count when the system queued the message last taken from the
// queue: it says when a key or button was pressed, but only to a tick of 10-16 ms. A message
// taken two or more ticks after it was queued waited at least the difference less one tick
// (the thread was busy); a fresher one may have waited anything from 0 to one tick, which no
// clock here can tell apart, so it counts as not waiting.
std::int64_t InputWaitNs() {
    const LONG queued = ::GetMessageTime();
    if (queued == 0) {
        return 0;
    }
    DWORD adjustment = 0;
    DWORD tickUnits = 0; // the clock interrupt's period, in 100 ns units
    BOOL disabled = FALSE;
    if (!::GetSystemTimeAdjustment(&adjustment, &tickUnits, &disabled) || tickUnits == 0) {
        tickUnits = 156250;
    }
    const std::int64_t tickNs = std::int64_t{tickUnits} * NsPerFileTimeUnit;
    // Unsigned arithmetic gives the age across the tick count's wrap-around.
    const DWORD ageMs = ::GetTickCount() - static_cast<DWORD>(queued);
    const std::int64_t ageNs = std::int64_t{ageMs} * NsPerMs;
    if (ageNs < 2 * tickNs || ageMs > TapClock::MaxEventAgeMs) {
        return 0; // fresh, or a message that is not the input being handled
    }
    return ageNs - tickNs;
}

} // namespace

ClockReading ReadSystemClocks() {
    const std::int64_t counter = CounterNs();
    return {counter, LocalNsOfDay(), InputWaitNs()};
}

bool InputStampsAreMonotonic() {
    return false;
}
