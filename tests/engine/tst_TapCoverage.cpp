// Does the stated 95 % range hold the true beat 95 % of the time? Synthetic tapping, read by a
// whole-millisecond clock and fed through the real engine: beat times plus independent Gaussian
// errors, and taps from the linear phase-correction model of people tapping along to a beat
// (docs/tap-statistics.md).
#include "MsPerDay.h"
#include "TTapEngine.h"
#include "TapStatistics.h"

#include <QTest>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int Sequences = 2000;

// Box-Muller on the generator's raw output, so the figures do not depend on the standard
// library's own normal distribution.
class Gaussian {
public:
    explicit Gaussian(std::uint32_t seed) : generator_(seed) {}
    double operator()() {
        const double pi = 3.14159265358979323846;
        const double u1 = (generator_() + 1.0) / 4294967296.0; // (0, 1]
        const double u2 = generator_() / 4294967296.0;
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * pi * u2);
    }
    double Uniform() { return generator_() / 4294967296.0; }

private:
    std::mt19937 generator_;
};

struct Outcome {
    double coverage = 0.0;       // share of sequences whose range holds the true tempo
    double shownMeanBpm = 0.0;   // mean of the shown tempo over the sequences
    double shownSpreadBpm = 0.0; // its standard deviation
    double fitMeanBpm = 0.0;     // mean of 60000 / fitted beat
};

// Each sequence starts at a random time of day (some cross midnight) after a reset, as a pause
// would; the clock rounds every tap to whole ms.
Outcome Simulate(int count, int taps, double beatMs, double jitterMs, std::uint32_t seed) {
    Gaussian random(seed);
    TTapEngine engine([] { return std::string("."); });
    engine.SetTempo(120.0);
    engine.SetTapParam(count);
    const double trueTempo = 60000.0 / beatMs;
    int covered = 0;
    double shownSum = 0.0;
    double shownSquares = 0.0;
    double fitSum = 0.0;
    for (int sequence = 0; sequence < Sequences; ++sequence) {
        engine.Reset();
        const double start = 1000.0 + random.Uniform() * (MsPerDay - 2000.0);
        for (int tap = 0; tap < taps; ++tap) {
            const double at = start + tap * beatMs + jitterMs * random();
            const std::int64_t ms = std::llround(at) % MsPerDay;
            engine.TapAt(TimeOfDayFromMs(ms));
        }
        const TapStatistics& statistics = engine.Statistics();
        if (statistics.LowestTempo() <= trueTempo && trueTempo <= statistics.HighestTempo())
            ++covered;
        shownSum += engine.Tempo();
        shownSquares += engine.Tempo() * engine.Tempo();
        fitSum += 60000.0 / statistics.BeatMs();
    }
    Outcome outcome;
    outcome.coverage = double(covered) / Sequences;
    outcome.shownMeanBpm = shownSum / Sequences;
    outcome.shownSpreadBpm =
        std::sqrt((shownSquares - shownSum * shownSum / Sequences) / (Sequences - 1));
    outcome.fitMeanBpm = fitSum / Sequences;
    return outcome;
}

// People tapping along: each tap's asynchrony to the beat keeps 1 - alpha of the last one, plus
// the timekeeper's error (its interval minus the beat) and the change of the motor delay:
// A(i+1) = (1 - alpha) A(i) + T(i) + M(i+1) - M(i). alpha = 0 is self-paced tapping: drift.
struct Tapper {
    double alpha = 0.5;
    double beatMs = 500.0;
    double timekeeperMs = 12.0; // standard deviation of T
    double motorMs = 5.0;       // standard deviation of M
};

struct ModelOutcome {
    double coverage = 0.0;
    double medianWidthBpm = 0.0; // highest minus lowest tempo of the range
    double drifting = 0.0;       // share of sequences the readout calls drifting
};

