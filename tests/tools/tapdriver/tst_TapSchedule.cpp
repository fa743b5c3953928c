/*
 * Checks the timing plan for simulated input: when each press is released, how presses at set
 * intervals are laid out, and in which order presses, releases, stops and continues follow. Each
 * test takes its rows from a _data method, and helpers flatten the result into one short string,
 * so a single comparison covers both moments and order. Steps are checked on presses that have
 * already been through PlanReleases. The tests only compute and compare schedules; they send no
 * input and stop no process.
 */
#include "Schedule.h"

#include <QTest>

using tapdriver::Action;
using tapdriver::Freeze;
using tapdriver::Input;
using tapdriver::Press;

namespace {

const Input Space{Input::Kind::Key, 0x20, 0}; // XK_space

// Presses at the given moments, released as a plan releases them.
std::vector<Press> planned(const QList<long>& moments) {
    // The release of 0 is a placeholder. PlanReleases runs once the list is complete, because a
    // hold can be cut short by the press that follows it.
    std::vector<Press> presses;
    for (const long atMs : moments) {
        presses.push_back({Space, atMs, 0});
    }
    tapdriver::PlanReleases(presses);
    return presses;
}

// "0-20 500-520": each press's moment and its release.
QString timesOf(const std::vector<Press>& presses) {
    QStringList times;
    for (const Press& press : presses) {
        times << QStringLiteral("%1-%2").arg(press.atMs).arg(press.releaseMs);
    }
    return times.join(u' ');
}

// "S2@95 P2@100 R2@130 C2@300": the action, the press it belongs to (1-based) and its moment.
QString stepsOf(const std::vector<Press>& presses, const Freeze& freeze) {
    QStringList steps;
    for (const tapdriver::Step& step : tapdriver::Steps(presses, freeze)) {
        // The enum's value is the index, so a reordered or added Action must be matched here, or
        // steps get the wrong letter or read past the four letters.
        const char* letters = "SPRC"; // in the order of Action
        steps << QStringLiteral("%1%2@%3")
                     .arg(QLatin1Char(letters[static_cast<int>(step.action)]))
                     .arg(step.press + 1)
                     .arg(step.atMs);
    }
    return steps.join(u' ');
}

} // namespace

class TestTapSchedule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void planReleases_data();
    void planReleases();
    void evenPresses_data();
    void evenPresses();
    void steps_data();
    void steps();
};

void TestTapSchedule::planReleases_data() {
    QTest::addColumn<QList<long>>("moments");
    QTest::addColumn<QString>("times");
    QTest::newRow("one press is held 20 ms") << QList<long>{300} << "300-320";
    QTest::newRow("presses far apart are each held 20 ms")
        << QList<long>{0, 500, 1000} << "0-20 500-520 1000-1020";
    // The release comes 1 ms before the next press: 10 - 1 = 9. The press at 10 has 590 ms of room
    // and keeps its 20.
    QTest::newRow("a press 10 ms later cuts the hold to 9 ms")
        << QList<long>{0, 10, 600} << "0-9 10-30 600-620";
    // The smallest gap that cuts nothing: 21 - 1 = 20.
    QTest::newRow("a press 21 ms later leaves the whole hold")
        << QList<long>{0, 21} << "0-20 21-41";
    QTest::newRow("a press 1 ms later: released at its own moment")
        << QList<long>{0, 1} << "0-0 1-21";
}

void TestTapSchedule::planReleases() {
    QFETCH(QList<long>, moments);
    QFETCH(QString, times);
    QCOMPARE(timesOf(planned(moments)), times);
}

void TestTapSchedule::evenPresses_data() {
    QTest::addColumn<QList<long>>("intervals");
    QTest::addColumn<int>("count");
    QTest::addColumn<long>("hold");
    QTest::addColumn<QString>("times");
    QTest::newRow("one interval, held 30 ms")
        << QList<long>{500} << 3 << 30L << "0-30 500-530 1000-1030";
    // Four gaps for five presses: 25, 29, 33, then 25 again, giving 0, 25, 54, 87, 112.
    QTest::newRow("a list of intervals is cycled")
        << QList<long>{25, 29, 33} << 5 << 10L << "0-10 25-35 54-64 87-97 112-122";
    // The hold of 30 would end just as the second press starts, so it becomes 15 for every press,
    // even the one with 40 ms after it.
    QTest::newRow("a hold as long as the shortest interval is halved")
        << QList<long>{30, 40} << 3 << 30L << "0-15 30-45 70-85";
    QTest::newRow("a single press has no interval to run into")
        << QList<long>{500} << 1 << 30L << "0-30";
}

void TestTapSchedule::evenPresses() {
    QFETCH(QList<long>, intervals);
    QFETCH(int, count);
    QFETCH(long, hold);
    QFETCH(QString, times);
    const std::vector<long> intervalsMs(intervals.begin(), intervals.end());
    QCOMPARE(timesOf(tapdriver::EvenPresses(Space, intervalsMs, count, hold)), times);
}

void TestTapSchedule::steps_data() {
    QTest::addColumn<QList<long>>("moments");
    QTest::addColumn<QList<int>>("pids");
    QTest::addColumn<int>("beforePress");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no freeze: presses and releases in turn")
        << QList<long>{0, 500} << QList<int>{} << 0 << "P1@0 R1@20 P2@500 R2@520";
    // Stop at 100 - 5 = 95, continue at 100 + 200 = 300. Presses 2 and 3 fall inside the freeze
    // and keep their moments.
    QTest::newRow("frozen before press 2: stopped 5 ms before, continued 200 ms after")
        << QList<long>{0, 100, 200, 400} << QList<int>{42} << 2
        << "P1@0 R1@20 S2@95 P2@100 R2@120 P3@200 R3@220 C2@300 P4@400 R4@420";
    // Moments may be negative: 0 - 5 = -5, ahead of the first press.
    QTest::newRow("frozen before the first press: stopped before the start")
        << QList<long>{0, 500} << QList<int>{42} << 1 << "S1@-5 P1@0 R1@20 C1@200 P2@500 R2@520";
    QTest::newRow("a freeze without processes is no freeze")
        << QList<long>{0, 500} << QList<int>{} << 2 << "P1@0 R1@20 P2@500 R2@520";
    // P1 and R1 share moment 0, so the moment alone does not settle their order.
    QTest::newRow("a release at the moment of its press comes after it")
        << QList<long>{0, 1} << QList<int>{} << 0 << "P1@0 R1@0 P2@1 R2@21";
}

void TestTapSchedule::steps() {
    QFETCH(QList<long>, moments);
    QFETCH(QList<int>, pids);
    QFETCH(int, beforePress);
    QFETCH(QString, expected);
    Freeze freeze;
    freeze.pids.assign(pids.begin(), pids.end());
    freeze.beforePress = beforePress;
    QCOMPARE(stepsOf(planned(moments), freeze), expected);
}

QTEST_GUILESS_MAIN(TestTapSchedule)
#include "tst_TapSchedule.moc"
