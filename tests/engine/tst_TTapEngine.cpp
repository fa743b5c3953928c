/*
 * Feeds the tap engine made-up times of day and checks the tempo, its texts and the countdown
 * after them. StartedEngine supplies an engine in a known state, TapSteadily sends it an even
 * beat, and the tests compare what it then reports. The expected values rest on one model: each
 * interval becomes a tempo, the first interval of a sequence fills the whole averaging window, and
 * later ones replace its entries one at a time. No clock is read, so the results depend on the
 * given times alone. Engines are not shared between tests or table rows.
 */
#include "TTapEngine.h"

#include "MsPerDay.h"

#include <QTest>

#include <climits>
#include <clocale>
#include <string>
#include <vector>

namespace {

// An engine started as the window starts it: 120 bpm shown, then the count from the track bar.
// The separator is pinned unless a test passes its own source.
TTapEngine StartedEngine(
    int count, TTapEngine::DecimalSeparatorSource separator = [] { return std::string("."); }) {
    TTapEngine engine(std::move(separator));
    // This sets what is shown before any tap. The tempo is not a measurement and must not enter
    // the average later, which firstIntervalGivesItsOwnTempo checks.
    engine.SetTempo(120.0);
    engine.SetTapParam(count);
    return engine;
}

// Taps at start, start + interval, ...; times wrap at midnight as the wall clock does.
std::int64_t TapSteadily(TTapEngine& engine, int intervalMs, int taps, std::int64_t startMs = 0) {
    std::int64_t now = startMs;
    for (int i = 0; i < taps; ++i) {
        // The product is formed in 64 bits and then wrapped, since a time of day has to stay below
        // one full day.
        now = (startMs + std::int64_t{i} * intervalMs) % MsPerDay;
        engine.TapAt(TimeOfDayFromMs(now));
    }
    return now;
}

// QCOMPARE prints both QStrings when they differ, so a failure shows the texts themselves.
QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table for the slot of the same name, which then runs once per row and reads the row with
// QFETCH.
class TestTTapEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsWith120AndTheCount();
    void workedExample_data();
    void workedExample();
    void steadyBeat_data();
    void steadyBeat();
    void intervalBetweenTwoTaps_data();
    void intervalBetweenTwoTaps();
    void zeroIntervalMeasuresNothing_data();
    void zeroIntervalMeasuresNothing();
    void formats_data();
    void formats();
    void decimalComma();
    void separatorIsAskedWhenTheTextIsMade();
    void defaultSeparatorComesFromTheCLocale();
    void firstTapChangesNothing_data();
    void firstTapChangesNothing();
    void firstIntervalGivesItsOwnTempo_data();
    void firstIntervalGivesItsOwnTempo();
    void countdownReachesZeroAndStays_data();
    void countdownReachesZeroAndStays();
    void resetKeepsTheTempoAndStartsAfresh();
    void newCountActsAsAReset_data();
    void newCountActsAsAReset();
    void setTapParamClamps_data();
    void setTapParamClamps();
    void storeTapParamIsAPlainStore();
    void storedCountKeepsToTheWindow_data();
    void storedCountKeepsToTheWindow();
    void timeOfDay();
};

void TestTTapEngine::startsWith120AndTheCount() {
    TTapEngine engine = StartedEngine(6);
    QCOMPARE(engine.Tempo(), 120.0);
    QCOMPARE(Text(engine.TempoText()), QString("120.00"));
    QCOMPARE(Text(engine.MsText()), QString("500 ms"));
    // The copied text drops the padding and the empty decimals that the shown text keeps.
    QCOMPARE(Text(engine.CopyText()), QString("120"));
    QCOMPARE(engine.TapParam(), 6);
    QCOMPARE(engine.Countdown(), 6);
}

