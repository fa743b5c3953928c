#pragma once

#include <array>
#include <cstdint>

// The delay of one note value at a tempo, in whole milliseconds, truncated like the beat length,
// and the rate of an LFO that repeats once per note.
struct NoteDelay {
    enum Variant { Plain, Dotted, Triplet };
    const char* label; // "1/4", "1/4." (dotted) or "1/4T" (triplet)
    int denominator;   // 1 for a whole note, 4 for a quarter, ... 32
    Variant variant;
    std::int64_t ms;
    double hz; // from the exact length, not from the truncated ms
};

// Whole to thirty-second notes, each plain, dotted and triplet. tempo: beats per minute, above 1.
std::array<NoteDelay, 18> NoteDelays(double tempo);