// A sequence starts at a random time of day after a reset, long after the tapper found the beat:
// the asynchrony has settled (80 taps before the first are not fed in). taps: count + 1 fills
// the window once, more slide it on.
ModelOutcome SimulateTapper(const Tapper& tapper, int count, int taps, int sequences,
                            std::uint32_t seed) {
    Gaussian random(seed);
    TTapEngine engine([] { return std::string("."); });
    engine.SetTapParam(count);
    const double trueTempo = 60000.0 / tapper.beatMs;
    const int settle = tapper.alpha > 0.0 ? 80 : 0;
    int covered = 0;
    int drifting = 0;
    std::vector<double> widths;
    for (int sequence = 0; sequence < sequences; ++sequence) {
        engine.Reset();
        const double start = 1000.0 + random.Uniform() * (MsPerDay - 2000.0);
        double asynchrony = 0.0;
        double motor = tapper.motorMs * random();
        for (int tap = -settle; tap < taps; ++tap) {
            if (tap > -settle) {
                const double nextMotor = tapper.motorMs * random();
                asynchrony = (1.0 - tapper.alpha) * asynchrony + tapper.timekeeperMs * random() +
                             nextMotor - motor;
                motor = nextMotor;
            }
            if (tap >= 0) {
                const double at = start + tap * tapper.beatMs + asynchrony;
                engine.TapAt(TimeOfDayFromMs(std::llround(at) % MsPerDay));
            }
        }
        const TapStatistics& statistics = engine.Statistics();
        if (statistics.LowestTempo() <= trueTempo && trueTempo <= statistics.HighestTempo())
            ++covered;
        if (statistics.Drifting())
            ++drifting;
        widths.push_back(statistics.HighestTempo() - statistics.LowestTempo());
    }
    ModelOutcome outcome;
    outcome.coverage = double(covered) / sequences;
    outcome.drifting = double(drifting) / sequences;
    std::nth_element(widths.begin(), widths.begin() + sequences / 2, widths.end());
    outcome.medianWidthBpm = widths[sequences / 2];
    return outcome;
}

} // namespace

class TestTapCoverage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rangeHoldsTheTrueBeat_data();
    void rangeHoldsTheTrueBeat();
    void shownMeanReadsHighWithJitter();
    void rangeHoldsUnderPhaseCorrection_data();
    void rangeHoldsUnderPhaseCorrection();
    void rangeIsNarrowForAFirmTapper();
    void driftIsToldAndAllowedFor();
    void rangeIsSteadyFromTapToTap_data();
    void rangeIsSteadyFromTapToTap();
    void clockRoundingAloneIsAllowedFor_data();
    void clockRoundingAloneIsAllowedFor();
};

void TestTapCoverage::rangeHoldsTheTrueBeat_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("taps");
    QTest::addColumn<double>("beatMs");
    QTest::addColumn<double>("jitterMs");

    QTest::newRow("count 2, 3 taps, 15 ms jitter: one degree of freedom")
        << 2 << 3 << 500.0 << 15.0;
    QTest::newRow("count 4, 5 taps, 10 ms jitter") << 4 << 5 << 500.0 << 10.0;
    QTest::newRow("count 4, 20 taps, 5 ms jitter: longer than the window")
        << 4 << 20 << 352.7 << 5.0;
    QTest::newRow("count 8, 6 taps, 3 ms jitter: window not yet full") << 8 << 6 << 437.1 << 3.0;
    QTest::newRow("count 16, 17 taps, 20 ms jitter") << 16 << 17 << 612.4 << 20.0;
    QTest::newRow("count 48, 49 taps, 30 ms jitter") << 48 << 49 << 500.0 << 30.0;
    QTest::newRow("count 48, 80 taps, 1 ms jitter: the whole-ms clock counts")
        << 48 << 80 << 431.7 << 1.0;
    QTest::newRow("count 12, 13 taps, 0.4 ms jitter: mostly the clock's rounding")
        << 12 << 13 << 333.3 << 0.4;
}