void TestTTapEngine::workedExample_data() {
    QTest::addColumn<int>("taps");
    QTest::addColumn<double>("tempo");
    QTest::addColumn<QString>("tempoText");
    QTest::addColumn<QString>("msText");
    QTest::addColumn<QString>("copyText");
    QTest::addColumn<int>("countdown");

    // The window averages tempos, not intervals. At tap 4 it holds 120, 120, 120 and 150, which
    // gives 127.5; averaging the intervals would give 475 ms and about 126.32 bpm. The beat length
    // is then cut to whole milliseconds: 60000 / 127.5 is 470.59, shown as 470 ms. At tap 6 the
    // oldest 120 drops out, leaving one 120 and three 150, so 142.5.
    const struct {
        const char* tag;
        int taps;
        double tempo;
        const char* tempoText;
        const char* msText;
        const char* copyText;
        int countdown;
    } rows[] = {
        {"tap 1 only notes its time", 1, 120.0, "120.00", "500 ms", "120", 4},
        {"tap 2, 500 ms, fills the window", 2, 120.0, "120.00", "500 ms", "120", 3},
        {"tap 3, 500 ms", 3, 120.0, "120.00", "500 ms", "120", 2},
        {"tap 4, 400 ms, one of four", 4, 127.5, "127.50", "470 ms", "127.5", 1},
        {"tap 5, 400 ms, window full", 5, 135.0, "135.00", "444 ms", "135", 0},
        {"tap 6, 400 ms, window slides", 6, 142.5, "142.50", "421 ms", "142.5", 0},
        {"tap 7, 400 ms, all measured", 7, 150.0, "150.00", "400 ms", "150", 0},
    };
    for (const auto& row : rows) {
        QTest::addRow("%s", row.tag)
            << row.taps << row.tempo << QString(row.tempoText) << QString(row.msText)
            << QString(row.copyText) << row.countdown;
    }
}

void TestTTapEngine::workedExample() {
    QFETCH(int, taps);
    QFETCH(double, tempo);
    QFETCH(QString, tempoText);
    QFETCH(QString, msText);
    QFETCH(QString, copyText);
    QFETCH(int, countdown);

    // The first three gaps are 500, 500 and 400 ms, and the rest are 400 ms. A row uses only the
    // first taps of this list.
    const std::int64_t times[] = {0, 500, 1000, 1400, 1800, 2200, 2600};
    TTapEngine engine = StartedEngine(4);
    for (int i = 0; i < taps; ++i) {
        engine.TapAt(TimeOfDayFromMs(times[i]));
    }
    // The comparison is exact on purpose, since QCOMPARE on doubles accepts small differences. The
    // message prints 17 digits, enough to tell any two doubles apart.
    QVERIFY2(engine.Tempo() == tempo, qPrintable(QString::number(engine.Tempo(), 'g', 17)));
    QCOMPARE(Text(engine.TempoText()), tempoText);
    QCOMPARE(Text(engine.MsText()), msText);
    QCOMPARE(Text(engine.CopyText()), copyText);
    QCOMPARE(engine.Countdown(), countdown);
}

void TestTTapEngine::steadyBeat_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<QString>("tempoText");
    QTest::addColumn<QString>("msText");
    QTest::addColumn<QString>("copyText");

    // The beat length is worked back from the averaged tempo and then cut, so a tiny rounding
    // error below a whole number costs a full millisecond. That is why 450 ms reads 449 with count
    // 4 but 450 with count 10. These rows pin the exact arithmetic: reordering the sum or changing
    // its precision can change them. 768 ms gives exactly 78.125, so it tests the rounding of a
    // true half.
    const struct {
        const char* tag;
        int count;
        int intervalMs;
        const char* tempoText;
        const char* msText;
        const char* copyText;
    } rows[] = {
        {"450 ms, count 4 truncates to 449 ms", 4, 450, "133.33", "449 ms", "133.33"},
        {"450 ms, count 10 keeps 450 ms", 10, 450, "133.33", "450 ms", "133.33"},
        {"310 ms, count 4, extended quotient gives 309 ms", 4, 310, "193.55", "309 ms", "193.55"},
        {"330 ms, count 3, mean of three copies gives 329 ms", 3, 330, "181.82", "329 ms",
         "181.82"},
        {"768 ms, 78.125 rounds half away from zero", 4, 768, "078.13", "768 ms", "78.13"},
        {"50 ms, four integer digits", 4, 50, "1200.00", "50 ms", "1200"},
        {"500 ms, count 48", 48, 500, "120.00", "500 ms", "120"},
        {"1 ms, fastest tempo", 2, 1, "60000.00", "1 ms", "60000"},
        {"59999 ms, slowest tempo", 2, 59999, "001.00", "59999 ms", "1"},
    };
    for (const auto& row : rows) {
        QTest::addRow("%s", row.tag) << row.count << row.intervalMs << QString(row.tempoText)
                                     << QString(row.msText) << QString(row.copyText);
    }
}

