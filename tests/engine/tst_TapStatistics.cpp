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
    void carryOverFromFiveTaps_data();
    void carryOverFromFiveTaps();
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

    // Worked out apart from this program (least squares by hand, t from a table; from five taps on
    // the range by tools/rangecheck/stated_range.py, which forms the variogram's expectation
    // from the full matrices and sums the offsets' lag-1 correlation afresh).
    const QString lateAtFour = QStringLiteral("count=4 0 500 1000 1510 2000");
    QTest::newRow("steady 500 ms at count 6: a range of zero width")
        << "count=6 0 500 1000 1500 2000 2500 3000 3500" << 6 << false << 120.0 << 120.0 << 0.0;
    QTest::newRow("steady 450 ms, window not yet full")
        << "count=10 0 450 900 1350 1800" << 4 << false << 133.3333333 << 133.3333333 << 0.0;
    QTest::newRow("one tap 10 ms late at count 4")
        << lateAtFour << 4 << false << 115.285942 << 124.596377 << 4.830458915;
    QTest::newRow("one tap 10 ms late at count 16")
        << "count=16 0 500 1000 1500 2000 2500 3000 3500 4010 4500 5000 5500 6000 6500 7000 "
           "7500 8000"
        << 16 << false << 119.659725 << 120.342216 << 2.504897164;
    // 200 BPM, keeping nine tenths of each error, motor noise larger than the timekeeper's: the
    // offsets do not alternate, so the range is three times least squares', wider than the
    // variogram's (199.569 rather than 199.751 at the slow end, and 200.079 from the inflation
    // alone, which missed the beat).
    QTest::newRow("a tapper who corrects little, at count 16")
        << "count=16 0 314 601 884 1207 1496 1793 2090 2384 2696 2990 3287 3568 3890 4153 4434 "
           "4747"
        << 16 << false << 199.568592 << 205.222084 << 13.081438;
    QTest::newRow("longer than the window: the last five taps at count 4")
        << "count=4 0 480 1000 1490 2010 2500 2990 3520 4000" << 4 << false << 108.499425
        << 134.227684 << 13.16561177;
    QTest::newRow("two intervals, the fewest for an estimate")
        << "count=4 0 500 990" << 2 << false << 112.849908 << 130.9128003 << 4.082482905;
    QTest::newRow("few uneven taps leave the fast end open")
        << "count=2 0 100 1100" << 2 << false << 15.57968573 << Open << 367.4234614;
    QTest::newRow("a repeated tap time is ignored")
        << "count=4 0 500 500 1000 1510 2000" << 4 << false << 115.285942 << 124.596377
        << 4.830458915;
    QTest::newRow("taps across midnight") << "count=4 86399000 86399500 0 510 1000" << 4 << false
                                          << 115.285942 << 124.596377 << 4.830458915;
    QTest::newRow("a gap over a minute counts its seconds only")
        << "count=4 0 500 1000 61510 62000" << 4 << false << 115.285942 << 124.596377
        << 4.830458915;
    QTest::newRow("reset keeps the figures of the tempo still shown")
        << lateAtFour + " reset" << 4 << true << 115.285942 << 124.596377 << 4.830458915;
    QTest::newRow("reset, the first tap after it still keeps them")
        << lateAtFour + " reset 9000" << 4 << true << 115.285942 << 124.596377 << 4.830458915;
    QTest::newRow("reset in the middle: only the new taps count")
        << lateAtFour + " reset 9000 9600 10190" << 2 << false << 94.98485452 << 107.4651862
        << 4.082482905;
    QTest::newRow("change of count: the new sequence at count 3")
        << lateAtFour + " count=3 3000 3400 3790 4200" << 3 << false << 146.2046198 << 154.7922716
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

// Taps whose errors go together, or drift, get a wider range than least squares gives. In a short
// window the offsets' shape decides: offsets that alternate from tap to tap, which a slow wander
// seldom leaves, get a narrower one. Two intervals keep the least-squares range.
void TestTapStatistics::carriedErrorsWidenTheRange_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("drifting");
    QTest::addColumn<int>("width"); // against least squares': wider 1, the same 0, narrower -1

    QTest::newRow("drifting: the intervals lengthen and shorten at count 8")
        << "count=8 0 500 1006 1517 2036 2560 3090 3617 4138" << true << 1;
    QTest::newRow("wandering about the beat, each tap alternately early and late, count 16")
        << "count=16 0 507 1005 1514 2010 2517 3010 3514 4005 4507 4997 5499 5989 6492 6984 7489 "
           "7984"
        << false << 1;
    QTest::newRow("one late tap at count 4: the offsets do not alternate")
        << "count=4 0 500 1000 1510 2000" << false << 1;
    QTest::newRow("late and early in turn at count 4: the offsets alternate")
        << "count=4 0 510 990 1510 2000" << false << -1;
    QTest::newRow("early and late in turn at count 8")
        << "count=8 0 510 990 1510 1990 2510 2990 3510 3990" << false << -1;
    QTest::newRow("two intervals") << "count=4 0 500 990" << false << 0;
}

void TestTapStatistics::carriedErrorsWidenTheRange() {
    QFETCH(QString, script);
    QFETCH(bool, drifting);
    QFETCH(int, width);

    TTapEngine engine([] { return std::string("."); });
    engine.SetTempo(120.0);
    Run(engine, script);
    const TapStatistics& statistics = engine.Statistics();
    const QList<double> taps = Taps(script);
    QCOMPARE(statistics.Intervals(), taps.size() - 1);
    QCOMPARE(statistics.Drifting(), drifting);
    const double stated = StatedHalfWidth(statistics);
    const double leastSquares = LeastSquaresHalfWidth(taps);
    const QString figures = QStringLiteral("%1 against %2").arg(stated).arg(leastSquares);
    if (width > 0)
        QVERIFY2(stated > 1.2 * leastSquares, qPrintable(figures));
    else if (width < 0)
        QVERIFY2(stated < 0.8 * leastSquares, qPrintable(figures));
    else
        QVERIFY2(std::fabs(stated - leastSquares) < 1e-6, qPrintable(figures));
    if (drifting)
        QVERIFY(stated >= IntervalMeanHalfWidth(taps) - 1e-9);
}

// The readout claims 95 % only where the range allows for carried errors: from five taps in the
// window on, however many were tapped.
void TestTapStatistics::carryOverFromFiveTaps_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("allows");

    QTest::newRow("four taps at count 8") << "count=8 0 500 1000 1510" << false;
    QTest::newRow("five taps at count 8") << "count=8 0 500 1000 1510 2000" << true;
    QTest::newRow("count 3 slid on: four taps in the window")
        << "count=3 0 480 1000 1490 2010 2500 2990" << false;
    QTest::newRow("count 4 filled: five taps") << "count=4 0 500 1000 1510 2000" << true;
}

void TestTapStatistics::carryOverFromFiveTaps() {
    QFETCH(QString, script);
    QFETCH(bool, allows);

    TTapEngine engine([] { return std::string("."); });
    engine.SetTempo(120.0);
    Run(engine, script);
    QVERIFY(engine.Statistics().HasEstimate());
    QCOMPARE(engine.Statistics().AllowsForCarryOver(), allows);
}

QTEST_GUILESS_MAIN(TestTapStatistics)
#include "tst_TapStatistics.moc"
