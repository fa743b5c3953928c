// The main window at work: taps, buttons, focus, the timer, the link and the help window.
#include "FormFixture.h"

#include "BarMeter.h"
#include "ErrorBox.h"
#include "LedDisplay.h"
#include "OpenWebLink.h"
#include "PressStamps.h"
#include "ReportingButton.h"
#include "TTapEngine.h"
#include "TapReadout.h"
#include "TapStatistics.h"
#include "TfrmHelp.h"
#include "TrackBar.h"
#include "WidgetAccessibility.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>

namespace {

// The colour of the display's unlit segments in its normal state. The COPY tests compare
// segOffColor() with it to tell the normal display from the red one shown while a mouse button is
// held.
const QColor LedGreen(0xC4, 0xFA, 0x9C);

// Builds one Space event with a chosen timestamp and auto-repeat flag, which the plain key helpers
// of QTest do not offer together. It goes to the QWindow, not to a widget, so Qt passes it on to
// whatever holds the focus, as with a real key. sendEvent() returns after the event has been
// handled, so the event can live on the stack and the caller can check the result at once.
void SendSpace(QWindow* window, QEvent::Type type, ulong timestamp, bool autoRepeat = false) {
    QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), autoRepeat);
    event.setTimestamp(timestamp);
    QCoreApplication::sendEvent(window, &event);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a slot once per row
// of the _data slot with the same name. The form tests build a fresh FormFixture, so taps, focus
// and count do not carry over. What does outlive a test is process-wide: the clipboard, the
// default locale and openedUrls. init() resets the first and the last; tests that change the
// locale put it back themselves.
class TestTForm1Input : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void workedExampleThroughTheSpaceKey();
    void spaceTapsWhateverTheModifiers_data();
    void spaceTapsWhateverTheModifiers();
    void autoRepeatedSpaceTaps();
    void tapIsTimedByTheEventStamp();
    void pressOnTheDisplayTaps_data();
    void pressOnTheDisplayTaps();
    void spaceReachesTheFocusedResButton();
    void spaceOnCopyCopiesWithoutTheRedGrid();
    void spaceOnTheTrackBarOnlyTaps();
    void focusAfterEachHandler_data();
    void focusAfterEachHandler();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void tabReachesEveryControlInOrder();
    void otherMouseButtonsLeaveTheFocus_data();
    void otherMouseButtonsLeaveTheFocus();
    void leftPressTakesTheFocus_data();
    void leftPressTakesTheFocus();
    void copyShowsTheRedGridWhileHeld_data();
    void copyShowsTheRedGridWhileHeld();
    void copyRestoresTheDisplayWhenTheLastButtonIsLetGo_data();
    void copyRestoresTheDisplayWhenTheLastButtonIsLetGo();
    void resetKeepsTheTempo();
    void newCountResetsTheSequence_data();
    void newCountResetsTheSequence();
    void timerRestartsOnEveryTapAndResets();
    void linkOpensTheMakerSite_data();
    void linkOpensTheMakerSite();
    void spaceOnTheLinkOnlyTaps();
    void helpShowsTheOneHelpWindow();
    void stayOnTopSwitchesOnlyTheTopmostState();
    void controlsHaveAccessibleNames_data();
    void controlsHaveAccessibleNames();
    void shownValuesAreAccessible();
    void beatLengthTooltipListsNoteDelays();
    void readoutOnTheCountdownBar_data();
    void readoutOnTheCountdownBar();
    void readoutTellsDrift();
    void readoutExplainsAShownTempoOutsideTheRange();
    void readoutSaysWhyTheShownTempoDiffers();
    void noteRatesUseTheLocaleSeparator();

private:
    // Filled by the opener that initTestCase() installs, so following the link is recorded here.
    // Emptied before each test and each data row.
    QStringList openedUrls;
};

// Runs once, before the first test. The locale is pinned because the expected texts hold decimal
// points, such as "2.00 Hz", which would fail on a machine set to a decimal comma.
void TestTForm1Input::initTestCase() {
    InstallWidgetAccessibility();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The lambda keeps a pointer to this test object and is not removed at the end, so the object
    // must outlive every form that might open a link.
    SetUrlOpenerForTesting([this](const QString& url) { openedUrls << url; });
    // An unexpected error box becomes a test failure with its text as the message. QFAIL returns
    // from this lambda only, so the running test goes on after the failure has been recorded.
    SetErrorBoxSinkForTesting([](const QString& text) { QFAIL(qPrintable(text)); });
}

// Qt Test calls this before each test function and before each data row, so the rows cannot see
// one another's links or copied text.
void TestTForm1Input::init() {
    openedUrls.clear();
    // A marker that no tempo can equal: a test that still finds it knows that nothing was copied,
    // whereas an empty clipboard could also mean that an empty text was copied.
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
}

// Runs one sequence at count 4 and checks after each tap that the display, beat length, countdown
// bar and copied text agree. The clicks on COPY between the taps also show that copying does not
// disturb the sequence.
void TestTForm1Input::workedExampleThroughTheSpaceKey() {
    struct Step {
        double atMs;
        const char* tempo;
        const char* beat;
        const char* copy;
        int countdown;
        const char* percent;
    };
    // The first tap has no interval, so the countdown stays at 4. The first interval, 500 ms or
    // 120 BPM, fills all four places of the window. At 1400 ms one 400 ms interval, 150 BPM,
    // enters: (3 * 120 + 150) / 4 = 127.5. The mean is taken over tempos, not over interval
    // lengths. The beat is cut, not rounded: 60000 / 127.5 = 470.6 shows as 470. At 2600 ms the
    // last 120 has left the window, and the countdown has been resting at 0 since 1800 ms.
    const Step steps[] = {
        {0, "120.00", "500 ms", "120", 4, "100%"},   {500, "120.00", "500 ms", "120", 3, "75%"},
        {1000, "120.00", "500 ms", "120", 2, "50%"}, {1400, "127.50", "470 ms", "127.5", 1, "25%"},
        {1800, "135.00", "444 ms", "135", 0, "0%"},  {2200, "142.50", "421 ms", "142.5", 0, "0%"},
        {2600, "150.00", "400 ms", "150", 0, "0%"},
    };
    FormFixture fixture("[Tap]\nTapParam=4\n");
    QVERIFY(fixture.showActive());
    auto* led = fixture.child<LedDisplay>("Led1");
    auto* beat = fixture.child<QLabel>("StaticText1");
    auto* meter = fixture.child<BarMeter>("meter1");
    for (const Step& step : steps) {
        fixture.tapSpaceAt(step.atMs);
        // Copies after each tap so the clipboard text can be checked too. It drops trailing zeros
        // that the display keeps, "127.5" against "127.50". The click also moves the focus to
        // Button2, so the following Space goes there and not to the track bar.
        QTest::mouseClick(fixture.child<QWidget>("BitBtn2"), Qt::LeftButton);
        const QString at = QStringLiteral("tap at %1 ms: ").arg(step.atMs);
        QVERIFY2(led->caption() == QLatin1String(step.tempo), qPrintable(at + led->caption()));
        QVERIFY2(beat->text() == QLatin1String(step.beat), qPrintable(at + beat->text()));
        QVERIFY2(meter->value() == step.countdown, qPrintable(at + meter->percentText()));
        QVERIFY2(meter->percentText() == QLatin1String(step.percent), qPrintable(at));
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY2(copied == QLatin1String(step.copy), qPrintable(at + copied));
    }
}

