/*
 * Checks the list of note lengths that NoteDelays works out from a tempo, both against fixed
 * tables and against the beat length the tap engine shows. Most tests ask for the list at one
 * tempo, pick an entry by its label through DelayOf or RateOf, and compare it with a table row.
 * Delays are expected as whole milliseconds with the fraction cut off, while rates are expected
 * from the uncut length. One test taps a TTapEngine first, to get tempos whose beat length falls
 * right at a whole millisecond.
 */
#include "NoteDelays.h"
#include "TTapEngine.h"

#include <QTest>

#include <cmath>
#include <string>

namespace {

// The delay listed under a label, or -1 when the label is missing.
std::int64_t DelayOf(const std::array<NoteDelay, 18>& delays, const QString& label) {
    for (const NoteDelay& delay : delays) {
        if (label == QLatin1String(delay.label)) {
            return delay.ms;
        }
    }
    // No row expects a negative delay, so a mistyped or missing label fails the comparison instead
    // of passing unnoticed.
    return -1;
}

// The rate listed under a label, or -1 when the label is missing.
double RateOf(const std::array<NoteDelay, 18>& delays, const QString& label) {
    for (const NoteDelay& delay : delays) {
        if (label == QLatin1String(delay.label)) {
            return delay.hz;
        }
    }
    return -1;
}

} // namespace

class TestNoteDelays : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void labelsInOrder();
    void delays_data();
    void delays();
    void quarterNoteIsTheBeatLengthShown_data();
    void quarterNoteIsTheBeatLengthShown();
    void ratesComeFromTheExactLength_data();
    void ratesComeFromTheExactLength();
};

void TestNoteDelays::labelsInOrder() {
    QStringList labels;
    for (const NoteDelay& delay : NoteDelays(120.0)) {
        labels << QLatin1String(delay.label);
    }
    // Comparing whole lists checks order and number at once: each value comes plain, dotted, then
    // as a triplet.
    QCOMPARE(labels, QStringList({"1/1", "1/1.", "1/1T", "1/2", "1/2.", "1/2T", "1/4", "1/4.",
                                  "1/4T", "1/8", "1/8.", "1/8T", "1/16", "1/16.", "1/16T", "1/32",
                                  "1/32.", "1/32T"}));
}

void TestNoteDelays::delays_data() {
    QTest::addColumn<double>("tempo");
    QTest::addColumn<QString>("label");
    QTest::addColumn<qint64>("ms");

    // A quarter lasts 60000 / tempo ms, a dot makes it 1.5 times as long and T two thirds. At 90
    // bpm the quarter is 666.67 ms, so 1/4. is 1000 and 1/32T is 55.56, listed as 55.
    const struct {
        double tempo;
        const char* label;
        qint64 ms;
    } rows[] = {
        {120, "1/1", 2000},  {120, "1/1.", 3000}, {120, "1/1T", 1333}, {120, "1/2", 1000},
        {120, "1/2.", 1500}, {120, "1/2T", 666},  {120, "1/4", 500},   {120, "1/4.", 750},
        {120, "1/4T", 333},  {120, "1/8", 250},   {120, "1/8.", 375},  {120, "1/8T", 166},
        {120, "1/16", 125},  {120, "1/16.", 187}, {120, "1/16T", 83},  {120, "1/32", 62},
        {120, "1/32.", 93},  {120, "1/32T", 41},  {90, "1/1", 2666},   {90, "1/1.", 4000},
        {90, "1/1T", 1777},  {90, "1/4", 666},    {90, "1/4.", 1000},  {90, "1/4T", 444},
        {90, "1/8.", 500},   {90, "1/8T", 222},   {90, "1/16", 166},   {90, "1/32.", 125},
        {90, "1/32T", 55},
    };
    for (const auto& row : rows) {
        QTest::addRow("%g bpm, %s", row.tempo, row.label)
            << row.tempo << QString(row.label) << row.ms;
    }
}

void TestNoteDelays::delays() {
    QFETCH(double, tempo);
    QFETCH(QString, label);
    QFETCH(qint64, ms);

    QCOMPARE(qint64(DelayOf(NoteDelays(tempo), label)), ms);
}

void TestNoteDelays::quarterNoteIsTheBeatLengthShown_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("intervalMs");

    QTest::newRow("310 ms, count 4") << 4 << 310;
    QTest::newRow("330 ms, count 3") << 3 << 330;
    QTest::newRow("450 ms, count 10") << 10 << 450;
}

// Tempos that need the extended quotient: the quarter note agrees with the box, not with a
// double quotient.
void TestNoteDelays::quarterNoteIsTheBeatLengthShown() {
    QFETCH(int, count);
    QFETCH(int, intervalMs);

    TTapEngine engine([] { return std::string("."); });
    engine.SetTempo(120.0);
    engine.SetTapParam(count);
    // One tap more than the count gives exactly count intervals, so the averaging window is full
    // of measured values.
    for (int tap = 0; tap <= count; ++tap) {
        engine.TapAt(TimeOfDayFromMs(std::int64_t{tap} * intervalMs));
    }
    const std::string shown = std::to_string(DelayOf(NoteDelays(engine.Tempo()), "1/4")) + " ms";
    QCOMPARE(QString::fromStdString(shown), QString::fromStdString(engine.MsText()));
}

void TestNoteDelays::ratesComeFromTheExactLength_data() {
    QTest::addColumn<double>("tempo");
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("hz");

    QTest::newRow("120 bpm, 1/4: two a second") << 120.0 << "1/4" << 2.0;
    QTest::newRow("120 bpm, 1/1") << 120.0 << "1/1" << 0.5;
    QTest::newRow("120 bpm, 1/4.") << 120.0 << "1/4." << 4.0 / 3;
    QTest::newRow("120 bpm, 1/8T: 166.67 ms, not the 166 shown") << 120.0 << "1/8T" << 6.0;
    QTest::newRow("120 bpm, 1/32T: 41.67 ms, not the 41 shown") << 120.0 << "1/32T" << 24.0;
    QTest::newRow("90 bpm, 1/4T") << 90.0 << "1/4T" << 2.25;
    QTest::newRow("90 bpm, 1/1") << 90.0 << "1/1" << 0.375;
    // A quarter at 78.125 bpm is 768 ms, so the dotted sixteenth is 288 ms and the rate 1000 /
    // 288.
    QTest::newRow("78.125 bpm, 1/16.") << 78.125 << "1/16." << 3.4722222222222222;
}

void TestNoteDelays::ratesComeFromTheExactLength() {
    QFETCH(double, tempo);
    QFETCH(QString, label);
    QFETCH(double, hz);

    const double rate = RateOf(NoteDelays(tempo), label);
    // The tolerance allows for rounding in the last digits only. A rate taken from the cut 166 ms
    // would be 6.024 instead of 6 and fail.
    QVERIFY2(std::fabs(rate - hz) < 1e-12, qPrintable(QString::number(rate, 'g', 17)));
}

QTEST_GUILESS_MAIN(TestNoteDelays)
#include "tst_NoteDelays.moc"
