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
// The variogram needs at least four lags of two pairs each.
constexpr int VariogramTaps = 6;
// Carry-overs whose misfit is within this factor of the best one fit alike, and the widest of
// them is taken: a window of taps tells a firm tapper from a drifting one only roughly. Beyond
// it a carry-over counts less and less, and not at all beyond twice it.
constexpr double FitSlack = 2.0;
// A tapper who corrects little and whose motor noise outweighs the timekeeper's wanders slowly
// off the beat, and the line follows the wander while the motor noise hides it from the
// variogram: the line's range is at least twice least squares' (on the model, 200 BPM, gain 0.1,
// count 48 went from 89-91 % to 93.5 % with it, a firm tapper's median window unchanged).
constexpr double LeastSquaresFloor = 2.0;
// The fewest degrees of freedom the carry-over is judged by (t of 4.3).
constexpr double MinGrowthDegrees = 2.0;
// Intervals whose lag-1 correlation (plus its small-sample bias of 1/n) lies above this look like
// drift: independent taps give -0.5, a firm correction lies well below zero and drift near it.
constexpr double DriftCorrelation = -0.2;
// The interval mean's range comes in gradually as the correlation rises across the line: none of
// it at DriftFrom, all of it at DriftFull.
constexpr double DriftFrom = -0.27;
constexpr double DriftFull = -0.07;
// The interval test needs this many intervals, spread by more than the clock's rounding (whole ms
// at both ends of each): below that their correlation says nothing about drift.
constexpr int DriftIntervals = 6;
constexpr double ClockSpreadMs = 1.0;

// Up to this many intervals the range is the interval mean's alone: on real taps it holds the
// beat 97-99 % of the time there, while the variogram of so few offsets swings from tap to tap.
// From here on the carry-over-aware range takes a growing part, straight in the number of
// intervals, all of it from FullCarryOverIntervals on, where it is far narrower for a tapper
// who keeps to the beat.
constexpr double IntervalMeanIntervals = 8.0;
constexpr double FullCarryOverIntervals = 40.0;
// People start fast: the first interval of a sequence is 4-6 % shorter than the beat, the second
// 2-3 %. While they are in the window the slow end of the range allows for the middle of that,
// and the spread of a short window leaves them out once they have left it.
constexpr double FirstIntervalShare = 0.05;
constexpr double SecondIntervalShare = 0.025;
constexpr int FastIntervals = 2;

// The variogram of the taps' offsets from the line, half the mean square difference of offsets
// h taps apart, is modelled as nugget + growth * g(h), g(h) = 1 + phi + ... + phi^(h-1): the
// motor noise is the nugget, phi = 1 is drift. Both terms give the slope's variance
// (nugget / sxx + growth * G) and the variogram that the offsets are expected to show, which the
// fitted line shortens; for n taps these depend on n and phi alone, so they are worked out once.
constexpr int MostTaps = 49;
constexpr int MostLags = (MostTaps - 1) / 2;

// Lags up to half the window, and at least four.
int Lags(int n) {
    return std::min(std::max(4, (n - 1) / 2), n - 2);
}

struct VariogramTable {
    // [n][phi]: the slope's variance per unit of growth
    std::array<std::array<double, CarryOverCount>, MostTaps + 1> slope{};
    // [n][h]: the expected variogram of the offsets per unit of nugget
    std::array<std::array<double, MostLags + 1>, MostTaps + 1> nugget{};
    // [n][phi][h]: the same per unit of growth
    std::array<std::array<std::array<double, MostLags + 1>, CarryOverCount>, MostTaps + 1> growth{};
    // The sums of squares and products of the two, each lag weighted by its number of pairs.
    std::array<double, MostTaps + 1> nuggetSquares{};
    std::array<std::array<double, CarryOverCount>, MostTaps + 1> products{};
    std::array<std::array<double, CarryOverCount>, MostTaps + 1> growthSquares{};
};