void TestTForm1Input::spaceTapsWhateverTheModifiers_data() {
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("Space") << Qt::KeyboardModifiers(Qt::NoModifier);
    QTest::newRow("Shift+Space") << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Ctrl+Space") << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Alt+Space") << Qt::KeyboardModifiers(Qt::AltModifier);
}

// Two taps 400 ms apart give 60000 / 400 = 150 BPM. The default count is 6 and one interval has
// been measured, so a countdown of 5 shows that both presses tapped and that nothing tapped twice.
void TestTForm1Input::spaceTapsWhateverTheModifiers() {
    QFETCH(Qt::KeyboardModifiers, modifiers);

    FormFixture fixture;
    QVERIFY(fixture.showActive());
    fixture.tapSpaceAt(0, modifiers);
    fixture.tapSpaceAt(400, modifiers);
    QCOMPARE(fixture.child<LedDisplay>("Led1")->caption(), QStringLiteral("150.00"));
    QCOMPARE(fixture.child<QLabel>("StaticText1")->text(), QStringLiteral("400 ms"));
    QCOMPARE(fixture.form->Engine().Countdown(), 5);
}

// A held key taps at the rate of its auto-repeat. The three presses carry the same timestamp, 0,
// so the 250 ms gaps can come only from the fixture's clocks: 60000 / 250 = 240 BPM, and two
// intervals bring the countdown from 6 to 4.
void TestTForm1Input::autoRepeatedSpaceTaps() {
    FormFixture fixture;
    QVERIFY(fixture.showActive());
    QWindow* window = fixture.form->windowHandle();
    SendSpace(window, QEvent::KeyPress, 0);
    fixture.clocks.Advance(250);
    SendSpace(window, QEvent::KeyPress, 0, true);
    fixture.clocks.Advance(250);
    SendSpace(window, QEvent::KeyPress, 0, true);
    SendSpace(window, QEvent::KeyRelease, 0); // a release never taps
    QCOMPARE(fixture.form->Engine().Countdown(), 4);
    QCOMPARE(fixture.child<LedDisplay>("Led1")->caption(), QStringLiteral("240.00"));
}

// The time of a tap is when the key or button went down, not when the handler got round to it.
// Otherwise a busy event loop would distort the tempo.
void TestTForm1Input::tapIsTimedByTheEventStamp() {
    if (!PressStamps::AreEventStamps())
        QSKIP("X11 and Wayland only: on Windows a press is stamped as its raw input arrives and "
              "given to its message as the event loop takes it (tst_PressStampsWindows, "
              "tst_PressClockModel)", );
    // The handler runs 900 ms after the first press, but the presses were 500 ms apart.
    FormFixture fixture;
    // Puts the clock at a large value so that event stamps can lie shortly before it, as they do
    // for real events that waited in the queue.
    fixture.clocks.monotonicMs = 80'000'000.0;
    QVERIFY(fixture.showActive());
    QWindow* window = fixture.form->windowHandle();
    // The first press is handled 40 ms after its stamp. The second is stamped 500 ms after the
    // first but handled 900 ms after it, which makes it 440 ms late. Timing by the handler would
    // give 60000 / 900 = 66.67 BPM instead of 120.
    const ulong firstPress = 80'000'000 - 40;
    SendSpace(window, QEvent::KeyPress, firstPress);
    fixture.clocks.Advance(900);
    SendSpace(window, QEvent::KeyPress, firstPress + 500);
    QCOMPARE(fixture.child<LedDisplay>("Led1")->caption(), QStringLiteral("120.00"));

    auto* led = fixture.child<LedDisplay>("Led1");
    // Built by hand because the stamp has to be set before the event is sent. The display is
    // pressed this time, to show that mouse taps and key taps share one time scale and can be
    // mixed within a sequence.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), led->mapToGlobal(QPointF(20, 20)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    press.setTimestamp(firstPress + 900); // 400 ms after the second press
    fixture.clocks.Advance(700);
    QCoreApplication::sendEvent(led, &press);
    // The 500 ms interval filled the six places with 120. The new 400 ms interval replaces one of
    // them: (5 * 120 + 150) / 6 = 125.
    QCOMPARE(led->caption(), QStringLiteral("125.00")); // one 150 among five 120s
}

void TestTForm1Input::pressOnTheDisplayTaps_data() {
    QTest::addColumn<Qt::MouseButton>("button");

    QTest::newRow("left button") << Qt::LeftButton;
    QTest::newRow("right button") << Qt::RightButton;
    QTest::newRow("middle button") << Qt::MiddleButton;
}

// The first click taps at 0 ms and the press taps at 400 ms, so the display reads 150 while the
// button is still down. Had the release 400 ms later tapped as well, the countdown would be 4
// instead of 5. The focus stays on the track bar, where it was when the window opened.
void TestTForm1Input::pressOnTheDisplayTaps() {
    QFETCH(Qt::MouseButton, button);

    FormFixture fixture;
    QVERIFY(fixture.showActive());
    auto* led = fixture.child<LedDisplay>("Led1");
    QTest::mouseClick(led, button);
    fixture.clocks.Advance(400);
    QTest::mousePress(led, button);
    QCOMPARE(led->caption(), QStringLiteral("150.00"));
    fixture.clocks.Advance(400);
    QTest::mouseRelease(led, button); // the release does not tap
    QCOMPARE(fixture.form->Engine().Countdown(), 5);
    QCOMPARE(QApplication::focusWidget(), fixture.child<QWidget>("GBar1"));
}

// Space does two things when Res has the focus. The press taps and the release clicks the button,
// in that order, so the reset also wipes out the interval that this very press has measured. That
// is why the countdown ends at 6 and not at 4, while the tempo stays at 150.
void TestTForm1Input::spaceReachesTheFocusedResButton() {
    FormFixture fixture;
    QVERIFY(fixture.showActive());
    fixture.tapSpaceAt(0);
    fixture.tapSpaceAt(400);
    fixture.child<QWidget>("BitBtn1")->setFocus();
    fixture.tapSpaceAt(800); // taps on the press, resets on the release
    QCOMPARE(fixture.child<LedDisplay>("Led1")->caption(), QStringLiteral("150.00"));
    QCOMPARE(fixture.form->Engine().Countdown(), 6);
    QCOMPARE(QApplication::focusWidget(), fixture.child<QWidget>("Button2"));
}

