// The window's own work for one tap: the key press through the engine, the texts of every
// control, the readout and the news, on Qt's offscreen platform (no painting, no screen reader
// listening). Run it from main and from a branch alternately on the same machine to compare.
#include "FormFixture.h"
#include "Translation.h"
#include "WidgetAccessibility.h"

#include <QLocale>
#include <QObject>
#include <QTest>

class BenchTap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tap_data() {
        QTest::addColumn<QString>("locale");
        QTest::addRow("English") << QStringLiteral("en_US");
        QTest::addRow("Russian") << QStringLiteral("ru_RU");
    }

    void tap() {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        UseTranslation(QLocale(locale));
        InstallWidgetAccessibility();
        FormFixture fixture("[Tap]\nTapParam=6\n");
        QVERIFY(fixture.showActive());
        // Uneven taps around 95 BPM, so that the tempo, the beat length and the readout change
        // at every tap and the window stays full.
        double at = 0;
        int step = 0;
        QBENCHMARK {
            at += 620 + 17 * (step++ % 3);
            fixture.tapSpaceAt(at);
        }
    }
};

QTEST_MAIN(BenchTap)
#include "bench_tap.moc"
