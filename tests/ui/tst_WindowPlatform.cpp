// Which windowing platform the program asks Qt for, and where it can know its window's place.
#include "WindowPlatform.h"

#include <QTest>

namespace {

#ifdef Q_OS_WIN
// Checks which platform the program asks Qt for, given the user's own choice and the X display,
// and on which platforms a window's place can be relied on. Both settings are passed in as
// arguments, so the tests leave the environment alone. This constant, fixed when compiling,
// decides which of the two ChosenPlatform tests runs and which is skipped; the test of the
// window's place runs everywhere.
constexpr bool OnWindows = true;
#else
constexpr bool OnWindows = false;
#endif

} // namespace

class TestWindowPlatform : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void platformIsChosen_data();
    void platformIsChosen();
    void windowsKeepsQtsChoice_data();
    void windowsKeepsQtsChoice();
    void placeIsKnown_data();
    void placeIsKnown();
};

void TestWindowPlatform::platformIsChosen_data() {
    QTest::addColumn<QByteArray>("userPlatform"); // QT_QPA_PLATFORM as the user left it
    QTest::addColumn<QByteArray>("display");      // DISPLAY
    QTest::addColumn<QByteArray>("chosen");       // empty: Qt's own choice

    // Qt tries the names of such a list from left to right, so Wayland is used only if X11 cannot
    // be started.
    QTest::newRow("X display, nothing chosen: X11 first, Wayland behind it")
        << QByteArray() << QByteArray(":0") << QByteArray("xcb;wayland");
    QTest::newRow("remote X display: X11 first")
        << QByteArray() << QByteArray("host:10.0") << QByteArray("xcb;wayland");
    QTest::newRow("no X display: Qt's own choice") << QByteArray() << QByteArray() << QByteArray();
    // An empty answer means that nothing is to be set, which leaves the user's choice in force.
    QTest::newRow("user chose wayland: it wins")
        << QByteArray("wayland") << QByteArray(":0") << QByteArray();
    QTest::newRow("user chose xcb: it wins")
        << QByteArray("xcb") << QByteArray(":0") << QByteArray();
    QTest::newRow("user chose offscreen without X: it wins")
        << QByteArray("offscreen") << QByteArray() << QByteArray();
}

void TestWindowPlatform::platformIsChosen() {
    if (OnWindows)
        QSKIP("X11 and Wayland are Linux desktops; Windows has its one platform", );
    QFETCH(QByteArray, userPlatform);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, chosen);
    QCOMPARE(ChosenPlatform(userPlatform, display), chosen);
}

void TestWindowPlatform::windowsKeepsQtsChoice_data() {
    QTest::addColumn<QByteArray>("userPlatform");
    QTest::addColumn<QByteArray>("display");

    QTest::newRow("nothing named") << QByteArray() << QByteArray();
    QTest::newRow("an X display, as under Wine") << QByteArray() << QByteArray(":0");
    QTest::newRow("user chose offscreen") << QByteArray("offscreen") << QByteArray(":0");
}

// A Windows Qt has no xcb or wayland plugin: asking for them would start no program at all.
void TestWindowPlatform::windowsKeepsQtsChoice() {
    if (!OnWindows)
        QSKIP("Windows only: on Linux the X display decides", );
    QFETCH(QByteArray, userPlatform);
    QFETCH(QByteArray, display);
    // Empty for all rows: here even a named X display must not bring in the Linux list.
    QCOMPARE(ChosenPlatform(userPlatform, display), QByteArray());
}

void TestWindowPlatform::placeIsKnown_data() {
    QTest::addColumn<QString>("platformName");
    QTest::addColumn<bool>("known");

    QTest::newRow("xcb") << QStringLiteral("xcb") << true;
    QTest::newRow("offscreen") << QStringLiteral("offscreen") << true;
    // Wayland does not tell a program where its windows are, so a position read there means
    // nothing.
    QTest::newRow("wayland") << QStringLiteral("wayland") << false;
    // A variant name counts as Wayland as well, so comparing with "wayland" alone would not do.
    QTest::newRow("wayland-egl") << QStringLiteral("wayland-egl") << false;
}

void TestWindowPlatform::placeIsKnown() {
    QFETCH(QString, platformName);
    QFETCH(bool, known);
    QCOMPARE(PlatformPlacesWindows(platformName), known);
}

// No window is opened, so the test runs without a display or a platform plugin.
QTEST_GUILESS_MAIN(TestWindowPlatform)
#include "tst_WindowPlatform.moc"