// The red display belongs to the mouse: holding Space on COPY leaves the colours alone. The press
// taps first, so the release copies the tempo that this press has just produced, 150, and not the
// 120 from before.
void TestTForm1Input::spaceOnCopyCopiesWithoutTheRedGrid() {
    FormFixture fixture;
    QVERIFY(fixture.showActive());
    fixture.tapSpaceAt(0);
    fixture.child<QWidget>("BitBtn2")->setFocus();
    fixture.clocks.Advance(400);
    QTest::keyPress(fixture.form->windowHandle(), Qt::Key_Space);
    QCOMPARE(fixture.child<LedDisplay>("Led1")->segOffColor(), LedGreen);
    QTest::keyRelease(fixture.form->windowHandle(), Qt::Key_Space);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("150"));
    QCOMPARE(QApplication::focusWidget(), fixture.child<QWidget>("Button2"));
}

// The track bar holds the focus when the window opens, so this is the plain case of a user who
// starts tapping at once. Position 6 shows that Space did not move the slider, which would have
// reset the sequence too.
void TestTForm1Input::spaceOnTheTrackBarOnlyTaps() {
    FormFixture fixture;
    QVERIFY(fixture.showActive());
    QCOMPARE(QApplication::focusWidget(), fixture.child<QWidget>("GBar1"));
    fixture.tapSpaceAt(0);
    fixture.tapSpaceAt(500);
    QCOMPARE(fixture.child<TrackBar>("GBar1")->position(), 6);
    QCOMPARE(fixture.form->Engine().Countdown(), 5);
    QCOMPARE(QApplication::focusWidget(), fixture.child<QWidget>("GBar1"));
}

// Rows stream string literals into QString columns, which Qt Test converts. For other types the
// streamed type has to match the column exactly, which is checked only at run time.
void TestTForm1Input::focusAfterEachHandler_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QString>("focusAfter");

    QTest::newRow("Help clicked") << "Button1" << Qt::LeftButton << "Button2";
    QTest::newRow("Stay On Top clicked") << "cb1" << Qt::LeftButton << "Button2";
    QTest::newRow("Res clicked") << "BitBtn1" << Qt::LeftButton << "Button2";
    QTest::newRow("Res, right button released") << "BitBtn1" << Qt::RightButton << "Button2";
    QTest::newRow("COPY clicked") << "BitBtn2" << Qt::LeftButton << "Button2";
    QTest::newRow("COPY, right button released") << "BitBtn2" << Qt::RightButton << "Button2";
    QTest::newRow("link, left button released") << "btnLink" << Qt::LeftButton << "Button2";
    QTest::newRow("link, middle button released") << "btnLink" << Qt::MiddleButton << "Button2";
    QTest::newRow("track bar, left button released") << "GBar1" << Qt::LeftButton << "Button2";
    QTest::newRow("track bar, right button released") << "GBar1" << Qt::RightButton << "Button2";
    QTest::newRow("display pressed: focus unchanged") << "Led1" << Qt::LeftButton << "BitBtn1";
    QTest::newRow("display, right button: focus unchanged")
        << "Led1" << Qt::RightButton << "BitBtn1";
}

// The focus starts on BitBtn1 so that the two outcomes can be told apart: a handler that moves it
// leaves it on Button2, and one that does not leaves it on BitBtn1. Starting from Button2 would
// let each row that expects Button2 pass without any handler at work.
void TestTForm1Input::focusAfterEachHandler() {
    QFETCH(QString, control);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QString, focusAfter);

    FormFixture fixture;
    QVERIFY(fixture.showActive());
    fixture.child<QWidget>("BitBtn1")->setFocus();
    QTest::mouseClick(fixture.form->findChild<QWidget*>(control), button);
    QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
}

// Two taps come before the key, so a countdown of 5 means that the sequence is untouched and 6
// means that it was reset. The "untouched" marker or "150" tells whether COPY acted.
void TestTForm1Input::enterPressesTheFocusedButton_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("helpShown");
    QTest::addColumn<int>("countdown");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("focusAfter");

    const Qt::KeyboardModifiers none;
    // The Enter key of the keypad arrives as Key_Enter with this modifier, while the main one
    // arrives as Key_Return without it. Both must press a button, so both are tried.
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    // Held as int because the "key" column is declared as int: streaming the enumerator itself
    // would give another type and stop the test at run time.
    const int enter = Qt::Key_Enter;
    const int ret = Qt::Key_Return;
    QTest::newRow("Return on Help shows the help window")
        << "Button1" << ret << none << true << 5 << "untouched"
        << "Button2";
    QTest::newRow("keypad Enter on Help shows the help window")
        << "Button1" << enter << keypad << true << 5 << "untouched"
        << "Button2";
    QTest::newRow("Return on Res resets the sequence")
        << "BitBtn1" << ret << none << false << 6 << "untouched"
        << "Button2";
    QTest::newRow("keypad Enter on Res resets the sequence")
        << "BitBtn1" << enter << keypad << false << 6 << "untouched"
        << "Button2";
    QTest::newRow("Return on COPY copies the tempo")
        << "BitBtn2" << ret << none << false << 5 << "150"
        << "Button2";
    QTest::newRow("keypad Enter on COPY copies the tempo")
        << "BitBtn2" << enter << keypad << false << 5 << "150"
        << "Button2";
    QTest::newRow("Return on the link opens nothing")
        << "btnLink" << ret << none << false << 5 << "untouched"
        << "btnLink";
    QTest::newRow("Return on the focus holder does nothing")
        << "Button2" << ret << none << false << 5 << "untouched"
        << "Button2";
    QTest::newRow("Return on Stay On Top leaves it ticked")
        << "cb1" << ret << none << false << 5 << "untouched"
        << "cb1";
    QTest::newRow("keypad Enter on Stay On Top leaves it ticked")
        << "cb1" << enter << keypad << false << 5 << "untouched"
        << "cb1";
}

// Each row checks all the possible effects, not just the expected one, so a key that pressed the
// wrong button or did two things at once is caught as well.
void TestTForm1Input::enterPressesTheFocusedButton() {
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, helpShown);
    QFETCH(int, countdown);
    QFETCH(QString, clipboard);
    QFETCH(QString, focusAfter);

    FormFixture fixture;
    QVERIFY(fixture.showActive());
    // The form is the parent and deletes the help window along with itself, so the test must not
    // delete it.
    auto* help = new TfrmHelp(fixture.form.get());
    fixture.form->SetHelpWindow(help);
    fixture.tapSpaceAt(0);
    fixture.tapSpaceAt(400);
    fixture.form->findChild<QWidget*>(control)->setFocus();
    QTest::keyPress(fixture.form->windowHandle(), Qt::Key(key), modifiers);
    // Enter acts on the key-down, and it is no tap.
    QCOMPARE(help->isVisible(), helpShown);
    QCOMPARE(fixture.form->Engine().Countdown(), countdown);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QTest::keyRelease(fixture.form->windowHandle(), Qt::Key(key), modifiers);
    // Asks the form rather than QApplication, whose focus widget belongs to the active window. In
    // the Help rows the help window may be the active one by now, while the form still remembers
    // which of its own widgets has the focus.
    QCOMPARE(fixture.form->focusWidget()->objectName(), focusAfter);
    QCOMPARE(fixture.child<LedDisplay>("Led1")->caption(), QStringLiteral("150.00"));
    QCOMPARE(fixture.child<LedDisplay>("Led1")->segOffColor(), LedGreen);
    QVERIFY(openedUrls.isEmpty());
    // The checkbox starts ticked. Enter must change neither the tick nor the window flag that goes
    // with it, so both are read.
    QVERIFY(fixture.child<QCheckBox>("cb1")->isChecked());
    QVERIFY(fixture.form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// Seven Tab presses go once round the chain and back to the track bar, which shows that it is
// closed and that no further control sits in it. The display, the countdown bar and the labels are
// not stops. A control that is added to the form or moved has to be entered here at its place.
void TestTForm1Input::tabReachesEveryControlInOrder() {
    FormFixture fixture;
    QVERIFY(fixture.showActive());
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("GBar1"));
    for (const char* next :
         {"Button1", "cb1", "BitBtn1", "BitBtn2", "Button2", "btnLink", "GBar1"}) {
        QTest::keyClick(fixture.form->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1String(next));
    }
}