// Every tap of a steady beat shows the same result, from the first interval to a full window.
void TestTTapEngine::steadyBeat() {
    QFETCH(int, count);
    QFETCH(int, intervalMs);
    QFETCH(QString, tempoText);
    QFETCH(QString, msText);
    QFETCH(QString, copyText);

    TTapEngine engine = StartedEngine(count);
    engine.TapAt(TimeOfDayFromMs(0));
    // Tap count + 1 completes the window, and tap count + 2 makes it slide once, so replacing an
    // old entry is covered as well.
    for (int tap = 2; tap <= count + 2; ++tap) {
        engine.TapAt(TimeOfDayFromMs(std::int64_t{tap - 1} * intervalMs % MsPerDay));
        QCOMPARE(Text(engine.TempoText()), tempoText);
        QCOMPARE(Text(engine.MsText()), msText);
        QCOMPARE(Text(engine.CopyText()), copyText);
    }
    QCOMPARE(engine.Countdown(), 0);
}

void TestTTapEngine::intervalBetweenTwoTaps_data() {
    QTest::addColumn<qint64>("firstMs");
    QTest::addColumn<qint64>("secondMs");
    QTest::addColumn<QString>("tempoText");
    QTest::addColumn<QString>("msText");

    // Only the seconds and milliseconds of an interval count, so 61500 ms measures as 1500 ms, or
    // 40 bpm. Across midnight the second time is smaller than the first: from 200 ms before to 300
    // ms after must still give 500 ms. The rows for 450 ms late in the day and at noon check that
    // the fraction of a day is turned back into the right millisecond.
    const struct {
        const char* tag;
        qint64 firstMs;
        qint64 secondMs;
        const char* tempoText;
        const char* msText;
    } rows[] = {
        {"61500 ms counts as 1500 ms", 0, 61500, "040.00", "1500 ms"},
        {"hours and minutes dropped", 3600000, 3 * 3600000 + 7 * 60000 + 500, "120.00", "500 ms"},
        {"500 ms across midnight", MsPerDay - 200, 300, "120.00", "500 ms"},
        {"1 ms across midnight", MsPerDay - 1, 0, "60000.00", "1 ms"},
        {"61500 ms across midnight", MsPerDay - 61000, 500, "040.00", "1500 ms"},
        {"450 ms just before midnight", MsPerDay - 451, MsPerDay - 1, "133.33", "449 ms"},
        {"450 ms at noon", 43200000, 43200450, "133.33", "449 ms"},
    };
    for (const auto& row : rows) {
        QTest::addRow("%s", row.tag)
            << row.firstMs << row.secondMs << QString(row.tempoText) << QString(row.msText);
    }
}

void TestTTapEngine::intervalBetweenTwoTaps() {
    QFETCH(qint64, firstMs);
    QFETCH(qint64, secondMs);
    QFETCH(QString, tempoText);
    QFETCH(QString, msText);

    TTapEngine engine = StartedEngine(4);
    engine.TapAt(TimeOfDayFromMs(firstMs));
    engine.TapAt(TimeOfDayFromMs(secondMs));
    QCOMPARE(Text(engine.TempoText()), tempoText);
    QCOMPARE(Text(engine.MsText()), msText);
    // Two taps make one interval, so one of the four is counted.
    QCOMPARE(engine.Countdown(), 3);
}

void TestTTapEngine::zeroIntervalMeasuresNothing_data() {
    QTest::addColumn<qint64>("startMs");
    QTest::addColumn<qint64>("repeatAfterMs");

    // Since whole minutes are dropped, a pause of exactly a minute or an hour measures as zero,
    // just like a repeated time. Dividing by it would give no usable tempo.
    QTest::newRow("same time of day") << qint64(1000) << qint64(0);
    QTest::newRow("a whole minute later") << qint64(1000) << qint64(60000);
    QTest::newRow("a whole hour later") << qint64(1000) << qint64(3600000);
    QTest::newRow("a whole minute later across midnight")
        << qint64(MsPerDay - 30000) << qint64(60000);
}

