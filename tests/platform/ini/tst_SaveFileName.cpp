// The names of a save's own files: what the next start may take for ours, and when a temporary
// file holds its whole text.
#include "SaveFileName.h"

#include <QTest>

#include <string>

namespace {

// The start time has a leading zero, so the names made from it show that it is padded to 16 hex
// digits.
const ini::Saver Saver{4242, 0x01db5a7e12345678ull};
// 17 bytes long, 6 for the header line and 11 for the key line; the name expected in
// madeNamesReadBack contains this number.
const std::string Text = "[Tap]\nTapParam=6\n";

// Builds a full name from fixed parts, so that a test can replace one known part of it.
std::string Made(const char* suffix) {
    return ini::SaveStem("tap.ini", Saver, Text, "a1B2c3d4") + suffix;
}

} // namespace

class TestSaveFileName : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checksumIsCrc32();
    void madeNamesReadBack_data();
    void madeNamesReadBack();
    void otherNamesAreNotOurs_data();
    void otherNamesAreNotOurs();
    void wholeTextOnly_data();
    void wholeTextOnly();
};

void TestSaveFileName::checksumIsCrc32() {
    // The well-known check value of CRC-32 over these nine digits. The checksum is stored in file
    // names, so another CRC variant would no longer fit names made earlier.
    QCOMPARE(ini::Crc32("123456789"), 0xCBF43926u);
    QCOMPARE(ini::Crc32(""), 0u);
}

void TestSaveFileName::madeNamesReadBack_data() {
    QTest::addColumn<QByteArray>("suffix");
    QTest::newRow("replacement") << QByteArray(".tmp");
    QTest::newRow("backup") << QByteArray(".bak");
    QTest::newRow("temporary file without a suffix (Linux)") << QByteArray("");
}

void TestSaveFileName::madeNamesReadBack() {
    QFETCH(QByteArray, suffix);
    const std::string name = Made(suffix.constData());
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    QCOMPARE(name.rfind("tap.ini.ritmova-save.4242.01db5a7e12345678.17.", 0), 0u);
    const auto parsed = ini::ParseSaveFileName("tap.ini", name);
    QVERIFY(parsed);
    QCOMPARE(parsed->saver.process, Saver.process);
    QCOMPARE(parsed->saver.started, Saver.started);
    QCOMPARE(parsed->length, Text.size());
    QCOMPARE(parsed->checksum, ini::Crc32(Text));
    QCOMPARE(parsed->suffix, suffix.toStdString());
    // Stem and suffix together must give back the full name, with nothing lost or added.
    QCOMPARE(parsed->stem + parsed->suffix, name);
}

// Hand-made copies and names of other programs, however alike, are never ours.
void TestSaveFileName::otherNamesAreNotOurs_data() {
    QTest::addColumn<QByteArray>("name");
    // The rows below alter copies of this valid name, mostly in a single part, so a name wrongly
    // accepted points at the check that let it through.
    const QByteArray made = QByteArray::fromStdString(Made(".tmp"));
    QTest::newRow("a dated backup") << QByteArray("tap.ini.20241217.1.bak");
    QTest::newRow("a year and a number") << QByteArray("tap.ini.2024.7.tmp");
    QTest::newRow("the old process-id form") << QByteArray("tap.ini.1.1.bak");
    QTest::newRow("mkstemp's form") << QByteArray("tap.ini.a1B2c3");
    QTest::newRow("Wine's aside file") << QByteArray("rf57d.tmp");
    QTest::newRow("another file's save") << QByteArray(made).replace("tap.ini.", "tap.ini2.");
    QTest::newRow("marker in capitals") << QByteArray(made).replace("ritmova-save", "RITMOVA-SAVE");
    QTest::newRow("start time in capitals")
        << QByteArray(made).replace("01db5a7e12345678", "0129B9377FA0B35D");
    QTest::newRow("start time short") << QByteArray(made).replace("01db5a7e12345678", "1db5a7e1");
    // Each number has one accepted spelling, so 04242 is refused although its value is the same.
    QTest::newRow("process id with a leading zero")
        << QByteArray(made).replace(".4242.", ".04242.");
    // 4294967296 is one more than the largest 32-bit value; cut to 32 bits it would become 0.
    QTest::newRow("process id beyond 32 bits")
        << QByteArray(made).replace(".4242.", ".4294967296.");
    QTest::newRow("random part too short") << QByteArray(made).replace("a1B2c3d4", "a1B2c");
    QTest::newRow("random part with a dash") << QByteArray(made).replace("a1B2c3d4", "a1B2-3d4");
    // Drops the length field and leaves a single dot, so the fields after it move up by one.
    QTest::newRow("a field missing") << QByteArray(made).replace(".17.", ".");
    QTest::newRow("a copy of ours by hand") << made + " - Copy";
    QTest::newRow("the file itself") << QByteArray("tap.ini");
}

void TestSaveFileName::otherNamesAreNotOurs() {
    QFETCH(QByteArray, name);
    // The name is given as the message, so a failure shows which text was accepted.
    QVERIFY2(!ini::ParseSaveFileName("tap.ini", name.toStdString()), name.constData());
}

void TestSaveFileName::wholeTextOnly_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("whole");
    const QByteArray text = QByteArray::fromStdString(Text);
    QTest::newRow("the whole text") << text << true;
    QTest::newRow("empty, as a kill before the first write leaves it") << QByteArray() << false;
    QTest::newRow("torn: the last byte missing") << text.chopped(1) << false;
    // Still 17 bytes, so the length agrees and only the checksum can tell the difference.
    QTest::newRow("the same length, one byte other") << QByteArray(text).replace('6', '7') << false;
    QTest::newRow("a byte more") << text + "\n" << false;
}

void TestSaveFileName::wholeTextOnly() {
    QFETCH(QByteArray, content);
    QFETCH(bool, whole);
    // The parsed name alone carries the expected length and checksum, so the content is judged
    // without the original text at hand.
    const auto parsed = ini::ParseSaveFileName("tap.ini", Made(".tmp"));
    QVERIFY(parsed);
    QCOMPARE(ini::IsWholeText(*parsed, content.toStdString()), whole);
}

// Runs the tests without a GUI application. The moc output is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSaveFileName)
#include "tst_SaveFileName.moc"
