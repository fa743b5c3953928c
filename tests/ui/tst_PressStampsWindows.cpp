// Windows only: the input messages' own times, as the event loop takes the messages, become the
// stamps of the taps their events make.
#include "PressStamps.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <windows.h>

namespace {

// Hands a message to the application's native event filters as Qt's dispatcher does when it
// takes the message from the queue.
void Take(UINT message, WPARAM wParam, DWORD time) {
    MSG msg{};
    msg.message = message;
    msg.wParam = wParam;
    msg.time = time;
    QAbstractEventDispatcher::instance()->filterNativeEvent(
        QByteArrayLiteral("windows_generic_MSG"), &msg, nullptr);
}

QKeyEvent SpaceEvent(quint32 virtualKey = VK_SPACE) {
    return QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, 0x39, virtualKey, 0,
                     QStringLiteral(" "));
}

} // namespace

class TestPressStampsWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pressesHeldUpByABusyProgramKeepTheirTimes();
    void buttonsAreTheirOwn();
    void pressesAreForgottenWhenTheLoopWaits();
};

// Three Space presses queued while the program was stopped are taken at once; their events come
// afterwards, each with its own message's time, not the last message's.
void TestPressStampsWindows::pressesHeldUpByABusyProgramKeepTheirTimes() {
    PressStamps stamps;
    QVERIFY(!PressStamps::AreEventStamps());
    Take(WM_KEYDOWN, VK_SPACE, 100'000);
    Take(WM_KEYUP, VK_SPACE, 100'080);
    Take(WM_KEYDOWN, 'A', 100'200);
    Take(WM_KEYDOWN, VK_SPACE, 100'450);
    Take(WM_USER + 1, 0, 100'700); // Qt's own wake-up message, queued last
    Take(WM_KEYDOWN, VK_SPACE, 100'900);
    QCOMPARE(stamps.KeyPress(SpaceEvent()), std::uint64_t{100'000});
    QCOMPARE(stamps.KeyPress(SpaceEvent()), std::uint64_t{100'450});
    QCOMPARE(stamps.KeyPress(SpaceEvent()), std::uint64_t{100'900});
    QCOMPARE(stamps.KeyPress(SpaceEvent()), std::uint64_t{0});  // no message of its own
    QCOMPARE(stamps.KeyPress(SpaceEvent(0)), std::uint64_t{0}); // a synthetic event
}

void TestPressStampsWindows::buttonsAreTheirOwn() {
    PressStamps stamps;
    Take(WM_LBUTTONDOWN, MK_LBUTTON, 2000);
    Take(WM_RBUTTONDOWN, MK_RBUTTON, 2100);
    Take(WM_LBUTTONDBLCLK, MK_LBUTTON, 2200); // the second press of a double click
    Take(WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON2), 2300);
    Take(WM_MBUTTONDOWN, MK_MBUTTON, 2400);
    QCOMPARE(stamps.ButtonPress(Qt::LeftButton, 7), std::uint64_t{2000});
    QCOMPARE(stamps.ButtonPress(Qt::RightButton, 7), std::uint64_t{2100});
    QCOMPARE(stamps.ButtonPress(Qt::LeftButton, 7), std::uint64_t{2200});
    QCOMPARE(stamps.ButtonPress(Qt::XButton2, 7), std::uint64_t{2300});
    QCOMPARE(stamps.ButtonPress(Qt::MiddleButton, 7), std::uint64_t{2400});
    QCOMPARE(stamps.ButtonPress(Qt::LeftButton, 7), std::uint64_t{0});
}

// A press whose event went to another window must not stamp a later tap.
void TestPressStampsWindows::pressesAreForgottenWhenTheLoopWaits() {
    PressStamps stamps;
    Take(WM_KEYDOWN, VK_SPACE, 5000);
    // An event loop with nothing to do until its timer waits for messages.
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
    QCOMPARE(stamps.KeyPress(SpaceEvent()), std::uint64_t{0});
}

QTEST_GUILESS_MAIN(TestPressStampsWindows)
#include "tst_PressStampsWindows.moc"
