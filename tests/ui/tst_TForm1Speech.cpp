// What a screen reader gets from the main window: the values in the accessible names, and the
// news it is told unasked (the tempo after taps, COPY's and Res's confirmations).
#include "FormFixture.h"

#include "AccessibilityRecorder.h"
#include "BarMeter.h"
#include "LedDisplay.h"
#include "NewsListener.h"
#include "WidgetAccessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

class TestTForm1Speech : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void namesCarryTheValues_data();
    void namesCarryTheValues();
    void countdownIsReadInIntervals();
    void beatLengthDescriptionFollowsTheTempo();
    void onlyTheFocusHolderIsOutOfSight();
    void tempoIsSpokenAfterTaps_data();
    void tempoIsSpokenAfterTaps();
    void fullWindowSpeaksHowSureTheTempoIs();
    void resetAfterThePauseIsNotNews();
    void copyAndResConfirm_data();
    void copyAndResConfirm();
};

namespace {

QString Name(const FormFixture& fixture, const char* control) {
    return QAccessible::queryAccessibleInterface(fixture.child<QWidget>(control))
        ->text(QAccessible::Name);
}

// The news heard once the announcer has had its moment to gather them.
QStringList HeardAfterAPause() {
    QTest::qWait(400);
    return NewsListener::heard();
}

} // namespace

