#pragma once

#include <cstdint>
#include <functional>

// Both clocks read together: the monotonic clock that stamps input events, and the local
// wall-clock time of day.
struct ClockReading {
    std::int64_t monotonicNs = 0; // CLOCK_MONOTONIC; on Windows the performance counter
    std::int64_t wallNsOfDay = 0; // local time since local midnight
};

using ClockSource = std::function<ClockReading()>;

// Reads the monotonic clock and the local time of day back to back; one file per platform
// (SystemClocksPosix.cpp, SystemClocksWindows.cpp).
ClockReading ReadSystemClocks();

// The local time of day of a tap, in whole milliseconds since midnight.
//
// A press is stamped with the monotonic clock in milliseconds, truncated to 32 bits: by the X
// server (CLOCK_MONOTONIC) or, on Windows, by the performance counter at the input's arrival
// (PressStamper). A tap is the moment of the press, so its time comes from that stamp, not from
// when the handler happens to run. The stamp is mapped to the time of day through an offset (wall
// time of day - monotonic time), taken where a sequence of taps starts (StartSequence) and kept for
// the whole sequence, so that the difference of two taps' times of day is exactly the difference of
// their stamps. Where the system steers the wall clock while the monotonic clock runs free
// (Windows), the two part by tens of ppm: a sequence keeps its offset through that. Inside a
// sequence only a real step moves the offset: the two clocks disagreeing with the kept offset by
// StepMs or more at once (the clock set by hand, a change of daylight saving time or time zone, a
// time service that steps instead of slewing). The offsets are compared modulo a day, so the wall
// clock's midnight is no step.
class TapClock {
public:
    struct TapTime {
        std::int64_t timeOfDayMs = 0;
        // The tap must start a new sequence: an interval from the sequence's previous tap would
        // not be one the presses made.
        bool startsSequence = false;
    };

    static constexpr std::int64_t StepMs = 1000;
    static constexpr std::uint32_t MaxEventAgeMs = 10000;

    explicit TapClock(ClockSource source = ReadSystemClocks);

    // The next reading starts a sequence: the offset is taken afresh there.
    void StartSequence();

    // The time of day now.
    std::int64_t NowMs();

    // The time of day of an input event stamped with timestamp. A stamp that is not a recent
    // monotonic time (0, synthetic stamps of test or offscreen platforms, anything older than
    // MaxEventAgeMs or in the future) is not trusted: the clock is read now instead.
    std::int64_t EventTimeMs(std::uint64_t timestamp);

    // The time of a tap pressed at timestamp, as EventTimeMs gives it. A press the clock is read
    // for was timed when it was handled, not when it was made, so it never measures an interval
    // with a stamped press: where a sequence passes from stamped taps to ones timed now, or back,
    // or a stamp lies before the sequence's previous tap, the tap starts the sequence anew; so
    // does every press whose stamp is too old (the program was frozen longer than
    // MaxEventAgeMs), since even its neighbour, as late as itself, says nothing of its moment.
    // The sequence starts anew rather than clamping the tap's time: any time given to such a
    // press would be a guess, and a guess makes an interval the presses did not. A sequence
    // timed now throughout (synthetic input, a platform without stamps) keeps going as before.
    TapTime TapAt(std::uint64_t timestamp);

private:
    // A stamp this old was a real one, held up (a frozen program); older ones are synthetic.
    static constexpr std::uint32_t StaleEventAgeMs = 600000;
    enum class Timing { None, Stamped, Stale, Now };
    // How a press stamped timestamp is timed; age: how long ago the stamp lies, in ms.
    Timing TimingOf(std::uint64_t timestamp, std::int64_t nowMs, std::uint32_t& age) const;

    // Reads both clocks, takes the offset at a sequence's start or a step; returns monotonic ms.
    std::int64_t Sample();
    std::int64_t ToTimeOfDay(std::int64_t monotonicMs) const;

    ClockSource source_;
    std::int64_t offsetNs_ = 0;
    bool takeOffset_ = true;           // at the first reading, and after StartSequence
    Timing lastTiming_ = Timing::None; // of the sequence's previous tap
    std::int64_t lastTapMs_ = 0;       // its monotonic ms
};
