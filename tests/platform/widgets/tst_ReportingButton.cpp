/*
 * Checks that a ReportingButton signals the press and release of each mouse button while still
 * clicking like an ordinary push button. Every test gets a new window with one button from init(),
 * sends input, and reads the order and arguments of the signals from spies. In both signals the
 * first argument is the button that changed and the second is the set of buttons held after the
 * change. The window behind counts presses, which shows whether the button kept them to itself.
 */
#include "ReportingButton.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The window behind the button, counting the presses that fall through to it.
class Backdrop : public QWidget {
public:
    // Starts at 0 for every test, since init() creates a new window each time.
    int presses = 0;

protected:
    // Qt offers a mouse press that a widget ignores to its parent, so a count above 0 means the
    // button did not accept one.
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        QWidget::mousePressEvent(event);
    }
};

} // namespace

class TestReportingButton : public QObject {
    Q_OBJECT

private:
    Backdrop* window_ = nullptr;
    ReportingButton* button_ = nullptr;

    QPoint inside() const { return button_->geometry().center(); }
    // For the button at (20, 20) sized 75 by 33, bottomRight() is (94, 52), so this is (124, 82):
    // off the button but still within the 200 by 120 window.
    QPoint outside() const { return button_->geometry().bottomRight() + QPoint(30, 30); }

private Q_SLOTS:
    void init() {
        window_ = new Backdrop;
        window_->resize(200, 120);
        button_ = new ReportingButton(QStringLiteral("COPY"), window_);
        button_->setObjectName(QStringLiteral("BitBtn2"));
        button_->setGeometry(20, 20, 75, 33);
        window_->show();
        // Mouse events are sent through windowHandle(), so the window has to be on the screen
        // first. Activation isn't needed, as no test here depends on which window is active.
        QVERIFY(QTest::qWaitForWindowExposed(window_));
    }
    void cleanup() {
        // Deletes button_ as well, being its parent.
        delete window_;
        window_ = nullptr;
    }

    void keepsItsCaption() { QCOMPARE(button_->text(), QStringLiteral("COPY")); }