void TestTapCoverage::rangeHoldsTheTrueBeat() {
    QFETCH(int, count);
    QFETCH(int, taps);
    QFETCH(double, beatMs);
    QFETCH(double, jitterMs);

    const Outcome outcome = Simulate(count, taps, beatMs, jitterMs, 20240611u + count * 131 + taps);
    qInfo("coverage %.2f %% of %d sequences", outcome.coverage * 100, Sequences);
    QVERIFY2(outcome.coverage >= 0.93, qPrintable(QString::number(outcome.coverage)));
}

// Why the readout speaks of the true beat and not of an error bar around the shown tempo: with
// uneven taps the mean of the per-interval tempos reads high, by about 2 * jitter^2 / beat^2 of
// the tempo, more than the shown tempo's own spread; the fit is unbiased to well within it.
void TestTapCoverage::shownMeanReadsHighWithJitter() {
    const double beatMs = 500.0;
    const double jitterMs = 30.0;
    const Outcome outcome = Simulate(48, 49, beatMs, jitterMs, 7u);
    const double trueTempo = 60000.0 / beatMs;
    const double shownOff = outcome.shownMeanBpm - trueTempo;
    qInfo("count 48, 30 ms jitter: shown tempo off by %+.3f BPM, its spread %.3f BPM; "
          "fitted beat off by %+.3f BPM",
          shownOff, outcome.shownSpreadBpm, outcome.fitMeanBpm - trueTempo);
    const double predicted = 2 * jitterMs * jitterMs / (beatMs * beatMs) * trueTempo;
    QVERIFY2(std::fabs(shownOff - predicted) < 0.25 * predicted,
             qPrintable(QString::number(shownOff)));
    QVERIFY(shownOff > outcome.shownSpreadBpm);
    QVERIFY(std::fabs(outcome.fitMeanBpm - trueTempo) < outcome.shownSpreadBpm / 4);
}

// The grid: correction gains from weak to full, tempos, and timekeeper (2-5 % of the beat) and
// motor noise (2-10 ms) across the published ranges, their four corners and the middle; each
// count with its window filled once and slid on. One row per gain and count; every cell of the
// row must hold 90 % (less the sampling margin), and the average over the whole grid must hold
// 93 %, checked in the last row.
namespace {
constexpr double Gains[] = {0.1, 0.25, 0.5, 0.75, 1.0};
constexpr int Counts[] = {4, 8, 16, 48};
constexpr double Tempos[] = {60.0, 120.0, 200.0};
struct Noise {
    double timekeeperShare;
    double motorMs;
};
constexpr Noise Noises[] = {{0.02, 2.0}, {0.02, 10.0}, {0.035, 5.0}, {0.05, 2.0}, {0.05, 10.0}};
constexpr int CellSequences = 150;
// 90 % less two standard errors of a cell of 150 sequences: a cell below it holds less than 90 %.
constexpr double CellFloor = 0.85;
double gridCoverageSum = 0.0;
int gridCells = 0;
} // namespace

void TestTapCoverage::rangeHoldsUnderPhaseCorrection_data() {
    QTest::addColumn<double>("alpha");
    QTest::addColumn<int>("count");
    for (double alpha : Gains)
        for (int count : Counts)
            QTest::addRow("alpha %.2f, count %d", alpha, count) << alpha << count;
}

