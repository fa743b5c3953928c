#include "OpenWebLink.h"

#include <QStringList>
#include <QTest>

// Every address goes through the replaced opener, so no browser is ever started here.
class TestOpenWebLink : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void handsOverTheAddressWithTheSchemeRule_data();
    void handsOverTheAddressWithTheSchemeRule();
    void opensOncePerCall();
    void leavesTheCallersTextAlone();

private:
    QStringList opened;
};

void TestOpenWebLink::init() {
    opened.clear();
    SetUrlOpenerForTesting([this](const QString& address) { opened.append(address); });
}

void TestOpenWebLink::cleanup() {
    SetUrlOpenerForTesting({});
}

void TestOpenWebLink::handsOverTheAddressWithTheSchemeRule_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");

    const QString bareHost = QStringLiteral("www.example.com");
    QTest::newRow("lower-case http:// kept as given")
        << QStringLiteral("http://www.example.com") << QStringLiteral("http://www.example.com");
    QTest::newRow("upper-case HTTP:// kept, letter case of the rest included")
        << QStringLiteral("HTTP://WWW.Example.COM") << QStringLiteral("HTTP://WWW.Example.COM");
    QTest::newRow("mixed-case hTtP:// kept") << QStringLiteral("hTtP://www.example.com/Path?q=A b")
                                             << QStringLiteral("hTtP://www.example.com/Path?q=A b");
    QTest::newRow("exactly seven characters HtTp:// kept")
        << QStringLiteral("HtTp://") << QStringLiteral("HtTp://");
    QTest::newRow("bare host prefixed") << bareHost << QStringLiteral("http://www.example.com");
    QTest::newRow("bare host keeps its letter case")
        << QStringLiteral("WWW.Example.COM") << QStringLiteral("http://WWW.Example.COM");
    QTest::newRow("secure https:// prefixed") << QStringLiteral("https://www.example.com")
                                              << QStringLiteral("http://https://www.example.com");
    QTest::newRow("mailto: prefixed") << QStringLiteral("mailto:someone@example.com")
                                      << QStringLiteral("http://mailto:someone@example.com");
    QTest::newRow("ftp:// prefixed") << QStringLiteral("ftp://ftp.example.com")
                                     << QStringLiteral("http://ftp://ftp.example.com");
    QTest::newRow("http: without slashes prefixed")
        << QStringLiteral("http:www.example.com") << QStringLiteral("http://http:www.example.com");
    QTest::newRow("leading blank before http:// prefixed, blank kept")
        << QStringLiteral(" http://www.example.com")
        << QStringLiteral("http:// http://www.example.com");
    QTest::newRow("trailing blanks kept")
        << QStringLiteral("www.example.com  ") << QStringLiteral("http://www.example.com  ");
    QTest::newRow("empty address becomes the scheme alone")
        << QString("") << QStringLiteral("http://");
    QTest::newRow("null address becomes the scheme alone")
        << QString() << QStringLiteral("http://");
    QTest::newRow("six characters http:/ prefixed")
        << QStringLiteral("http:/") << QStringLiteral("http://http:/");
    QTest::newRow("one letter prefixed") << QStringLiteral("h") << QStringLiteral("http://h");
    // Upper-casing is full Unicode: some letters become two characters, so the seven characters
    // taken no longer line up with "HTTP://" and the address counts as scheme-less.
    QTest::newRow("sharp s grows to SS in the first seven, prefixed")
        << QStringLiteral("ßttp://x") << QStringLiteral("http://ßttp://x");
    QTest::newRow("h with line below grows to two characters, prefixed")
        << QStringLiteral("ẖttp://www.example.com")
        << QStringLiteral("http://ẖttp://www.example.com");
    QTest::newRow("sharp s after the scheme kept") << QStringLiteral("http://straße.example.com")
                                                   << QStringLiteral("http://straße.example.com");
    QTest::newRow("small capital H is not h, prefixed")
        << QStringLiteral("ʜttp://x") << QStringLiteral("http://ʜttp://x");
    QTest::newRow("fullwidth letters are not the scheme, prefixed")
        << QStringLiteral("ｈｔｔｐ://x") << QStringLiteral("http://ｈｔｔｐ://x");
    QTest::newRow("Cyrillic look-alike letters are not the scheme, prefixed")
        << QStringLiteral("нттр://x") << QStringLiteral("http://нттр://x");
}

void TestOpenWebLink::handsOverTheAddressWithTheSchemeRule() {
    QFETCH(QString, address);
    QFETCH(QString, expected);

    OpenWebLink(address);

    QCOMPARE(opened, QStringList{expected});
}

void TestOpenWebLink::opensOncePerCall() {
    OpenWebLink(QStringLiteral("www.example.com"));
    OpenWebLink(QStringLiteral("http://www.example.com"));
    OpenWebLink(QString());

    const QStringList expected{QStringLiteral("http://www.example.com"),
                               QStringLiteral("http://www.example.com"), QStringLiteral("http://")};
    QCOMPARE(opened, expected);
}

void TestOpenWebLink::leavesTheCallersTextAlone() {
    const QString address = QStringLiteral("www.example.com");
    QString callersCopy = address;

    OpenWebLink(callersCopy);

    QCOMPARE(callersCopy, address);
    QCOMPARE(opened, QStringList{QStringLiteral("http://www.example.com")});
}

QTEST_GUILESS_MAIN(TestOpenWebLink)
#include "tst_OpenWebLink.moc"