void TestTForm1Input::otherMouseButtonsLeaveTheFocus_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QString>("focusAfterRelease");

    QTest::newRow("Help, right button") << "Button1" << Qt::RightButton << "GBar1";
    QTest::newRow("Help, middle button") << "Button1" << Qt::MiddleButton << "GBar1";
    QTest::newRow("Stay On Top, right button") << "cb1" << Qt::RightButton << "GBar1";
    QTest::newRow("Stay On Top, middle button") << "cb1" << Qt::MiddleButton << "GBar1";
    // These three move the focus to Button2 on the release of any button.
    QTest::newRow("Res, right button") << "BitBtn1" << Qt::RightButton << "Button2";
    QTest::newRow("Res, middle button") << "BitBtn1" << Qt::MiddleButton << "Button2";
    QTest::newRow("COPY, right button") << "BitBtn2" << Qt::RightButton << "Button2";
    QTest::newRow("COPY, middle button") << "BitBtn2" << Qt::MiddleButton << "Button2";
    QTest::newRow("link, right button") << "btnLink" << Qt::RightButton << "Button2";
    QTest::newRow("link, middle button") << "btnLink" << Qt::MiddleButton << "Button2";
}

// A right or middle click leaves the focus where it was, so the next Space only taps: it
// neither shows the help window nor switches stay-on-top.
void TestTForm1Input::otherMouseButtonsLeaveTheFocus() {
    QFETCH(QString, control);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QString, focusAfterRelease);

    FormFixture fixture;
    QVERIFY(fixture.showActive());
    auto* help = new TfrmHelp(fixture.form.get());
    fixture.form->SetHelpWindow(help);
    auto* clicked = fixture.form->findChild<QWidget*>(control);
    QTest::mousePress(clicked, button);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("GBar1"));
    QTest::mouseRelease(clicked, button);
    QCOMPARE(QApplication::focusWidget()->objectName(), focusAfterRelease);
    fixture.tapSpaceAt(0);
    fixture.tapSpaceAt(400);
    QCOMPARE(fixture.child<LedDisplay>("Led1")->caption(), QStringLiteral("150.00"));
    QCOMPARE(fixture.form->Engine().Countdown(), 5);
    QVERIFY(!help->isVisible());
    QVERIFY(fixture.child<QCheckBox>("cb1")->isChecked());
    // A right or middle click on COPY must not copy, and the Space taps after it must not either.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
}

void TestTForm1Input::leftPressTakesTheFocus_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("focusAfterReleaseOutside");

    QTest::newRow("Help keeps it: no click") << "Button1"
                                             << "Button1";
    QTest::newRow("Stay On Top keeps it: no click") << "cb1"
                                                    << "cb1";
    QTest::newRow("Res hands it to Button2 on the release") << "BitBtn1"
                                                            << "Button2";
    QTest::newRow("COPY hands it to Button2 on the release") << "BitBtn2"
                                                             << "Button2";
    QTest::newRow("link hands it to Button2 on the release") << "btnLink"
                                                             << "Button2";
}

// The counterpart for the left button: the press takes the focus at once, before it is known
// whether a click will follow. Help and Stay On Top act on a click, so without one they keep the
// focus. The other three act on the release itself and pass the focus on even when it happens
// elsewhere.
void TestTForm1Input::leftPressTakesTheFocus() {
    QFETCH(QString, control);
    QFETCH(QString, focusAfterReleaseOutside);

    FormFixture fixture;
    QVERIFY(fixture.showActive());
    auto* pressed = fixture.form->findChild<QWidget*>(control);
    QTest::mousePress(pressed, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), pressed);
    // A point above and to the left of the control, so the release lies outside it and Qt makes no
    // click of it. The tick checked below would otherwise have changed in the Stay On Top row.
    QTest::mouseRelease(pressed, Qt::LeftButton, {}, QPoint(-30, -30));
    QCOMPARE(QApplication::focusWidget()->objectName(), focusAfterReleaseOutside);
    QVERIFY(fixture.child<QCheckBox>("cb1")->isChecked());
}

// No taps are made here, so "120" is the tempo that the form starts with. The colour change
// follows press and release for any button, while copying needs a full left click; the rows
// separate the two.
void TestTForm1Input::copyShowsTheRedGridWhileHeld_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("releasedOutside");
    QTest::addColumn<QString>("clipboard");

    QTest::newRow("left click copies") << Qt::LeftButton << false << "120";
    QTest::newRow("right click copies nothing") << Qt::RightButton << false << "untouched";
    QTest::newRow("left press released outside copies nothing")
        << Qt::LeftButton << true << "untouched";
}

void TestTForm1Input::copyShowsTheRedGridWhileHeld() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, releasedOutside);
    QFETCH(QString, clipboard);

    FormFixture fixture;
    QVERIFY(fixture.showActive());
    auto* copy = fixture.child<QWidget>("BitBtn2");
    auto* led = fixture.child<LedDisplay>("Led1");
    QTest::mousePress(copy, button);
    QCOMPARE(led->segOffColor(), QColor(Qt::red));
    QCOMPARE(led->segOnColor(), QColor(Qt::black));
    // QTest takes an empty QPoint() as the centre of the widget, which is the ordinary release
    // inside the button.
    QTest::mouseRelease(copy, button, {}, releasedOutside ? QPoint(-30, -30) : QPoint());
    QCOMPARE(led->segOffColor(), LedGreen);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QCOMPARE(QApplication::focusWidget(), fixture.child<QWidget>("Button2"));
}

