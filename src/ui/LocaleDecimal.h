#pragma once

#include <QString>

// value with a fixed number of decimals and the user's decimal separator, without a thousands
// separator, like the tempo on the display.
QString LocaleDecimal(double value, int decimals);
