// Only the left mouse button moves the keyboard focus onto a push button or a check box.
#include "LeftButtonFocus.h"
#include "PushButton.h"

#include <QCheckBox>
#include <QTest>

// Every test starts with the focus on start_, in a window of its own. A press that takes the focus
// shows as a move to the pressed control, and one that leaves it alone shows as start_ still
// holding it.
class TestLeftButtonFocus : public QObject {
    Q_OBJECT

private:
    QWidget* window_ = nullptr;
    PushButton* start_ = nullptr;  // holds the focus before each press
    PushButton* button_ = nullptr; // Help
    QCheckBox* checkBox_ = nullptr;

    // Looked up by object name because Qt Test runs a _data function before init() creates the
    // widgets of that row: a row can carry a name but no pointer yet. Null if no child has the
    // name.
    QWidget* control(const QString& name) const { return window_->findChild<QWidget*>(name); }
    // Presses go through the window, so that they are routed as a user's.
    QPoint centreOf(QWidget* widget) const { return widget->geometry().center(); }
    // Inside the 200 by 120 window but clear of all three controls, the lowest of which ends at y
    // 86.
    QPoint outside() const { return QPoint(190, 110); }

private Q_SLOTS:
    void init() {
        window_ = new QWidget;
        window_->resize(200, 120);
        start_ = new PushButton(QStringLiteral("Button2"), window_);
        start_->setGeometry(120, 20, 60, 25);
        button_ = new PushButton(QStringLiteral("Help"), window_);
        button_->setObjectName(QStringLiteral("Button1"));
        button_->setGeometry(20, 20, 41, 33);
        checkBox_ = new QCheckBox(QStringLiteral("Stay On Top"), window_);
        checkBox_->setObjectName(QStringLiteral("cb1"));
        checkBox_->setGeometry(20, 70, 81, 17);
        // The plain QCheckBox needs this call; button_ gets none here, yet is held to the same
        // results.
        TakeFocusFromTheLeftButtonOnly(checkBox_);
        // The two calls chain the order start_, button_, checkBox_, which tabStillReachesThem()
        // walks.
        QWidget::setTabOrder(start_, button_);
        QWidget::setTabOrder(button_, checkBox_);
        window_->show();
        window_->activateWindow();
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // focus comparisons need this wait.
        QVERIFY(QTest::qWaitForWindowActive(window_));
        start_->setFocus();
    }
    void cleanup() {
        // Deletes the three controls too, as children of the window; their pointers must not be
        // used until the next init().
        delete window_;
        window_ = nullptr;
    }

    void onlyTheLeftButtonTakesTheFocus_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("takesFocus");
        QTest::newRow("push button, left") << "Button1" << Qt::LeftButton << true;
        QTest::newRow("push button, right") << "Button1" << Qt::RightButton << false;
        QTest::newRow("push button, middle") << "Button1" << Qt::MiddleButton << false;
        QTest::newRow("check box, left") << "cb1" << Qt::LeftButton << true;
        QTest::newRow("check box, right") << "cb1" << Qt::RightButton << false;
        QTest::newRow("check box, middle") << "cb1" << Qt::MiddleButton << false;
    }
    void onlyTheLeftButtonTakesTheFocus() {
        QFETCH(QString, name);
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, takesFocus);
        QWidget* pressed = control(name);
        QTest::mousePress(window_->windowHandle(), button, {}, centreOf(pressed));
        // Compared before the release as well as after it: the press alone decides the focus, and
        // the release must not move it.
        QCOMPARE(QApplication::focusWidget(), takesFocus ? pressed : start_);
        QTest::mouseRelease(window_->windowHandle(), button, {}, centreOf(pressed));
        QCOMPARE(QApplication::focusWidget(), takesFocus ? pressed : start_);
    }

    void leftPressReleasedOutsideKeepsTheFocus_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("push button") << "Button1";
        QTest::newRow("check box") << "cb1";
    }
    void leftPressReleasedOutsideKeepsTheFocus() {
        QFETCH(QString, name);
        QWidget* pressed = control(name);
        QTest::mousePress(window_->windowHandle(), Qt::LeftButton, {}, centreOf(pressed));
        QTest::mouseMove(window_->windowHandle(), outside());
        QTest::mouseRelease(window_->windowHandle(), Qt::LeftButton, {}, outside());
        QCOMPARE(QApplication::focusWidget(), pressed);
        QVERIFY(!checkBox_->isChecked()); // no click
    }

    // Limiting the mouse must not cost the keyboard its way in: Tab goes forward twice from
    // start_, then Backtab returns to button_.
    void tabStillReachesThem() {
        QTest::keyClick(window_->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button_);
        QTest::keyClick(window_->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), checkBox_);
        QTest::keyClick(window_->windowHandle(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), button_);
    }
};

QTEST_MAIN(TestLeftButtonFocus)
#include "tst_LeftButtonFocus.moc"
