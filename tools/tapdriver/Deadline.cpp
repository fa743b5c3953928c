#include "Deadline.h"

#include <cerrno>

namespace tapdriver {

namespace {
constexpr long long NsPerMs = 1000000LL;
constexpr long long NsPerSecond = 1000000000LL;
} // namespace

timespec NowMonotonic() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

timespec AddMs(timespec base, long ms) {
    // Floor division, so that a negative offset (a stop just before the first press) stays a
    // valid timespec with 0 <= tv_nsec < 1 s.
    long long ns = static_cast<long long>(base.tv_nsec) + static_cast<long long>(ms) * NsPerMs;
    long long seconds = ns / NsPerSecond;
    ns %= NsPerSecond;
    if (ns < 0) {
        ns += NsPerSecond;
        --seconds;
    }
    base.tv_sec += static_cast<time_t>(seconds);
    base.tv_nsec = static_cast<long>(ns);
    return base;
}

double MsBetween(timespec from, timespec to) {
    return static_cast<double>(to.tv_sec - from.tv_sec) * 1e3 +
           static_cast<double>(to.tv_nsec - from.tv_nsec) / 1e6;
}

void SleepUntil(timespec when) {
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr) == EINTR) {
    }
}

} // namespace tapdriver