void TestTapCoverage::rangeHoldsUnderPhaseCorrection() {
    QFETCH(double, alpha);
    QFETCH(int, count);

    QStringList low;
    double sum = 0.0;
    double lowest = 1.0;
    int cells = 0;
    for (int slid = 0; slid < 2; ++slid) {
        const int taps = slid ? 2 * count + 1 : count + 1;
        for (double tempo : Tempos)
            for (const Noise& noise : Noises) {
                const double share = noise.timekeeperShare;
                const double motor = noise.motorMs;
                Tapper tapper;
                tapper.alpha = alpha;
                tapper.beatMs = 60000.0 / tempo;
                tapper.timekeeperMs = share * tapper.beatMs;
                tapper.motorMs = motor;
                const std::uint32_t seed = 9001u + 7919u * std::uint32_t(gridCells + cells);
                const ModelOutcome outcome =
                    SimulateTapper(tapper, count, taps, CellSequences, seed);
                sum += outcome.coverage;
                lowest = std::min(lowest, outcome.coverage);
                ++cells;
                if (outcome.coverage < CellFloor)
                    low << QStringLiteral("%1 BPM T %2 % M %3 ms %4: %5 %")
                               .arg(tempo)
                               .arg(share * 100)
                               .arg(motor)
                               .arg(slid ? QStringLiteral("slid") : QStringLiteral("once"))
                               .arg(outcome.coverage * 100, 0, 'f', 1);
            }
    }
    gridCoverageSum += sum;
    gridCells += cells;
    qInfo("alpha %.2f, count %d: mean coverage %.2f %%, lowest %.1f %% over %d cells", alpha, count,
          sum / cells * 100, lowest * 100, cells);
    QVERIFY2(low.isEmpty(), qPrintable(low.join(QStringLiteral("; "))));
    if (alpha == Gains[std::size(Gains) - 1] && count == Counts[std::size(Counts) - 1]) {
        qInfo("whole grid: mean coverage %.2f %%", gridCoverageSum / gridCells * 100);
        QVERIFY2(gridCoverageSum / gridCells >= 0.93,
                 qPrintable(QString::number(gridCoverageSum / gridCells)));
    }
}

// Honest is not enough: for a tapper who corrects firmly the range must be narrow enough to use.
void TestTapCoverage::rangeIsNarrowForAFirmTapper() {
    Tapper tapper;
    const ModelOutcome outcome = SimulateTapper(tapper, 48, 49, 1000, 4242u);
    qInfo("120 BPM, alpha 0.5, T 12 ms, M 5 ms, count 48: coverage %.1f %%, median width %.3f BPM",
          outcome.coverage * 100, outcome.medianWidthBpm);
    QVERIFY2(outcome.medianWidthBpm <= 0.5, qPrintable(QString::number(outcome.medianWidthBpm)));
    QVERIFY(outcome.coverage >= 0.90);
}

// Self-paced tapping (no correction) drifts: the readout says so for most such windows, rarely
// for a firm tapper, and the range still holds the beat most of the time.
void TestTapCoverage::driftIsToldAndAllowedFor() {
    Tapper drifter;
    drifter.alpha = 0.0;
    drifter.timekeeperMs = 17.5; // 3.5 % of the beat
    const ModelOutcome drift = SimulateTapper(drifter, 48, 49, 600, 515u);
    const ModelOutcome firm = SimulateTapper(Tapper(), 48, 49, 600, 516u);
    qInfo("count 48, 120 BPM: drifting taps covered %.1f %%, told drifting %.1f %%; firm tapper "
          "told drifting %.1f %%",
          drift.coverage * 100, drift.drifting * 100, firm.drifting * 100);
    QVERIFY2(drift.coverage >= 0.88, qPrintable(QString::number(drift.coverage)));
    QVERIFY2(drift.drifting >= 0.5, qPrintable(QString::number(drift.drifting)));
    QVERIFY2(firm.drifting <= 0.25, qPrintable(QString::number(firm.drifting)));
}

// A range that leaps about from tap to tap cannot be read while tapping: from the ninth tap of a
// sequence on, the width may change by more than twice from one tap to the next only seldom (at
// count 4 a little more often: one new interval moves the spread of so few the most).
void TestTapCoverage::rangeIsSteadyFromTapToTap_data() {
    QTest::addColumn<double>("alpha");
    QTest::addColumn<double>("tempo");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("most"); // share of taps whose width changes by more than twice

    for (int count : Counts)
        for (double alpha : {0.1, 0.5, 1.0})
            for (double tempo : {60.0, 200.0})
                QTest::addRow("alpha %.1f, %.0f BPM, count %d", alpha, tempo, count)
                    << alpha << tempo << count << (count == 4 ? 0.10 : 0.02);
    QTest::newRow("drift, 120 BPM, count 48") << 0.0 << 120.0 << 48 << 0.02;
}

