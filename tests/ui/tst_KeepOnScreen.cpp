// The window's place between tap.ini and the desktop, and the keep-on-screen rule, on desktops
// of one or two monitors. tap.ini counts from the primary screen's top-left corner; the desktop
// from the top-left corner of all monitors together.
#include "KeepOnScreen.h"

#include <QTest>

namespace {

// The window's outer size, frame included.
constexpr QSize Window(371, 227);

} // namespace

class TestKeepOnScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storedPlaceOpensOnTheDesktop_data();
    void storedPlaceOpensOnTheDesktop();
    void desktopPlaceIsSavedFromThePrimaryCorner_data();
    void desktopPlaceIsSavedFromThePrimaryCorner();
};

void TestKeepOnScreen::storedPlaceOpensOnTheDesktop_data() {
    QTest::addColumn<QRect>("primary"); // the primary screen on the desktop
    QTest::addColumn<QPoint>("stored"); // Left, Top in tap.ini
    QTest::addColumn<QPoint>("opened"); // the frame's corner on the desktop

    const QRect alone(0, 0, 800, 600);
    QTest::newRow("alone: default 200,100 stays") << alone << QPoint(200, 100) << QPoint(200, 100);
    QTest::newRow("alone: Left SW - W stays") << alone << QPoint(429, 100) << QPoint(429, 100);
    QTest::newRow("alone: Left SW - W + 1 is centred")
        << alone << QPoint(430, 100) << QPoint(215, 100);
    QTest::newRow("alone: Top SH - H stays") << alone << QPoint(200, 373) << QPoint(200, 373);
    QTest::newRow("alone: Top SH - H + 1 is centred")
        << alone << QPoint(200, 374) << QPoint(200, 187);
    QTest::newRow("alone: negative stays partly off")
        << alone << QPoint(-300, -50) << QPoint(-300, -50);

    // The primary screen right of a second monitor of the same size.
    const QRect right(1024, 0, 1024, 768);
    QTest::newRow("primary right: default opens on the primary")
        << right << QPoint(200, 100) << QPoint(1224, 100);
    QTest::newRow("primary right: Left -800 opens on the left monitor")
        << right << QPoint(-800, 100) << QPoint(224, 100);
    QTest::newRow("primary right: Left -1024 opens at the desktop's left edge")
        << right << QPoint(-1024, 100) << QPoint(0, 100);
    QTest::newRow("primary right: Left SW - W stays")
        << right << QPoint(653, 100) << QPoint(1677, 100);
    QTest::newRow("primary right: Left SW - W + 1 is centred on the primary")
        << right << QPoint(654, 100) << QPoint(1024 + 327, 100);
    QTest::newRow("primary right: Top beyond is centred on the primary")
        << right << QPoint(-800, 542) << QPoint(224, 271);

    // The primary screen below a second monitor.
    const QRect below(0, 768, 1024, 768);
    QTest::newRow("primary below: default opens on the primary")
        << below << QPoint(200, 100) << QPoint(200, 868);
    QTest::newRow("primary below: Top -500 opens on the upper monitor")
        << below << QPoint(200, -500) << QPoint(200, 268);
    QTest::newRow("primary below: Top SH - H stays")
        << below << QPoint(200, 541) << QPoint(200, 1309);
    QTest::newRow("primary below: Top SH - H + 1 is centred on the primary")
        << below << QPoint(200, 542) << QPoint(200, 768 + 271);

    // A primary screen left of a second monitor: a window saved on the right one counts as off
    // the primary screen and comes back centred on it.
    const QRect left(0, 0, 1024, 768);
    QTest::newRow("primary left: a window on the right monitor is centred on the primary")
        << left << QPoint(1100, 100) << QPoint(327, 100);

    // The primary screen right of and below another, so the desktop's origin is off it.
    const QRect offset(1280, 200, 800, 600);
    QTest::newRow("primary offset: beyond both edges is centred on the primary")
        << offset << QPoint(5000, 5000) << QPoint(1280 + 215, 200 + 187);
    QTest::newRow("primary offset: negative stays relative to the primary")
        << offset << QPoint(-1280, -200) << QPoint(0, 0);
}

void TestKeepOnScreen::storedPlaceOpensOnTheDesktop() {
    QFETCH(QRect, primary);
    QFETCH(QPoint, stored);
    QFETCH(QPoint, opened);
    QCOMPARE(KeptOnDesktop(stored, Window, primary), opened);
}

void TestKeepOnScreen::desktopPlaceIsSavedFromThePrimaryCorner_data() {
    QTest::addColumn<QRect>("primary");
    QTest::addColumn<QPoint>("desktop"); // the frame's corner on the desktop
    QTest::addColumn<QPoint>("saved");   // Left, Top written to tap.ini

    QTest::newRow("primary at the origin: unchanged")
        << QRect(0, 0, 800, 600) << QPoint(333, 244) << QPoint(333, 244);
    QTest::newRow("primary right: a window on the left monitor is negative")
        << QRect(1024, 0, 1024, 768) << QPoint(224, 100) << QPoint(-800, 100);
    QTest::newRow("primary right: a window on the primary")
        << QRect(1024, 0, 1024, 768) << QPoint(1224, 100) << QPoint(200, 100);
    QTest::newRow("primary below: a window on the upper monitor is negative")
        << QRect(0, 768, 1024, 768) << QPoint(200, 268) << QPoint(200, -500);
    QTest::newRow("primary offset: partly off the desktop")
        << QRect(1280, 200, 800, 600) << QPoint(-20, -10) << QPoint(-1300, -210);
}

void TestKeepOnScreen::desktopPlaceIsSavedFromThePrimaryCorner() {
    QFETCH(QRect, primary);
    QFETCH(QPoint, desktop);
    QFETCH(QPoint, saved);
    QCOMPARE(DesktopToFile(desktop, primary), saved);
    // What is saved opens at the same place next time.
    QCOMPARE(FileToDesktop(saved, primary), desktop);
}

QTEST_GUILESS_MAIN(TestKeepOnScreen)
#include "tst_KeepOnScreen.moc"
