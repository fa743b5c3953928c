/*
 * Checks reading and rewriting of INI text as pure string work: ini::FindValue looks a key up, and
 * ini::WithValue returns the text with one key set. Both are driven by tables of small texts, and
 * a last test chains several writes. The two must agree on which line counts when sections or keys
 * repeat, or a value just written would not be the one read back.
 */
#include "IniText.h"

#include <QTest>

#include <string>

namespace {

// Passes the size along, so NUL bytes inside a row's text reach the code under test instead of
// ending the string early.
std::string Bytes(const QByteArray& array) {
    return std::string(array.constData(), static_cast<std::size_t>(array.size()));
}

} // namespace

// Finding and changing one key in INI text held in memory.
class TestIniText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsValue_data();
    void findsValue();
    void updatesOneKey_data();
    void updatesOneKey();
    void newFileInWriteOrder();
};

void TestIniText::findsValue_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("found");
    // Compared only in rows where found is true; the others leave it empty as a filler.
    QTest::addColumn<QByteArray>("value");

    QTest::newRow("plain LF file") << QByteArray("[Tap]\nTapParam=12\n") << QByteArray("Tap")
                                   << QByteArray("TapParam") << true << QByteArray("12");
    QTest::newRow("CRLF line ends") << QByteArray("[Tap]\r\nTapParam=12\r\n") << QByteArray("Tap")
                                    << QByteArray("TapParam") << true << QByteArray("12");
    // The mark's three bytes must be skipped, or the first line would not begin with a bracket and
    // the section would be missed.
    QTest::newRow("byte-order mark before the first section")
        << QByteArray("\xEF\xBB\xBF[Tap]\nTapParam=12\n") << QByteArray("Tap")
        << QByteArray("TapParam") << true << QByteArray("12");
    QTest::newRow("no final line end") << QByteArray("[Tap]\nTapParam=12") << QByteArray("Tap")
                                       << QByteArray("TapParam") << true << QByteArray("12");
    // A CR with no LF behind it is still dropped from the value, which is 12 and not 12 plus CR.
    QTest::newRow("lone CR at the very end")
        << QByteArray("[Tap]\nTapParam=12\r") << QByteArray("Tap") << QByteArray("TapParam") << true
        << QByteArray("12");
    // Spaces and tabs are trimmed inside the brackets, around the key and around the value.
    QTest::newRow("blanks around names and value")
        << QByteArray("  [ Layout ]  \n \t Top \t=  -40 \n") << QByteArray("Layout")
        << QByteArray("Top") << true << QByteArray("-40");
    QTest::newRow("names in other letter case")
        << QByteArray("[LAYOUT]\nleft=300\n") << QByteArray("Layout") << QByteArray("Left") << true
        << QByteArray("300");
    // The commented-out line stands before the real one, so a result of 1 would show that a
    // comment was read as a key.
    QTest::newRow("blank and comment lines in between")
        << QByteArray("; settings\n\n[Tap]\n# note\n\n;TapParam=1\nTapParam=9\n")
        << QByteArray("Tap") << QByteArray("TapParam") << true << QByteArray("9");
    // The line splits at its first equals sign; later ones belong to the value.
    QTest::newRow("value may hold an equals sign")
        << QByteArray("[Tap]\nTapParam=1=2\n") << QByteArray("Tap") << QByteArray("TapParam")
        << true << QByteArray("1=2");
    // A present key with nothing after the equals sign differs from a missing key: the result
    // holds a value, and that value is empty.
    QTest::newRow("empty value is found empty")
        << QByteArray("[Tap]\nTapParam=\n") << QByteArray("Tap") << QByteArray("TapParam") << true
        << QByteArray("");
    QTest::newRow("key in another section is not found")
        << QByteArray("[Other]\nTapParam=12\n[Tap]\nX=1\n") << QByteArray("Tap")
        << QByteArray("TapParam") << false << QByteArray();
    QTest::newRow("key before any section is not found")
        << QByteArray("TapParam=12\n[Tap]\n") << QByteArray("Tap") << QByteArray("TapParam")
        << false << QByteArray();
    QTest::newRow("missing section") << QByteArray("[Layout]\nTop=1\n") << QByteArray("Tap")
                                     << QByteArray("TapParam") << false << QByteArray();
    QTest::newRow("empty text") << QByteArray() << QByteArray("Tap") << QByteArray("TapParam")
                                << false << QByteArray();
    QTest::newRow("first of repeated keys counts")
        << QByteArray("[Tap]\nTapParam=3\nTapParam=4\n") << QByteArray("Tap")
        << QByteArray("TapParam") << true << QByteArray("3");
    // The search ends with the first [Tap] section and does not go on to the second, even though
    // the key stands there.
    QTest::newRow("first of repeated sections counts")
        << QByteArray("[Tap]\nOther=1\n[Tap]\nTapParam=4\n") << QByteArray("Tap")
        << QByteArray("TapParam") << false << QByteArray();
    // One name is longer than the key and one is shorter, so a prefix match in either direction
    // would be caught.
    QTest::newRow("key name must match whole")
        << QByteArray("[Tap]\nTapParamX=3\nTap=4\n") << QByteArray("Tap") << QByteArray("TapParam")
        << false << QByteArray();
    QTest::newRow("line without equals sign is no key")
        << QByteArray("[Tap]\nTapParam 5\n") << QByteArray("Tap") << QByteArray("TapParam") << false
        << QByteArray();
    // The length must be given because the literal holds NULs: 6 bytes for the header line, 8 for
    // the junk line and 11 for the key line make 25.
    QTest::newRow("NUL bytes elsewhere do not matter")
        << QByteArray("[Tap]\n\0\0junk\0\nTapParam=8\n", 25) << QByteArray("Tap")
        << QByteArray("TapParam") << true << QByteArray("8");
    QTest::newRow("unclosed section header still opens a section")
        << QByteArray("[Layout\nTop=5\n") << QByteArray("Layout") << QByteArray("Top") << true
        << QByteArray("5");
}

