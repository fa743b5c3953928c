// The readout's figures against tap sequences worked out by hand: which taps the fit takes, the
// 95 % range of the beat and the scatter of the taps.
#include "TTapEngine.h"
#include "TapStatistics.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

constexpr double Tolerance = 0.005;
const double Open = std::numeric_limits<double>::infinity();

// Runs a script on an engine started at 120 bpm: "count=N" sets the count, "reset" resets,
// "tempo=T" sets a tempo, and a number taps at that many ms after midnight.
void Run(TTapEngine& engine, const QString& script) {
    for (const QString& word : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word.startsWith(QLatin1String("count=")))
            engine.SetTapParam(word.mid(6).toInt());
        else if (word.startsWith(QLatin1String("tempo=")))
            engine.SetTempo(word.mid(6).toDouble());
        else if (word == QLatin1String("reset"))
            engine.Reset();
        else
            engine.TapAt(TimeOfDayFromMs(word.toLongLong()));
    }
}

// The tap times of a script that sets a count and then taps exactly count + 1 times.
QList<double> Taps(const QString& script) {
    QList<double> taps;
    for (const QString& word : script.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!word.contains(QLatin1Char('=')))
            taps << word.toDouble();
    return taps;
}

// The plain least-squares half width of the slope, as if the taps' errors were independent.
double LeastSquaresHalfWidth(const QList<double>& taps) {
    const int n = taps.size();
    const double meanIndex = (n - 1) / 2.0;
    double meanMs = 0.0;
    for (double t : taps)
        meanMs += t / n;
    double sxx = 0.0, sxy = 0.0;
    for (int i = 0; i < n; ++i) {
        sxx += (i - meanIndex) * (i - meanIndex);
        sxy += (i - meanIndex) * (taps[i] - meanMs);
    }
    double squares = 0.0;
    for (int i = 0; i < n; ++i) {
        const double residual = taps[i] - meanMs - sxy / sxx * (i - meanIndex);
        squares += residual * residual;
    }
    return StudentT975(n - 2) * std::sqrt(squares / (n - 2) / sxx);
}

// The half width of the interval mean: t times the intervals' SD over the root of their number.
double IntervalMeanHalfWidth(const QList<double>& taps) {
    const int m = taps.size() - 1;
    const double mean = (taps.last() - taps.first()) / m;
    double squares = 0.0;
    for (int k = 0; k < m; ++k)
        squares += (taps[k + 1] - taps[k] - mean) * (taps[k + 1] - taps[k] - mean);
    return StudentT975(m - 1) * std::sqrt(squares / (m - 1) / m);
}

// The half width of the stated range around the fitted beat, in ms.
double StatedHalfWidth(const TapStatistics& statistics) {
    return 60000.0 / statistics.LowestTempo() - statistics.BeatMs();
}

bool Near(double actual, double expected) {
    if (std::isinf(expected))
        return std::isinf(actual);
    return std::fabs(actual - expected) <= Tolerance;
}

} // namespace

class TestTapStatistics : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void studentT_data();
    void studentT();
    void noEstimateBelowThreeTaps_data();
    void noEstimateBelowThreeTaps();
    void sequences_data();
    void sequences();
    void workedExampleFitsItsLastFiveTaps();
    void carriedErrorsWidenTheRange_data();
    void carriedErrorsWidenTheRange();
    void longWindowIsNarrowerThanTheIntervalMean();
    void wildIntervalsInALongWindowKeepARange();
};

void TestTapStatistics::studentT_data() {
    QTest::addColumn<int>("dof");
    QTest::addColumn<double>("t");

    // From a printed table of Student's t, 97.5th percentile.
    QTest::newRow("1 dof") << 1 << 12.706;
    QTest::newRow("2 dof") << 2 << 4.303;
    QTest::newRow("5 dof") << 5 << 2.571;
    QTest::newRow("10 dof") << 10 << 2.228;
    QTest::newRow("20 dof") << 20 << 2.086;
    QTest::newRow("30 dof") << 30 << 2.042;
    QTest::newRow("40 dof") << 40 << 2.021;
    QTest::newRow("47 dof, the most a fit has") << 47 << 2.012;
}

void TestTapStatistics::studentT() {
    QFETCH(int, dof);
    QFETCH(double, t);

    QVERIFY2(std::fabs(StudentT975(dof) - t) < 0.0006,
             qPrintable(QString::number(StudentT975(dof))));
}

void TestTapStatistics::noEstimateBelowThreeTaps_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("intervals");
    QTest::addColumn<bool>("ended");

    QTest::newRow("fresh engine") << "count=6" << 0 << false;
    QTest::newRow("first tap only notes its time") << "count=6 0" << 0 << false;
    QTest::newRow("one interval") << "count=6 0 500" << 1 << false;
    QTest::newRow("a repeated tap time adds nothing") << "count=6 0 500 500" << 1 << false;
    QTest::newRow("reset after one interval keeps it") << "count=6 0 500 reset" << 1 << true;
    QTest::newRow("new count clears the taps")
        << "count=4 0 500 1000 1510 2000 count=6" << 0 << false;
    QTest::newRow("a tempo from outside clears the taps")
        << "count=4 0 500 1000 1510 2000 tempo=120" << 0 << false;
    QTest::newRow("reset, then one interval of the new sequence")
        << "count=4 0 500 1000 1510 2000 reset 9000 9600" << 1 << false;
    QTest::newRow("a tempo from outside, then one interval")
        << "count=4 0 500 1000 1510 2000 tempo=120 2500" << 1 << false;
}

