#include "PressClocks.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::int64_t NsPerMs = 1000000;
constexpr std::int64_t NsPerSecond = 1000000000;
// The tick count wraps after 2^32 ms (49.7 days); offsets to it are kept modulo that.
constexpr std::int64_t TickWrapNs = (std::int64_t{1} << 32) * NsPerMs;
// How fast the learnt step of the tick count is let go: the counter and the tick count may part
// by that much. Slow, so that a stamp mapped from a message time does not move between two
// presses; the step is found afresh after every 10 s without input anyway.
constexpr std::int64_t LetGoPerNs = 100000; // 10 ppm
// A tick this fine makes the message time as good a stamp as the counter, without the delay of
// the raw input's delivery.
constexpr std::int64_t FineTickMs = 2;
// Arrivals older than this belong to messages that went elsewhere.
constexpr std::int64_t ArrivalKeptNs = 10 * NsPerSecond;

std::int64_t Wrapped(std::int64_t ns) {
    const std::int64_t wrapped = ns % TickWrapNs;
    return wrapped < 0 ? wrapped + TickWrapNs : wrapped;
}

// a - b for offsets modulo the tick count's wrap, nearest way round.
std::int64_t OffsetDifference(std::int64_t a, std::int64_t b) {
    const std::int64_t difference = Wrapped(a - b);
    return difference > TickWrapNs / 2 ? difference - TickWrapNs : difference;
}

std::int64_t FloorMs(std::int64_t ns) {
    return ns >= 0 ? ns / NsPerMs : -((-ns + NsPerMs - 1) / NsPerMs);
}

std::int64_t ToNs(std::int64_t counter, std::int64_t hz) {
    // Split so that a counter of months at 10 MHz does not overflow.
    return counter / hz * NsPerSecond + counter % hz * NsPerSecond / hz;
}

} // namespace

ClockReading ReadPressClocks(const PressClockCalls& calls) {
    const std::int64_t counter = calls.counter();
    return {ToNs(counter, calls.counterHz), calls.wallNsOfDay()};
}

PressStamper::PressStamper(PressClockCalls calls) : calls_(std::move(calls)) {}

std::int64_t PressStamper::CounterNs(std::int64_t counter) const {
    return ToNs(counter, calls_.counterHz);
}

std::int64_t PressStamper::ReadBoth(std::uint32_t& tickCount) {
    // The tick count first: the counter's reading is then never before its step.
    tickCount = calls_.tickCount();
    const std::int64_t counterNs = CounterNs(calls_.counter());
    if (!edgeKnown_) {
        KeepStep(tickCount, counterNs);
        return counterNs;
    }
    const std::int64_t offsetNs = Wrapped(counterNs - std::int64_t{tickCount} * NsPerMs);
    const std::int64_t letGo = std::max<std::int64_t>(counterNs - edgeSeenNs_, 0) / LetGoPerNs;
    const std::int64_t relaxed = Wrapped(edgeOffsetNs_ + letGo);
    edgeOffsetNs_ = OffsetDifference(offsetNs, relaxed) < 0 ? offsetNs : relaxed;
    edgeSeenNs_ = counterNs;
    return counterNs;
}

std::int64_t PressStamper::MappedNs(std::uint32_t messageTime, std::uint32_t tickCount,
                                    std::int64_t counterNs, std::int64_t edgeOffsetNs) const {
    // How long ago the tick count reached its reading, and how far before that the message time;
    // the same message time maps to the same moment whichever reading is used.
    const std::int64_t sinceStep =
        OffsetDifference(Wrapped(counterNs - std::int64_t{tickCount} * NsPerMs), edgeOffsetNs);
    const auto ticksBefore = static_cast<std::int32_t>(tickCount - messageTime);
    return counterNs - sinceStep - std::int64_t{ticksBefore} * NsPerMs;
}

bool PressStamper::MessageTimeIsStamp() const {
    return calls_.messageTimesExact || spanMs_ <= FineTickMs;
}

std::uint64_t PressStamper::FromMessage(std::uint32_t messageTime, std::uint32_t tickCount,
                                        std::int64_t counterNs) const {
    // The middle of the message time's own step: the press lies within half of it.
    if (MessageTimeIsStamp()) {
        const std::int64_t stepNs = calls_.messageTimesExact ? NsPerMs : spanMs_ * NsPerMs;
        return static_cast<std::uint64_t>(
            FloorMs(MappedNs(messageTime, tickCount, counterNs, foundOffsetNs_) + stepNs / 2));
    }
    return static_cast<std::uint64_t>(
        FloorMs(MappedNs(messageTime, tickCount, counterNs, edgeOffsetNs_)));
}

