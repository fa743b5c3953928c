#pragma once

#include "PressClocks.h"

// The system's own clocks on Windows: the performance counter, the tick count and the local
// time of day. The window's press stamps and TapClock read them through the same calls.
const PressClockCalls& WindowsPressClocks();