// For a variogram V (V(0) = 0) and centred tap numbers c, the offsets e from the line have
// E sum_i (e(i+h) - e(i))^2 = 2 (n - h) V(h) + 2 h / sxx * c'V s + (n - h) h^2 * var(slope),
// s the indicator of the last h taps minus that of the first h, var(slope) = -c'Vc / sxx^2.
// The middle term (negative: the line follows the offsets' slow wander) is taken at half its
// weight. Taken in full, with the widest of the equally good fits, the range is too wide for
// independent errors (they are covered 97-99 % of the time instead of 95-97 %); at half weight
// they stay at 95-97 %, measured in tst_TapCoverage.
constexpr double LineTermShare = 0.5;
VariogramTable MakeVariogramTable() {
    VariogramTable table;
    for (int n = VariogramTaps; n <= MostTaps; ++n) {
        const double meanIndex = (n - 1) / 2.0;
        std::array<double, MostTaps> c{};
        double sxx = 0.0;
        for (int i = 0; i < n; ++i) {
            c[i] = i - meanIndex;
            sxx += c[i] * c[i];
        }
        // The nugget alone: V = 1 off the diagonal, so Vc = -c and var(slope) = 1 / sxx; c'V s is
        // twice the sum over the last h taps, c being odd about the middle.
        for (int h = 1; h <= Lags(n); ++h) {
            double tail = 0.0;
            for (int j = n - h; j < n; ++j) {
                tail -= c[j];
            }
            table.nugget[n][h] =
                1.0 + LineTermShare * 2.0 * h / (sxx * (n - h)) * tail + h * h / (2.0 * sxx);
        }
        for (int k = 0; k < CarryOverCount; ++k) {
            std::array<double, MostTaps> g{}; // g[h]
            for (int h = 1; h < n; ++h) {
                g[h] = 1.0 + CarryOvers[k] * g[h - 1];
            }
            std::array<double, MostTaps> vc{};
            double cvc = 0.0;
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) {
                    vc[i] += g[std::abs(i - j)] * c[j];
                }
                cvc += c[i] * vc[i];
            }
            const double slope = -cvc / (sxx * sxx);
            table.slope[n][k] = slope;
            for (int h = 1; h <= Lags(n); ++h) {
                double tail = 0.0;
                for (int j = n - h; j < n; ++j) {
                    tail += vc[j];
                }
                table.growth[n][k][h] =
                    g[h] + LineTermShare * 2.0 * h / (sxx * (n - h)) * tail + h * h / 2.0 * slope;
            }
        }
        for (int h = 1; h <= Lags(n); ++h) {
            table.nuggetSquares[n] += (n - h) * table.nugget[n][h] * table.nugget[n][h];
            for (int k = 0; k < CarryOverCount; ++k) {
                table.products[n][k] += (n - h) * table.nugget[n][h] * table.growth[n][k][h];
                table.growthSquares[n][k] +=
                    (n - h) * table.growth[n][k][h] * table.growth[n][k][h];
            }
        }
    }
    return table;
}

} // namespace

double StudentT975(int degreesOfFreedom) {
    return StudentT[std::clamp(degreesOfFreedom, 1, TableSize) - 1];
}

double StudentT975Between(double degreesOfFreedom) {
    const double dof = std::clamp(degreesOfFreedom, 1.0, double(TableSize));
    const int below = static_cast<int>(dof);
    if (below >= TableSize)
        return StudentT[TableSize - 1];
    // t runs nearly straight in 1 / dof.
    const double along = (1.0 / below - 1.0 / dof) / (1.0 / below - 1.0 / (below + 1));
    return StudentT[below - 1] + (StudentT[below] - StudentT[below - 1]) * along;
}

