#include "TapStatistics.h"

#include "MsPerDay.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// t(0.975, dof) for dof 1..47, the most a fit of 49 taps has.
constexpr double StudentT[] = {
    12.70620474, 4.30265273,  3.182446305, 2.776445105, 2.570581836, 2.446911851, 2.364624252,
    2.306004135, 2.262157163, 2.228138852, 2.20098516,  2.17881283,  2.160368656, 2.144786688,
    2.131449546, 2.119905299, 2.109815578, 2.10092204,  2.093024054, 2.085963447, 2.079613845,
    2.073873068, 2.06865761,  2.063898562, 2.059538553, 2.055529439, 2.051830516, 2.048407142,
    2.045229642, 2.042272456, 2.039513446, 2.036933343, 2.034515297, 2.032244509, 2.030107928,
    2.028094001, 2.026192463, 2.024394164, 2.02269092,  2.02107539,  2.01954097,  2.018081703,
    2.016692199, 2.015367574, 2.014103389, 2.012895599, 2.011740514,
};
constexpr int TableSize = static_cast<int>(sizeof StudentT / sizeof StudentT[0]);

} // namespace

double StudentT975(int degreesOfFreedom) {
    return StudentT[std::clamp(degreesOfFreedom, 1, TableSize) - 1];
}

void TapStatistics::AddInterval(std::int64_t ms, bool startsSequence, int count) {
    if (startsSequence || taps_ == 0) {
        Clear();
        taps_ = 1; // the tap that opened the sequence, at time 0
    }
    AppendTap(ms, std::clamp(count, 2, MaxTaps - 1) + 1);
    if (HasEstimate()) {
        Fit();
    }
}

void TapStatistics::Clear() {
    *this = TapStatistics();
}

void TapStatistics::AppendTap(std::int64_t ms, int keep) {
    // The oldest taps leave the window; times stay relative to the new oldest.
    const int drop = std::max(taps_ + 1 - keep, 0);
    if (drop > 0) {
        const std::int64_t shift = tapMs_[drop];
        for (int i = 0; i + drop < taps_; ++i) {
            tapMs_[i] = tapMs_[i + drop] - shift;
        }
        taps_ -= drop;
    }
    tapMs_[taps_] = tapMs_[taps_ - 1] + ms;
    ++taps_;
}

void TapStatistics::Fit() {
    const int n = taps_;
    const double meanIndex = (n - 1) / 2.0;
    double sumMs = 0.0;
    for (int i = 0; i < n; ++i) {
        sumMs += static_cast<double>(tapMs_[i]);
    }
    const double meanMs = sumMs / n;
    double sxx = 0.0;
    double sxy = 0.0;
    for (int i = 0; i < n; ++i) {
        sxx += (i - meanIndex) * (i - meanIndex);
        sxy += (i - meanIndex) * (static_cast<double>(tapMs_[i]) - meanMs);
    }
    beatMs_ = sxy / sxx;
    // Residuals summed directly rather than from the sums: a steady beat gives exactly zero.
    double squares = 0.0;
    for (int i = 0; i < n; ++i) {
        const double residual = static_cast<double>(tapMs_[i]) - meanMs - beatMs_ * (i - meanIndex);
        squares += residual * residual;
    }
    scatterMs_ = std::sqrt(squares / (n - 2));
    beatErrorMs_ = scatterMs_ / std::sqrt(sxx);
    const double halfWidth = StudentT975(n - 2) * beatErrorMs_;
    lowestTempo_ = static_cast<double>(MsPerMinute) / (beatMs_ + halfWidth);
    const double shortestBeat = beatMs_ - halfWidth;
    highestTempo_ = shortestBeat > 0.0 ? static_cast<double>(MsPerMinute) / shortestBeat
                                       : std::numeric_limits<double>::infinity();
}
