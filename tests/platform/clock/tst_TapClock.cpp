#include "FakeClocks.h"
#include "MsPerDay.h"
#include "TapClock.h"

#include <QTest>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::int64_t NsPerMs = 1000000;
constexpr std::int64_t MsPerHour = 3600000;
// The rules for X11's and Wayland's stamps are tested on every platform, as are Windows's.
constexpr bool MonotonicStamps = true;
constexpr bool OwnStamps = false;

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
    void unstampedTapIsWhenHandledLessTheQueueWait();
    void systemClocksGiveATimeOfDay();
};

void TestTapClock::nowIsTheWallTimeOfDay() {
    FakeClocks clocks{5000.0, 12 * MsPerHour + 250.0};
    TapClock clock(clocks.Source(), MonotonicStamps);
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
    TapClock clock(clocks.Source(), MonotonicStamps);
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
    TapClock clock(clocks.Source(), MonotonicStamps);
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
    TapClock clock(clocks.Source(), MonotonicStamps);
    const auto stamp = static_cast<std::uint64_t>(50'000'000 - ageMs);
    const std::int64_t expected = trusted ? 10 * MsPerHour - ageMs : 10 * MsPerHour;
    QCOMPARE(clock.EventTimeMs(stamp), expected);
}

void TestTapClock::stampBeforeThe32BitWrapIsMapped() {
    // The monotonic clock has passed 2^32 ms; the server's 32-bit stamp wrapped just before.
    const double wrapMs = 4294967296.0;
    FakeClocks clocks{wrapMs + 100.0, 8 * MsPerHour};
    TapClock clock(clocks.Source(), MonotonicStamps);
    const std::uint64_t stamp = 4294967296ULL - 200; // 300 ms before now, before the wrap
    QCOMPARE(clock.EventTimeMs(stamp), 8 * MsPerHour - 300);
    QCOMPARE(clock.EventTimeMs(0), 8 * MsPerHour);
}

void TestTapClock::timeOfDayWrapsAtMidnight() {
    FakeClocks clocks{20'000.0, MsPerDay - 100.0};
    TapClock clock(clocks.Source(), MonotonicStamps);
    QCOMPARE(clock.NowMs(), MsPerDay - 100);
    clocks.Advance(300.0);
    clocks.wallMsOfDay -= MsPerDay; // the wall clock starts the new day at 0
    QCOMPARE(clock.NowMs(), std::int64_t{200});
    QCOMPARE(clock.EventTimeMs(20'000 + 150), std::int64_t{50});
}

// Qt on Windows stamps input with a timer of its own: the stamp is never used, and a wait that
// the system reports moves the tap back by that much.
void TestTapClock::unstampedTapIsWhenHandledLessTheQueueWait() {
    FakeClocks clocks{7'000'000.0, 10 * MsPerHour};
    TapClock clock(clocks.Source(), OwnStamps);
    QCOMPARE(clock.EventTimeMs(7'000'000 - 40), 10 * MsPerHour);
    clocks.Advance(500.0);
    clocks.inputWaitMs = 31.0;
    QCOMPARE(clock.EventTimeMs(0), 10 * MsPerHour + 469);
    clocks.Advance(500.0);
    clocks.inputWaitMs = 0.0;
    QCOMPARE(clock.EventTimeMs(7'000'000 + 990), 10 * MsPerHour + 1000);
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
