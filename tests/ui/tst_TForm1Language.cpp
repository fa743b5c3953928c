// The texts the window adds to its captions (accessible names and descriptions, tooltips, the
// readout, the spoken news) in the user's language, from the translations built into the
// program; the captions and the help text the same in every language.
#include "ScreenReaderTexts.h"

#include "LedDisplay.h"
#include "TTapEngine.h"
#include "TapReadout.h"
#include "TfrmHelp.h"
#include "Translation.h"
#include "WidgetAccessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <memory>

class TestTForm1Language : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void languageFollowsTheLocale_data();
    void languageFollowsTheLocale();
    void everyAddedTextIsInTheLanguage_data();
    void everyAddedTextIsInTheLanguage();
    void shownTempoLinesAreInTheLanguage_data();
    void shownTempoLinesAreInTheLanguage();
    void russianNewsAndNames();
    void russianCountsInflect_data();
    void russianCountsInflect();
    void captionsAndHelpTextStayInEveryLanguage();
    void qtOwnTextsFollowTheLanguage_data();
    void qtOwnTextsFollowTheLanguage();
};

namespace {

const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale Russian(QLocale::Russian, QLocale::Russia);

// The locale as the program meets it, for the numbers and for the translation.
auto Use(const QLocale& locale) {
    QLocale::setDefault(locale);
    UseTranslation(locale);
    return qScopeGuard([] {
        QLocale::setDefault(English);
        UseTranslation(English);
    });
}

// The states that show every kind of line: the start, a short window, a range open at the fast
// end, a range with taps that drift, a sequence ended by Res, COPY.
const Scene Scenes[] = {
    {{}, QString()},
    {{}, QStringLiteral("0 400 800")},
    {"[Tap]\nTapParam=2\n", QStringLiteral("0 100 1100")},
    {"[Tap]\nTapParam=8\n", QStringLiteral("0 500 1006 1517 2036 2560 3090 3617 4138")},
    {"[Tap]\nTapParam=4\n", QStringLiteral("0 500 1000 1510 2000 res copy")},
};

} // namespace

void TestTForm1Language::initTestCase() {
    InstallWidgetAccessibility();
    QLocale::setDefault(English);
}

void TestTForm1Language::languageFollowsTheLocale_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("tempo");

    QTest::newRow("Russian, Russia") << Russian << "Темп";
    QTest::newRow("Russian, Ukraine") << QLocale(QLocale::Russian, QLocale::Ukraine) << "Темп";
    QTest::newRow("English, United States") << English << "Tempo";
    QTest::newRow("English, United Kingdom")
        << QLocale(QLocale::English, QLocale::UnitedKingdom) << "Tempo";
    QTest::newRow("German: English") << QLocale(QLocale::German, QLocale::Germany) << "Tempo";
    QTest::newRow("C: English") << QLocale::c() << "Tempo";
}

// Russian for Russian, English for every other language; and back again.
void TestTForm1Language::languageFollowsTheLocale() {
    QFETCH(QLocale, locale);
    QFETCH(QString, tempo);

    UseTranslation(Russian);
    UseTranslation(locale);
    const auto restore = qScopeGuard([] { UseTranslation(English); });
    QCOMPARE(QCoreApplication::translate("TForm1", "Tempo"), tempo);
}

void TestTForm1Language::everyAddedTextIsInTheLanguage_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("foreign"); // letters that must not appear

    QTest::newRow("English") << English << "\\p{Cyrillic}";
    QTest::newRow("Russian") << Russian << "[A-Za-z]";
}

