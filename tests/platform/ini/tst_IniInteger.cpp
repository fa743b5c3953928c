/*
 * Feeds value texts to ini::IntegerOr and compares the int that comes back. QtTest runs
 * converts_data first and then calls converts once for each row, handing the columns over by name,
 * so a column renamed in one function must be renamed in the other.
 */
#include "IniInteger.h"

#include <QTest>

#include <string>

// The conversion of a value text to an integer, row by row; 6 is the default that an unusable
// text yields.
class TestIniInteger : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void converts_data();
    void converts();
};

void TestIniInteger::converts_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("expected");

    // Decimal texts must fit an int, so 2147483648 yields the default, while hex texts may fill 32
    // bits and wrap: $FFFFFFFF is -1. The sign applies after the wrap, so -$FFFFFFFF gives 1.
    // Leading zeros neither mean octal nor count towards the length.
    const QList<QPair<const char*, int>> rows = {
        {"7", 7},
        {"007", 7},
        {"012", 12},
        {"0", 0},
        {"-0", 0},
        {"+12", 12},
        {"  +12", 12},
        {"   -5", -5},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"0000000000002147483647", 2147483647},
        {"0x10", 16},
        {"0X10", 16},
        {"$10", 16},
        {"x10", 16},
        {"X10", 16},
        {"$aBcD", 0xABCD},
        {"$00000000000010", 16},
        {"$7FFFFFFF", 2147483647},
        {"$80000000", -2147483647 - 1},
        {"$FFFFFFFF", -1},
        {"0xffffffff", -1},
        {"-$10", -16},
        {"+$10", 16},
        {"-0x1", -1},
        {"-$FFFFFFFF", 1},
        {"-$80000000", -2147483647 - 1},
        {"  $1f", 31},
        {"", 6},
        {"   ", 6},
        {"+", 6},
        {"-", 6},
        {"$", 6},
        {"0x", 6},
        {"x", 6},
        {"12abc", 6},
        {"12 ", 6},
        {"1 2", 6},
        {"abc", 6},
        {"2147483648", 6},
        {"-2147483649", 6},
        {"99999999999999999999", 6},
        {"$100000000", 6},
        {"$FFFFFFFFF", 6},
        {"$12g", 6},
        {"0x-1", 6},
        {"--5", 6},
        {"+-5", 6},
        {"- 5", 6},
        {"\t5", 6},
        {"1.5", 6},
        {"1e3", 6},
        {"00x10", 6},
        {"0b101", 6},
        {"$$10", 6},
        {"12\n", 6},
        {"٣", 6},
    };
    for (const auto& [text, expected] : rows) {
        const QByteArray tag = "\"" + QByteArray(text) + "\" gives " + QByteArray::number(expected);
        QTest::newRow(tag.constData()) << QByteArray(text) << expected;
    }
    // The explicit length keeps the NUL in the array; without it the text would end after 12 and
    // convert to 12.
    QTest::newRow("NUL after the digits gives 6") << QByteArray("12\0", 3) << 6;
}

void TestIniInteger::converts() {
    QFETCH(QByteArray, text);
    QFETCH(int, expected);
    const std::string bytes(text.constData(), static_cast<std::size_t>(text.size()));
    QCOMPARE(ini::IntegerOr(bytes, 6), expected);
}

QTEST_GUILESS_MAIN(TestIniInteger)
#include "tst_IniInteger.moc"
