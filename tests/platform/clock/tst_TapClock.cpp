#include "FakeClocks.h"
#include "MsPerDay.h"
#include "TTapEngine.h"
#include "TapClock.h"

#include <QTest>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::int64_t NsPerMs = 1000000;
constexpr std::int64_t MsPerHour = 3600000;

} // namespace

class TestTapClock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nowIsTheWallTimeOfDay();
    void stampedTapsDifferByTheirStamps_data();
    void stampedTapsDifferByTheirStamps();
    void wallClockStepIsFollowed();
    void untrustedStampsReadTheClockNow_data();
    void untrustedStampsReadTheClockNow();
    void stampBeforeThe32BitWrapIsMapped();
    void timeOfDayWrapsAtMidnight();
    void intervalsFollowTheStampsWhileTheClocksPart_data();
    void intervalsFollowTheStampsWhileTheClocksPart();
    void pressesTimedWhenHandledMeasureNoInterval_data();
    void pressesTimedWhenHandledMeasureNoInterval();
    void systemClocksGiveATimeOfDay();
};

void TestTapClock::nowIsTheWallTimeOfDay() {
    FakeClocks clocks{5000.0, 12 * MsPerHour + 250.0};
    TapClock clock(clocks.Source());
    QCOMPARE(clock.NowMs(), 12 * MsPerHour + 250);
    clocks.Advance(1234.0);
    QCOMPARE(clock.NowMs(), 12 * MsPerHour + 1484);
}

void TestTapClock::stampedTapsDifferByTheirStamps_data() {
    QTest::addColumn<double>("monotonicFraction");
    QTest::addColumn<double>("wallFraction");
    QTest::addColumn<double>("wallDriftMs");

    QTest::newRow("whole milliseconds, no drift") << 0.0 << 0.0 << 0.0;
    QTest::newRow("fractions that carry, no drift") << 0.9 << 0.1 << 0.0;
    QTest::newRow("wall clock slewed by 30 ms between the taps") << 0.4 << 0.7 << 30.0;
    QTest::newRow("wall clock slewed back by 49 ms") << 0.2 << 0.6 << -49.0;
}

void TestTapClock::stampedTapsDifferByTheirStamps() {
    QFETCH(double, monotonicFraction);
    QFETCH(double, wallFraction);
    QFETCH(double, wallDriftMs);

    FakeClocks clocks{7'000'000.0 + monotonicFraction, 15 * MsPerHour + wallFraction};
    TapClock clock(clocks.Source());
    const std::uint64_t firstStamp = 7'000'000 - 40; // pressed 40 ms before the handler ran
    const std::int64_t first = clock.EventTimeMs(firstStamp);

    clocks.Advance(900.0);
    clocks.wallMsOfDay += wallDriftMs;
    const std::int64_t second = clock.EventTimeMs(firstStamp + 500);
    QCOMPARE(second - first, std::int64_t{500});
    // The mapped time is the press, not the moment the handler ran.
    QVERIFY(std::abs(first - (15 * MsPerHour - 40)) <= 1);
}