std::uint64_t PressStamper::StampOf(const Arrival& arrival) const {
    if (MessageTimeIsStamp())
        return FromMessage(arrival.messageTime, arrival.tickCount, arrival.counterNs);
    // The press came before the tick count left its message time: an arrival after that was
    // held up with the whole process, and that moment is the stamp.
    const std::int64_t latestNs =
        MappedNs(arrival.messageTime, arrival.tickCount, arrival.counterNs, edgeOffsetNs_) +
        spanMs_ * NsPerMs;
    return static_cast<std::uint64_t>(FloorMs(std::min(arrival.counterNs, latestNs)));
}

void PressStamper::KeepStep(std::uint32_t tickCount, std::int64_t counterNs) {
    edgeOffsetNs_ = Wrapped(counterNs - std::int64_t{tickCount} * NsPerMs);
    if (!edgeKnown_)
        foundOffsetNs_ = edgeOffsetNs_; // until a watch finds the step
    edgeKnown_ = true;
    edgeSeenNs_ = counterNs;
}

bool PressStamper::FindStep(const std::function<bool()>& interrupted) {
    // Three whole ticks after a part of one, with room: Wine's tick count, which its server
    // updates when it wakes, steps by up to 19 ms while the program is idle.
    constexpr std::int64_t GiveUpNs = 100 * NsPerMs;
    // A step seen across a gap this long (the thread was preempted) says neither where the tick
    // count stepped nor by how much.
    constexpr std::int64_t SharpNs = NsPerMs / 4;
    // The window's thread is not held up by the watch: the lock is taken for the results only.
    std::uint32_t last = calls_.tickCount();
    std::int64_t lastNs = CounterNs(calls_.counter());
    const std::int64_t startNs = lastNs;
    int steps = 0;
    std::int64_t longest = 0;
    for (;;) {
        const std::uint32_t tickCount = calls_.tickCount();
        const std::int64_t counterNs = CounterNs(calls_.counter());
        if (tickCount != last) {
            if (counterNs - lastNs > SharpNs) {
                steps = 0; // start again from this step
            } else {
                const std::lock_guard<std::mutex> lock(mutex_);
                KeepStep(tickCount, counterNs);
                // The first step seen may end a part of a tick; the next two are whole. A tick
                // of 15.625 ms steps the whole milliseconds by 15 or 16, never by 15 twice.
                if (++steps > 1)
                    longest = std::max<std::int64_t>(longest, tickCount - last);
                if (steps == 3) {
                    spanMs_ = std::min(longest, MaxSpanMs);
                    foundOffsetNs_ = edgeOffsetNs_;
                    return true;
                }
            }
            last = tickCount;
        }
        lastNs = counterNs;
        if (counterNs - startNs > GiveUpNs || (interrupted && interrupted()))
            return false;
    }
}

void PressStamper::Arrived(std::uint32_t input, std::uint32_t messageTime) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::uint32_t tickCount = 0;
    const std::int64_t counterNs = ReadBoth(tickCount);
    if (arrivals_.size() == Capacity)
        arrivals_.pop_front();
    arrivals_.push_back({input, messageTime, counterNs, tickCount});
}

std::uint64_t PressStamper::Taken(std::uint32_t input, std::uint32_t messageTime) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::uint32_t tickCount = 0;
    const std::int64_t counterNs = ReadBoth(tickCount);
    while (!arrivals_.empty() && counterNs - arrivals_.front().counterNs > ArrivalKeptNs)
        arrivals_.pop_front();
    // The oldest arrival of this input with this message time; one a tick apart where the
    // system gave the raw input a time of its own.
    auto found = std::find_if(arrivals_.begin(), arrivals_.end(), [&](const Arrival& arrival) {
        return arrival.input == input && arrival.messageTime == messageTime;
    });
    if (found == arrivals_.end())
        found = std::find_if(arrivals_.begin(), arrivals_.end(), [&](const Arrival& arrival) {
            const auto apart = static_cast<std::int32_t>(arrival.messageTime - messageTime);
            return arrival.input == input && apart >= -std::int32_t{MaxSpanMs} &&
                   apart <= std::int32_t{MaxSpanMs};
        });
    if (found == arrivals_.end())
        return FromMessage(messageTime, tickCount, counterNs);
    const std::uint64_t stamp = StampOf(*found);
    // Earlier arrivals of the same input belonged to messages that went elsewhere.
    const Arrival taken = *found;
    arrivals_.erase(
        std::remove_if(arrivals_.begin(), found + 1,
                       [&](const Arrival& arrival) { return arrival.input == taken.input; }),
        found + 1);
    return stamp;
}

std::uint64_t PressStamper::Pointer(std::int64_t performanceCount, std::uint32_t messageTime) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::uint32_t tickCount = 0;
    const std::int64_t counterNs = ReadBoth(tickCount);
    if (performanceCount != 0)
        return static_cast<std::uint64_t>(FloorMs(CounterNs(performanceCount)));
    return FromMessage(messageTime, tickCount, counterNs);
}