// A zero interval has no tempo: nothing shown changes, and the sequence goes on from this tap.
void TestTTapEngine::zeroIntervalMeasuresNothing() {
    QFETCH(qint64, startMs);
    QFETCH(qint64, repeatAfterMs);

    TTapEngine engine = StartedEngine(4);
    const std::int64_t measured = startMs + 400;
    engine.TapAt(TimeOfDayFromMs(startMs));
    engine.TapAt(TimeOfDayFromMs(measured % MsPerDay));
    QCOMPARE(Text(engine.TempoText()), QString("150.00"));

    engine.TapAt(TimeOfDayFromMs((measured + repeatAfterMs) % MsPerDay));
    QCOMPARE(engine.Tempo(), 150.0);
    QCOMPARE(Text(engine.TempoText()), QString("150.00"));
    QCOMPARE(Text(engine.MsText()), QString("400 ms"));
    // The zero interval must not use up a step of the countdown either.
    QCOMPARE(engine.Countdown(), 3);

    // The next interval is the second of the sequence: 120 joins three copies of 150.
    engine.TapAt(TimeOfDayFromMs((measured + repeatAfterMs + 500) % MsPerDay));
    QCOMPARE(Text(engine.TempoText()), QString("142.50"));
    QCOMPARE(engine.Countdown(), 2);
}

void TestTTapEngine::formats_data() {
    QTest::addColumn<double>("tempo");
    QTest::addColumn<QString>("tempoText");
    QTest::addColumn<QString>("copyText");

    // The shown text has at least three integer digits and two decimals; the copy drops leading
    // zeros, even the one before the separator, and trailing decimal zeros. Halves are judged on
    // the stored double: 78.125 and 0.125 are exact and round up, while 1.005 and 2.675 are stored
    // slightly below the half and round down. Rounding has to come before padding, or 99.996 would
    // not carry into 100.00.
    const struct {
        const char* tag;
        double tempo;
        const char* tempoText;
        const char* copyText;
    } rows[] = {
        {"7.5 padded to three digits", 7.5, "007.50", "7.5"},
        {"120 whole", 120.0, "120.00", "120"},
        {"127.5 one decimal", 127.5, "127.50", "127.5"},
        {"1234.567 all integer digits", 1234.567, "1234.57", "1234.57"},
        {"99.996 carries into the integer", 99.996, "100.00", "100"},
        {"999.995 carries into a fourth digit", 999.995, "1000.00", "1000"},
        {"120.004 copies as 120", 120.004, "120.00", "120"},
        {"120.05 keeps its zero-free decimals", 120.05, "120.05", "120.05"},
        {"133.3333 to two decimals", 133.3333, "133.33", "133.33"},
        {"78.125 exact half rounds up", 78.125, "078.13", "78.13"},
        {"1.005 is just below the half", 1.005, "001.00", "1"},
        {"2.675 is just below the half", 2.675, "002.67", "2.67"},
        {"0.125 exact half rounds up", 0.125, "000.13", ".13"},
    };
    for (const auto& row : rows) {
        QTest::addRow("%s", row.tag)
            << row.tempo << QString(row.tempoText) << QString(row.copyText);
    }
}

void TestTTapEngine::formats() {
    QFETCH(double, tempo);
    QFETCH(QString, tempoText);
    QFETCH(QString, copyText);

    TTapEngine engine = StartedEngine(4);
    engine.SetTempo(tempo);
    // The tempo itself must stay unrounded; only the texts are limited to two decimals.
    QVERIFY(engine.Tempo() == tempo);
    QCOMPARE(Text(engine.TempoText()), tempoText);
    QCOMPARE(Text(engine.CopyText()), copyText);
}

void TestTTapEngine::decimalComma() {
    TTapEngine engine = StartedEngine(4, [] { return std::string(","); });
    // Taps at 0, 500 and 1000 ms, so the one at 1400 adds a 400 ms interval.
    TapSteadily(engine, 500, 3);
    engine.TapAt(TimeOfDayFromMs(1400)); // the worked example's 127.5
    QCOMPARE(Text(engine.TempoText()), QString("127,50"));
    QCOMPARE(Text(engine.CopyText()), QString("127,5"));
    QCOMPARE(Text(engine.MsText()), QString("470 ms"));
}

