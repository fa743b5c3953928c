// Windows only: the input messages, as the event loop takes them, give the taps their events make
// their stamps: here no raw input came before them (the messages are handed over by hand), so
// each stamp is its message's time mapped onto the performance counter, and two stamps lie as
// far apart as their messages' times.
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

// A message time a second before now, and the stamp of another relative to a first one's.
DWORD RecentTime() {
    return ::GetTickCount() - 1000;
}

bool Apart(std::uint64_t stamp, std::uint64_t first, std::int64_t ms) {
    // The mapping reads the clocks anew for each message: a millisecond either way.
    const std::int64_t apart = static_cast<std::int64_t>(stamp - first);
    return apart >= ms - 1 && apart <= ms + 1;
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
    const DWORD base = RecentTime();
    Take(WM_KEYDOWN, VK_SPACE, base);
    Take(WM_KEYUP, VK_SPACE, base + 80);
    Take(WM_KEYDOWN, 'A', base + 200);
    Take(WM_KEYDOWN, VK_SPACE, base + 450);
    Take(WM_USER + 1, 0, base + 700); // Qt's own wake-up message, queued last
    Take(WM_KEYDOWN, VK_SPACE, base + 900);
    const std::uint64_t first = stamps.KeyPress(SpaceEvent());
    QVERIFY(first != 0);
    const std::uint64_t second = stamps.KeyPress(SpaceEvent());
    const std::uint64_t third = stamps.KeyPress(SpaceEvent());
    QVERIFY2(Apart(second, first, 450), qPrintable(QString::number(second - first)));
    QVERIFY2(Apart(third, first, 900), qPrintable(QString::number(third - first)));
    QCOMPARE(stamps.KeyPress(SpaceEvent()), std::uint64_t{0});  // no message of its own
    QCOMPARE(stamps.KeyPress(SpaceEvent(0)), std::uint64_t{0}); // a synthetic event
}

void TestPressStampsWindows::buttonsAreTheirOwn() {
    PressStamps stamps;
    const DWORD base = RecentTime();
    Take(WM_LBUTTONDOWN, MK_LBUTTON, base);
    Take(WM_RBUTTONDOWN, MK_RBUTTON, base + 100);
    Take(WM_LBUTTONDBLCLK, MK_LBUTTON, base + 200); // the second press of a double click
    Take(WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON2), base + 300);
    Take(WM_MBUTTONDOWN, MK_MBUTTON, base + 400);
    const std::uint64_t left = stamps.ButtonPress(Qt::LeftButton, 7);
    QVERIFY(Apart(stamps.ButtonPress(Qt::RightButton, 7), left, 100));
    QVERIFY(Apart(stamps.ButtonPress(Qt::LeftButton, 7), left, 200));
    QVERIFY(Apart(stamps.ButtonPress(Qt::XButton2, 7), left, 300));
    QVERIFY(Apart(stamps.ButtonPress(Qt::MiddleButton, 7), left, 400));
    QCOMPARE(stamps.ButtonPress(Qt::LeftButton, 7), std::uint64_t{0});
}

// A press whose event went to another window must not stamp a later tap.
void TestPressStampsWindows::pressesAreForgottenWhenTheLoopWaits() {
    PressStamps stamps;
    Take(WM_KEYDOWN, VK_SPACE, RecentTime());
    // An event loop with nothing to do until its timer waits for messages.
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
    QCOMPARE(stamps.KeyPress(SpaceEvent()), std::uint64_t{0});
}

QTEST_GUILESS_MAIN(TestPressStampsWindows)
#include "tst_PressStampsWindows.moc"