void TestIniText::findsValue() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(bool, found);
    QFETCH(QByteArray, value);

    const std::string bytes = Bytes(text);
    // The text stays in a named local until the compare, so a result that refers into it would
    // still be valid; the section and key strings are gone after this statement.
    const auto result = ini::FindValue(bytes, Bytes(section), Bytes(key));
    // Goes first because QCOMPARE leaves the function on failure, so the result is dereferenced
    // below only when it holds a value.
    QCOMPARE(result.has_value(), found);
    if (found) {
        QCOMPARE(std::string(*result), Bytes(value));
    }
}

void TestIniText::updatesOneKey_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("expected");

    // Every row sets the value 42.
    QTest::newRow("existing key changes where it stands")
        << QByteArray("[Tap]\nA=1\nTapParam=5\nB=2\n") << QByteArray("Tap")
        << QByteArray("TapParam") << QByteArray("[Tap]\nA=1\nTapParam=42\nB=2\n");
    QTest::newRow("existing key keeps its CRLF")
        << QByteArray("[Tap]\r\nTapParam=5\r\nB=2\r\n") << QByteArray("Tap")
        << QByteArray("TapParam") << QByteArray("[Tap]\r\nTapParam=42\r\nB=2\r\n");
    // The whole key line is written anew with the caller's spelling and no blanks, while the
    // header keeps its own letter case.
    QTest::newRow("odd spacing and case of the old line is replaced")
        << QByteArray("[tap]\n  tapparam =  5 \n") << QByteArray("Tap") << QByteArray("TapParam")
        << QByteArray("[tap]\nTapParam=42\n");
    // Replacing a value adds no line end, unlike the rows below that add a new line.
    QTest::newRow("last line without line end stays without")
        << QByteArray("[Tap]\nTapParam=5") << QByteArray("Tap") << QByteArray("TapParam")
        << QByteArray("[Tap]\nTapParam=42");
    // The new line follows Top=1, the last key, and not the comment, so the comment and the blank
    // line stay together ahead of the next section.
    QTest::newRow("missing key goes after the section's last key, before blank lines")
        << QByteArray("[Layout]\nTop=1\n; comment\n\n[Other]\nx=1\n") << QByteArray("Layout")
        << QByteArray("Left")
        << QByteArray("[Layout]\nTop=1\nLeft=42\n; comment\n\n[Other]\nx=1\n");
    QTest::newRow("missing key in an empty section goes after its header")
        << QByteArray("[Layout]\n\n[Other]\n") << QByteArray("Layout") << QByteArray("Top")
        << QByteArray("[Layout]\nTop=42\n\n[Other]\n");
    // The unfinished last line is closed first, or the result would run together as Top=1Left=42.
    // Both added line ends are CRLF, as in the header line.
    QTest::newRow("missing key after a last line without line end")
        << QByteArray("[Layout]\r\nTop=1") << QByteArray("Layout") << QByteArray("Left")
        << QByteArray("[Layout]\r\nTop=1\r\nLeft=42\r\n");
    QTest::newRow("missing section appended with the file's CRLF")
        << QByteArray("[Other]\r\nx=1\r\n") << QByteArray("Tap") << QByteArray("TapParam")
        << QByteArray("[Other]\r\nx=1\r\n[Tap]\r\nTapParam=42\r\n");
    QTest::newRow("missing section after a last line without line end")
        << QByteArray("[Other]\nx=1") << QByteArray("Tap") << QByteArray("TapParam")
        << QByteArray("[Other]\nx=1\n[Tap]\nTapParam=42\n");
    // The header goes behind the mark, which has to remain the first bytes of the text.
    QTest::newRow("byte-order mark alone stays in front")
        << QByteArray("\xEF\xBB\xBF") << QByteArray("Tap") << QByteArray("TapParam")
        << QByteArray("\xEF\xBB\xBF[Tap]\nTapParam=42\n");
    // With no line end to copy from, LF is used.
    QTest::newRow("empty text becomes a new section")
        << QByteArray() << QByteArray("Tap") << QByteArray("TapParam")
        << QByteArray("[Tap]\nTapParam=42\n");
    QTest::newRow("first of repeated keys is updated")
        << QByteArray("[Tap]\nTapParam=1\nTapParam=2\n") << QByteArray("Tap")
        << QByteArray("TapParam") << QByteArray("[Tap]\nTapParam=42\nTapParam=2\n");
    // The key goes into the first [Tap] although the second already has it, because a lookup reads
    // only the first.
    QTest::newRow("first of repeated sections receives a missing key")
        << QByteArray("[Tap]\nA=1\n[Tap]\nTapParam=2\n") << QByteArray("Tap")
        << QByteArray("TapParam") << QByteArray("[Tap]\nA=1\nTapParam=42\n[Tap]\nTapParam=2\n");
    QTest::newRow("commented-out key is left alone, the new key follows the header")
        << QByteArray("[Tap]\n;TapParam=1\n") << QByteArray("Tap") << QByteArray("TapParam")
        << QByteArray("[Tap]\nTapParam=42\n;TapParam=1\n");
}

void TestIniText::updatesOneKey() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, expected);
    // Compares the whole text, so a change to any other line or line end fails the row as well.
    QCOMPARE(
        QByteArray::fromStdString(ini::WithValue(Bytes(text), Bytes(section), Bytes(key), "42")),
        expected);
}

// Each call works on the result of the one before. The first two create their sections at the end
// of the text, and the third finds [Layout] present and puts Left behind Top, so the order of
// calls becomes the order in the file.
void TestIniText::newFileInWriteOrder() {
    std::string text;
    text = ini::WithValue(text, "Tap", "TapParam", "6");
    text = ini::WithValue(text, "Layout", "Top", "100");
    text = ini::WithValue(text, "Layout", "Left", "200");
    QCOMPARE(text, std::string("[Tap]\nTapParam=6\n[Layout]\nTop=100\nLeft=200\n"));
}

QTEST_GUILESS_MAIN(TestIniText)
#include "tst_IniText.moc"
