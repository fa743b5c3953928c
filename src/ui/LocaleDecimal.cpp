/*
 * Formats with a point, then swaps in the default locale's separator.
 */
#include "LocaleDecimal.h"

#include <QLocale>

QString LocaleDecimal(double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return text;
}
