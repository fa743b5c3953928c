#pragma once

#include <cstdint>
#include <functional>

// Both clocks read together: the monotonic clock that stamps input events, and the local
// wall-clock time of day.
struct ClockReading {
    std::int64_t monotonicNs = 0; // CLOCK_MONOTONIC
    std::int64_t wallNsOfDay = 0; // local time since local midnight
};

using ClockSource = std::function<ClockReading()>;

// Reads CLOCK_MONOTONIC and the local time of day (localtime_r) back to back.
ClockReading ReadSystemClocks();

// The local time of day of a tap, in whole milliseconds since midnight.
//
// Input events carry the X server's time: CLOCK_MONOTONIC in milliseconds, truncated to 32 bits.
// A tap is the moment of the press, so its time comes from that stamp, not from when the
// handler happens to run. The stamp is mapped to the time of day through an offset
// (wall time of day - monotonic time) that is kept fixed until it moves by more than
// OffsetTolerance (a wall-clock step, a change of daylight saving time): while it is fixed, the
// difference of two taps' times of day is exactly the difference of their stamps.
class TapClock {
public:
    static constexpr std::int64_t OffsetToleranceMs = 50;
    static constexpr std::uint32_t MaxEventAgeMs = 10000;

    explicit TapClock(ClockSource source = ReadSystemClocks);

    // The time of day now.
    std::int64_t NowMs();

    // The time of day of an input event stamped with timestamp. A stamp that is not a recent
    // monotonic time (0, synthetic stamps of test or offscreen platforms, anything older than
    // MaxEventAgeMs or in the future) is not trusted: the clock is read now instead.
    std::int64_t EventTimeMs(std::uint64_t timestamp);

private:
    // Reads both clocks, refreshes the offset if it moved too far; returns monotonic ms.
    std::int64_t Sample();
    std::int64_t ToTimeOfDay(std::int64_t monotonicMs) const;

    ClockSource source_;
    std::int64_t offsetNs_ = 0;
    bool haveOffset_ = false;
};