// The display text keeps the separator of its making; the copy takes the one of the moment.
void TestTTapEngine::separatorIsAskedWhenTheTextIsMade() {
    std::string separator = ".";
    // The lambda holds a reference, so changing the local string changes what the engine gets at
    // its next question. The string must outlive the engine.
    TTapEngine engine = StartedEngine(4, [&separator] { return separator; });
    engine.SetTempo(127.5);
    separator = ",";
    QCOMPARE(Text(engine.TempoText()), QString("127.50"));
    QCOMPARE(Text(engine.CopyText()), QString("127,5"));
    // Setting the same tempo again still has to rebuild the shown text, otherwise the old point
    // would remain.
    engine.SetTempo(127.5);
    QCOMPARE(Text(engine.TempoText()), QString("127,50"));
}

void TestTTapEngine::defaultSeparatorComesFromTheCLocale() {
    // The locale belongs to the whole process, so it is set here rather than assumed. This engine
    // is built without a separator source and falls back on it.
    std::setlocale(LC_NUMERIC, "C");
    TTapEngine engine;
    engine.SetTempo(127.5);
    QCOMPARE(Text(engine.TempoText()), QString("127.50"));
    QCOMPARE(Text(engine.CopyText()), QString("127.5"));
}

// What the engine went through before the first tap of a sequence.
enum class Before { StartUp, Reset, NewCount };

void TestTTapEngine::firstTapChangesNothing_data() {
    QTest::addColumn<int>("before");

    // The enum travels as an int, a type that table columns take without registration.
    QTest::newRow("after start-up") << static_cast<int>(Before::StartUp);
    QTest::newRow("after a reset") << static_cast<int>(Before::Reset);
    QTest::newRow("after a new count") << static_cast<int>(Before::NewCount);
}

void TestTTapEngine::firstTapChangesNothing() {
    QFETCH(int, before);

    TTapEngine engine = StartedEngine(4);
    switch (static_cast<Before>(before)) {
    case Before::StartUp:
        break;
    case Before::Reset:
        // Six taps give five intervals, which fill the window of four and bring the countdown to
        // 0, so the reset has something to undo.
        TapSteadily(engine, 450, 6);
        engine.Reset();
        break;
    case Before::NewCount:
        TapSteadily(engine, 450, 6);
        engine.SetTapParam(7);
        break;
    }
    const double tempo = engine.Tempo();
    const std::string tempoText = engine.TempoText();
    const std::string msText = engine.MsText();
    const int countdown = engine.Countdown();
    // After the earlier taps, which end at 2250 ms, this one must not be measured against the last
    // of them: 7750 ms would show as about 7.74 bpm.
    engine.TapAt(TimeOfDayFromMs(10000));
    QVERIFY(engine.Tempo() == tempo);
    QCOMPARE(engine.TempoText(), tempoText);
    QCOMPARE(engine.MsText(), msText);
    QCOMPARE(engine.Countdown(), countdown);
    // A full countdown shows that the first tap was not counted as an interval.
    QCOMPARE(engine.Countdown(), engine.TapParam());
}

void TestTTapEngine::firstIntervalGivesItsOwnTempo_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("shownBefore");

    QTest::newRow("count 2 after 200 bpm") << 2 << 200.0;
    QTest::newRow("count 7 after 1234.567 bpm") << 7 << 1234.567;
    QTest::newRow("count 48 after 7.5 bpm") << 48 << 7.5;
}

void TestTTapEngine::firstIntervalGivesItsOwnTempo() {
    QFETCH(int, count);
    QFETCH(double, shownBefore);

    TTapEngine engine = StartedEngine(count);
    engine.SetTempo(shownBefore);
    // If the shown tempo were averaged in, count 2 after 200 bpm would give 160 instead of 120.
    TapSteadily(engine, 500, 2, 5000);
    QCOMPARE(engine.Tempo(), 120.0);
    QCOMPARE(Text(engine.TempoText()), QString("120.00"));
    QCOMPARE(Text(engine.MsText()), QString("500 ms"));
    QCOMPARE(Text(engine.CopyText()), QString("120"));
    QCOMPARE(engine.Countdown(), count - 1);
}

void TestTTapEngine::countdownReachesZeroAndStays_data() {
    QTest::addColumn<int>("count");

    QTest::newRow("count 2") << 2;
    QTest::newRow("count 5") << 5;
    QTest::newRow("count 48") << 48;
}

void TestTTapEngine::countdownReachesZeroAndStays() {
    QFETCH(int, count);

    TTapEngine engine = StartedEngine(count);
    for (int tap = 1; tap <= count + 5; ++tap) {
        engine.TapAt(TimeOfDayFromMs(std::int64_t{tap} * 400));
        // The first tap only starts the timing, so n taps make n - 1 intervals. The five extra
        // taps check that the countdown stops at 0 instead of going negative.
        const int measured = tap - 1;
        QCOMPARE(engine.Countdown(), std::max(count - measured, 0));
    }
}

