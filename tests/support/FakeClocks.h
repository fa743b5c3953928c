#pragma once

#include "TapClock.h"

#include <cstdint>

// Clock readings that a test sets by hand, in fractional milliseconds.
struct FakeClocks {
    double monotonicMs = 0.0;
    double wallMsOfDay = 0.0;

    ClockSource Source() {
        return [this] {
            constexpr double NsPerMs = 1e6;
            return ClockReading{static_cast<std::int64_t>(monotonicMs * NsPerMs),
                                static_cast<std::int64_t>(wallMsOfDay * NsPerMs)};
        };
    }
    void Advance(double ms) {
        monotonicMs += ms;
        wallMsOfDay += ms;
    }
};