void TestTForm1Input::copyRestoresTheDisplayWhenTheLastButtonIsLetGo_data() {
    QTest::addColumn<Qt::MouseButton>("first");
    QTest::addColumn<Qt::MouseButton>("second");
    QTest::addColumn<bool>("firstLetGoFirst");

    QTest::newRow("left then right, left let go first")
        << Qt::LeftButton << Qt::RightButton << true;
    QTest::newRow("left then right, right let go first")
        << Qt::LeftButton << Qt::RightButton << false;
    QTest::newRow("right then left, right let go first")
        << Qt::RightButton << Qt::LeftButton << true;
    QTest::newRow("right then middle, middle let go first")
        << Qt::RightButton << Qt::MiddleButton << false;
}

// The red grid shows while any button is held on COPY; the display gets its own colour back
// when the last one is let go, and keeps it for the presses that follow.
void TestTForm1Input::copyRestoresTheDisplayWhenTheLastButtonIsLetGo() {
    QFETCH(Qt::MouseButton, first);
    QFETCH(Qt::MouseButton, second);
    QFETCH(bool, firstLetGoFirst);

    FormFixture fixture;
    QVERIFY(fixture.showActive());
    QWindow* window = fixture.form->windowHandle();
    auto* led = fixture.child<LedDisplay>("Led1");
    // geometry() is relative to the parent widget. The point serves as a window position as long
    // as the parent of BitBtn2 starts at the window's top left corner.
    const QPoint copy = fixture.child<QWidget>("BitBtn2")->geometry().center();
    // The events of this test enter at the window and not at the button widget, so they take Qt's
    // own route to the button, including the rule that the widget pressed first keeps getting the
    // mouse while buttons are held.
    QTest::mousePress(window, first, {}, copy);
    QCOMPARE(led->segOffColor(), QColor(Qt::red));
    QTest::mousePress(window, second, {}, copy);
    QCOMPARE(led->segOffColor(), QColor(Qt::red));
    QTest::mouseRelease(window, firstLetGoFirst ? first : second, {}, copy);
    QCOMPARE(led->segOffColor(), QColor(Qt::red));
    // The focus moves on the first release although the other button is still down. Only the
    // colour waits for the last one.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Button2"));
    QTest::mouseRelease(window, firstLetGoFirst ? second : first, {}, copy);
    QCOMPARE(led->segOffColor(), LedGreen);
    // One more full click shows that the overlapping presses left nothing behind. If the second
    // press had stored red as the colour to go back to, the display would end up red here.
    QTest::mouseClick(window, Qt::RightButton, {}, copy);
    QCOMPARE(led->segOffColor(), LedGreen);
}

// A reset ends the sequence but not the reading: countdown and bar go back to full, while tempo,
// beat length and count stay as they are.
void TestTForm1Input::resetKeepsTheTempo() {
    FormFixture fixture;
    QVERIFY(fixture.showActive());
    fixture.tapSpaceAt(0);
    fixture.tapSpaceAt(400);
    auto* meter = fixture.child<BarMeter>("meter1");
    // One of six intervals has been measured, so 5 / 6 of the bar is left, shown as 83%.
    QCOMPARE(meter->percentText(), QStringLiteral("83%"));
    QTest::mouseClick(fixture.child<QWidget>("BitBtn1"), Qt::LeftButton);
    QCOMPARE(meter->percentText(), QStringLiteral("100%"));
    QCOMPARE(fixture.child<LedDisplay>("Led1")->caption(), QStringLiteral("150.00"));
    QCOMPARE(fixture.child<QLabel>("StaticText1")->text(), QStringLiteral("400 ms"));
    QCOMPARE(fixture.child<QLabel>("Label1")->text(), QStringLiteral("6"));
    fixture.tapSpaceAt(1000); // starts a new sequence: nothing shown changes
    QCOMPARE(fixture.child<LedDisplay>("Led1")->caption(), QStringLiteral("150.00"));
    fixture.tapSpaceAt(1500);
    // The first interval of the new sequence fills the whole window again, so the display jumps to
    // 60000 / 500 = 120. Had the old intervals stayed in the window, it would read (5 * 150 + 120)
    // / 6 = 145.
    QCOMPARE(fixture.child<LedDisplay>("Led1")->caption(), QStringLiteral("120.00"));
    QCOMPARE(meter->value(), 5);
}

// The form starts at 6 with the focus on the track bar, so the keys act there without further
// setup. Home and End show the limits of the count, 2 and 48. The keys are cast to int to match
// the type of the column.
void TestTForm1Input::newCountResetsTheSequence_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("count");

    QTest::newRow("Right raises by one") << int(Qt::Key_Right) << 7;
    QTest::newRow("Left lowers by one") << int(Qt::Key_Left) << 5;
    QTest::newRow("End goes to 48") << int(Qt::Key_End) << 48;
    QTest::newRow("Home goes to 2") << int(Qt::Key_Home) << 2;
}

// Changing the count has to reach the label, the engine and the bar together. The bar gets a new
// maximum and starts full, since intervals gathered for another count are not carried over. The
// tempo shown stays until new taps change it.
void TestTForm1Input::newCountResetsTheSequence() {
    QFETCH(int, key);
    QFETCH(int, count);

    FormFixture fixture;
    QVERIFY(fixture.showActive());
    fixture.tapSpaceAt(0);
    fixture.tapSpaceAt(400);
    QTest::keyClick(fixture.form->windowHandle(), Qt::Key(key));
    QCOMPARE(fixture.child<QLabel>("Label1")->text(), QString::number(count));
    QCOMPARE(fixture.form->Engine().TapParam(), count);
    auto* meter = fixture.child<BarMeter>("meter1");
    QCOMPARE(meter->maximum(), count);
    QCOMPARE(meter->value(), count);
    QCOMPARE(fixture.child<LedDisplay>("Led1")->caption(), QStringLiteral("150.00"));
    QCOMPARE(fixture.child<QLabel>("StaticText1")->text(), QStringLiteral("400 ms"));
}

// Timer1 runs in real time while the taps are timed by the fixture's clocks, so this test really
// has to wait. The waits at the end allow 4000 ms for the 2500 ms timeout, to leave room for a
// loaded machine.
void TestTForm1Input::timerRestartsOnEveryTapAndResets() {
    FormFixture fixture;
    QVERIFY(fixture.showActive());
    auto* timer = fixture.child<QTimer>("Timer1");
    QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    // Uses up 800 ms of the 2500 ms, so at most 1700 ms can remain. The tap must lift that above
    // 2200 ms, which is possible only if it restarts the timer.
    QTest::qWait(800);
    QVERIFY(timer->remainingTime() <= 1700);
    fixture.tapSpaceAt(0);
    QVERIFY(timer->remainingTime() > 2200); // restarted, with room for a slow machine
    fixture.tapSpaceAt(400);
    QCOMPARE(fixture.form->Engine().Countdown(), 5);
    // 2500 ms without a tap end the sequence; the tempo stays.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.child<BarMeter>("meter1")->value(), 6, 4000);
    QCOMPARE(fixture.child<LedDisplay>("Led1")->caption(), QStringLiteral("150.00"));
    // The timer goes on running after it has ended a sequence instead of stopping at the first
    // timeout.
    QVERIFY(timer->isActive());
}