void TestTForm1Speech::initTestCase() {
    InstallWidgetAccessibility();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestTForm1Speech::namesCarryTheValues_data() {
    QTest::addColumn<QString>("taps");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");

    QTest::newRow("display at start") << ""
                                      << "Led1"
                                      << "Tempo 120 beats per minute";
    QTest::newRow("beat length at start") << ""
                                          << "StaticText1"
                                          << "Beat length 500 milliseconds";
    QTest::newRow("averaging count") << ""
                                     << "Label1"
                                     << "Averaging 6";
    QTest::newRow("focus holder at start") << ""
                                           << "Button2"
                                           << "Tap with Space; tempo 120 beats per minute";
    QTest::newRow("display after taps") << "0 400"
                                        << "Led1"
                                        << "Tempo 150 beats per minute";
    QTest::newRow("beat length after taps") << "0 400"
                                            << "StaticText1"
                                            << "Beat length 400 milliseconds";
    QTest::newRow("focus holder after taps") << "0 400"
                                             << "Button2"
                                             << "Tap with Space; tempo 150 beats per minute";
    QTest::newRow("countdown after taps") << "0 400 800"
                                          << "meter1"
                                          << "Averaging window 2 of 6 intervals";
}

// For reading the window line by line: each value with what it is, in the name.
void TestTForm1Speech::namesCarryTheValues() {
    QFETCH(QString, taps);
    QFETCH(QString, control);
    QFETCH(QString, name);

    FormFixture fixture;
    QVERIFY(fixture.showActive());
    for (const QString& ms : taps.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        fixture.tapSpaceAt(ms.toDouble());
    QCOMPARE(Name(fixture, control.toLatin1().constData()), name);
}

// The countdown bar still draws its percentage, but is read as the intervals it counts.
void TestTForm1Speech::countdownIsReadInIntervals() {
    FormFixture fixture;
    QVERIFY(fixture.showActive());
    fixture.tapSpaceAt(0);
    fixture.tapSpaceAt(400);
    auto* meter = fixture.child<BarMeter>("meter1");
    QCOMPARE(meter->percentText(), QStringLiteral("83%"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(meter);
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("1 of 6 intervals"));
    QVERIFY(!iface->valueInterface());
    QVERIFY(!iface->text(QAccessible::Name).contains(QLatin1Char('%')));
}

// The beat length's description (the note values in words) is made only when asked for, yet a
// screen reader hears that it changed whenever the tempo changed, and only then, and then reads
// the new one.
void TestTForm1Speech::beatLengthDescriptionFollowsTheTempo() {
    FormFixture fixture;
    QVERIFY(fixture.showActive());
    QWidget* beat = fixture.child<QWidget>("StaticText1");
    AccessibilityRecorder recorder;
    const auto changes = [beat] {
        const auto& updates = AccessibilityRecorder::updates();
        return std::count_if(updates.begin(), updates.end(), [beat](const auto& update) {
            return update.object == beat && update.type == QAccessible::DescriptionChanged;
        });
    };
    const auto description = [beat] {
        return QAccessible::queryAccessibleInterface(beat)->text(QAccessible::Description);
    };
    fixture.tapSpaceAt(0); // only starts a sequence: the tempo stays
    QCOMPARE(changes(), 0);
    fixture.tapSpaceAt(400);
    QCOMPARE(changes(), 1);
    QVERIFY(description().startsWith(
        QStringLiteral("400 milliseconds\nwhole note: 1600 milliseconds")));
    fixture.tapSpaceAt(900);
    QCOMPARE(changes(), 2);
    const QString shown = fixture.child<QLabel>("StaticText1")->text(); // "433 ms"
    QVERIFY(shown != QLatin1String("400 ms"));
    QCOMPARE(description().section(u'\n', 0, 0),
             shown.section(u' ', 0, 0) + QStringLiteral(" milliseconds"));
}

// Screen readers do not speak the name changes of a control out of sight: the focus holder's
// name follows the tempo at every tap for "where am I", while the tap is heard as its news.
void TestTForm1Speech::onlyTheFocusHolderIsOutOfSight() {
    FormFixture fixture;
    QVERIFY(fixture.showActive());
    for (const char* control : {"Led1", "meter1", "GBar1", "Label1", "Label2", "StaticText1", "cb1",
                                "BitBtn2", "BitBtn1", "Button1", "btnLink", "Button2"}) {
        const QAccessible::State state =
            QAccessible::queryAccessibleInterface(fixture.child<QWidget>(control))->state();
        QCOMPARE(bool(state.offscreen), qstrcmp(control, "Button2") == 0);
        QVERIFY(!state.invisible);
    }
}

void TestTForm1Speech::tempoIsSpokenAfterTaps_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("taps");
    QTest::addColumn<QStringList>("news");

    const QString five = QStringLiteral("0 400 800 1200 1600");
    const QStringList fourIntervals{
        QStringLiteral("150 beats per minute, 400 milliseconds, 4 of 6 intervals")};
    QTest::newRow("focus holder") << "Button2" << five << fourIntervals;
    QTest::newRow("track bar") << "GBar1" << five << fourIntervals;
    QTest::newRow("web link") << "btnLink" << five << fourIntervals;
    QTest::newRow("the first tap only starts a sequence") << "Button2"
                                                          << "0" << QStringList();
    QTest::newRow("each tap after a pause is heard")
        << "Button2"
        << "0 500 p 1000 p"
        << QStringList{QStringLiteral("120 beats per minute, 500 milliseconds, 1 of 6 intervals"),
                       QStringLiteral("120 beats per minute, 500 milliseconds, 2 of 6 intervals")};
}

// Taps faster than the news is spoken give one piece of news, the latest; "p" waits.
void TestTForm1Speech::tempoIsSpokenAfterTaps() {
    QFETCH(QString, focus);
    QFETCH(QString, taps);
    QFETCH(QStringList, news);

    FormFixture fixture;
    QVERIFY(fixture.showActive());
    auto* focused = fixture.child<QWidget>(focus.toLatin1().constData());
    focused->setFocus();
    NewsListener listener;
    for (const QString& word : taps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word == QLatin1String("p"))
            QTest::qWait(400);
        else
            fixture.tapSpaceAt(word.toDouble());
    }
    QCOMPARE(HeardAfterAPause(), news);
    QCOMPARE(QApplication::focusWidget(), focused);
}

void TestTForm1Speech::fullWindowSpeaksHowSureTheTempoIs() {
    FormFixture fixture("[Tap]\nTapParam=4\n");
    QVERIFY(fixture.showActive());
    NewsListener listener;
    for (int ms : {0, 500, 1000, 1510, 2000})
        fixture.tapSpaceAt(ms);
    const QStringList heard = HeardAfterAPause();
    QCOMPARE(heard.size(), 1);
    // The readout of the bar's description (its tooltip in words), one line after the other.
    const QString readout = QAccessible::queryAccessibleInterface(fixture.child<BarMeter>("meter1"))
                                ->text(QAccessible::Description);
    QCOMPARE(heard.first(), QStringLiteral("%1, %2, %3")
                                .arg(Name(fixture, "Led1").section(u' ', 1),
                                     Name(fixture, "StaticText1").section(u' ', 2),
                                     readout.split(QLatin1Char('\n')).join(QStringLiteral(", "))));
    // The intervals 500, 500, 510 and 490 ms.
    QVERIFY2(heard.first().startsWith(
                 QStringLiteral("120.02 beats per minute, 499 milliseconds, 4 of 4 intervals")),
             qPrintable(heard.first()));
}

// The pause of 2.5 s ends the sequence without a word: the tempo has not changed.
void TestTForm1Speech::resetAfterThePauseIsNotNews() {
    FormFixture fixture;
    QVERIFY(fixture.showActive());
    fixture.tapSpaceAt(0);
    fixture.tapSpaceAt(400);
    NewsListener listener;
    QTest::qWait(400);
    NewsListener::heard().clear();
    QTRY_COMPARE_WITH_TIMEOUT(fixture.child<BarMeter>("meter1")->value(), 6, 4000);
    QCOMPARE(HeardAfterAPause(), QStringList());
    QCOMPARE(Name(fixture, "meter1"), QStringLiteral("Averaging window 0 of 6 intervals"));
}

void TestTForm1Speech::copyAndResConfirm_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("news");

    QTest::newRow("COPY by Enter") << "BitBtn2" << int(Qt::Key_Return) << "Copied 150";
    QTest::newRow("COPY by Space") << "BitBtn2" << int(Qt::Key_Space) << "Copied 150";
    QTest::newRow("Res by Enter") << "BitBtn1" << int(Qt::Key_Return) << "Measurement reset";
}

// Each confirms once the focus is back on the focus holder, where the user then is.
void TestTForm1Speech::copyAndResConfirm() {
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(QString, news);

    FormFixture fixture;
    QVERIFY(fixture.showActive());
    fixture.tapSpaceAt(0);
    fixture.tapSpaceAt(400);
    fixture.child<QWidget>(button.toLatin1().constData())->setFocus();
    NewsListener listener;
    QTest::keyClick(fixture.form->windowHandle(), Qt::Key(key));
    const QStringList heard = HeardAfterAPause();
    // A Space taps too, before it presses the button: its tempo news gives way.
    QCOMPARE(heard, QStringList{news});
    QCOMPARE(QApplication::focusWidget(), fixture.child<QWidget>("Button2"));
}

QTEST_MAIN(TestTForm1Speech)
#include "tst_TForm1Speech.moc"