void TestTTapEngine::resetKeepsTheTempoAndStartsAfresh() {
    TTapEngine engine = StartedEngine(4);
    const std::int64_t last = 1800;
    for (const std::int64_t ms : {0, 500, 1000, 1400, 1800}) {
        engine.TapAt(TimeOfDayFromMs(ms));
    }
    QCOMPARE(Text(engine.TempoText()), QString("135.00"));

    engine.Reset();
    // A reset restarts the countdown but leaves the last result readable, including all three
    // texts.
    QCOMPARE(engine.Countdown(), 4);
    QCOMPARE(Text(engine.TempoText()), QString("135.00"));
    QCOMPARE(Text(engine.MsText()), QString("444 ms"));
    QCOMPARE(Text(engine.CopyText()), QString("135"));

    // The pause since the last tap before the reset is 5000 ms; it must not be taken for an
    // interval.
    engine.TapAt(TimeOfDayFromMs(last + 5000));
    QCOMPARE(Text(engine.TempoText()), QString("135.00"));
    QCOMPARE(engine.Countdown(), 4);

    // The interval after the reset fills the whole window: nothing of 120 or 150 is left.
    engine.TapAt(TimeOfDayFromMs(last + 5450));
    QCOMPARE(Text(engine.TempoText()), QString("133.33"));
    QCOMPARE(Text(engine.MsText()), QString("449 ms"));
    QCOMPARE(engine.Countdown(), 3);
}

void TestTTapEngine::newCountActsAsAReset_data() {
    QTest::addColumn<int>("oldCount");
    QTest::addColumn<int>("newCount");
    QTest::addColumn<QString>("tempoText");

    // After the new count: one 500 ms interval fills the window, then one 400 ms interval.
    QTest::newRow("4 to 6: one 150 among five 120") << 4 << 6 << "125.00";
    QTest::newRow("48 to 2: one 150 beside one 120") << 48 << 2 << "135.00";
    // The sum is 47 * 120 + 150 = 5790, and 5790 / 48 is exactly 120.625, which rounds up to
    // 120.63.
    QTest::newRow("2 to 48: one 150 among 47 of 120") << 2 << 48 << "120.63";
}

void TestTTapEngine::newCountActsAsAReset() {
    QFETCH(int, oldCount);
    QFETCH(int, newCount);
    QFETCH(QString, tempoText);

    TTapEngine engine = StartedEngine(oldCount);
    // Three taps more than the old count fill the old window with 200 bpm and slide it, so any
    // entry that survived the change would pull the later averages up.
    TapSteadily(engine, 300, oldCount + 3);
    engine.SetTapParam(newCount);
    QCOMPARE(engine.TapParam(), newCount);
    QCOMPARE(engine.Countdown(), newCount);
    QCOMPARE(Text(engine.TempoText()), QString("200.00"));

    engine.TapAt(TimeOfDayFromMs(100000));
    engine.TapAt(TimeOfDayFromMs(100500));
    QCOMPARE(Text(engine.TempoText()), QString("120.00"));
    engine.TapAt(TimeOfDayFromMs(100900));
    QCOMPARE(Text(engine.TempoText()), tempoText);
    // Two intervals have been measured since the change, which with a new count of 2 already means
    // zero.
    QCOMPARE(engine.Countdown(), newCount - 2);
}

void TestTTapEngine::setTapParamClamps_data() {
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("kept");

    // The limits are 2 and 48. Each is tested on both sides, and the extreme ints show that
    // clamping does not overflow.
    QTest::newRow("INT_MIN") << INT_MIN << 2;
    QTest::newRow("-5") << -5 << 2;
    QTest::newRow("0") << 0 << 2;
    QTest::newRow("1") << 1 << 2;
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("48") << 48 << 48;
    QTest::newRow("49") << 49 << 48;
    QTest::newRow("INT_MAX") << INT_MAX << 48;
}

