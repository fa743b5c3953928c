/*
 * Turns press stamps into times of day by adding one kept offset between the wall clock and the
 * monotonic clock. NowMs, EventTimeMs and TapAt first call Sample, which reads both clocks and
 * renews the offset when needed, then ToTimeOfDay, which applies it. StartSequence only sets
 * state, so the new offset comes from the next reading.
 */
#include "TapClock.h"

#include "MsPerDay.h"

#include <utility>

namespace {

constexpr std::int64_t NsPerMs = 1000000;
constexpr std::int64_t NsPerDay = MsPerDay * NsPerMs;

std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    // Division truncates toward zero, so a negative value with a remainder goes one lower:
    // -1500000 by 1000000 gives -2, not -1.
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

// How far apart two offsets of the time of day lie, the wall clock's midnight aside.
std::int64_t OffsetDistanceNs(std::int64_t a, std::int64_t b) {
    std::int64_t difference = (a - b) % NsPerDay;
    if (difference < 0)
        difference += NsPerDay;
    // The shorter way round the day: a - b of -2 s became a day less 2 s above, and comes out as 2
    // s.
    return difference > NsPerDay / 2 ? NsPerDay - difference : difference;
}

} // namespace

TapClock::TapClock(ClockSource source) : source_(std::move(source)) {}

void TapClock::StartSequence() {
    takeOffset_ = true;
    lastTiming_ = Timing::None;
}

std::int64_t TapClock::NowMs() {
    return ToTimeOfDay(Sample());
}

TapClock::Timing TapClock::TimingOf(std::uint64_t timestamp, std::int64_t nowMs,
                                    std::uint32_t& age) const {
    // Unsigned 32-bit arithmetic gives the age across the stamp's wrap-around.
    age = static_cast<std::uint32_t>(nowMs) - static_cast<std::uint32_t>(timestamp);
    if (timestamp == 0)
        return Timing::Now;
    if (age <= MaxEventAgeMs)
        return Timing::Stamped;
    // A stamp ahead of now wraps to a huge age, 1 ms ahead giving 4294967295, and so ends as Now.
    return age <= StaleEventAgeMs ? Timing::Stale : Timing::Now;
}

std::int64_t TapClock::EventTimeMs(std::uint64_t timestamp) {
    const std::int64_t nowMs = Sample();
    std::uint32_t age = 0;
    const bool stamped = TimingOf(timestamp, nowMs, age) == Timing::Stamped;
    return ToTimeOfDay(stamped ? nowMs - age : nowMs);
}

TapClock::TapTime TapClock::TapAt(std::uint64_t timestamp) {
    const std::int64_t nowMs = Sample();
    std::uint32_t age = 0;
    const Timing timing = TimingOf(timestamp, nowMs, age);
    const std::int64_t tapMs = timing == Timing::Stamped ? nowMs - age : nowMs;
    // Equal stamps go on with the sequence, as do successive taps timed Now; a Stale one after any
    // tap does not.
    const bool startsSequence =
        lastTiming_ != Timing::None &&
        (timing != lastTiming_ || timing == Timing::Stale || tapMs < lastTapMs_);
    lastTiming_ = timing;
    lastTapMs_ = tapMs;
    return {ToTimeOfDay(tapMs), startsSequence};
}

std::int64_t TapClock::Sample() {
    const ClockReading reading = source_();
    const std::int64_t offsetNs = reading.wallNsOfDay - reading.monotonicNs;
    if (takeOffset_ || OffsetDistanceNs(offsetNs, offsetNs_) >= StepMs * NsPerMs) {
        offsetNs_ = offsetNs;
        takeOffset_ = false;
    }
    return FloorDiv(reading.monotonicNs, NsPerMs);
}

std::int64_t TapClock::ToTimeOfDay(std::int64_t monotonicMs) const {
    // A whole-millisecond offset keeps differences of stamps exact.
    const std::int64_t timeOfDay = monotonicMs + FloorDiv(offsetNs_, NsPerMs);
    const std::int64_t wrapped = timeOfDay % MsPerDay;
    return wrapped < 0 ? wrapped + MsPerDay : wrapped;
}
