/*
 * Drives a TrackBar by direct calls, key and mouse events and its accessibility interface, then
 * checks the position it reaches and how often it emits changed. A new bar is made before each
 * test function and each data row, so no position or running repeat carries over. Pointer
 * positions are taken from the bar's own xForValue and thumbRect, which ties the mouse tests to
 * that mapping rather than to fixed pixels. The paging tests run on real time: they keep the event
 * loop turning while they wait, and their limits leave some slack for slow timers.
 */
#include "TrackBar.h"

#include "AccessibilityRecorder.h"
#include "WidgetAccessibility.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A point on the track, clear of the thumb, above the tick of a value.
QPoint OnTrack(const TrackBar& bar, int value) {
    return {bar.xForValue(value), 10};
}

} // namespace

class TestTrackBar : public QObject {
    Q_OBJECT

private:
    // Has no parent, so cleanup() has to delete it. Qt Test calls cleanup() even when a failed
    // check leaves the test early.
    TrackBar* bar_ = nullptr;

private Q_SLOTS:
    // Runs once, before the first bar is made, so the installation is in place before any test
    // asks for an accessible interface.
    void initTestCase() { InstallWidgetAccessibility(); }
    void init() {
        bar_ = new TrackBar;
        bar_->setObjectName(QStringLiteral("GBar1"));
        // The width sets the distance between ticks, and the two pixel tolerance in
        // valueAtIsTheNearestTick depends on it.
        bar_->resize(357, 35);
    }
    void cleanup() {
        delete bar_;
        bar_ = nullptr;
    }

    void startsAsTheAveragingCountBar() {
        QCOMPARE(bar_->minimum(), 2);
        QCOMPARE(bar_->maximum(), 48);
        QCOMPARE(bar_->position(), 2);
        QCOMPARE(bar_->pageSize(), 1);
        QCOMPARE(bar_->focusPolicy(), Qt::StrongFocus);
        QVERIFY(bar_->xForValue(2) < bar_->xForValue(3));
        QVERIFY(bar_->xForValue(47) < bar_->xForValue(48));
        QVERIFY(bar_->xForValue(48) < bar_->width());
    }

    void valueAtIsTheNearestTick_data() {
        QTest::addColumn<int>("value");
        for (int value : {2, 3, 10, 25, 47, 48}) {
            QTest::addRow("value %d", value) << value;
        }
    }
    void valueAtIsTheNearestTick() {
        QFETCH(int, value);
        const int x = bar_->xForValue(value);
        QCOMPARE(bar_->valueAt(x), value);
        // The 46 steps share at most 357 pixels, under 8 each, so two pixels off a tick is still
        // nearest to it. At 48 this point lies beyond the last tick, and at 2 the next one lies
        // before the first, so the result must also stay within the range.
        QCOMPARE(bar_->valueAt(x + 2), value);
        QCOMPARE(bar_->valueAt(x - 2), value);
    }