void TapStatistics::AddInterval(std::int64_t ms, bool startsSequence, int count) {
    if (startsSequence || taps_ == 0) {
        Clear();
        taps_ = 1; // the tap that opened the sequence, at time 0
    }
    AppendTap(ms, std::clamp(count, 2, MaxTaps - 1) + 1);
    recentMs_[recentCount_ % SpreadIntervals] = ms;
    ++recentCount_;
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
    for (int i = 0; i < drop; ++i) {
        for (int h = 1; h <= MaxLags && i + h < taps_; ++h) {
            const std::int64_t difference = tapMs_[i + h] - tapMs_[i];
            lagSquares_[h] -= difference * difference;
        }
    }
    if (drop > 0) {
        const std::int64_t shift = tapMs_[drop];
        for (int i = 0; i + drop < taps_; ++i) {
            tapMs_[i] = tapMs_[i + drop] - shift;
        }
        taps_ -= drop;
        dropped_ += drop;
    }
    tapMs_[taps_] = tapMs_[taps_ - 1] + ms;
    for (int h = 1; h <= MaxLags && h <= taps_; ++h) {
        const std::int64_t difference = tapMs_[taps_] - tapMs_[taps_ - h];
        lagSquares_[h] += difference * difference;
    }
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
    const double independentVariance = squares / (n - 2) / sxx;
    SlopeVariance slope;
    slope.total = independentVariance;
    if (n >= VariogramTaps) {
        slope = CarryOverVariance(sxx);
    }
    const double variance = slope.total;
    beatErrorMs_ = std::sqrt(variance);
    // Errors carried from tap to tap leave fewer independent taps to judge the spread by.
    const double inflation = independentVariance > 0.0 ? variance / independentVariance : 1.0;
    double degreesOfFreedom = std::max(1.0, (n - 2) / std::max(1.0, inflation));
    // The carry-over is judged by fewer taps still: a stretch of taps that keep phi of each
    // other's errors counts as (1 - phi) / (1 + phi) independent taps, and the two parts are
    // weighed together by their degrees of freedom (Satterthwaite). Motor noise dilutes the
    // inflation above while the slow wander it hides stays.
    const double nuggetPart = variance - slope.growth;
    if (slope.growth > 0.0) {
        const double nuggetDegrees = n - 2;
        const double growthDegrees =
            std::max(MinGrowthDegrees, (n - 2) * (1.0 - slope.carryOver) / (1.0 + slope.carryOver));
        const double combined =
            variance * variance /
            (nuggetPart * nuggetPart / nuggetDegrees + slope.growth * slope.growth / growthDegrees);
        degreesOfFreedom = std::max(1.0, std::min(degreesOfFreedom, combined));
    }
    double halfWidth = StudentT975Between(degreesOfFreedom) * beatErrorMs_;
    const Drift drift = DriftHalfWidth();
    drifting_ = drift.drifting;
    // Geometrically towards the interval mean's: each step of the weight widens by the same
    // factor, however far apart the two are.
    if (drift.weight > 0.0 && drift.halfWidth > halfWidth) {
        halfWidth = halfWidth > 0.0
                        ? halfWidth * std::pow(drift.halfWidth / halfWidth, drift.weight)
                        : drift.halfWidth;
    }
    // The clock rounds every tap to whole ms: the slope can be off by half the sum of its
    // weights' sizes however steady the taps (the sizes of i - meanIndex sum to n^2 / 4, rounded
    // down).
    const double weights = static_cast<double>(n * n / 4);
    halfWidth = std::max(halfWidth, 0.5 * weights / sxx);
    halfWidth = std::max(halfWidth,
                         LeastSquaresFloor * StudentT975(n - 2) * std::sqrt(independentVariance));
    const Range line = TempoRange(beatMs_, halfWidth);
    const Range mean = IntervalMeanRange();
    const int m = n - 1;
    const double carry = std::clamp(
        (m - IntervalMeanIntervals) / (FullCarryOverIntervals - IntervalMeanIntervals), 0.0, 1.0);
    // Each end straight between the two; an open end stays open only while its range has a share.
    const auto blend = [carry](double meanEnd, double lineEnd) {
        return carry <= 0.0   ? meanEnd
               : carry >= 1.0 ? lineEnd
                              : (1.0 - carry) * meanEnd + carry * lineEnd;
    };
    lowestTempo_ = blend(mean.lowest, line.lowest);
    highestTempo_ = blend(mean.highest, line.highest);
    // People start fast. The interval mean gives each of the first intervals a whole share; the
    // line gives the first taps (late against the beat of the rest by the shortfalls after them)
    // the weight of their distance from the middle, far less in a long window.
    const double firstShare = dropped_ == 0 ? FirstIntervalShare : 0.0;
    const double secondShare = dropped_ <= 1 ? SecondIntervalShare : 0.0;
    const double meanFastStart = (firstShare + secondShare) / m;
    const double lineFastStart =
        (dropped_ == 0 ? meanIndex * (firstShare + secondShare) + (meanIndex - 1.0) * secondShare
                       : meanIndex * secondShare) /
        sxx;
    const double meanTempo = static_cast<double>(MsPerMinute) * m / static_cast<double>(tapMs_[m]);
    lowestTempo_ -= meanTempo * ((1.0 - carry) * meanFastStart + carry * lineFastStart);
}