void TestTapClock::wallClockStepIsFollowed() {
    FakeClocks clocks{100'000.0, 2 * MsPerHour};
    TapClock clock(clocks.Source());
    QCOMPARE(clock.NowMs(), 2 * MsPerHour);
    clocks.Advance(1000.0);
    clocks.wallMsOfDay += MsPerHour; // daylight saving time begins
    QCOMPARE(clock.NowMs(), 3 * MsPerHour + 1000);
    QCOMPARE(clock.EventTimeMs(100'000 + 900), 3 * MsPerHour + 900);
}

void TestTapClock::untrustedStampsReadTheClockNow_data() {
    QTest::addColumn<qint64>("ageMs"); // how long ago the stamp lies; negative: in the future
    QTest::addColumn<bool>("trusted");

    QTest::newRow("just now") << qint64{0} << true;
    QTest::newRow("exactly the oldest accepted age") << qint64{10000} << true;
    QTest::newRow("one millisecond too old") << qint64{10001} << false;
    QTest::newRow("one millisecond in the future") << qint64{-1} << false;
    QTest::newRow("synthetic stamp far from the monotonic clock") << qint64{3'000'000} << false;
}

void TestTapClock::untrustedStampsReadTheClockNow() {
    QFETCH(qint64, ageMs);
    QFETCH(bool, trusted);

    FakeClocks clocks{50'000'000.0, 10 * MsPerHour};
    TapClock clock(clocks.Source());
    const auto stamp = static_cast<std::uint64_t>(50'000'000 - ageMs);
    const std::int64_t expected = trusted ? 10 * MsPerHour - ageMs : 10 * MsPerHour;
    QCOMPARE(clock.EventTimeMs(stamp), expected);
}

void TestTapClock::stampBeforeThe32BitWrapIsMapped() {
    // The monotonic clock has passed 2^32 ms; the server's 32-bit stamp wrapped just before.
    const double wrapMs = 4294967296.0;
    FakeClocks clocks{wrapMs + 100.0, 8 * MsPerHour};
    TapClock clock(clocks.Source());
    const std::uint64_t stamp = 4294967296ULL - 200; // 300 ms before now, before the wrap
    QCOMPARE(clock.EventTimeMs(stamp), 8 * MsPerHour - 300);
    QCOMPARE(clock.EventTimeMs(0), 8 * MsPerHour);
}

void TestTapClock::timeOfDayWrapsAtMidnight() {
    FakeClocks clocks{20'000.0, MsPerDay - 100.0};
    TapClock clock(clocks.Source());
    QCOMPARE(clock.NowMs(), MsPerDay - 100);
    clocks.Advance(300.0);
    clocks.wallMsOfDay -= MsPerDay; // the wall clock starts the new day at 0
    QCOMPARE(clock.NowMs(), std::int64_t{200});
    QCOMPARE(clock.EventTimeMs(20'000 + 150), std::int64_t{50});
}

// A long evening of tapping: taps 500 ms apart, each handled 3 ms after its press, while the
// time of day parts from the monotonic clock at ppm millionths (a free-running counter beside a
// steered system time) and may be stepped by stepMs just before tap stepAt. The sequence is
// started afresh (reset) before tap resetAt. Every interval must be the stamps' 500 ms exactly,
// except the one a real step falls into inside a sequence, which takes the step; the tap that
// starts a new sequence takes the wall clock's time of day afresh.
void TestTapClock::intervalsFollowTheStampsWhileTheClocksPart_data() {
    QTest::addColumn<double>("ppm");
    QTest::addColumn<double>("startWallMs");
    QTest::addColumn<int>("stepAt"); // -1: no step
    QTest::addColumn<double>("stepMs");
    QTest::addColumn<int>("resetAt");    // -1: one sequence
    QTest::addColumn<bool>("stepShows"); // whether the interval at stepAt takes the step
    QTest::addColumn<double>("startMonotonicMs");

    constexpr int None = -1;
    constexpr double Fraction = 9'000'000.3; // ms and fractions of the clocks do not line up
    constexpr double Whole = 9'000'000.0;    // every reading whole ns: the step's size exact
    QTest::newRow("wall clock gains 100 ppm over 30 minutes")
        << 100.0 << 20.0 * MsPerHour << None << 0.0 << None << false << Fraction;
    QTest::newRow("wall clock loses 100 ppm over 30 minutes")
        << -100.0 << 20.0 * MsPerHour << None << 0.0 << None << false << Fraction;
    QTest::newRow("gaining 100 ppm across midnight")
        << 100.0 << double(MsPerDay) - 15 * 60000.0 << None << 0.0 << None << false << Fraction;
    QTest::newRow("step of 3 s inside a sequence")
        << 0.0 << 20.0 * MsPerHour << 1800 << 3000.0 << None << true << Fraction;
    QTest::newRow("step back by 4 s inside a sequence, drifting")
        << 100.0 << 20.0 * MsPerHour << 2500 << -4000.0 << None << true << Fraction;
    QTest::newRow("step of 3 s between two sequences")
        << 100.0 << 20.0 * MsPerHour << 1800 << 3000.0 << 1800 << false << Fraction;
    QTest::newRow("drift of 0.9 s inside a sequence is no step")
        << 0.0 << 20.0 * MsPerHour << 1800 << 900.0 << None << false << Fraction;
    QTest::newRow("step of exactly 1 s inside a sequence is a step")
        << 0.0 << 20.0 * MsPerHour << 1800 << 1000.0 << None << true << Whole;
    QTest::newRow("step of 990 ms inside a sequence is none")
        << 0.0 << 20.0 * MsPerHour << 1800 << 990.0 << None << false << Whole;
    QTest::newRow("drift of 0.9 s, then a new sequence takes the wall clock afresh")
        << 500.0 << 20.0 * MsPerHour << None << 0.0 << 3000 << false << Fraction;
}

void TestTapClock::intervalsFollowTheStampsWhileTheClocksPart() {
    QFETCH(double, ppm);
    QFETCH(double, startWallMs);
    QFETCH(int, stepAt);
    QFETCH(double, stepMs);
    QFETCH(int, resetAt);
    QFETCH(bool, stepShows);
    QFETCH(double, startMonotonicMs);

    constexpr int Taps = 3601; // 30 minutes at 500 ms
    constexpr double IntervalMs = 500.0;
    constexpr double HandledAfterMs = 3.0;
    FakeClocks clocks{startMonotonicMs, startWallMs};
    TapClock clock(clocks.Source());
    std::int64_t previous = 0;
    double wallStepped = 0.0;
    int misses = 0;
    for (int tap = 0; tap < Taps; ++tap) {
        const double pressMs = startMonotonicMs + tap * IntervalMs;
        if (tap == stepAt)
            wallStepped += stepMs;
        clocks.monotonicMs = pressMs + HandledAfterMs;
        const double wall =
            startWallMs + (clocks.monotonicMs - startMonotonicMs) * (1 + ppm * 1e-6);
        clocks.wallMsOfDay = std::fmod(wall + wallStepped, double(MsPerDay));
        if (tap == resetAt)
            clock.StartSequence();
        const std::int64_t now = clock.EventTimeMs(static_cast<std::uint64_t>(pressMs));
        if (tap > 0 && tap != resetAt) {
            const std::int64_t interval = ((now - previous) % MsPerDay + MsPerDay) % MsPerDay;
            const bool atStep = tap == stepAt && stepShows;
            const std::int64_t expected =
                (std::llround(IntervalMs + (atStep ? stepMs : 0.0)) + MsPerDay) % MsPerDay;
            // A step takes the drift since the sequence's start along with it; every other
            // interval is the stamps' own, exactly.
            const double tolerance = atStep ? 1.0 + std::fabs(ppm) * 1e-6 * tap * IntervalMs : 0.0;
            if (std::abs(interval - expected) > tolerance && misses++ < 5)
                qWarning("tap %d: interval %lld ms, expected %lld", tap,
                         static_cast<long long>(interval), static_cast<long long>(expected));
        }
        if (tap == resetAt) {
            // The press's time of day, as the wall clock gave it then.
            const double wallAtPress =
                std::fmod(clocks.wallMsOfDay - HandledAfterMs * (1 + ppm * 1e-6), double(MsPerDay));
            QVERIFY2(std::abs(double(now) - wallAtPress) <= 1.0,
                     qPrintable(QStringLiteral("the new sequence starts at %1 ms, the wall clock "
                                               "said %2 ms")
                                    .arg(now)
                                    .arg(wallAtPress, 0, 'f', 1)));
        }
        previous = now;
    }
    QCOMPARE(misses, 0);
    // The time of day still follows the wall clock, to within the drift of a sequence.
    const double wallNow = clocks.wallMsOfDay;
    const double apart = std::fabs(
        std::fmod(double(previous) - wallNow + 1.5 * MsPerDay, double(MsPerDay)) - 0.5 * MsPerDay);
    QVERIFY2(apart <= 1000.0, qPrintable(QStringLiteral("%1 ms from the wall clock").arg(apart)));
}

// Taps every 500 ms, each stamped and handled 2 ms after its press, except where the program was
// frozen from frozenFromMs for frozenMs (the presses then are handled together as it wakes) and
// the press unstampedAt, which comes without a stamp (a synthetic press, one that Windows's own
// modal loop took). The window's two steps for a tap, as TForm1::Tap takes them, with an engine
// of count 4: whatever came late, the engine never measures an interval the presses did not
// make, so it never shows any tempo but theirs, 120.
void TestTapClock::pressesTimedWhenHandledMeasureNoInterval_data() {
    QTest::addColumn<int>("unstampedAt"); // -1: every press stamped
    QTest::addColumn<double>("frozenFromMs");
    QTest::addColumn<double>("frozenMs");
    QTest::addColumn<int>("intervals"); // how many the engine measures of the 39

    constexpr int None = -1;
    QTest::newRow("every press stamped, quiet") << None << 0.0 << 0.0 << 39;
    QTest::newRow("frozen 3 s, every press stamped") << None << 5000.0 << 3000.0 << 39;
    QTest::newRow("a press without a stamp, quiet") << 12 << 0.0 << 0.0 << 37;
    QTest::newRow("a press without a stamp, handled 300 ms late") << 12 << 5900.0 << 300.0 << 37;
    // The first two presses of the freeze are older than 10 s when handled, the rest are not:
    // three taps start anew.
    QTest::newRow("frozen 10.5 s while the user taps") << None << 2000.0 << 10500.0 << 36;
}

void TestTapClock::pressesTimedWhenHandledMeasureNoInterval() {
    QFETCH(int, unstampedAt);
    QFETCH(double, frozenFromMs);
    QFETCH(double, frozenMs);
    QFETCH(int, intervals);

    constexpr double StartMs = 40'000'000.0;
    FakeClocks clocks{StartMs, 9 * MsPerHour};
    TapClock clock(clocks.Source());
    TTapEngine engine;
    engine.SetTapParam(4);
    engine.SetTempo(99.0);
    int measured = 0;
    for (int tap = 0; tap < 40; ++tap) {
        const double pressMs = tap * 500.0;
        const bool frozen = pressMs >= frozenFromMs && pressMs < frozenFromMs + frozenMs;
        clocks.Advance(std::max(frozen ? frozenFromMs + frozenMs : pressMs, pressMs) + 2.0 -
                       (clocks.monotonicMs - StartMs));
        const std::uint64_t stamp = tap == unstampedAt ? 0 : std::uint64_t(StartMs + pressMs);
        const TapClock::TapTime time = clock.TapAt(stamp);
        if (time.startsSequence)
            engine.Reset();
        const int countdown = engine.Countdown();
        engine.TapAt(TimeOfDayFromMs(time.timeOfDayMs));
        measured += engine.Countdown() < countdown || (countdown == 0 && engine.Tempo() != 99.0);
        QVERIFY2(engine.Tempo() == 99.0 || engine.TempoText() == "120.00",
                 qPrintable(QStringLiteral("tap %1 shows %2")
                                .arg(tap)
                                .arg(QString::fromStdString(engine.TempoText()))));
    }
    QCOMPARE(engine.TempoText(), std::string("120.00"));
    QCOMPARE(measured, intervals);
}

void TestTapClock::systemClocksGiveATimeOfDay() {
    TapClock clock;
    const std::int64_t first = clock.NowMs();
    QVERIFY(first >= 0 && first < MsPerDay);
    const ClockReading reading = ReadSystemClocks();
    QVERIFY(reading.monotonicNs > 0);
    QVERIFY(reading.wallNsOfDay >= 0 && reading.wallNsOfDay < MsPerDay * NsPerMs);
}

QTEST_GUILESS_MAIN(TestTapClock)
#include "tst_TapClock.moc"
