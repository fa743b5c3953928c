// The shadow of a window manager's frame: the part of _NET_FRAME_EXTENTS that lies outside the
// corner by which the window manager places a window, learnt from where the window was asked to
// go and where Qt reports its outer corner after the window manager placed it; nothing while
// what Qt reports cannot be that placing.
#include "FrameShadow.h"

#include <QTest>

class TestFrameShadow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shadowIsWhereTheWindowManagerPlacesInsideTheExtents_data();
    void shadowIsWhereTheWindowManagerPlacesInsideTheExtents();
};

void TestFrameShadow::shadowIsWhereTheWindowManagerPlacesInsideTheExtents_data() {
    QTest::addColumn<QPoint>("requested");     // the outer corner the window asked for
    QTest::addColumn<QPoint>("framePosition"); // the outer corner Qt reports once placed
    QTest::addColumn<QMargins>("extents");     // _NET_FRAME_EXTENTS as Qt's frame margins
    QTest::addColumn<bool>("placed");          // the report can be the window manager's placing
    QTest::addColumn<QPoint>("shadow");

    // openbox, mutter, kwin, xfwm4: the outer corner goes where it was asked.
    QTest::newRow("openbox: placed by the outer corner")
        << QPoint(300, 150) << QPoint(300, 150) << QMargins(1, 20, 1, 1) << true << QPoint(0, 0);
    QTest::newRow("placed by the outer corner, partly off the left and top")
        << QPoint(-50, -20) << QPoint(-50, -20) << QMargins(4, 28, 4, 4) << true << QPoint(0, 0);
    // weston 10 sets no extents: Qt finds the frame from the window tree.
    QTest::newRow("no frame at all")
        << QPoint(200, 100) << QPoint(200, 100) << QMargins() << true << QPoint(0, 0);
    // weston 14: 32 px of shadow in the extents (38, 38, 59, 38), the visible frame where asked.
    QTest::newRow("weston 14: visible frame where asked, 32 px shadow")
        << QPoint(300, 150) << QPoint(268, 118) << QMargins(38, 59, 38, 38) << true
        << QPoint(32, 32);
    QTest::newRow("weston 14: on a monitor left of the primary")
        << QPoint(-800, 100) << QPoint(-832, 68) << QMargins(38, 59, 38, 38) << true
        << QPoint(32, 32);
    QTest::newRow("placed by the left border's outer edge, the title bar's shadow apart")
        << QPoint(300, 150) << QPoint(300, 140) << QMargins(4, 30, 4, 4) << true << QPoint(0, 10);
    QTest::newRow("placed by the client area's left edge, below the title bar's top")
        << QPoint(300, 150) << QPoint(296, 150) << QMargins(4, 30, 4, 4) << true << QPoint(4, 0);
    // Placed elsewhere than asked: nothing is learnt from it.
    QTest::newRow("kept on the screen: moved right and down")
        << QPoint(-50, -20) << QPoint(0, 0) << QMargins(1, 20, 1, 1) << false << QPoint(0, 0);
    QTest::newRow("moved further than the extents")
        << QPoint(300, 150) << QPoint(200, 100) << QMargins(38, 59, 38, 38) << false
        << QPoint(0, 0);
    QTest::newRow("moved left only beyond the extents")
        << QPoint(300, 150) << QPoint(261, 118) << QMargins(38, 59, 38, 38) << false
        << QPoint(0, 0);
    // weston 14 first shows the window with its outer frame at the desktop's corner.
    QTest::newRow("weston 14: shown at the desktop's corner before it is placed")
        << QPoint(300, 150) << QPoint(0, 0) << QMargins(38, 59, 38, 38) << false << QPoint(0, 0);
    // Qt still holds the window's own request as its client area (no word from the window
    // manager yet): the corner it reports lies the whole extents off.
    QTest::newRow("not placed yet: the request taken as the client area")
        << QPoint(300, 150) << QPoint(299, 130) << QMargins(1, 20, 1, 1) << false << QPoint(0, 0);
    QTest::newRow("not placed yet under shadowed extents")
        << QPoint(300, 150) << QPoint(262, 91) << QMargins(38, 59, 38, 38) << false << QPoint(0, 0);
}

void TestFrameShadow::shadowIsWhereTheWindowManagerPlacesInsideTheExtents() {
    QFETCH(QPoint, requested);
    QFETCH(QPoint, framePosition);
    QFETCH(QMargins, extents);
    QFETCH(bool, placed);
    QFETCH(QPoint, shadow);
    const std::optional<QPoint> learnt = FrameShadow(requested, framePosition, extents);
    QCOMPARE(learnt.has_value(), placed);
    if (placed) {
        QCOMPARE(*learnt, shadow);
        // What is saved, Qt's outer corner with the shadow, is where the window asked to be, so
        // the next run asks for the same place.
        QCOMPARE(framePosition + *learnt, requested);
    }
}

QTEST_GUILESS_MAIN(TestFrameShadow)
#include "tst_FrameShadow.moc"