// Out-of-range counts are held within the 48 entries of the window, then measured as usual.
void TestTTapEngine::setTapParamClamps() {
    QFETCH(int, given);
    QFETCH(int, kept);

    TTapEngine engine = StartedEngine(4);
    engine.SetTapParam(given);
    QCOMPARE(engine.TapParam(), kept);
    QCOMPARE(engine.Countdown(), kept);
    // This gives kept + 1 intervals: enough to fill the window and slide it once at the clamped
    // size.
    TapSteadily(engine, 310, kept + 2);
    QCOMPARE(engine.Countdown(), 0);
    QCOMPARE(Text(engine.TempoText()), QString("193.55"));
}

void TestTTapEngine::storeTapParamIsAPlainStore() {
    TTapEngine engine = StartedEngine(4);
    TapSteadily(engine, 500, 3);
    engine.StoreTapParam(1000);
    QCOMPARE(engine.TapParam(), 1000);
    // The running sequence keeps its countdown, here 4 - 2, although the stored count has changed.
    QCOMPARE(engine.Countdown(), 2);
    // Passing the stored value back through SetTapParam is what clamps it and starts a new
    // sequence.
    engine.SetTapParam(engine.TapParam());
    QCOMPARE(engine.TapParam(), 48);
    QCOMPARE(engine.Countdown(), 48);
}

void TestTTapEngine::storedCountKeepsToTheWindow_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("window");

    QTest::newRow("zero") << 0 << 2;
    QTest::newRow("negative") << -5 << 2;
    QTest::newRow("INT_MIN") << INT_MIN << 2;
    QTest::newRow("one above the window") << 49 << 48;
    QTest::newRow("far above the window") << 1000 << 48;
    QTest::newRow("INT_MAX") << INT_MAX << 48;
}

// Taps that reach the engine between a plain store and SetTapParam, which the window never
// sends, still stay within the 48 entries: the count held within the window sizes it, and
// TapParam keeps what was stored.
void TestTTapEngine::storedCountKeepsToTheWindow() {
    QFETCH(int, stored);
    QFETCH(int, window);

    // In the middle of a sequence with the count 4: Countdown is 2.
    TTapEngine engine = StartedEngine(4);
    TapSteadily(engine, 400, 3);
    engine.StoreTapParam(stored);
    // The gap from the last tap at 800 ms to 2000 ms adds one interval of 1200 ms, or 50 bpm. The
    // window + 1 intervals of 500 ms after it push that one out again, along with the two of 400
    // ms.
    TapSteadily(engine, 500, window + 2, 2000);
    QCOMPARE(engine.TapParam(), stored);
    QCOMPARE(engine.Countdown(), 0);
    // Every entry in use now holds an interval of 500 ms.
    QCOMPARE(Text(engine.TempoText()), QString("120.00"));
    QCOMPARE(Text(engine.MsText()), QString("500 ms"));

    // A reset starts the countdown at the window's size; the sequence after it fills exactly
    // that many entries.
    engine.Reset();
    QCOMPARE(engine.Countdown(), window);
    // As many taps as the window has entries make one interval too few, so the countdown must stop
    // at 1. The next call starts one beat after the last tap and continues the same sequence.
    TapSteadily(engine, 310, window, 10000);
    QCOMPARE(engine.Countdown(), 1);
    TapSteadily(engine, 310, 2, 10000 + std::int64_t{window} * 310);
    QCOMPARE(engine.Countdown(), 0);
    QCOMPARE(Text(engine.TempoText()), QString("193.55"));
    QCOMPARE(engine.TapParam(), stored);
}

// A time of day is a fraction of a day, from 0 up to but not including 1. 12:34:56.789 is 45296789
// ms, and both ways of building it must give the very same double, hence the exact comparisons.
void TestTTapEngine::timeOfDay() {
    QCOMPARE(TimeOfDay(0, 0, 0, 0), 0.0);
    QCOMPARE(TimeOfDay(12, 0, 0, 0), 0.5);
    QVERIFY(TimeOfDay(12, 34, 56, 789) == TimeOfDayFromMs(45296789));
    QVERIFY(TimeOfDayFromMs(45296789) == 45296789.0 / 86400000.0);
    QVERIFY(TimeOfDay(23, 59, 59, 999) < 1.0);
}

// Creates a main without a GUI application, so the tests need no display. The moc output is
// included below because the Q_OBJECT class is defined in this source file rather than in a
// header.
QTEST_GUILESS_MAIN(TestTTapEngine)
#include "tst_TTapEngine.moc"
