#include "TapStatistics.h"

#include "MsPerDay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

// How much of a tap's offset from the beat the next tap keeps (1 - the correction gain): from
// none, through the gains people show, to drift (1).
constexpr double CarryOvers[] = {0.0, 0.5, 0.75, 0.88, 0.94, 0.97, 1.0};
constexpr int CarryOverCount = static_cast<int>(sizeof CarryOvers / sizeof CarryOvers[0]);
// Carry-overs whose misfit is within this factor of the best count alike (few taps cannot tell
// them apart), and the widest of them is taken.
constexpr double FitSlack = 1.0;
// Intervals whose lag-1 correlation lies above this (after its small-sample bias) look like
// drift; independent taps give -0.5 and a firm correction about half the gain below zero.
constexpr double DriftCorrelation = -0.15;

// The variogram of the taps' offsets, half the mean square difference of offsets h taps apart,
// modelled as nugget + growth * g(h), g(h) = 1 + phi + ... + phi^(h-1). For n taps the slope's
// variance is nugget / sxx + growth * G, G = -sum_ij w_i w_j g(|i - j|) with the slope's weights
// w_i = (i - mean) / sxx; G depends on n and phi alone, so it is worked out once.
struct GrowthTable {
    std::array<std::array<double, CarryOverCount>, 50> value{};
};

GrowthTable MakeGrowthTable(int mostTaps) {
    GrowthTable table;
    for (int n = 3; n <= mostTaps; ++n) {
        const double meanIndex = (n - 1) / 2.0;
        double sxx = 0.0;
        for (int i = 0; i < n; ++i) {
            sxx += (i - meanIndex) * (i - meanIndex);
        }
        for (int c = 0; c < CarryOverCount; ++c) {
            std::array<double, 50> g{}; // g[h]
            for (int h = 1; h < n; ++h) {
                g[h] = 1.0 + CarryOvers[c] * g[h - 1];
            }
            double sum = 0.0;
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) {
                    sum -= (i - meanIndex) * (j - meanIndex) * g[std::abs(i - j)];
                }
            }
            table.value[n][c] = sum / (sxx * sxx);
        }
    }
    return table;
}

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
    std::array<double, MaxTaps> residuals{};
    double squares = 0.0;
    for (int i = 0; i < n; ++i) {
        residuals[i] = static_cast<double>(tapMs_[i]) - meanMs - beatMs_ * (i - meanIndex);
        squares += residuals[i] * residuals[i];
    }
    scatterMs_ = std::sqrt(squares / (n - 2));
    const double independentVariance = squares / (n - 2) / sxx;
    const double variance = CarryOverVariance(residuals.data(), n, sxx);
    beatErrorMs_ = std::sqrt(variance);
    // Errors carried from tap to tap leave fewer independent taps to judge the spread by.
    const double inflation = independentVariance > 0.0 ? variance / independentVariance : 1.0;
    const int degreesOfFreedom = std::max(1, static_cast<int>((n - 2) / std::max(1.0, inflation)));
    double halfWidth = StudentT975(degreesOfFreedom) * beatErrorMs_;
    const double driftHalfWidth = DriftHalfWidth();
    drifting_ = driftHalfWidth > halfWidth;
    halfWidth = std::max(halfWidth, driftHalfWidth);
    lowestTempo_ = static_cast<double>(MsPerMinute) / (beatMs_ + halfWidth);
    const double shortestBeat = beatMs_ - halfWidth;
    highestTempo_ = shortestBeat > 0.0 ? static_cast<double>(MsPerMinute) / shortestBeat
                                       : std::numeric_limits<double>::infinity();
}

double TapStatistics::CarryOverVariance(const double* residuals, int n, double sxx) {
    static const GrowthTable growthTable = MakeGrowthTable(MaxTaps);
    // The variogram up to half the window, each lag weighted by its number of pairs.
    const int lags = std::max(2, (n - 1) / 2);
    std::array<double, MaxTaps> variogram{};
    double variogramSquares = 0.0;
    for (int h = 1; h <= lags; ++h) {
        double sum = 0.0;
        for (int i = 0; i + h < n; ++i) {
            const double difference = residuals[i + h] - residuals[i];
            sum += difference * difference;
        }
        variogram[h] = sum / (2.0 * (n - h));
        variogramSquares += (n - h) * variogram[h] * variogram[h];
    }
    // Each carry-over: nugget and growth by weighted least squares, neither below zero. The
    // offsets are taken from the fitted line, which shortens the variogram by about
    // h^2 / 2 times the slope's variance; the model carries that term.
    double bestFit = std::numeric_limits<double>::infinity();
    std::array<double, CarryOverCount> misfit{};
    std::array<double, CarryOverCount> slopeVariance{};
    for (int c = 0; c < CarryOverCount; ++c) {
        const double growthToVariance = growthTable.value[n][c];
        double a11 = 0.0, a12 = 0.0, a22 = 0.0, b1 = 0.0, b2 = 0.0;
        double g = 0.0;
        for (int h = 1; h <= lags; ++h) {
            g = 1.0 + CarryOvers[c] * g;
            const double x1 = 1.0 - h * h / (2.0 * sxx);
            const double x2 = g - h * h * growthToVariance / 2.0;
            const double weight = n - h;
            a11 += weight * x1 * x1;
            a12 += weight * x1 * x2;
            a22 += weight * x2 * x2;
            b1 += weight * x1 * variogram[h];
            b2 += weight * x2 * variogram[h];
        }
        const double determinant = a11 * a22 - a12 * a12;
        double nugget = determinant > 1e-9 * a11 * a22 ? (b1 * a22 - b2 * a12) / determinant : -1.0;
        double growth = determinant > 1e-9 * a11 * a22 ? (a11 * b2 - a12 * b1) / determinant : -1.0;
        if (nugget < 0.0 || growth < 0.0) {
            // The better of the two one-term fits.
            const double nuggetOnly = std::max(b1 / a11, 0.0);
            const double growthOnly = std::max(b2 / a22, 0.0);
            if (nuggetOnly * b1 >= growthOnly * b2) {
                nugget = nuggetOnly;
                growth = 0.0;
            } else {
                nugget = 0.0;
                growth = growthOnly;
            }
        }
        misfit[c] = variogramSquares - 2.0 * (nugget * b1 + growth * b2) + nugget * nugget * a11 +
                    2.0 * nugget * growth * a12 + growth * growth * a22;
        slopeVariance[c] = nugget / sxx + growth * growthToVariance;
        bestFit = std::min(bestFit, misfit[c]);
    }
    double variance = 0.0;
    const double tolerance = FitSlack * std::max(bestFit, 0.0) + 1e-12 * variogramSquares;
    for (int c = 0; c < CarryOverCount; ++c) {
        if (misfit[c] <= tolerance) {
            variance = std::max(variance, slopeVariance[c]);
        }
    }
    return variance;
}

double TapStatistics::DriftHalfWidth() const {
    const int intervals = taps_ - 1;
    const double mean = static_cast<double>(tapMs_[intervals]) / intervals;
    double squares = 0.0;
    double lagged = 0.0;
    double previous = 0.0;
    for (int k = 0; k < intervals; ++k) {
        const double deviation = static_cast<double>(tapMs_[k + 1] - tapMs_[k]) - mean;
        squares += deviation * deviation;
        if (k > 0) {
            lagged += deviation * previous;
        }
        previous = deviation;
    }
    if (squares <= 0.0 || lagged / squares + 1.0 / intervals <= DriftCorrelation) {
        return 0.0;
    }
    return StudentT975(intervals - 1) * std::sqrt(squares / (intervals - 1) / intervals);
}
