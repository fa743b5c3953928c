/*
 * Checks the queue of stamped presses on its own, with no clock or event loop: inputs and stamps
 * are plain numbers. Presses are recorded first and taken afterwards, as when events are handled
 * later than their messages. A take consumes the press it returns, so the order of the asks
 * matters as much as their inputs. Each test builds its own log, so nothing carries over between
 * rows.
 */
#include "PressLog.h"

#include <QTest>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

constexpr std::uint32_t Space = 0x20;
constexpr std::uint32_t LeftButton = 0x10001;
constexpr std::uint32_t Letter = 0x41;

struct Kept {
    std::uint32_t input;
    std::uint32_t stampMs;
};

} // namespace

Q_DECLARE_METATYPE(std::vector<Kept>)

class TestPressLog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eventsTakeTheirOwnPresses_data();
    void eventsTakeTheirOwnPresses();
    void oldestPressesGoWhenFull();
    void clearForgetsEverything();
};

// Presses recorded in the order the event loop took them; then the handled events ask for their
// inputs in order, and each gets the stamp of its own press or none.
void TestPressLog::eventsTakeTheirOwnPresses_data() {
    QTest::addColumn<std::vector<Kept>>("recorded");
    QTest::addColumn<std::vector<std::uint32_t>>("asked");
    QTest::addColumn<std::vector<qint64>>("stamps"); // -1: none

    QTest::newRow("one press") << std::vector<Kept>{{Space, 1000}}
                               << std::vector<std::uint32_t>{Space} << std::vector<qint64>{1000};
    QTest::newRow("a burst held up by a busy program, handled in order")
        << std::vector<Kept>{{Space, 1000}, {Space, 1450}, {Space, 1900}}
        << std::vector<std::uint32_t>{Space, Space, Space} << std::vector<qint64>{1000, 1450, 1900};
    QTest::newRow("keys and buttons mixed")
        << std::vector<Kept>{{LeftButton, 100}, {Space, 200}, {LeftButton, 300}}
        << std::vector<std::uint32_t>{LeftButton, Space, LeftButton}
        << std::vector<qint64>{100, 200, 300};
    // Taking Space at 200 also drops the older Letter at 100, so the Letter asked for next gets
    // 300 and not the stale 100.
    QTest::newRow("a press that went elsewhere is passed over and forgotten")
        << std::vector<Kept>{{Letter, 100}, {Space, 200}, {Letter, 300}}
        << std::vector<std::uint32_t>{Space, Letter} << std::vector<qint64>{200, 300};
    // The first ask uses up the only Space press; the button was never recorded.
    QTest::newRow("an event with no press of its own gets none")
        << std::vector<Kept>{{Space, 200}} << std::vector<std::uint32_t>{Space, Space, LeftButton}
        << std::vector<qint64>{200, -1, -1};
    // The later press has the smaller number, 0x100 after 0xFFFFFF00, so order must come from the
    // recording and not from comparing stamps.
    QTest::newRow("a stamp across the tick count's wrap")
        << std::vector<Kept>{{Space, 0xFFFFFF00u}, {Space, 0x100}}
        << std::vector<std::uint32_t>{Space, Space} << std::vector<qint64>{0xFFFFFF00u, 0x100};
}

void TestPressLog::eventsTakeTheirOwnPresses() {
    QFETCH(std::vector<Kept>, recorded);
    QFETCH(std::vector<std::uint32_t>, asked);
    QFETCH(std::vector<qint64>, stamps);

    PressLog log;
    for (const Kept& press : recorded)
        log.Record(press.input, press.stampMs);
    for (std::size_t i = 0; i < asked.size(); ++i) {
        const std::optional<std::uint32_t> stamp = log.Take(asked[i]);
        // Widened to 64 bits so that -1 can't equal a stamp, even one near 2^32.
        QCOMPARE(stamp.has_value() ? qint64{*stamp} : qint64{-1}, stamps[i]);
    }
}

void TestPressLog::oldestPressesGoWhenFull() {
    PressLog log;
    // Two more than fit: stamps 1000 and 1001 are pushed out, leaving 1002 as the oldest.
    for (std::uint32_t i = 0; i < PressLog::Capacity + 2; ++i)
        log.Record(Space, 1000 + i);
    QCOMPARE(log.Take(Space), std::optional<std::uint32_t>{1002});
}

void TestPressLog::clearForgetsEverything() {
    PressLog log;
    log.Record(Space, 1000);
    log.Record(LeftButton, 1100);
    log.Clear();
    // Asked in the order recorded, since a take may also forget older presses.
    QCOMPARE(log.Take(Space), std::optional<std::uint32_t>{});
    QCOMPARE(log.Take(LeftButton), std::optional<std::uint32_t>{});
}

QTEST_GUILESS_MAIN(TestPressLog)
#include "tst_PressLog.moc"
