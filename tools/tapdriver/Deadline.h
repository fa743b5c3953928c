#pragma once

#include <ctime>

// Absolute moments on CLOCK_MONOTONIC, the clock the X server stamps its input events with.
// Every event is due at start + its offset, so a late wake-up never shifts the ones after it.
namespace tapdriver {

timespec NowMonotonic();
timespec AddMs(timespec base, long ms);
double MsBetween(timespec from, timespec to);
void SleepUntil(timespec when);

} // namespace tapdriver
