#pragma once

#include <cstdint>
#include <functional>

// Both clocks read together: the monotonic clock that stamps input events, and the local
// wall-clock time of day.
struct ClockReading {
    std::int64_t monotonicNs = 0; // CLOCK_MONOTONIC; on Windows the performance counter
    std::int64_t wallNsOfDay = 0; // local time since local midnight
    // How long the input message now being handled had certainly waited in the queue before the
    // program took it, where the system tells (Windows); 0 elsewhere.
    std::int64_t inputWaitNs = 0;
};

using ClockSource = std::function<ClockReading()>;

// Reads the monotonic clock and the local time of day back to back; one file per platform
// (SystemClocksPosix.cpp, SystemClocksWindows.cpp).
ClockReading ReadSystemClocks();

// Whether the toolkit stamps input events with the monotonic clock's milliseconds: X11 and
// Wayland do; Qt on Windows stamps them with a timer of its own, which the program cannot read.
bool InputStampsAreMonotonic();

// The local time of day of a tap, in whole milliseconds since midnight.
//
// Input events carry the X server's time: CLOCK_MONOTONIC in milliseconds, truncated to 32 bits.
// A tap is the moment of the press, so its time comes from that stamp, not from when the
// handler happens to run. The stamp is mapped to the time of day through an offset
// (wall time of day - monotonic time) that is kept fixed until it moves by more than
// OffsetTolerance (a wall-clock step, a change of daylight saving time): while it is fixed, the
// difference of two taps' times of day is exactly the difference of their stamps.
//
// Where the stamps are not monotonic time (Windows), a tap is the moment its handler reads the
// clock, less the wait in the queue that the system reports (docs/windows-tap-time.md).
class TapClock {
public:
    static constexpr std::int64_t OffsetToleranceMs = 50;
    static constexpr std::uint32_t MaxEventAgeMs = 10000;

    explicit TapClock(ClockSource source = ReadSystemClocks,
                      bool stampsAreMonotonic = InputStampsAreMonotonic());

    // The time of day now.
    std::int64_t NowMs();

    // The time of day of an input event stamped with timestamp. A stamp that is not a recent
    // monotonic time (0, synthetic stamps of test or offscreen platforms, anything older than
    // MaxEventAgeMs or in the future) is not trusted: the clock is read now instead.
    std::int64_t EventTimeMs(std::uint64_t timestamp);

private:
    // Reads both clocks, refreshes the offset if it moved too far; returns monotonic ms.
    std::int64_t Sample(std::int64_t* inputWaitMs = nullptr);
    std::int64_t ToTimeOfDay(std::int64_t monotonicMs) const;

    ClockSource source_;
    bool stampsAreMonotonic_;
    std::int64_t offsetNs_ = 0;
    bool haveOffset_ = false;
};