// A text that lupdate was not given, or that the translation lacks, stays English and is
// caught here; so is a Russian text that leaks into English.
void TestTForm1Language::everyAddedTextIsInTheLanguage() {
    QFETCH(QLocale, locale);
    QFETCH(QString, foreign);

    const auto restore = Use(locale);
    const QRegularExpression foreignLetter(foreign);
    // The Russian names of COPY, Res and the track bar quote their captions, as the help text
    // calls them.
    const QRegularExpression quotedCaption(QStringLiteral(" \\((COPY|Res|Averaging)\\)$"));
    QStringList all;
    for (const Scene& scene : Scenes)
        all << AddedTexts(scene);
    for (const QString& text : all) {
        const QString said = text.section(QStringLiteral(": "), 1).remove(quotedCaption);
        QVERIFY2(!foreignLetter.match(said).hasMatch(), qPrintable(text));
    }
    // Every kind of text was met: the names, the news and each line of the readout.
    const QString english[] = {"news: ",
                               "Button2 name: Tap with Space; tempo",
                               "meter1 name: Averaging window",
                               "tap on for an estimate of the tempo",
                               "beat above",
                               "beat between",
                               "the taps may drift",
                               "taps off the beat by",
                               "sequence ended",
                               "news: Copied",
                               "news: Measurement reset",
                               "StaticText1 tooltip: 1/8T "};
    const QString russian[] = {"news: ",
                               "Button2 name: Отстукивайте пробелом; темп",
                               "meter1 name: Окно усреднения",
                               "нажимайте дальше, чтобы получить оценку темпа",
                               "диапазон темпа: выше",
                               "диапазон темпа: от",
                               "темп нажатий может плыть",
                               "отклонение нажатий от доли: в среднем",
                               "серия окончена",
                               "news: Скопировано:",
                               "news: Измерение сброшено",
                               "StaticText1 tooltip: 1/8т "};
    for (const QString& kind : locale == Russian ? russian : english) {
        const bool met = std::any_of(all.begin(), all.end(),
                                     [&](const QString& text) { return text.contains(kind); });
        QVERIFY2(met, qPrintable(QStringLiteral("no text with \"%1\" in:\n").arg(kind) +
                                 all.join(QLatin1Char('\n'))));
    }
}

void TestTForm1Language::shownTempoLinesAreInTheLanguage_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("filling");
    QTest::addColumn<QString>("full");

    QTest::newRow("English") << English
                             << "the shown tempo still counts the first interval several times"
                             << "the shown tempo is the plain mean of the intervals, the range "
                                "weighs every tap";
    QTest::newRow("Russian")
        << Russian << "показанный темп всё ещё учитывает первый интервал несколько раз"
        << "показанный темп — простое среднее интервалов, а диапазон учитывает каждое нажатие";
}

// The words for a shown tempo outside the range take many taps to reach in a window, so the
// readout is asked directly: while the window fills and once it is full.
void TestTForm1Language::shownTempoLinesAreInTheLanguage() {
    QFETCH(QLocale, locale);
    QFETCH(QString, filling);
    QFETCH(QString, full);

    const auto restore = Use(locale);
    TTapEngine engine([] { return std::string("."); });
    engine.SetTapParam(4);
    for (int at : {0, 500, 1000, 1510, 2000})
        engine.TapAt(TimeOfDayFromMs(at));
    const auto lines = [&](int count) {
        return TapReadout(engine.Statistics(), count, 130.0).split(QLatin1Char('\n'));
    };
    QVERIFY2(lines(6).contains(filling), qPrintable(lines(6).join(u'\n')));
    QVERIFY2(lines(4).contains(full), qPrintable(lines(4).join(u'\n')));
}

void TestTForm1Language::russianNewsAndNames() {
    const auto restore = Use(Russian);
    const QStringList texts = AddedTexts({{}, QStringLiteral("0 400 800 1200 1600 2000 2400")});
    // Numbers as said, units as words that agree with them, a non-breaking space between the two.
    for (const char* expected :
         {"news: 150 ударов в минуту, 400 миллисекунд, 5 из 6 интервалов",
          "news: 150 ударов в минуту, 400 миллисекунд, измерено 6 из 6 интервалов, диапазон "
          "темпа: от 148,06 до 150,06 удара в минуту, с вероятностью 95 процентов, отклонение "
          "нажатий от доли: в среднем 0 миллисекунд",
          "Led1 name: Темп 150 ударов в минуту",
          "Led1 description: 150 ударов в минуту",
          "StaticText1 name: Длительность доли 400 миллисекунд",
          "StaticText1 description: 400 миллисекунд",
          "StaticText1 description: четверть с точкой: 600 миллисекунд, 1,67 герца",
          "StaticText1 description: восьмая триоль: 133 миллисекунды, 7,5 герца",
          "StaticText1 description: целая: 1600 миллисекунд",
          "StaticText1 tooltip: 1/4.  600 мс  1,67 Гц",
          "GBar1 name: Число интервалов усреднения (Averaging)",
          "Label1 name: Усреднение: 6",
          "cb1 name: Поверх всех окон",
          "BitBtn2 name: Копировать темп (COPY)",
          "BitBtn1 name: Сбросить измерение (Res)",
          "Button1 name: Справка",
          "btnLink name: Открыть сайт автора",
          "Button2 name: Отстукивайте пробелом; темп 150 ударов в минуту",
          "meter1 description: отклонение нажатий от доли: в среднем 0 миллисекунд",
          "meter1 tooltip: отклонение нажатий от доли: в среднем 0,0 мс"}) {
        const QString line = QString::fromUtf8(expected).replace(
            QRegularExpression(QStringLiteral("(\\d) (?=удар|миллисекунд|герц|мс|Гц|уд/мин)")),
            QStringLiteral("\\1\u00a0"));
        const bool met = std::any_of(texts.begin(), texts.end(),
                                     [&](const QString& text) { return text.startsWith(line); });
        QVERIFY2(met, qPrintable(line + QStringLiteral("\nnot in:\n") + texts.join(u'\n')));
    }
}

