#pragma once

#include <QString>

// Numbers and units as a screen reader should say them, in the user's language: the number
// without padding or trailing zeros, the unit as words that agree with the number ("1 beat per
// minute", "95.5 beats per minute"; in Russian "95,5 удара в минуту", "628 миллисекунд",
// "1 миллисекунда"). The tooltips keep the short units read at a glance.

// value with at most decimals decimals and the user's decimal separator: "95.5", "120".
QString SpokenNumber(double value, int decimals);
// A number already written without padding or trailing zeros ("95.5"; the tempo's copy text).
QString SpokenNumber(const QString& written);

// The unit after a number, said plainly ("95.5 beats per minute").
QString BeatsPerMinute(const QString& number);
// The same after "between ... and" or "above" ("до 96,81 удара в минуту": in Russian the
// genitive).
QString BeatsPerMinuteInRange(const QString& number);
QString Milliseconds(const QString& number);
QString Hertz(const QString& number);
