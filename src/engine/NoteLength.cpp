#include "NoteLength.h"

#include <cmath>

NoteLength NoteLengthAt(double tempo, int numerator, int denominator) {
    // Both products are exact in the extended format, so every note is a single rounding.
    const long double exactMs =
        (60000.0L * numerator) / (static_cast<long double>(tempo) * denominator);
    return {exactMs, std::trunc(exactMs)};
}
