// The window's push button: Enter clicks the focused button as Space does, on the key-down.
#include "PushButton.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

// Key events are sent to the window, not to the button, so each test also depends on Qt passing
// them to the widget that has the focus. init() gives it to button_.
class TestPushButton : public QObject {
    Q_OBJECT

private:
    QWidget* window_ = nullptr;
    PushButton* button_ = nullptr;
    QCheckBox* other_ = nullptr;

    // Builds the event by hand because QTest::keyPress() has no parameter for auto-repeat.
    // sendEvent() delivers before it returns, so the event can live on the stack.
    void sendKey(QEvent::Type type, int key, bool autoRepeat) {
        QKeyEvent event(type, key, Qt::NoModifier, QStringLiteral("\r"), autoRepeat);
        QCoreApplication::sendEvent(window_->windowHandle(), &event);
    }

private Q_SLOTS:
    void init() {
        window_ = new QWidget;
        window_->resize(200, 120);
        button_ = new PushButton(QStringLiteral("Res"), window_);
        button_->setGeometry(20, 20, 40, 33);
        other_ = new QCheckBox(QStringLiteral("Stay On Top"), window_);
        other_->setGeometry(20, 70, 81, 17);
        window_->show();
        window_->activateWindow();
        // Keys sent to the window reach button_ only through the focus, which takes effect once
        // the window is active.
        QVERIFY(QTest::qWaitForWindowActive(window_));
        button_->setFocus();
    }
    void cleanup() {
        delete window_;
        window_ = nullptr;
    }

    void keepsItsCaption() { QCOMPARE(button_->text(), QStringLiteral("Res")); }

    void enterClicksOnTheKeyDown_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        // Keypad Enter has a key code of its own and comes with KeypadModifier, so a check for
        // Key_Return or for no modifiers would miss it.
        QTest::newRow("keypad Enter")
            << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
        QTest::newRow("Shift+Return, like Shift+Space")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }
    void enterClicksOnTheKeyDown() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QSignalSpy clicked(button_, &QPushButton::clicked);
        QTest::keyPress(window_->windowHandle(), Qt::Key(key), modifiers);
        // The click has to be there before the release; the same count after the release shows
        // that it adds no second one.
        QCOMPARE(clicked.count(), 1);
        QTest::keyRelease(window_->windowHandle(), Qt::Key(key), modifiers);
        QCOMPARE(clicked.count(), 1);
        QVERIFY(!button_->isDown());
    }

    // A held key is one press: the repeats that the keyboard sends click nothing more.
    void heldEnterClicksOnce() {
        QSignalSpy clicked(button_, &QPushButton::clicked);
        sendKey(QEvent::KeyPress, Qt::Key_Return, false);
        sendKey(QEvent::KeyPress, Qt::Key_Return, true);
        sendKey(QEvent::KeyPress, Qt::Key_Return, true);
        sendKey(QEvent::KeyRelease, Qt::Key_Return, false);
        QCOMPARE(clicked.count(), 1);
        // The release ended the hold, so this new press counts again: one click for the first
        // press, none for the two repeats, one here.
        sendKey(QEvent::KeyPress, Qt::Key_Return, false);
        QCOMPARE(clicked.count(), 2);
    }

    void spaceStillClicksOnTheRelease() {
        QSignalSpy clicked(button_, &QPushButton::clicked);
        QTest::keyPress(window_->windowHandle(), Qt::Key_Space);
        // Space keeps Qt's own order, the opposite of Enter's: the press only holds the button
        // down and the release clicks.
        QVERIFY(button_->isDown());
        QCOMPARE(clicked.count(), 0);
        QTest::keyRelease(window_->windowHandle(), Qt::Key_Space);
        QCOMPARE(clicked.count(), 1);
    }

    void enterReachesOnlyTheFocusedButton() {
        QSignalSpy clicked(button_, &QPushButton::clicked);
        // With the check box focused, Return must not fall to the push button as if it were the
        // window's default.
        other_->setFocus();
        QTest::keyClick(window_->windowHandle(), Qt::Key_Return);
        QCOMPARE(clicked.count(), 0);
    }
};

QTEST_MAIN(TestPushButton)
#include "tst_PushButton.moc"
