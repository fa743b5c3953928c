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

// Wine makes the input messages' times from the X server's stamps of the input, to the
// millisecond, while its tick count moves only when its server wakes (steps of 16-19 ms were
// seen with the program idle): the step a watch finds there says nothing of the message times,
// and the raw input, which Wine's window thread reads from the X server itself, comes no sooner.
bool MessageTimesExact() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

} // namespace

const PressClockCalls& WindowsPressClocks() {
    static const PressClockCalls calls{Counter, CounterHz(), TickCount, LocalNsOfDay,
                                       MessageTimesExact()};
    return calls;
}

ClockReading ReadSystemClocks() {
    return ReadPressClocks(WindowsPressClocks());
}