// The link acts on the release of any button, even outside the control, unlike COPY, which wants a
// click.
void TestTForm1Input::linkOpensTheMakerSite_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("releasedOutside");

    QTest::newRow("left button") << Qt::LeftButton << false;
    QTest::newRow("right button") << Qt::RightButton << false;
    QTest::newRow("left press released outside") << Qt::LeftButton << true;
}

void TestTForm1Input::linkOpensTheMakerSite() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, releasedOutside);

    FormFixture fixture;
    QVERIFY(fixture.showActive());
    auto* link = fixture.child<QWidget>("btnLink");
    QTest::mousePress(link, button);
    QVERIFY(openedUrls.isEmpty()); // the release opens it, not the press
    QTest::mouseRelease(link, button, {}, releasedOutside ? QPoint(-30, -30) : QPoint());
    // Comparing the whole list also shows that one release opens the address once and not twice.
    QCOMPARE(openedUrls, QStringList{QStringLiteral("http://www.example.com")});
    QCOMPARE(QApplication::focusWidget(), fixture.child<QWidget>("Button2"));
}

// Space would click an ordinary button on its release. Here it must do no more than tap, and the
// focus stays on the link because no release handler of the mouse has run.
void TestTForm1Input::spaceOnTheLinkOnlyTaps() {
    FormFixture fixture;
    QVERIFY(fixture.showActive());
    fixture.child<QWidget>("btnLink")->setFocus();
    fixture.tapSpaceAt(0);
    fixture.tapSpaceAt(400);
    QVERIFY(openedUrls.isEmpty());
    QCOMPARE(fixture.child<LedDisplay>("Led1")->caption(), QStringLiteral("150.00"));
    QCOMPARE(QApplication::focusWidget(), fixture.child<QWidget>("btnLink"));
}

// The form is handed one help window and shows that same one each time. The second click must
// neither hide it nor make another.
void TestTForm1Input::helpShowsTheOneHelpWindow() {
    FormFixture fixture;
    QVERIFY(fixture.showActive());
    auto* help = new TfrmHelp(fixture.form.get());
    fixture.form->SetHelpWindow(help);
    QVERIFY(!help->isVisible());
    auto* helpButton = fixture.child<QWidget>("Button1");
    QTest::mouseClick(helpButton, Qt::LeftButton);
    QTRY_VERIFY(help->isVisible());
    QTest::mouseClick(helpButton, Qt::LeftButton);
    QVERIFY(help->isVisible());
    const QObjectList children = fixture.form->children();
    // dynamic_cast gives null for the other children, and std::count_if takes a non-null pointer
    // as true, so this counts the help windows among the direct children of the form.
    QCOMPARE(std::count_if(children.begin(), children.end(),
                           [](QObject* child) { return dynamic_cast<TfrmHelp*>(child); }),
             1);
    QCOMPARE(fixture.form->focusWidget(), fixture.child<QWidget>("Button2"));

    // Keys pressed in the help window are its own: they never tap.
    QTest::keyClick(help->windowHandle(), Qt::Key_Space);
    // Puts 400 ms between the two key presses. Had they tapped, the display would read 150 and the
    // countdown 5; the start values checked below show that they did not.
    fixture.clocks.Advance(400);
    QTest::keyClick(help->windowHandle(), Qt::Key_Space);
    QCOMPARE(fixture.form->Engine().Countdown(), 6);
    QCOMPARE(fixture.child<LedDisplay>("Led1")->caption(), QStringLiteral("120.00"));
}

// QWidget::setWindowFlags() hides a window and may give it a new native one, which the user would
// see as a flicker or a jump. The handle, native id, geometry and visibility are recorded first
// and compared after each switch to show that the same window stays in place.
void TestTForm1Input::stayOnTopSwitchesOnlyTheTopmostState() {
    FormFixture fixture;
    QVERIFY(fixture.showActive());
    TForm1& form = *fixture.form;
    QWindow* window = form.windowHandle();
    const WId nativeWindow = form.winId();
    const QRect geometry = form.geometry();
    auto* stayOnTop = fixture.child<QCheckBox>("cb1");
    // The box starts ticked, so the first click clears it and the second sets it again. Both
    // directions are covered.
    for (const bool expectedOnTop : {false, true}) {
        QTest::mouseClick(stayOnTop, Qt::LeftButton);
        QCOMPARE(stayOnTop->isChecked(), expectedOnTop);
        QCOMPARE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint), expectedOnTop);
        // The flags of the widget and those of its QWindow are separate copies, so both have to
        // follow the checkbox.
        QCOMPARE(window->flags().testFlag(Qt::WindowStaysOnTopHint), expectedOnTop);
        QCOMPARE(form.windowHandle(), window);
        QCOMPARE(form.winId(), nativeWindow);
        QCOMPARE(form.geometry(), geometry);
        QVERIFY(form.isVisible());
    }
}

// Several names carry current values: 120 BPM, 500 ms and count 6 are what the form starts with.
// The bar is named by the intervals measured, "0 of 6", and not by its countdown, which stands at
// 6 at that moment.
void TestTForm1Input::controlsHaveAccessibleNames_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");

    QTest::newRow("Led1") << "Led1"
                          << "Tempo 120 beats per minute";
    QTest::newRow("meter1") << "meter1"
                            << "Averaging window 0 of 6 intervals";
    QTest::newRow("GBar1") << "GBar1"
                           << "Averaging count";
    QTest::newRow("Label2") << "Label2"
                            << "Averaging";
    QTest::newRow("Label1") << "Label1"
                            << "Averaging 6";
    QTest::newRow("StaticText1") << "StaticText1"
                                 << "Beat length 500 milliseconds";
    QTest::newRow("cb1") << "cb1"
                         << "Stay on top";
    QTest::newRow("BitBtn2") << "BitBtn2"
                             << "Copy the tempo";
    QTest::newRow("BitBtn1") << "BitBtn1"
                             << "Reset the measurement";
    QTest::newRow("Button1") << "Button1"
                             << "Help";
    QTest::newRow("btnLink") << "btnLink"
                             << "Open the maker's web site";
    QTest::newRow("Button2") << "Button2"
                             << "Tap with Space; tempo 120 beats per minute";
}

void TestTForm1Input::controlsHaveAccessibleNames() {
    QFETCH(QString, control);
    QFETCH(QString, name);

    // The form is not shown here, so the names must already be in place once it has been built.
    FormFixture fixture;
    QAccessibleInterface* accessible =
        QAccessible::queryAccessibleInterface(fixture.form->findChild<QWidget*>(control));
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
}