TapStatistics::Range TapStatistics::TempoRange(double beatMs, double halfWidthMs) {
    const double longest = beatMs + halfWidthMs;
    const double shortest = beatMs - halfWidthMs;
    return {static_cast<double>(MsPerMinute) / longest,
            shortest > 0.0 ? static_cast<double>(MsPerMinute) / shortest
                           : std::numeric_limits<double>::infinity()};
}

TapStatistics::Range TapStatistics::IntervalMeanRange() const {
    // The window's mean interval, t times the intervals' SD over the root of their number, and at
    // least the 1 ms that the clock's rounding of the window's two ends leaves open. A short
    // window judges the spread by the sequence's recent intervals, up to SpreadIntervals of them
    // but without its first, fast ones: the SD of four intervals alone doubles and halves from
    // tap to tap.
    const int m = taps_ - 1;
    const int spreadIntervals =
        std::max(m, std::min(recentCount_ - FastIntervals, SpreadIntervals));
    // Whole ms, taken from the newest interval so that the sums stay small and exact.
    std::int64_t sum = 0;
    std::int64_t squareSum = 0;
    const std::int64_t newest = tapMs_[m] - tapMs_[m - 1];
    for (int k = 0; k < spreadIntervals; ++k) {
        const std::int64_t ms = k < m ? tapMs_[m - k] - tapMs_[m - k - 1]
                                      : recentMs_[(recentCount_ - 1 - k) % SpreadIntervals];
        sum += ms - newest;
        squareSum += (ms - newest) * (ms - newest);
    }
    const double squares =
        std::max(static_cast<double>(squareSum) -
                     static_cast<double>(sum) * static_cast<double>(sum) / spreadIntervals,
                 0.0);
    const double halfWidth = std::max(
        StudentT975(spreadIntervals - 1) * std::sqrt(squares / (spreadIntervals - 1) / m), 1.0 / m);
    return TempoRange(static_cast<double>(tapMs_[m]) / m, halfWidth);
}