    // Presses and releases go through the window, so Qt routes them as a user's: a release
    // reaches the button that got the press even when the pointer has left it.
    void reportsPressAndReleaseOfEveryButton_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("releasedInside");
        QTest::addColumn<int>("clicks");
        // Only the left button released over the button clicks; the other five rows must still
        // report both signals but no click.
        QTest::newRow("left released inside clicks") << Qt::LeftButton << true << 1;
        QTest::newRow("left released outside does not click") << Qt::LeftButton << false << 0;
        QTest::newRow("right released inside") << Qt::RightButton << true << 0;
        QTest::newRow("right released outside") << Qt::RightButton << false << 0;
        QTest::newRow("middle released inside") << Qt::MiddleButton << true << 0;
        QTest::newRow("middle released outside") << Qt::MiddleButton << false << 0;
    }
    void reportsPressAndReleaseOfEveryButton() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, releasedInside);
        QSignalSpy down(button_, &ReportingButton::mouseDown);
        QSignalSpy up(button_, &ReportingButton::mouseUp);
        QSignalSpy clicked(button_, &QPushButton::clicked);
        QTest::mousePress(window_->windowHandle(), button, {}, inside());
        QCOMPARE(down.count(), 1);
        QCOMPARE(down.at(0).at(0).value<Qt::MouseButton>(), button);
        // At a press the held set already includes the button just pressed.
        QCOMPARE(down.at(0).at(1).value<Qt::MouseButtons>(), Qt::MouseButtons(button));
        QCOMPARE(up.count(), 0);
        // Moves the pointer before the release, as a user would, so the button sees it leave while
        // still pressed.
        QTest::mouseMove(window_->windowHandle(), releasedInside ? inside() : outside());
        QTest::mouseRelease(window_->windowHandle(), button, {},
                            releasedInside ? inside() : outside());
        QCOMPARE(up.count(), 1);
        QCOMPARE(up.at(0).at(0).value<Qt::MouseButton>(), button);
        // At a release the set no longer includes the button let go, so after a single press it is
        // empty.
        QCOMPARE(up.at(0).at(1).value<Qt::MouseButtons>(), Qt::MouseButtons());
        // Cast because QTEST needs the same type as the "clicks" column, which is int.
        QTEST(int(clicked.count()), "clicks");
        QCOMPARE(window_->presses, 0);
    }

    // With two buttons down, each press and release says which buttons are still held, so the
    // first press and the last release of the hold can be told apart.
    void reportsTheButtonsHeld_data() {
        QTest::addColumn<Qt::MouseButton>("first");
        QTest::addColumn<Qt::MouseButton>("second");
        QTest::addColumn<bool>("firstLetGoFirst");
        QTest::newRow("left then right, left let go first")
            << Qt::LeftButton << Qt::RightButton << true;
        QTest::newRow("left then right, right let go first")
            << Qt::LeftButton << Qt::RightButton << false;
        QTest::newRow("middle then left, middle let go first")
            << Qt::MiddleButton << Qt::LeftButton << true;
    }
    void reportsTheButtonsHeld() {
        QFETCH(Qt::MouseButton, first);
        QFETCH(Qt::MouseButton, second);
        QFETCH(bool, firstLetGoFirst);
        QSignalSpy down(button_, &ReportingButton::mouseDown);
        QSignalSpy up(button_, &ReportingButton::mouseUp);
        QSignalSpy clicked(button_, &QPushButton::clicked);
        QTest::mousePress(window_->windowHandle(), first, {}, inside());
        QTest::mousePress(window_->windowHandle(), second, {}, inside());
        QCOMPARE(down.count(), 2);
        QCOMPARE(down.at(0).at(1).value<Qt::MouseButtons>(), Qt::MouseButtons(first));
        QCOMPARE(down.at(1).at(1).value<Qt::MouseButtons>(), first | second);
        // With left then right and right let go first, the two releases report right with left
        // still held, then left with nothing held. The empty set marks the end of the hold.
        const Qt::MouseButton letGoFirst = firstLetGoFirst ? first : second;
        const Qt::MouseButton letGoLast = firstLetGoFirst ? second : first;
        QTest::mouseRelease(window_->windowHandle(), letGoFirst, {}, inside());
        QTest::mouseRelease(window_->windowHandle(), letGoLast, {}, inside());
        QCOMPARE(up.count(), 2);
        QCOMPARE(up.at(0).at(0).value<Qt::MouseButton>(), letGoFirst);
        QCOMPARE(up.at(0).at(1).value<Qt::MouseButtons>(), Qt::MouseButtons(letGoLast));
        QCOMPARE(up.at(1).at(0).value<Qt::MouseButton>(), letGoLast);
        QCOMPARE(up.at(1).at(1).value<Qt::MouseButtons>(), Qt::MouseButtons());
        QCOMPARE(clicked.count(), 1); // the left button's release over the button
        // Neither press may reach the window, not even the second, which comes while the first
        // button is still down.
        QCOMPARE(window_->presses, 0);
    }

    // Whoever listens to the mouse signals hears nothing of a keyboard press; clicked() is the one
    // signal that covers both.
    void keyboardClickStaysAClickWithoutMouseSignals_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }
    void keyboardClickStaysAClickWithoutMouseSignals() {
        QFETCH(int, key);
        QSignalSpy down(button_, &ReportingButton::mouseDown);
        QSignalSpy up(button_, &ReportingButton::mouseUp);
        QSignalSpy clicked(button_, &QPushButton::clicked);
        button_->setFocus();
        // Sent straight to the button, so the test does not depend on the window being active.
        QTest::keyClick(button_, Qt::Key(key));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(down.count(), 0);
        QCOMPARE(up.count(), 0);
    }
};

QTEST_MAIN(TestReportingButton)
#include "tst_ReportingButton.moc"
