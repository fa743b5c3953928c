/*
 * Tests the error box helpers without showing a box: a sink set before each test collects the
 * texts in shown_. ShowErrorBox() and RunGuarded() both end in that sink, with the full stop that
 * WithFullStop() adds. RunGuarded() returns whether its body ran to the end, and an exception
 * becomes a shown text instead of reaching the caller.
 */
#include "ErrorBox.h"

#include <QTest>

#include <stdexcept>

class TestErrorBox : public QObject {
    Q_OBJECT

private:
    QStringList shown_;

private Q_SLOTS:
    void init() {
        shown_.clear();
        SetErrorBoxSinkForTesting([this](const QString& text) { shown_.append(text); });
    }
    // The sink captures this test object, so it is taken out again before the object can go away.
    void cleanup() { SetErrorBoxSinkForTesting({}); }

    void withFullStop_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        QTest::newRow("write failure gets a full stop")
            << QStringLiteral("Unable to write to /opt/ritmova/tap.ini")
            << QStringLiteral("Unable to write to /opt/ritmova/tap.ini.");
        QTest::newRow("already ends with a full stop")
            << QStringLiteral("Clipboard error.") << QStringLiteral("Clipboard error.");
        QTest::newRow("ellipsis stays") << QStringLiteral("Wait...") << QStringLiteral("Wait...");
        // Only a final full stop counts; after any other character, even a question mark or a
        // blank, one is added. An empty message becomes a lone ".".
        QTest::newRow("question mark still gets one")
            << QStringLiteral("Why?") << QStringLiteral("Why?.");
        QTest::newRow("trailing blank is kept before the stop")
            << QStringLiteral("Failed ") << QStringLiteral("Failed .");
        QTest::newRow("inner full stop does not count")
            << QStringLiteral("tap.ini is locked") << QStringLiteral("tap.ini is locked.");
        QTest::newRow("empty message") << QString() << QStringLiteral(".");
    }
    void withFullStop() {
        QFETCH(QString, message);
        QTEST(WithFullStop(message), "expected");
    }

    void showErrorBoxShowsTheTextWithItsFullStop() {
        ShowErrorBox(nullptr, QStringLiteral("Unable to write to /x/tap.ini"));
        QCOMPARE(shown_, QStringList{QStringLiteral("Unable to write to /x/tap.ini.")});
    }

    void runGuardedShowsAStandardException() {
        bool after = false;
        const bool ran = RunGuarded(nullptr, [&] {
            throw std::runtime_error("Unable to write to /x/tap.ini");
            after = true;
        });
        QVERIFY(!ran);
        QVERIFY(!after);
        QCOMPARE(shown_, QStringList{QStringLiteral("Unable to write to /x/tap.ini.")});
    }

    void runGuardedShowsAnUnknownException() {
        // An int carries no message to show, so a fixed text takes its place.
        QVERIFY(!RunGuarded(nullptr, [] { throw 42; }));
        QCOMPARE(shown_, QStringList{QStringLiteral("Unknown error.")});
    }

    void runGuardedRunsACleanBodyQuietly() {
        int runs = 0;
        // The counter shows that the body runs exactly once, and the empty list that success shows
        // nothing.
        QVERIFY(RunGuarded(nullptr, [&] { ++runs; }));
        QCOMPARE(runs, 1);
        QVERIFY(shown_.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestErrorBox)
#include "tst_ErrorBox.moc"