// The values offered to a screen reader must follow the taps, not stay at what they were when the
// interface was first asked for.
void TestTForm1Input::shownValuesAreAccessible() {
    FormFixture fixture;
    QVERIFY(fixture.showActive());
    fixture.tapSpaceAt(0);
    fixture.tapSpaceAt(400);
    // Looks the interface up anew on each call. A control without one would give null, which is
    // dereferenced here; controlsHaveAccessibleNames() checks that the controls used have one.
    const auto text = [&fixture](const char* control, QAccessible::Text kind) {
        return QAccessible::queryAccessibleInterface(fixture.child<QWidget>(control))->text(kind);
    };
    // Said as a listener expects it, not as the display pads it ("150.00", "400 ms").
    QCOMPARE(text("Led1", QAccessible::Value), QStringLiteral("150 beats per minute"));
    QCOMPARE(text("Led1", QAccessible::Description), QStringLiteral("150 beats per minute"));
    const QStringList beat = text("StaticText1", QAccessible::Description).split(u'\n');
    QCOMPARE(beat.first(), QStringLiteral("400 milliseconds"));
    // Then the note delays in words, one line each, as the tooltip lists them in figures.
    QCOMPARE(beat.size(), 19);
    // Delays are cut to whole milliseconds and rates rounded to two places without trailing zeros.
    // At 400 ms per quarter a dotted quarter lasts 600 ms, and 1000 / 600 reads 1.67 hertz; an
    // eighth triplet lasts 400 / 3 = 133.3 ms and reads 133 milliseconds, 7.5 hertz.
    QVERIFY(beat.contains(QStringLiteral("quarter note: 400 milliseconds, 2.5 hertz")));
    QVERIFY(beat.contains(QStringLiteral("dotted quarter: 600 milliseconds, 1.67 hertz")));
    QVERIFY(beat.contains(QStringLiteral("eighth note triplet: 133 milliseconds, 7.5 hertz")));
    QVERIFY(beat.contains(QStringLiteral("sixteenth note: 100 milliseconds, 10 hertz")));
    // The bar counts down but is spoken as progress: 6 less the countdown of 5 gives 1 interval
    // measured.
    QCOMPARE(text("meter1", QAccessible::Value), QStringLiteral("1 of 6 intervals"));
    QCOMPARE(text("GBar1", QAccessible::Value), QStringLiteral("6"));
}

// The tooltip is read before the form is shown and before any tap, so it must already be filled
// from the starting tempo. The later check shows that a new tempo rewrites it.
void TestTForm1Input::beatLengthTooltipListsNoteDelays() {
    FormFixture fixture;
    auto* beat = fixture.child<QLabel>("StaticText1");
    const QStringList lines = beat->toolTip().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 18);
    // The rate comes from the exact delay, not from the one shown. For 1/8T at 120 BPM the delay
    // is 500 / 3 = 166.67 ms, shown cut as 166, and its rate is 6.00 Hz; working from 166 would
    // give 6.02. For 1/32T the delay of 41.67 ms shows as 41 with 24.00 Hz, where 41 would give
    // 24.39.
    for (const char* line :
         {"1/1  2000 ms  0.50 Hz", "1/4  500 ms  2.00 Hz", "1/4.  750 ms  1.33 Hz",
          "1/8.  375 ms  2.67 Hz", "1/8T  166 ms  6.00 Hz", "1/32T  41 ms  24.00 Hz"})
        QVERIFY2(lines.contains(QLatin1String(line)), line);
    QVERIFY(fixture.showActive());
    fixture.tapSpaceAt(0);
    fixture.tapSpaceAt(400);
    // Two spaces separate the parts of a line, and the rate keeps two places here, "2.50", where
    // the spoken form says "2.5".
    QVERIFY(
        beat->toolTip().split(QLatin1Char('\n')).contains(QStringLiteral("1/4  400 ms  2.50 Hz")));
}

// A script lists tap times in milliseconds, with the word "res" for a click on Res. Each row gives
// the text twice: as the tooltip writes it, and as a screen reader says it, with units in words
// and trailing zeros dropped, "123.20" against "123.2".
void TestTForm1Input::readoutOnTheCountdownBar_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("readout");
    QTest::addColumn<QString>("spoken");

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // The fourth tap is 10 ms late. A least-squares line through the five taps has a slope of 501
    // ms and misses them by 0, 1, 2, 7 and 4 ms. The squares add up to 70, and the root of 70 / (5
    // - 2) is 4.83, which agrees with the 4.8 ms in the rows below.
    const QString lateTap = QStringLiteral("0 500 1000 1510 2000");
    QTest::newRow("at start") << english << QString()
                              << "0 of 4 intervals measured\n"
                                 "tap on for an estimate of the tempo"
                              << "0 of 4 intervals measured\n"
                                 "tap on for an estimate of the tempo";
    QTest::newRow("one interval") << english << "0 500"
                                  << "1 of 4 intervals measured\n"
                                     "tap on for an estimate of the tempo"
                                  << "1 of 4 intervals measured\n"
                                     "tap on for an estimate of the tempo";
    QTest::newRow("one late tap, decimal point") << english << lateTap
                                                 << "4 of 4 intervals measured\n"
                                                    "beat between 114.71 and 123.20 BPM (95 % "
                                                    "likely)\n"
                                                    "taps off the beat by 4.8 ms on average"
                                                 << "4 of 4 intervals measured\n"
                                                    "beat between 114.71 and 123.2 beats per "
                                                    "minute, 95 percent likely\n"
                                                    "taps off the beat by 4.8 milliseconds on "
                                                    "average";
    QTest::newRow("one late tap, decimal comma") << german << lateTap
                                                 << "4 of 4 intervals measured\n"
                                                    "beat between 114,71 and 123,20 BPM (95 % "
                                                    "likely)\n"
                                                    "taps off the beat by 4,8 ms on average"
                                                 << "4 of 4 intervals measured\n"
                                                    "beat between 114,71 and 123,2 beats per "
                                                    "minute, 95 percent likely\n"
                                                    "taps off the beat by 4,8 milliseconds on "
                                                    "average";
    // Six intervals were tapped, but the number is capped at the count. Even perfectly even taps
    // get a narrow range rather than a single value.
    QTest::newRow("more intervals than the count") << english << "0 500 1000 1500 2000 2500 3000"
                                                   << "4 of 4 intervals measured\n"
                                                      "beat between 119.94 and 120.06 BPM (95 % "
                                                      "likely)\n"
                                                      "taps off the beat by 0.0 ms on average"
                                                   << "4 of 4 intervals measured\n"
                                                      "beat between 119.94 and 120.06 beats per "
                                                      "minute, 95 percent likely\n"
                                                      "taps off the beat by 0 milliseconds on "
                                                      "average";
    // The tap at 9000 starts a new sequence but completes no interval, so the old figures remain,
    // with a line saying that they belong to a finished sequence. The next row adds a tap at 9600,
    // and its single interval replaces them all.
    QTest::newRow("after Res, until the next interval")
        << english << lateTap + " res 9000"
        << "4 of 4 intervals measured\n"
           "beat between 114.71 and 123.20 BPM (95 % likely)\n"
           "taps off the beat by 4.8 ms on average\n"
           "sequence ended: the next interval starts a new one"
        << "4 of 4 intervals measured\n"
           "beat between 114.71 and 123.2 beats per minute, 95 percent likely\n"
           "taps off the beat by 4.8 milliseconds on average\n"
           "sequence ended: the next interval starts a new one";
    QTest::newRow("after Res, the new sequence") << english << lateTap + " res 9000 9600"
                                                 << "1 of 4 intervals measured\n"
                                                    "tap on for an estimate of the tempo"
                                                 << "1 of 4 intervals measured\n"
                                                    "tap on for an estimate of the tempo";
}

