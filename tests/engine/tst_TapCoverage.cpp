// Does the stated 95 % range hold the true beat 95 % of the time? Synthetic tapping: beat times
// plus Gaussian timing errors, read by a whole-millisecond clock, fed through the real engine.
#include "MsPerDay.h"
#include "TTapEngine.h"
#include "TapStatistics.h"

#include <QTest>

#include <cmath>
#include <cstdint>
#include <random>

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

} // namespace

class TestTapCoverage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rangeHoldsTheTrueBeat_data();
    void rangeHoldsTheTrueBeat();
    void shownMeanReadsHighWithJitter();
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
    QVERIFY2(outcome.coverage >= 0.93 && outcome.coverage <= 0.97,
             qPrintable(QString::number(outcome.coverage)));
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

QTEST_GUILESS_MAIN(TestTapCoverage)
#include "tst_TapCoverage.moc"
