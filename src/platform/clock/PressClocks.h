#pragma once

#include "TapClock.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

// The clocks a Windows PC times input with, as calls that a test replaces with a model of a PC
// (SystemClocksWindows.cpp fills them with the system's own).
struct PressClockCalls {
    std::function<std::int64_t()> counter;     // QueryPerformanceCounter
    std::int64_t counterHz = 0;                // QueryPerformanceFrequency
    std::function<std::uint32_t()> tickCount;  // GetTickCount: the base of MSG::time
    std::function<std::int64_t()> wallNsOfDay; // the local time since midnight
    // Whether the input messages' times are the input's own moments to the millisecond rather
    // than the tick count's (Wine: the X server's stamps of the input).
    bool messageTimesExact = false;
};

// The performance counter in ns as TapClock's monotonic clock, and the time of day.
ClockReading ReadPressClocks(const PressClockCalls& calls);

// Stamps each press with the performance counter at its arrival. A thread of its own, which nothing
// else holds up, hands every raw key or button press to Arrived as the system delivers it; when the
// window's thread later takes the key or button message the press became, Taken gives that message
// its stamp: the counter's reading at the arrival of the same input with the same message time. A
// message time says the press came while the tick count read that time: after the tick count
// stepped to it and before its next step, a tick later. An arrival after that was held up (the
// whole process stalled; under Wine, whose window thread reads the input from the X server, also a
// busy window thread), and the next step's moment is the stamp: within a tick of the press, as the
// message time alone is. A message with no arrival of its own gets its step's moment. Where the
// tick is 2 ms or finer, or the message times are exact whatever the tick count does (Wine), the
// message time, so mapped, is the stamp: as fine, and free of the raw input's delivery. The
// counter's reading at the tick count's steps, and the tick, are found by watching the tick count
// step (FindStep, on the stamping thread now and then); every reading of the two taken together
// keeps that up: the one that lay closest after a step (the smallest difference of the two) counts,
// let go by 10 ppm so that it follows the two clocks' drift. Stamps are the counter's whole
// milliseconds, the timestamps TapClock takes.
class PressStamper {
public:
    // How long the tick count may read one time until its tick is found: the coarsest tick
    // Windows keeps it in (10-16 ms), and the tick count's own rounding to whole milliseconds.
    static constexpr std::int64_t MaxSpanMs = 17;
    // Arrivals kept for messages still to come: a burst held up by a busy window thread.
    static constexpr std::size_t Capacity = 64;

    explicit PressStamper(PressClockCalls calls);

    // On the stamping thread: input arrived, its message time messageTime (tick count ms).
    void Arrived(std::uint32_t input, std::uint32_t messageTime);

    // On the window's thread: the stamp of the key or button message of input taken now.
    std::uint64_t Taken(std::uint32_t input, std::uint32_t messageTime);

    // Reads both clocks until the tick count steps three times (three ticks at most; gives up
    // after 100 ms, or as soon as interrupted says input is waiting), which puts the counter's
    // reading at its steps to within a few microseconds and gives the tick.
    // Whether it found them.
    bool FindStep(const std::function<bool()>& interrupted = {});

    // On the window's thread: the stamp of a touch or pen press whose pointer information gave
    // the counter's value at the input (0 where the device gave none) and its tick time.
    std::uint64_t Pointer(std::int64_t performanceCount, std::uint32_t messageTime);

private:
    struct Arrival {
        std::uint32_t input;
        std::uint32_t messageTime;
        std::int64_t counterNs;
        std::uint32_t tickCount;
    };
    std::uint64_t StampOf(const Arrival& arrival) const;
    void KeepStep(std::uint32_t tickCount, std::int64_t counterNs);
    std::int64_t CounterNs(std::int64_t counter) const;
    // Reads the counter and the tick count together and learns the step from them; returns the
    // counter's reading in ns.
    std::int64_t ReadBoth(std::uint32_t& tickCount);
    // The counter's ns at which the tick count reached messageTime, as far as known; tickCount
    // and counterNs a recent reading of both, edgeOffsetNs the place of the tick count's steps.
    std::int64_t MappedNs(std::uint32_t messageTime, std::uint32_t tickCount,
                          std::int64_t counterNs, std::int64_t edgeOffsetNs) const;
    // Whether the message time, mapped to the counter, is the stamp.
    bool MessageTimeIsStamp() const;
    // The stamp a message time alone gives.
    std::uint64_t FromMessage(std::uint32_t messageTime, std::uint32_t tickCount,
                              std::int64_t counterNs) const;

    PressClockCalls calls_;
    std::mutex mutex_;
    std::deque<Arrival> arrivals_;
    bool edgeKnown_ = false;
    std::int64_t edgeOffsetNs_ = 0;   // counter ns - tick count ns at a step of the tick count
    std::int64_t edgeSeenNs_ = 0;     // the counter when the offset was last lowered or let go
    std::int64_t spanMs_ = MaxSpanMs; // the tick, once found
    // Where FindStep last saw the tick count step: with a fine tick the stamps are message times
    // mapped through it alone, so that they keep their distances within a sequence.
    std::int64_t foundOffsetNs_ = 0;
};
