#pragma once

#include <array>
#include <cstdint>

// How sure the shown tempo is: a 95 % range of the true beat, built for real people's taps. In a
// short window it is the interval mean's range (the mean interval, t times the intervals' SD
// over the root of their number, the SD taken from the sequence's recent intervals); in a long
// one the range of the slope of a least-squares line through the taps, allowing for the errors
// that a person carries from tap to tap (their offsets' variogram, fitted over a few degrees of
// carry-over from none to drift). Between 9 and 40 intervals the one hands over to the other
// gradually. While the sequence's first intervals, which people tap fast, are in the window the
// slow end allows for them, and no range is narrower than the whole-ms clock leaves open.
// docs/tap-statistics.md has the method and the coverage on real taps. Plain C++: fed with the
// engine's own measured intervals by the engine that owns it, so it follows every reset and
// count.
class TapStatistics {
public:
    static constexpr int MinTaps = 3; // below this there is no spread to judge the range by
    // A short window judges the intervals' spread by this many of the sequence's last intervals.
    static constexpr int SpreadIntervals = 16;

    // One measured interval in whole ms. startsSequence: the first interval after a reset,
    // which drops the taps of the old sequence. count: the averaging count, so the fit keeps
    // the same taps as the averaging window (count + 1 at most).
    void AddInterval(std::int64_t ms, bool startsSequence, int count);
    // The sequence has ended; the figures still describe the tempo shown until the next interval.
    void EndSequence() { sequenceEnded_ = true; }
    // Forget everything: the shown tempo no longer comes from these taps.
    void Clear();

    int Intervals() const { return taps_ > 0 ? taps_ - 1 : 0; } // intervals behind the figures
    bool SequenceEnded() const { return sequenceEnded_; }
    bool HasEstimate() const { return taps_ >= MinTaps; }

    // Valid while HasEstimate().
    double BeatMs() const { return beatMs_; }           // the fitted slope b, ms per beat
    double ScatterMs() const { return scatterMs_; }     // residual standard deviation s
    double BeatErrorMs() const { return beatErrorMs_; } // standard error of b, carry-over included
    // The intervals look like drift (they hardly go against each other): the long window's range
    // grows towards the interval mean's.
    bool Drifting() const { return drifting_; }
    // The 95 % range of the beat as tempos; the highest is infinite when the range of the
    // slope reaches down to zero.
    double LowestTempo() const { return lowestTempo_; }
    double HighestTempo() const { return highestTempo_; }

private:
    static constexpr int MaxTaps = 49;
    static constexpr int MaxLags = (MaxTaps - 1) / 2; // the variogram's, half the window

    void AppendTap(std::int64_t ms, int keep);
    void Fit();
    // The variance of the fitted slope allowing for errors carried from tap to tap, and the part
    // of it that the carry-over (the variogram's growth) makes, with the carry-over it came from.
    struct SlopeVariance {
        double total = 0.0;
        double growth = 0.0;
        double carryOver = 0.0;
    };
    SlopeVariance CarryOverVariance(double sxx) const;
    struct Range {
        double lowest = 0.0;
        double highest = 0.0;
    };
    // The tempos of a beat and a half width in ms; the highest is infinite when the half width
    // reaches down to a beat of zero.
    static Range TempoRange(double beatMs, double halfWidthMs);
    // The interval mean's range, the shorter window's part.
    Range IntervalMeanRange() const;
    // The half width of the interval mean's range, how much of it the long window's range takes
    // (none unless the intervals look like drift) and whether they do.
    struct Drift {
        double halfWidth = 0.0;
        double weight = 0.0; // how much of it the range takes
        bool drifting = false;
    };
    Drift DriftHalfWidth() const;

    std::array<std::int64_t, MaxTaps> tapMs_{}; // oldest first, relative to the oldest
    int taps_ = 0;
    int dropped_ = 0; // taps of the sequence that have left the window
    // The sequence's last intervals, whatever the window keeps, for the spread of short windows.
    std::array<std::int64_t, SpreadIntervals> recentMs_{};
    int recentCount_ = 0;
    // For each lag h, the sum over the window of (tap(i + h) - tap(i))^2, kept as taps come and
    // go: exact in whole ms, and the variogram then costs one pass over the lags.
    std::array<std::int64_t, MaxLags + 1> lagSquares_{};
    bool sequenceEnded_ = false;
    double beatMs_ = 0.0;
    double scatterMs_ = 0.0;
    double beatErrorMs_ = 0.0;
    double lowestTempo_ = 0.0;
    double highestTempo_ = 0.0;
    bool drifting_ = false;
};

// Student's t for a two-sided 95 % range, t(0.975, dof); dof of 1 and more.
double StudentT975(int degreesOfFreedom);
// The same for a number of degrees of freedom between two whole ones (1 and more).
double StudentT975Between(double degreesOfFreedom);
