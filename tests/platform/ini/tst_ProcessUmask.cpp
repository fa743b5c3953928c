/*
 * Checks that ini::UmaskFromStatus picks the mask out of a status text, and that ini::ProcessUmask
 * reports the mask really in force without changing it.
 */
#include "ProcessUmask.h"

#include <QTest>

#include <sys/stat.h>

// The file-creation mask, read from the process's status text instead of by setting it.
class TestProcessUmask : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsesStatusText_data();
    void parsesStatusText();
    void readsTheMaskInForce_data();
    void readsTheMaskInForce();
};

void TestProcessUmask::parsesStatusText_data() {
    QTest::addColumn<QByteArray>("text");
    // An int column, so that -1 can stand beside the masks, which are never negative.
    QTest::addColumn<int>("mask"); // -1: no usable mask

    // The leading 0 makes 022 an octal literal, 18 in decimal, just as the text is to be read in
    // octal.
    QTest::newRow("among other lines")
        << QByteArray("Name:\tritmova\nUmask:\t0022\nState:\tR\n") << 022;
    QTest::newRow("last line without line end") << QByteArray("Name:\tx\nUmask:\t0077") << 077;
    QTest::newRow("zero mask") << QByteArray("Umask:\t0000\n") << 0;
    QTest::newRow("no Umask line") << QByteArray("Name:\tx\nState:\tR\n") << -1;
    // 8 and 9 are no octal digits, and the valid zeros before them must not pass as a mask of 0.
    QTest::newRow("not octal") << QByteArray("Umask:\t0089\n") << -1;
    QTest::newRow("empty value") << QByteArray("Umask:\t\n") << -1;
    QTest::newRow("a longer label is not it") << QByteArray("UmaskX:\t0022\n") << -1;
    QTest::newRow("empty text") << QByteArray() << -1;
}

void TestProcessUmask::parsesStatusText() {
    QFETCH(QByteArray, text);
    QFETCH(int, mask);
    const auto parsed = ini::UmaskFromStatus(std::string_view(text.constData(), text.size()));
    QCOMPARE(parsed ? static_cast<int>(*parsed) : -1, mask);
}

void TestProcessUmask::readsTheMaskInForce_data() {
    QTest::addColumn<uint>("mask");
    QTest::newRow("022") << 022u;
    QTest::newRow("077") << 077u;
    QTest::newRow("002") << 002u;
}

void TestProcessUmask::readsTheMaskInForce() {
    QFETCH(uint, mask);
    const mode_t oldMask = ::umask(mask);
    const mode_t read = ini::ProcessUmask();
    // Puts the old mask back and, as umask returns the one it replaces, shows whether the read
    // left it alone. This comes before the compares because a failed QCOMPARE returns at once and
    // would leave the process-wide mask changed for later rows.
    const mode_t maskAfter = ::umask(oldMask);
    QCOMPARE(static_cast<uint>(read), mask);
    QCOMPARE(static_cast<uint>(maskAfter), mask);
}

QTEST_GUILESS_MAIN(TestProcessUmask)
#include "tst_ProcessUmask.moc"