void TestTapStatistics::noEstimateBelowThreeTaps() {
    QFETCH(QString, script);
    QFETCH(int, intervals);
    QFETCH(bool, ended);

    TTapEngine engine([] { return std::string("."); });
    engine.SetTempo(120.0);
    Run(engine, script);
    QCOMPARE(engine.Statistics().Intervals(), intervals);
    QVERIFY(!engine.Statistics().HasEstimate());
    QCOMPARE(engine.Statistics().SequenceEnded(), ended);
}

void TestTapStatistics::sequences_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("intervals");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<double>("lowest");
    QTest::addColumn<double>("highest");
    QTest::addColumn<double>("scatter");

    // Worked out apart from this program: the range by tools/rangecheck/short_range.py (counts up
    // to 8, where the range is the interval mean's), the scatter by least squares by hand.
    const QString lateAtFour = QStringLiteral("count=4 0 500 1000 1510 2000");
    QTest::newRow("steady 500 ms at count 6: the clock's 1 ms, the second interval's fast start")
        << "count=6 0 500 1000 1500 2000 2500 3000 3500" << 6 << false << 119.460013 << 120.040013
        << 0.0;
    QTest::newRow("steady 450 ms, window not yet full")
        << "count=10 0 450 900 1350 1800" << 4 << false << 130.759300 << 133.407449 << 0.0;
    QTest::newRow("one tap 10 ms late at count 4")
        << lateAtFour << 4 << false << 114.710824 << 123.201333 << 4.830458915;
    QTest::newRow("longer than the window: the last five taps at count 4, the spread of seven")
        << "count=4 0 480 1000 1490 2010 2500 2990 3520 4000" << 4 << false << 114.677624
        << 127.174099 << 13.16561177;
    QTest::newRow("the first interval has left the window, the second not yet")
        << "count=4 0 500 1000 1510 2000 2500" << 4 << false << 116.210824 << 123.201333
        << 5.163977795;
    QTest::newRow("two intervals, the fewest for an estimate")
        << "count=4 0 500 990" << 2 << false << 102.879196 << 139.059824 << 4.082482905;
    QTest::newRow("few uneven taps leave the fast end open")
        << "count=2 0 100 1100" << 2 << false << 5.481840 << Open << 367.4234614;
    QTest::newRow("a repeated tap time is ignored")
        << "count=4 0 500 500 1000 1510 2000" << 4 << false << 114.710824 << 123.201333
        << 4.830458915;
    QTest::newRow("taps across midnight") << "count=4 86399000 86399500 0 510 1000" << 4 << false
                                          << 114.710824 << 123.201333 << 4.830458915;
    QTest::newRow("a gap over a minute counts its seconds only")
        << "count=4 0 500 1000 61510 62000" << 4 << false << 114.710824 << 123.201333
        << 4.830458915;
    QTest::newRow("reset keeps the figures of the tempo still shown")
        << lateAtFour + " reset" << 4 << true << 114.710824 << 123.201333 << 4.830458915;
    QTest::newRow("reset, the first tap after it still keeps them")
        << lateAtFour + " reset 9000" << 4 << true << 114.710824 << 123.201333 << 4.830458915;
    QTest::newRow("reset in the middle: only the new taps count")
        << lateAtFour + " reset 9000 9600 10190" << 2 << false << 87.330368 << 112.894642
        << 4.082482905;
    QTest::newRow("change of count: the new sequence at count 3")
        << lateAtFour + " count=3 3000 3400 3790 4200" << 3 << false << 137.479182 << 159.932350
        << 5.916079783;
}

void TestTapStatistics::sequences() {
    QFETCH(QString, script);
    QFETCH(int, intervals);
    QFETCH(bool, ended);
    QFETCH(double, lowest);
    QFETCH(double, highest);
    QFETCH(double, scatter);

    TTapEngine engine([] { return std::string("."); });
    engine.SetTempo(120.0);
    Run(engine, script);
    const TapStatistics& statistics = engine.Statistics();
    QCOMPARE(statistics.Intervals(), intervals);
    QCOMPARE(statistics.SequenceEnded(), ended);
    QVERIFY(statistics.HasEstimate());
    QVERIFY2(Near(statistics.LowestTempo(), lowest),
             qPrintable(QString::number(statistics.LowestTempo(), 'f', 6)));
    QVERIFY2(Near(statistics.HighestTempo(), highest),
             qPrintable(QString::number(statistics.HighestTempo(), 'f', 6)));
    QVERIFY2(Near(statistics.ScatterMs(), scatter),
             qPrintable(QString::number(statistics.ScatterMs(), 'f', 6)));
}

