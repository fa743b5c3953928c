#pragma once

#include <array>
#include <cstdint>

// How sure the shown tempo is. The beat is the slope of a least-squares line through the taps
// that make up the shown tempo (tap time against tap number). People do not tap the beat plus an
// independent error: each tap corrects part of the last one's error, so the errors of
// neighbouring taps go together, and with no correction at all the taps drift. The range of the
// slope therefore comes from how the taps' offsets from the line grow with the distance between
// taps (their variogram), fitted over a few degrees of carry-over from none to drift, and is at
// least the interval mean's range when the intervals look like drift. A slow wander can hide from
// the variogram, so the shape of the offsets has the last word: offsets that alternate from tap
// to tap get a range narrower than least squares', all others one at least twice as wide. With
// fewer than five taps the plain least-squares range stands. docs/tap-statistics.md has the model
// and the measured coverage. Plain C++: fed with the engine's own measured intervals by the engine
// that owns it, so it follows every reset and count.
class TapStatistics {
public:
    static constexpr int MinTaps = 3; // below this there is no residual to judge the fit by
    // From this many taps on the range allows for errors carried from tap to tap; below it the
    // offsets are too few to judge carry-over by, and the plain least-squares range holds 95 %
    // only when each tap's error is its own.
    static constexpr int CarryOverTaps = 5;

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
    // The range holds 95 % for people tapping along, not only for independent errors.
    bool AllowsForCarryOver() const { return taps_ >= CarryOverTaps; }

    // Valid while HasEstimate().
    double BeatMs() const { return beatMs_; }           // the fitted slope b, ms per beat
    double ScatterMs() const { return scatterMs_; }     // residual standard deviation s
    double BeatErrorMs() const { return beatErrorMs_; } // standard error of b, carry-over included
    // The intervals look like drift (they hardly go against each other): the range is at least
    // the interval mean's.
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
    // The half width of the interval mean's range when the intervals look like drift; zero
    // otherwise.
    double DriftHalfWidth() const;

    std::array<std::int64_t, MaxTaps> tapMs_{}; // oldest first, relative to the oldest
    int taps_ = 0;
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