TapStatistics::SlopeVariance TapStatistics::CarryOverVariance(double sxx) const {
    static_assert(MaxTaps == MostTaps && MaxLags == MostLags,
                  "the variogram table covers the window");
    static const VariogramTable table = MakeVariogramTable();
    const int n = taps_;
    const int lags = Lags(n);
    // The offsets from the line at lag h differ by tap(i + h) - tap(i) - h * beat, so their
    // squares sum to the lag's sum of squares less 2 h beat times the sum of the differences
    // (the last h taps less the first h) plus (n - h) (h beat)^2.
    std::array<double, MostLags + 1> variogram{};
    std::int64_t first = 0;
    std::int64_t last = 0;
    for (int h = 1; h <= lags; ++h) {
        first += tapMs_[h - 1];
        last += tapMs_[n - h];
        const double step = h * beatMs_;
        const double sum = static_cast<double>(lagSquares_[h]) -
                           2.0 * step * static_cast<double>(last - first) + (n - h) * step * step;
        variogram[h] = std::max(sum, 0.0) / (2.0 * (n - h));
    }
    // Each carry-over: nugget and growth by least squares, each lag weighted by its number of
    // pairs, neither below zero.
    double nuggetProduct = 0.0; // sum of (n - h) * nugget term * variogram
    double squares = 0.0;       // sum of (n - h) * variogram^2
    for (int h = 1; h <= lags; ++h) {
        nuggetProduct += (n - h) * table.nugget[n][h] * variogram[h];
        squares += (n - h) * variogram[h] * variogram[h];
    }
    const double a11 = table.nuggetSquares[n];
    double bestMisfit = std::numeric_limits<double>::infinity();
    std::array<double, CarryOverCount> misfit{};
    std::array<double, CarryOverCount> slopeVariance{};
    std::array<double, CarryOverCount> growthVariance{};
    for (int k = 0; k < CarryOverCount; ++k) {
        const auto& growthTerm = table.growth[n][k];
        double growthProduct = 0.0;
        for (int h = 1; h <= lags; ++h) {
            growthProduct += (n - h) * growthTerm[h] * variogram[h];
        }
        const double a12 = table.products[n][k];
        const double a22 = table.growthSquares[n][k];
        const double b1 = nuggetProduct;
        const double b2 = growthProduct;
        const double determinant = a11 * a22 - a12 * a12;
        const bool solvable = determinant > 1e-9 * a11 * a22;
        double nugget = solvable ? (b1 * a22 - b2 * a12) / determinant : -1.0;
        double growth = solvable ? (a11 * b2 - a12 * b1) / determinant : -1.0;
        if (nugget < 0.0 || growth < 0.0) {
            // The better of the two one-term fits.
            const double nuggetOnly = std::max(b1 / a11, 0.0);
            const double growthOnly = std::max(b2 / a22, 0.0);
            const bool nuggetBetter = nuggetOnly * b1 >= growthOnly * b2;
            nugget = nuggetBetter ? nuggetOnly : 0.0;
            growth = nuggetBetter ? 0.0 : growthOnly;
        }
        misfit[k] = std::max(squares - 2.0 * (nugget * b1 + growth * b2) + nugget * nugget * a11 +
                                 2.0 * nugget * growth * a12 + growth * growth * a22,
                             0.0);
        growthVariance[k] = growth * table.slope[n][k];
        slopeVariance[k] = nugget / sxx + growthVariance[k];
        bestMisfit = std::min(bestMisfit, misfit[k]);
    }
    SlopeVariance widest;
    for (int k = 0; k < CarryOverCount; ++k) {
        // Full weight within the slack, none beyond twice it, straight between: a fit that
        // crosses the slack does not flip the range.
        const double ratio =
            bestMisfit > 0.0 ? misfit[k] / bestMisfit : (misfit[k] > 0.0 ? 2.0 * FitSlack : 1.0);
        const double weight = std::clamp(2.0 - ratio / FitSlack, 0.0, 1.0);
        if (weight * slopeVariance[k] > widest.total) {
            widest.total = weight * slopeVariance[k];
            widest.growth = weight * growthVariance[k];
            widest.carryOver = CarryOvers[k];
        }
    }
    return widest;
}

TapStatistics::Drift TapStatistics::DriftHalfWidth() const {
    const int intervals = taps_ - 1;
    if (intervals < DriftIntervals) {
        return {};
    }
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
    const double variance = squares / (intervals - 1);
    if (variance <= ClockSpreadMs * ClockSpreadMs) {
        return {};
    }
    // Gradually, so that a window that crosses the line does not make the range leap.
    const double correlation = lagged / squares + 1.0 / intervals;
    const double weight = std::clamp((correlation - DriftFrom) / (DriftFull - DriftFrom), 0.0, 1.0);
    return {StudentT975(intervals - 1) * std::sqrt(variance / intervals), weight,
            correlation > DriftCorrelation};
}