    void setPosition_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("changes");
        QTest::newRow("the value it holds: nothing") << 2 << 2 << 2 << 0;
        QTest::newRow("the value it holds mid-range: nothing") << 20 << 20 << 20 << 0;
        QTest::newRow("inside the range") << 2 << 10 << 10 << 1;
        // The report depends on the request, not on the stored result: 0 differs from the held 2,
        // so changed is emitted once although the position is 2 again.
        QTest::newRow("0 at 2 clamps back to 2 and still reports") << 2 << 0 << 2 << 1;
        QTest::newRow("49 at 48 clamps back to 48 and still reports") << 48 << 49 << 48 << 1;
        QTest::newRow("negative clamps to 2") << 10 << -5 << 2 << 1;
        QTest::newRow("above clamps to 48") << 10 << 100 << 48 << 1;
        // Arithmetic on the request before it is clamped, such as subtracting from it, would
        // overflow here.
        QTest::newRow("the lowest int clamps to 2")
            << 10 << std::numeric_limits<int>::min() << 2 << 1;
    }
    void setPosition() {
        QFETCH(int, start);
        QFETCH(int, requested);
        // The start is set before the spy exists, so its own signal is not counted.
        bar_->setPosition(start);
        QCOMPARE(bar_->position(), start);
        QSignalSpy spy(bar_, &TrackBar::changed);
        bar_->setPosition(requested);
        QTEST(bar_->position(), "stored");
        QTEST(int(spy.count()), "changes");
    }

    void keys_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("accepted");
        // A cell must have exactly its column's type. Qt::NoModifier alone is a single enum value,
        // not the flags type, and the keys are cast to int for the same reason.
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
        QTest::newRow("Left lowers") << 10 << int(Qt::Key_Left) << none << 9 << true;
        QTest::newRow("Down lowers") << 10 << int(Qt::Key_Down) << none << 9 << true;
        QTest::newRow("keypad minus lowers") << 10 << int(Qt::Key_Minus) << keypad << 9 << true;
        QTest::newRow("Right raises") << 10 << int(Qt::Key_Right) << none << 11 << true;
        QTest::newRow("Up raises") << 10 << int(Qt::Key_Up) << none << 11 << true;
        QTest::newRow("keypad plus raises") << 10 << int(Qt::Key_Plus) << keypad << 11 << true;
        // The page size is 1, so a page from 10 ends at 11, just as an arrow key does.
        QTest::newRow("Page Up raises by a page")
            << 10 << int(Qt::Key_PageUp) << none << 11 << true;
        QTest::newRow("Page Down lowers by a page")
            << 10 << int(Qt::Key_PageDown) << none << 9 << true;
        QTest::newRow("Home goes to 2") << 10 << int(Qt::Key_Home) << none << 2 << true;
        QTest::newRow("End goes to 48") << 10 << int(Qt::Key_End) << none << 48 << true;
        // At a limit the key is still accepted but nothing is emitted, unlike a setPosition call
        // that asks for a value beyond the limit.
        QTest::newRow("Left at 2 stays") << 2 << int(Qt::Key_Left) << none << 2 << true;
        QTest::newRow("Right at 48 stays") << 48 << int(Qt::Key_Right) << none << 48 << true;
        QTest::newRow("Space passes on") << 10 << int(Qt::Key_Space) << none << 10 << false;
        // Only the modifier separates this row from the keypad one: the same key without it must
        // be left for others to handle.
        QTest::newRow("main keyboard minus passes on")
            << 10 << int(Qt::Key_Minus) << none << 10 << false;
        QTest::newRow("a letter passes on") << 10 << int(Qt::Key_A) << none << 10 << false;
    }
    void keys() {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, expected);
        bar_->setPosition(start);
        QSignalSpy spy(bar_, &TrackBar::changed);
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        // Delivery is immediate and needs neither focus nor a visible window, so the position and
        // the accepted flag can be read straight afterwards.
        QApplication::sendEvent(bar_, &press);
        QCOMPARE(bar_->position(), expected);
        QCOMPARE(int(spy.count()), expected == start ? 0 : 1);
        QTEST(press.isAccepted(), "accepted");
    }

    void pressOfAnyButtonFocusesAndReleaseIsReported_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }
    void pressOfAnyButtonFocusesAndReleaseIsReported() {
        QFETCH(Qt::MouseButton, button);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* edit = new QLineEdit(&window);
        auto* bar = new TrackBar(&window);
        bar->setFixedSize(357, 35);
        layout->addWidget(edit);
        layout->addWidget(bar);
        window.show();
        window.activateWindow();
        // Keyboard focus is only given within the active window, so the focus checks below would
        // fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Focus starts on another widget, so that the bar is seen to gain it from the press.
        edit->setFocus();
        QCOMPARE(QApplication::focusWidget(), edit);
        QSignalSpy released(bar, &TrackBar::mouseUp);
        // Through the window, so that Qt routes the press and the release as a user's.
        const QPoint thumb = bar->mapTo(&window, bar->thumbRect().center());
        QTest::mousePress(window.windowHandle(), button, {}, thumb);
        QCOMPARE(QApplication::focusWidget(), bar);
        QTest::mouseRelease(window.windowHandle(), button, {}, thumb);
        QCOMPARE(released.count(), 1);
        QCOMPARE(released.at(0).at(0).value<Qt::MouseButton>(), button);
        // The press landed on the thumb's centre, so even the left button neither pages nor drags.
        QCOMPARE(bar->position(), 2);
    }

    void rightPressOnTheTrackMovesNothing() {
        QSignalSpy spy(bar_, &TrackBar::changed);
        QTest::mousePress(bar_, Qt::RightButton, {}, OnTrack(*bar_, 30));
        // Longer than the 200 ms before the first repeat, so paging wrongly started by the right
        // button would show.
        QTest::qWait(250);
        QTest::mouseRelease(bar_, Qt::RightButton, {}, OnTrack(*bar_, 30));
        QCOMPARE(bar_->position(), 2);
        QCOMPARE(spy.count(), 0);
    }

    void draggingTheThumbReportsEveryNewValue() {
        QSignalSpy spy(bar_, &TrackBar::changed);
        const QPoint grab = bar_->thumbRect().center();
        QTest::mousePress(bar_, Qt::LeftButton, {}, grab);
        QTest::mouseMove(bar_, QPoint(bar_->xForValue(5), grab.y()));
        QCOMPARE(bar_->position(), 5);
        QTest::mouseMove(bar_, QPoint(bar_->xForValue(5) + 1, grab.y())); // same value
        QTest::mouseMove(bar_, QPoint(bar_->xForValue(9), grab.y()));
        QTest::mouseMove(bar_, QPoint(bar_->width() + 50, grab.y())); // past the end
        QTest::mouseRelease(bar_, Qt::LeftButton, {}, QPoint(bar_->width() + 50, grab.y()));
        QCOMPARE(bar_->position(), 48);
        // One signal each for 5, 9 and 48. The one pixel move stays on 5 and adds none, and the
        // move past the end stops at 48.
        QCOMPARE(spy.count(), 3);
    }

    void pressOnTheTrackPagesTowardThePointer() {
        QSignalSpy spy(bar_, &TrackBar::changed);
        QElapsedTimer clock;
        // Started before the press, so the measured time can't come out shorter than the paging
        // itself.
        clock.start();
        QTest::mousePress(bar_, Qt::LeftButton, {}, OnTrack(*bar_, 6));
        QCOMPARE(bar_->position(), 3); // one page at once
        QTest::qWait(120);
        // On a busy machine the wait can overrun until the first repeat is due, and a position of
        // 4 would then be right, so the check is skipped.
        if (clock.elapsed() < 190) {
            QCOMPARE(bar_->position(), 3); // the first repeat waits 200 ms
        }
        QTRY_COMPARE_WITH_TIMEOUT(bar_->position(), 6, 3000);
        // 200 ms, then 100 ms for each of the two further pages.
        QVERIFY2(clock.elapsed() >= 390, qPrintable(QString::number(clock.elapsed())));
        // More than two repeat intervals, enough to show a page beyond the pointer.
        QTest::qWait(250);
        QCOMPARE(bar_->position(), 6); // stops at the pointer
        QTest::mouseRelease(bar_, Qt::LeftButton, {}, OnTrack(*bar_, 6));
        // From 2 to 6 in pages of 1: the press gives 3, and three repeats give 4, 5 and 6.
        QCOMPARE(spy.count(), 4);
    }

    void pagingGoesLeftTowardAPointerBelowTheThumb() {
        bar_->setPosition(20);
        QTest::mousePress(bar_, Qt::LeftButton, {}, OnTrack(*bar_, 18));
        QCOMPARE(bar_->position(), 19);
        QTRY_COMPARE_WITH_TIMEOUT(bar_->position(), 18, 2000);
        QTest::mouseRelease(bar_, Qt::LeftButton, {}, OnTrack(*bar_, 18));
    }

    void releasingStopsThePaging() {
        QTest::mousePress(bar_, Qt::LeftButton, {}, OnTrack(*bar_, 40));
        // Waits until a repeat has surely run: the press gives 3, so 4 comes from the timer.
        QTRY_COMPARE_WITH_TIMEOUT(bar_->position(), 4, 2000);
        QTest::mouseRelease(bar_, Qt::LeftButton, {}, OnTrack(*bar_, 40));
        // Read after the release instead of assuming 4, since one more page may have come in
        // between.
        const int stopped = bar_->position();
        QTest::qWait(350);
        QCOMPARE(bar_->position(), stopped);
        // Shows that the release ended the paging, and not the arrival at 40.
        QVERIFY(stopped < 10);
    }

    void accessibleValueIsThePosition() {
        bar_->setPosition(16);
        // Qt owns the returned interface, so the test must not delete it.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bar_);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Slider);
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("16"));
        QVERIFY(iface->valueInterface());
        QCOMPARE(iface->valueInterface()->minimumValue().toInt(), 2);
        QCOMPARE(iface->valueInterface()->maximumValue().toInt(), 48);
        // The interface works in both directions: a value set through it moves the bar itself.
        iface->valueInterface()->setCurrentValue(20);
        QCOMPARE(bar_->position(), 20);
    }

    void positionChangeIsAnnounced() {
        // Must exist before the position changes, as it clears the shared list and installs its
        // handler when constructed. Its destructor puts the former handler back, also when the
        // comparison below fails.
        AccessibilityRecorder recorder;
        bar_->setPosition(7);
        // Repeats the held value, which must add no second update: the expected list has a single
        // entry.
        bar_->setPosition(7);
        const QList<AccessibilityRecorder::Update> expected{{bar_, QAccessible::ValueChanged, 7}};
        QCOMPARE(recorder.updates(), expected);
    }
};

QTEST_MAIN(TestTrackBar)
#include "tst_TrackBar.moc"