// Hovering over the bar, or asking a screen reader, tells how sure the tempo is: written with
// the display's figures and short units, or spoken with the units as words.
void TestTForm1Input::readoutOnTheCountdownBar() {
    QFETCH(QLocale, locale);
    QFETCH(QString, script);
    QFETCH(QString, readout);
    QFETCH(QString, spoken);

    // Set before the form is built, so that the texts made at startup use it as well.
    QLocale::setDefault(locale);
    // The default locale belongs to the whole process, and a failing QCOMPARE returns from the
    // test at once. The guard restores it on that path too, so later tests still find decimal
    // points.
    const auto restore =
        qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
    FormFixture fixture("[Tap]\nTapParam=4\n");
    QVERIFY(fixture.showActive());
    for (const QString& word : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word == QLatin1String("res"))
            QTest::mouseClick(fixture.child<QWidget>("BitBtn1"), Qt::LeftButton);
        else
            fixture.tapSpaceAt(word.toDouble());
    }
    auto* meter = fixture.child<BarMeter>("meter1");
    QCOMPARE(meter->toolTip(), readout);
    QCOMPARE(QAccessible::queryAccessibleInterface(meter)->text(QAccessible::Description), spoken);
}

// Intervals that lengthen and shorten in turn drift: one more line says so. The ranges of this
// test were worked out by tools/rangecheck/short_range.py.
void TestTForm1Input::readoutTellsDrift() {
    FormFixture fixture("[Tap]\nTapParam=8\n");
    QVERIFY(fixture.showActive());
    // The intervals are 500, 506, 511, 519, 524, 530, 527 and 521 ms: a slow swing, not a random
    // scatter. Neighbouring errors therefore resemble each other, which is what the drift line
    // reports. The eight of them just fill the count of 8.
    for (double at : {0, 500, 1006, 1517, 2036, 2560, 3090, 3617, 4138})
        fixture.tapSpaceAt(at);
    QCOMPARE(fixture.child<BarMeter>("meter1")->toolTip(),
             QStringLiteral("8 of 8 intervals measured\n"
                            "beat between 112.96 and 118.02 BPM (95 % likely)\n"
                            "the taps may drift: the range allows for it\n"
                            "taps off the beat by 14.4 ms on average"));
}

// The rates in the tooltip follow the default locale, as the readout does. The locale is set
// before the fixture is built, because the tooltip is read without any tap that would rewrite it.
void TestTForm1Input::noteRatesUseTheLocaleSeparator() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto restore =
        qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
    FormFixture fixture;
    const QStringList lines =
        fixture.child<QLabel>("StaticText1")->toolTip().split(QLatin1Char('\n'));
    QVERIFY(lines.contains(QStringLiteral("1/4.  750 ms  1,33 Hz")));
    QVERIFY(lines.contains(QStringLiteral("1/32T  41 ms  24,00 Hz")));
}

// A first interval tapped fast fills the whole window at count 48 and still weighs in the shown
// tempo after 30 steady intervals, while the range of the beat has moved on: the readout says
// why, on the tooltip and to a screen reader.
void TestTForm1Input::readoutExplainsAShownTempoOutsideTheRange() {
    FormFixture fixture("[Tap]\nTapParam=48\n");
    QVERIFY(fixture.showActive());
    fixture.tapSpaceAt(0);
    // The first interval is 400 ms, or 150 BPM, and the other 30 are 500 ms, or 120 BPM. The first
    // one filled 48 places and 30 of them have been replaced, so 18 remain: (18 * 150 + 30 * 120)
    // / 48 = 131.25, well above the steady 120.
    for (int tap = 1; tap <= 31; ++tap)
        fixture.tapSpaceAt(400 + 500 * (tap - 1));
    auto* meter = fixture.child<BarMeter>("meter1");
    const QStringList lines = meter->toolTip().split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("31 of 48 intervals measured"));
    // Checks only that the range starts between 110 and 120, which is enough to show that it has
    // left the 150 of the first interval behind. value() gives an empty string for a line that is
    // not there, so a short readout fails the comparison instead of stopping the program.
    QVERIFY2(lines.value(1).startsWith(QLatin1String("beat between 11")),
             qPrintable(lines.value(1)));
    QCOMPARE(lines.value(2),
             QStringLiteral("the shown tempo still counts the first interval several times"));
    QCOMPARE(QAccessible::queryAccessibleInterface(meter)
                 ->text(QAccessible::Description)
                 .split(QLatin1Char('\n'))
                 .value(2),
             lines.value(2));
}

// Which words: while the window fills, the first interval's copies; once it is full, the plain
// mean against the line through the taps. A shown tempo inside the range needs no words.
void TestTForm1Input::readoutSaysWhyTheShownTempoDiffers() {
    // Needs no form: the engine gathers the statistics, and the shown tempo is passed to
    // TapReadout() by hand. That allows values such as 130 or 110, which these taps would not
    // produce themselves.
    TTapEngine engine([] { return std::string("."); });
    engine.SetTapParam(4);
    for (int at : {0, 500, 1000, 1510, 2000})
        engine.TapAt(TimeOfDayFromMs(at));
    const TapStatistics& statistics = engine.Statistics();
    // The four intervals stay the same in each call. A count of 4 therefore means a full window
    // and a count of 6 one that is still filling.
    const auto lines = [&](int count, double shown) {
        return TapReadout(statistics, count, shown).split(QLatin1Char('\n'));
    };
    const QString filling =
        QStringLiteral("the shown tempo still counts the first interval several times");
    const QString full = QStringLiteral(
        "the shown tempo is the plain mean of the intervals, the range weighs every tap");
    // These are the taps of the "one late tap" row, whose range is 114.71 to 123.20 BPM. 120 lies
    // inside it, so neither explanation may appear.
    QVERIFY(!lines(4, 120.0).contains(filling) && !lines(4, 120.0).contains(full));
    QVERIFY(lines(4, 130.0).contains(full) && !lines(4, 130.0).contains(filling));
    // A tempo below the range needs the explanation just as one above it does.
    QVERIFY(lines(4, 110.0).contains(full));
    // With 4 of 6 intervals, copies of the first one are still in the window, so they are named as
    // the reason and not the plain mean.
    QVERIFY(lines(6, 130.0).contains(filling) && !lines(6, 130.0).contains(full));
}

// Supplies main(), which creates the application object that widgets need and runs the test class.
// The .moc file included after it holds the meta-object code that a Q_OBJECT class defined in a
// .cpp file requires; its name must follow that of this source file.
QTEST_MAIN(TestTForm1Input)
#include "tst_TForm1Input.moc"
