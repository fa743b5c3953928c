#include "SpokenQuantity.h"

#include "LocaleDecimal.h"
#include "PhraseMemo.h"

#include <QCoreApplication>
#include <QLocale>

#include <limits>

namespace {

bool IsFraction(const QString& number) {
    return number.contains(QLocale().decimalPoint());
}

// Which plural form a whole number takes: the number itself, or its last digits where it is
// too large for the plural rules' int (they look at no more than the last two digits).
int PluralCount(const QString& number) {
    bool ok = false;
    const qlonglong whole = number.toLongLong(&ok);
    if (ok && whole <= std::numeric_limits<int>::max())
        return int(whole);
    return 100 + number.right(2).toInt();
}

} // namespace

QString SpokenNumber(double value, int decimals) {
    return SpokenNumber(LocaleDecimal(value, decimals));
}

QString SpokenNumber(const QString& written) {
    QString number = written;
    const QString point = QLocale().decimalPoint();
    const qsizetype at = number.indexOf(point);
    if (at >= 0) {
        while (number.endsWith(u'0'))
            number.chop(1);
        if (number.endsWith(point))
            number.chop(point.size());
    }
    // "095" is read "zero ninety-five"; ".5" lacks its zero.
    while (number.size() > 1 && number.front() == u'0' && number.at(1).isDigit())
        number.remove(0, 1);
    if (number.startsWith(point))
        number.prepend(u'0');
    return number;
}

namespace {

// Each phrase comes twice: for a whole number with its plural forms (%n picks the form; the
// number itself is %1, as written), and for a decimal fraction, which takes one form of its
// own in some languages.
QString MakeBeatsPerMinute(const QString& number) {
    if (IsFraction(number))
        //: A tempo whose number has a decimal fraction; %1 is the number, e.g. 95.5.
        return QCoreApplication::translate("SpokenQuantity", "%1 beats per minute", "fraction")
            .arg(number);
    //: A tempo in whole beats per minute; %1 is the number.
    return QCoreApplication::translate("SpokenQuantity", "%1 beats per minute", "whole",
                                       PluralCount(number))
        .arg(number);
}

QString MakeBeatsPerMinuteInRange(const QString& number) {
    if (IsFraction(number))
        //: The end of a range of tempos, after "beat between 94.2 and" or "beat above"; %1 has a
        //: decimal fraction.
        return QCoreApplication::translate("SpokenQuantity", "%1 beats per minute",
                                           "end of a range, fraction")
            .arg(number);
    //: The end of a range of tempos, after "beat between 94 and" or "beat above"; %1 is whole.
    return QCoreApplication::translate("SpokenQuantity", "%1 beats per minute",
                                       "end of a range, whole", PluralCount(number))
        .arg(number);
}

QString MakeMilliseconds(const QString& number) {
    if (IsFraction(number))
        //: A duration whose number has a decimal fraction; %1 is the number, e.g. 3.5.
        return QCoreApplication::translate("SpokenQuantity", "%1 milliseconds", "fraction")
            .arg(number);
    //: A duration in whole milliseconds; %1 is the number.
    return QCoreApplication::translate("SpokenQuantity", "%1 milliseconds", "whole",
                                       PluralCount(number))
        .arg(number);
}

QString MakeHertz(const QString& number) {
    if (IsFraction(number))
        //: A rate whose number has a decimal fraction; %1 is the number, e.g. 1.33.
        return QCoreApplication::translate("SpokenQuantity", "%1 hertz", "fraction").arg(number);
    //: A rate in whole hertz; %1 is the number.
    return QCoreApplication::translate("SpokenQuantity", "%1 hertz", "whole", PluralCount(number))
        .arg(number);
}

} // namespace

QString BeatsPerMinute(const QString& number) {
    // The phrases of this unit, by their numbers.
    static PhraseMemo<QString> memo;
    return memo.phrase(number, [&number] { return MakeBeatsPerMinute(number); });
}

QString BeatsPerMinuteInRange(const QString& number) {
    // The phrases of this unit, by their numbers.
    static PhraseMemo<QString> memo;
    return memo.phrase(number, [&number] { return MakeBeatsPerMinuteInRange(number); });
}

QString Milliseconds(const QString& number) {
    // The phrases of this unit, by their numbers.
    static PhraseMemo<QString> memo;
    return memo.phrase(number, [&number] { return MakeMilliseconds(number); });
}

QString Hertz(const QString& number) {
    // The phrases of this unit, by their numbers.
    static PhraseMemo<QString> memo;
    return memo.phrase(number, [&number] { return MakeHertz(number); });
}