void TestTapCoverage::rangeIsSteadyFromTapToTap() {
    QFETCH(double, alpha);
    QFETCH(double, tempo);
    QFETCH(int, count);
    QFETCH(double, most);

    Tapper tapper;
    tapper.alpha = alpha;
    tapper.beatMs = 60000.0 / tempo;
    tapper.timekeeperMs = 0.035 * tapper.beatMs;
    Gaussian random(777u + count);
    TTapEngine engine([] { return std::string("."); });
    engine.SetTapParam(count);
    constexpr int Sequences = 100;
    const int taps = 2 * count + 9; // fills the window and slides it as far again
    int steps = 0;
    int jumps = 0;
    for (int sequence = 0; sequence < Sequences; ++sequence) {
        engine.Reset();
        const double start = 1000.0 + random.Uniform() * (MsPerDay - 2000.0);
        double asynchrony = 0.0;
        double motor = tapper.motorMs * random();
        double previousWidth = 0.0;
        for (int tap = 0; tap < taps; ++tap) {
            const double nextMotor = tapper.motorMs * random();
            asynchrony = (1.0 - tapper.alpha) * asynchrony + tapper.timekeeperMs * random() +
                         nextMotor - motor;
            motor = nextMotor;
            const double at = start + tap * tapper.beatMs + asynchrony;
            engine.TapAt(TimeOfDayFromMs(std::llround(at) % MsPerDay));
            const TapStatistics& statistics = engine.Statistics();
            const double width = statistics.HighestTempo() - statistics.LowestTempo();
            if (tap + 1 >= 9) {
                ++steps;
                if (!(std::max(width, previousWidth) <= 2.0 * std::min(width, previousWidth)))
                    ++jumps;
            }
            previousWidth = width;
        }
    }
    qInfo("width changed by more than twice at %.1f %% of %d taps", 100.0 * jumps / steps, steps);
    QVERIFY2(jumps <= most * steps, qPrintable(QString::number(double(jumps) / steps)));
}

// The clock stamps every tap in whole ms, so even a flawless steady beat leaves the beat open by
// that much: taps exactly on a beat of a fraction of a ms, from any phase, must be held by every
// range shown, and no range may have zero width.
void TestTapCoverage::clockRoundingAloneIsAllowedFor_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("beatMs");

    QTest::newRow("count 2, 500.3 ms") << 2 << 500.3;
    QTest::newRow("count 4, 400.25 ms") << 4 << 400.25;
    QTest::newRow("count 8, 333.333 ms") << 8 << 1000.0 / 3.0;
    QTest::newRow("count 16, 612.9 ms") << 16 << 612.9;
    QTest::newRow("count 48, 500.05 ms") << 48 << 500.05;
}

void TestTapCoverage::clockRoundingAloneIsAllowedFor() {
    QFETCH(int, count);
    QFETCH(double, beatMs);

    Gaussian random(99u + count);
    TTapEngine engine([] { return std::string("."); });
    engine.SetTapParam(count);
    const double trueTempo = 60000.0 / beatMs;
    int windows = 0;
    QStringList missed;
    for (int sequence = 0; sequence < 200; ++sequence) {
        engine.Reset();
        const double start = 1000.0 + random.Uniform() * (MsPerDay - 2000.0);
        for (int tap = 0; tap < 2 * count + 1; ++tap) {
            engine.TapAt(TimeOfDayFromMs(std::llround(start + tap * beatMs) % MsPerDay));
            const TapStatistics& statistics = engine.Statistics();
            if (!statistics.HasEstimate())
                continue;
            ++windows;
            if (!(statistics.LowestTempo() < trueTempo && trueTempo < statistics.HighestTempo()) &&
                missed.size() < 5)
                missed << QStringLiteral("tap %1: %2 to %3")
                              .arg(tap + 1)
                              .arg(statistics.LowestTempo(), 0, 'f', 4)
                              .arg(statistics.HighestTempo(), 0, 'f', 4);
        }
    }
    QVERIFY(windows > 0);
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QStringLiteral("; "))));
}

QTEST_GUILESS_MAIN(TestTapCoverage)
#include "tst_TapCoverage.moc"
