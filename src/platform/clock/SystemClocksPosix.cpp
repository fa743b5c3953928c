// The clocks on Linux and other POSIX systems, where X11 and Wayland stamp input events with
// CLOCK_MONOTONIC.
#include "TapClock.h"

#include <ctime>

namespace {

constexpr std::int64_t NsPerSecond = 1000000000;

std::int64_t ToNs(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * NsPerSecond + time.tv_nsec;
}

} // namespace

ClockReading ReadSystemClocks() {
    timespec monotonic{};
    timespec wall{};
    clock_gettime(CLOCK_MONOTONIC, &monotonic);
    clock_gettime(CLOCK_REALTIME, &wall);
    tm local{};
    localtime_r(&wall.tv_sec, &local);
    const std::int64_t secondOfDay = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return {ToNs(monotonic), secondOfDay * NsPerSecond + wall.tv_nsec};
}