// The worked example: the tempo shown as before, the fit through the last count + 1 taps.
void TestTapStatistics::workedExampleFitsItsLastFiveTaps() {
    TTapEngine engine([] { return std::string("."); });
    engine.SetTempo(120.0);
    Run(engine, QStringLiteral("count=4 0 500 1000 1400 1800 2200 2600"));
    QCOMPARE(QString::fromStdString(engine.TempoText()), QStringLiteral("150.00"));
    QCOMPARE(QString::fromStdString(engine.MsText()), QStringLiteral("400 ms"));
    QCOMPARE(engine.Countdown(), 0);
    // The last five taps, 1000 to 2600, are 400 ms apart.
    QCOMPARE(engine.Statistics().BeatMs(), 400.0);
    QCOMPARE(engine.Statistics().ScatterMs(), 0.0);
}

// Taps whose errors go together, or drift, get a wider range than least squares gives, whatever
// the offsets' shape: offsets that alternate from tap to tap are no sign of independent errors in
// real people. Drift makes the range at least the interval mean's. In a long window the range is
// narrower than the interval mean's for a tapper who keeps to the beat.
void TestTapStatistics::carriedErrorsWidenTheRange_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("drifting");

    QTest::newRow("drifting: the intervals lengthen and shorten at count 8")
        << "count=8 0 500 1006 1517 2036 2560 3090 3617 4138" << true;
    QTest::newRow("wandering about the beat, each tap alternately early and late, count 16")
        << "count=16 0 507 1005 1514 2010 2517 3010 3514 4005 4507 4997 5499 5989 6492 6984 7489 "
           "7984"
        << false;
    QTest::newRow("one late tap at count 4") << "count=4 0 500 1000 1510 2000" << false;
    QTest::newRow("late and early in turn at count 4") << "count=4 0 510 990 1510 2000" << false;
    QTest::newRow("early and late in turn at count 8")
        << "count=8 0 510 990 1510 1990 2510 2990 3510 3990" << false;
    QTest::newRow("two intervals") << "count=4 0 500 990" << false;
}

void TestTapStatistics::carriedErrorsWidenTheRange() {
    QFETCH(QString, script);
    QFETCH(bool, drifting);

    TTapEngine engine([] { return std::string("."); });
    engine.SetTempo(120.0);
    Run(engine, script);
    const TapStatistics& statistics = engine.Statistics();
    const QList<double> taps = Taps(script);
    QCOMPARE(statistics.Intervals(), taps.size() - 1);
    QCOMPARE(statistics.Drifting(), drifting);
    const double stated = StatedHalfWidth(statistics);
    const double leastSquares = LeastSquaresHalfWidth(taps);
    QVERIFY2(stated > 1.2 * leastSquares,
             qPrintable(QStringLiteral("%1 against %2").arg(stated).arg(leastSquares)));
    if (drifting)
        QVERIFY(stated >= IntervalMeanHalfWidth(taps) - 1e-9);
}

// A long window hands over to the line through the taps: one late tap among 17 steady ones moves
// the interval mean's spread a lot and the line little.
void TestTapStatistics::longWindowIsNarrowerThanTheIntervalMean() {
    QString taps = QStringLiteral("count=48");
    for (int tap = 0; tap <= 60; ++tap)
        taps += QStringLiteral(" %1").arg(tap * 500 + (tap == 40 ? 10 : 0));
    TTapEngine engine([] { return std::string("."); });
    engine.SetTempo(120.0);
    Run(engine, taps);
    const TapStatistics& statistics = engine.Statistics();
    QCOMPARE(statistics.Intervals(), 48);
    const QList<double> window = Taps(taps).mid(12);
    const double stated = StatedHalfWidth(statistics);
    QVERIFY2(
        stated < 0.5 * IntervalMeanHalfWidth(window),
        qPrintable(QStringLiteral("%1 against %2").arg(stated).arg(IntervalMeanHalfWidth(window))));
    QVERIFY(statistics.LowestTempo() < 120.0 && 120.0 < statistics.HighestTempo());
}

// Thirty-nine intervals of 1 ms and then one of almost a minute: the interval mean's range
// reaches down to a beat of zero just when the line's has the window to itself (40 intervals).
// Its open fast end takes no part then: nothing times infinity is no tempo.
void TestTapStatistics::wildIntervalsInALongWindowKeepARange() {
    TTapEngine engine([] { return std::string("."); });
    engine.SetTapParam(48);
    std::int64_t at = 0;
    engine.TapAt(TimeOfDayFromMs(at));
    for (int interval = 0; interval < 40; ++interval) {
        at += interval < 39 ? 1 : 59999;
        engine.TapAt(TimeOfDayFromMs(at % 86400000));
    }
    const TapStatistics& statistics = engine.Statistics();
    QCOMPARE(statistics.Intervals(), 40);
    QVERIFY2(statistics.LowestTempo() > 0.0, qPrintable(QString::number(statistics.LowestTempo())));
    QVERIFY2(statistics.HighestTempo() >= statistics.LowestTempo(),
             qPrintable(QString::number(statistics.HighestTempo())));
}

QTEST_GUILESS_MAIN(TestTapStatistics)
#include "tst_TapStatistics.moc"
