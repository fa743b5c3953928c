// Everything the window gives a screen reader (accessible names, descriptions, values and the
// news it announces), spoken through eSpeak NG, the voice Orca and NVDA use by default, and
// read back as phonemes (espeak-ng -x). A text fails when the voice says a slash, a zero before
// the digits of a number or after its last decimal, spells a word letter by letter ("B P M",
// "em es"), or, under Russian, reads a Latin word with its English voice. The window's own
// captions that the Russian names quote, as the help text calls them, are the exception.
#include "ScreenReaderTexts.h"

#include "Translation.h"
#include "WidgetAccessibility.h"

#include <QHash>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>

class TestSpokenTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void theRulesCatchKnownBadTexts_data();
    void theRulesCatchKnownBadTexts();
    void everyTextSoundsRight_data();
    void everyTextSoundsRight();
};

namespace {

const QLocale English(QLocale::English, QLocale::UnitedStates);

// Tempos under and over 100 BPM; the range of the beat still open at its fast end and closed;
// the window filling and full; taps that drift; Res and COPY.
const Scene Scenes[] = {
    {{}, QString()},
    {{}, QStringLiteral("0 400 800")},
    {{}, QStringLiteral("0 628 1256")},
    {"[Tap]\nTapParam=2\n", QStringLiteral("0 100 1100")},
    {"[Tap]\nTapParam=2\n", QStringLiteral("0 700 2000")},
    {"[Tap]\nTapParam=4\n", QStringLiteral("0 630 1262 1890 2528 copy res")},
    {"[Tap]\nTapParam=4\n", QStringLiteral("0 500 1000 1510 2000 copy")},
    {"[Tap]\nTapParam=8\n", QStringLiteral("0 500 1006 1517 2036 2560 3090 3617 4138")},
};

// The Latin names of controls, as on the screen and in the help text.
const QStringList QuotedCaptions{QStringLiteral("COPY"), QStringLiteral("Res"),
                                 QStringLiteral("Averaging")};

class Voice {
public:
    explicit Voice(QString name) : name_(std::move(name)) {}

    // Speaks the items not yet heard in one run: each item on a line of its own, ended by a
    // comma, comes back as a line of its own.
    void learn(const QStringList& items) {
        QStringList fresh;
        for (const QString& item : items) {
            if (!cache_.contains(item) && !fresh.contains(item))
                fresh << item;
        }
        if (fresh.isEmpty())
            return;
        const QStringList lines =
            Speak({}, fresh.join(QStringLiteral(",\n")) + u',').split(u'\n', Qt::SkipEmptyParts);
        if (lines.size() != fresh.size())
            return; // phonemes() then asks for each item on its own
        for (qsizetype i = 0; i < fresh.size(); ++i)
            cache_.insert(fresh[i], lines[i].trimmed());
    }

    // The phonemes, one line per clause, words parted by spaces.
    QString phonemes(const QString& text) {
        auto found = cache_.constFind(text);
        if (found != cache_.constEnd())
            return *found;
        const QString said = Speak(text, {}).trimmed();
        cache_.insert(text, said);
        return said;
    }

    // The sounds alone: without stress and length marks, pauses and the switches of language.
    QString sounds(const QString& text) {
        static const QRegularExpression marks(QStringLiteral("\\([a-z]+\\)|[',;_:#\\-\\s]"));
        return phonemes(text).remove(marks);
    }

private:
    QString Speak(const QString& text, const QString& input) const {
        QProcess espeak;
        QStringList arguments{QStringLiteral("-q"), QStringLiteral("-x"), QStringLiteral("-v"),
                              name_};
        if (!text.isEmpty())
            arguments << text;
        espeak.start(QStringLiteral("espeak-ng"), arguments);
        espeak.write(input.toUtf8());
        espeak.closeWriteChannel();
        espeak.waitForFinished(60000);
        return QString::fromUtf8(espeak.readAllStandardOutput());
    }

