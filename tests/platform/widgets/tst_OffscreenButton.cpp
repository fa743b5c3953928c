/*
 * Checks what an OffscreenButton tells accessibility clients. One test places the button inside,
 * across or beyond the window's edge and reads its state through QAccessible, expecting the
 * off-screen flag only when no part of it can be seen. The other triggers the press action through
 * the same interface and expects one click. Each test builds its own widgets, so nothing is shared
 * between them.
 */
#include "OffscreenButton.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

class TestOffscreenButton : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void offScreenWhileOutOfSight_data();
    void offScreenWhileOutOfSight();
    void pressingIsItsAction();
};

void TestOffscreenButton::offScreenWhileOutOfSight_data() {
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("offscreen");

    QTest::newRow("inside the window") << QRect(3, 3, 75, 25) << false;
    // Covers y 90 to 114 in a window 100 high: the top 10 of its 25 rows still show, which is
    // enough not to count as off-screen.
    QTest::newRow("partly inside") << QRect(3, 90, 75, 25) << false;
    QTest::newRow("wholly below the window's area") << QRect(3, 212, 75, 25) << true;
}

// Still a focusable push button that is there for the toolkit: only its being seen differs.
void TestOffscreenButton::offScreenWhileOutOfSight() {
    QFETCH(QRect, place);
    QFETCH(bool, offscreen);

    QWidget window;
    window.resize(200, 100);
    auto* button = new OffscreenButton(QStringLiteral("Button2"), &window);
    button->setAccessibleName(QStringLiteral("Tap with Space; tempo 120.00 BPM"));
    button->setGeometry(place);
    window.show();
    // The state is read only once the window is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Tap with Space; tempo 120.00 BPM"));
    QCOMPARE(bool(iface->state().offscreen), offscreen);
    QVERIFY(iface->state().focusable);
    QVERIFY(!iface->state().invisible);
}

void TestOffscreenButton::pressingIsItsAction() {
    // Has no window and is never shown, so the action has to work without the button being
    // visible.
    OffscreenButton button(QStringLiteral("Button2"));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QAccessibleActionInterface* actions =
        QAccessible::queryAccessibleInterface(&button)->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicked.size(), 1);
}

QTEST_MAIN(TestOffscreenButton)
#include "tst_OffscreenButton.moc"