void TestTForm1Language::russianCountsInflect_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("name");

    QTest::newRow("6") << 6 << "Окно усреднения 0 из 6 интервалов";
    QTest::newRow("21") << 21 << "Окно усреднения 0 из 21 интервала";
    QTest::newRow("22") << 22 << "Окно усреднения 0 из 22 интервалов";
    QTest::newRow("41") << 41 << "Окно усреднения 0 из 41 интервала";
}

// "из 21 интервала" but "из 22 интервалов": the countdown bar's words take the noun's form
// from the count.
void TestTForm1Language::russianCountsInflect() {
    QFETCH(int, count);
    QFETCH(QString, name);

    const auto restore = Use(Russian);
    FormFixture fixture(QStringLiteral("[Tap]\nTapParam=%1\n").arg(count).toLatin1());
    QCOMPARE(QAccessible::queryAccessibleInterface(fixture.child<QWidget>("meter1"))
                 ->text(QAccessible::Name),
             name);
}

// The captions, the title and the help text are the program's own words in every language;
// only the decimal separator of the tempo follows the locale.
void TestTForm1Language::captionsAndHelpTextStayInEveryLanguage() {
    const auto shown = [](const QLocale& locale) {
        const auto restore = Use(locale);
        FormFixture fixture;
        auto* help = new TfrmHelp(fixture.form.get());
        help->ShowHelp();
        QStringList captions{fixture.form->windowTitle(), help->windowTitle()};
        for (QLabel* label : fixture.form->findChildren<QLabel*>())
            captions << label->objectName() + u' ' + label->text();
        for (QAbstractButton* button : fixture.form->findChildren<QAbstractButton*>())
            captions << button->objectName() + u' ' + button->text();
        captions << help->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
        captions << fixture.child<LedDisplay>("Led1")->caption();
        return captions;
    };
    QStringList english = shown(English);
    const QStringList russian = shown(Russian);
    QCOMPARE(english.takeLast(), QStringLiteral("120.00"));
    QCOMPARE(russian.last(), QStringLiteral("120,00"));
    QCOMPARE(russian.mid(0, russian.size() - 1), english);
    QVERIFY(english.contains(QStringLiteral("BitBtn2 COPY")));
    QVERIFY(english.contains(QStringLiteral("cb1 Stay On Top")));
    QVERIFY(english.contains(QStringLiteral("Orvex Ritmova free V1.0")));
    QVERIFY(english.contains(TfrmHelp::HelpText()));
}

void TestTForm1Language::qtOwnTextsFollowTheLanguage_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("copy");
    QTest::addColumn<QString>("selectAll");

    QTest::newRow("Russian") << Russian << "&Копировать"
                             << "Выделить всё";
    QTest::newRow("English") << English << "&Copy"
                             << "Select All";
    QTest::newRow("German: English") << QLocale(QLocale::German, QLocale::Germany) << "&Copy"
                                     << "Select All";
}

// Qt's own words, such as the help text's context menu, are in the same language as ours:
// Russian under Russian, English everywhere else. (Qt's Russian keeps "OK" for the error box's
// button.)
void TestTForm1Language::qtOwnTextsFollowTheLanguage() {
    QFETCH(QLocale, locale);
    QFETCH(QString, copy);
    QFETCH(QString, selectAll);

    const auto restore = Use(locale);
    FormFixture fixture;
    auto* help = new TfrmHelp(fixture.form.get());
    help->ShowHelp();
    auto* memo = help->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    const std::unique_ptr<QMenu> menu(memo->createStandardContextMenu());
    QStringList items;
    for (const QAction* action : menu->actions())
        items << action->text().section(u'\t', 0, 0); // without the shortcut
    QVERIFY2(items.contains(copy), qPrintable(items.join(QStringLiteral(", "))));
    QVERIFY2(items.contains(selectAll), qPrintable(items.join(QStringLiteral(", "))));
}

QTEST_MAIN(TestTForm1Language)
#include "tst_TForm1Language.moc"