    QString name_;
    QHash<QString, QString> cache_;
};

const QRegularExpression Number(QStringLiteral("\\d+(?:[.,]\\d+)?"));
const QRegularExpression Letters(QStringLiteral("\\p{L}{2,}"));

// The pieces of a text that are heard on their own: its words without the punctuation around
// them, its numbers, its runs of letters and their letters.
QStringList Pieces(const QString& text) {
    QStringList pieces;
    for (QString word :
         text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        word.remove(QRegularExpression(QStringLiteral("^[(]+|[,;:.)]+$")));
        if (!word.isEmpty())
            pieces << word;
    }
    for (const auto& match : Number.globalMatch(text))
        pieces << match.captured();
    for (const auto& match : Letters.globalMatch(text)) {
        pieces << match.captured();
        for (QChar letter : match.captured())
            pieces << QString(letter);
    }
    return pieces;
}

// What is wrong with how the voice says text, one line per fault.
QStringList Faults(Voice& voice, const QString& text, bool russian) {
    QStringList faults;
    // A slash is said as a word of its own; under Russian its last sound may be voiced.
    const QString slash = voice.sounds(QStringLiteral("/"));
    for (const QString& piece : Pieces(text)) {
        for (QString word :
             voice.phonemes(piece).split(QRegularExpression(QStringLiteral("[\\s_]+")))) {
            word.remove(QRegularExpression(QStringLiteral("\\([a-z]+\\)|[',;:#\\-]")));
            if (word == slash || word.replace(u'Z', u'S') == slash)
                faults << QStringLiteral("a spoken slash in %1").arg(piece);
        }
    }
    const QString zero = voice.sounds(QStringLiteral("0"));
    for (const auto& match : Number.globalMatch(text)) {
        const QString digits = match.captured();
        const QString sounds = voice.sounds(digits);
        const bool wholePartAboveZero =
            digits.front() != u'0' || (digits.size() > 1 && digits.at(1).isDigit());
        if (wholePartAboveZero && sounds.startsWith(zero))
            faults << QStringLiteral("a spoken leading zero in %1").arg(digits);
        if (digits.contains(QRegularExpression(QStringLiteral("[.,]"))) && sounds.endsWith(zero))
            faults << QStringLiteral("a spoken trailing zero in %1").arg(digits);
    }
    for (const auto& match : Letters.globalMatch(text)) {
        const QString letters = match.captured();
        if (QuotedCaptions.contains(letters))
            continue;
        QString spelled;
        for (QChar letter : letters)
            spelled += voice.sounds(QString(letter));
        if (voice.sounds(letters) == spelled)
            faults << QStringLiteral("\"%1\" spelled letter by letter").arg(letters);
        if (russian && voice.phonemes(letters).contains(QLatin1String("(en)")))
            faults << QStringLiteral("the Latin word \"%1\"").arg(letters);
    }
    return faults;
}

} // namespace

void TestSpokenTexts::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty())
        QSKIP("espeak-ng is not installed (Debian: espeak-ng)");
    InstallWidgetAccessibility();
}

// Texts the program once gave, each with the faults the voice must be heard to make: a voice
// that reads them otherwise would leave the check below passing without hearing anything.
void TestSpokenTexts::theRulesCatchKnownBadTexts_data() {
    QTest::addColumn<QString>("voice");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("padded tempo and its unit")
        << "en"
        << "095.50 BPM"
        << QStringList{"a spoken leading zero in 095.50", "a spoken trailing zero in 095.50",
                       "\"BPM\" spelled letter by letter"};
    QTest::newRow("beat length in ms")
        << "en"
        << "628 ms" << QStringList{"\"ms\" spelled letter by letter"};
    QTest::newRow("Russian unit with a slash")
        << "ru" << QStringLiteral("95,5 уд/мин")
        << QStringList{QStringLiteral("a spoken slash in уд/мин")};
    QTest::newRow("Latin unit under Russian") << "ru"
                                              << "120 BPM" << QStringList{"the Latin word \"BPM\""};
}

void TestSpokenTexts::theRulesCatchKnownBadTexts() {
    QFETCH(QString, voice);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    Voice speaker(voice);
    const QStringList faults = Faults(speaker, text, voice == QLatin1String("ru"));
    for (const QString& fault : expected) {
        QVERIFY2(faults.contains(fault),
                 qPrintable(QStringLiteral("\"%1\" was not heard as \"%2\"; the voice says [%3], "
                                           "the rules found: %4")
                                .arg(text, fault, speaker.phonemes(text),
                                     faults.isEmpty() ? QStringLiteral("nothing")
                                                      : faults.join(QStringLiteral("; ")))));
    }
}

void TestSpokenTexts::everyTextSoundsRight_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("voice");

    QTest::newRow("English") << English << "en";
    QTest::newRow("Russian") << QLocale(QLocale::Russian, QLocale::Russia) << "ru";
}

void TestSpokenTexts::everyTextSoundsRight() {
    QFETCH(QLocale, locale);
    QFETCH(QString, voice);

    QLocale::setDefault(locale);
    UseTranslation(locale);
    const auto restore = qScopeGuard([] {
        QLocale::setDefault(English);
        UseTranslation(English);
    });
    QStringList texts;
    for (const Scene& scene : Scenes) {
        for (const QString& line : AddedTexts(scene, false)) {
            if (!texts.contains(line))
                texts << line;
        }
    }
    Voice speaker(voice);
    QStringList pieces{QStringLiteral("/"), QStringLiteral("0")};
    for (const QString& line : texts)
        pieces << Pieces(line.section(QStringLiteral(": "), 1));
    speaker.learn(pieces);
    const bool russian = locale.language() == QLocale::Russian;
    const bool show = qEnvironmentVariableIsSet("RITMOVA_SHOW_PHONEMES");
    QStringList wrong;
    for (const QString& line : texts) {
        const QString said = line.section(QStringLiteral(": "), 1);
        const QStringList faults = Faults(speaker, said, russian);
        // The whole text as the voice says it, for the record.
        const auto heard = [&] {
            return QStringLiteral("%1\n    [%2]")
                .arg(line, speaker.phonemes(said).replace(u'\n', u' '));
        };
        if (!faults.isEmpty()) {
            wrong << line;
            qWarning().noquote() << heard() + QStringLiteral("\n    ") + faults.join(u"; ");
        } else if (show) {
            qInfo().noquote() << heard();
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 of %2 texts sound wrong (above)")
                                             .arg(wrong.size())
                                             .arg(texts.size())));
}

QTEST_MAIN(TestSpokenTexts)
#include "tst_SpokenTexts.moc"
