#include "TapClock.h"

#include "MsPerDay.h"

#include <utility>

namespace {

constexpr std::int64_t NsPerMs = 1000000;
constexpr std::int64_t NsPerSecond = 1000000000;

std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

} // namespace

TapClock::TapClock(ClockSource source, bool stampsAreMonotonic)
    : source_(std::move(source)), stampsAreMonotonic_(stampsAreMonotonic) {}

std::int64_t TapClock::NowMs() {
    return ToTimeOfDay(Sample());
}

std::int64_t TapClock::EventTimeMs(std::uint64_t timestamp) {
    std::int64_t inputWaitMs = 0;
    const std::int64_t nowMs = Sample(&inputWaitMs);
    if (!stampsAreMonotonic_)
        return ToTimeOfDay(nowMs - inputWaitMs);
    const auto stamp = static_cast<std::uint32_t>(timestamp);
    // Unsigned 32-bit arithmetic gives the age across the stamp's wrap-around.
    const std::uint32_t age = static_cast<std::uint32_t>(nowMs) - stamp;
    if (timestamp == 0 || age > MaxEventAgeMs)
        return ToTimeOfDay(nowMs);
    return ToTimeOfDay(nowMs - age);
}

std::int64_t TapClock::Sample(std::int64_t* inputWaitMs) {
    const ClockReading reading = source_();
    if (inputWaitMs)
        *inputWaitMs = FloorDiv(reading.inputWaitNs, NsPerMs);
    const std::int64_t offsetNs = reading.wallNsOfDay - reading.monotonicNs;
    const std::int64_t drift = offsetNs > offsetNs_ ? offsetNs - offsetNs_ : offsetNs_ - offsetNs;
    if (!haveOffset_ || drift > OffsetToleranceMs * NsPerMs) {
        offsetNs_ = offsetNs;
        haveOffset_ = true;
    }
    return FloorDiv(reading.monotonicNs, NsPerMs);
}

std::int64_t TapClock::ToTimeOfDay(std::int64_t monotonicMs) const {
    // A whole-millisecond offset keeps differences of stamps exact.
    const std::int64_t timeOfDay = monotonicMs + FloorDiv(offsetNs_, NsPerMs);
    const std::int64_t wrapped = timeOfDay % MsPerDay;
    return wrapped < 0 ? wrapped + MsPerDay : wrapped;
}
