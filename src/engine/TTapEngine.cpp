#include "TTapEngine.h"

#include "MsPerDay.h"
#include "NoteLength.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

// The shown digits come from quotients and sums rounded through the x87 extended format; with
// another long double the beat lengths and roundings would silently differ.
static_assert(std::numeric_limits<long double>::digits == 64,
              "the tempo arithmetic needs a long double with a 64-bit significand");

namespace {

std::string LocaleDecimalSeparator() {
    const std::lconv* conv = std::localeconv();
    return (conv && conv->decimal_point && *conv->decimal_point) ? conv->decimal_point : ".";
}

// A tempo rounded to two decimals: the integer digits without leading zeros and the two
// decimals. The value is first taken to 18 significant digits; the digit after the second
// decimal then decides, halves away from zero. Done on decimal digits so that no binary
// multiplication can move a value across a rounding boundary.
struct RoundedTempo {
    std::string integerDigits;
    std::string decimals; // always two digits
};

// Adds one in the last place of a string of decimal digits, carrying as far as needed.
void AddOneToLastDigit(std::string& digits) {
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0 && digits[i] == '9'; --i) {
        digits[i] = '0';
    }
    if (i >= 0) {
        ++digits[i];
    } else {
        digits.insert(digits.begin(), '1');
    }
}

RoundedTempo RoundToHundredths(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17Le", static_cast<long double>(std::fabs(value)));
    // text is "d.ddddddddddddddddde+XX": 18 significant digits and a decimal exponent.
    std::string digits;
    const char* p = text;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') {
            digits += *p;
        }
    }
    const int exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
    // The digit standing for 10^power, zero outside the 18 significant digits.
    auto digitAt = [&](int power) {
        const int index = exponent - power;
        return (index >= 0 && index < static_cast<int>(digits.size())) ? digits[index] : '0';
    };
    std::string kept; // from 10^max(exponent,0) down to 10^-2
    for (int power = std::max(exponent, 0); power >= -2; --power) {
        kept += digitAt(power);
    }
    if (digitAt(-3) >= '5') {
        AddOneToLastDigit(kept);
    }
    RoundedTempo rounded;
    rounded.decimals = kept.substr(kept.size() - 2);
    rounded.integerDigits = kept.substr(0, kept.size() - 2);
    const auto firstNonZero = rounded.integerDigits.find_first_not_of('0');
    rounded.integerDigits.erase(0, std::min(firstNonZero, rounded.integerDigits.size()));
    return rounded;
}

// The beat length: the length of one beat (a quarter note) in whole milliseconds.
std::string WholeMilliseconds(double tempo) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0Lf", NoteLengthAt(tempo, 1, 1).wholeMs);
    return text;
}

} // namespace

TTapEngine::TTapEngine(DecimalSeparatorSource decimalSeparator)
    : decimalSeparator_(decimalSeparator ? std::move(decimalSeparator)
                                         : DecimalSeparatorSource(LocaleDecimalSeparator)) {}

void TTapEngine::SetTempo(double tempo) {
    ShowTempo(tempo);
    statistics_.Clear();
}

void TTapEngine::ShowTempo(double tempo) {
    tempo_ = tempo;
    const RoundedTempo rounded = RoundToHundredths(tempo);
    std::string integerDigits = rounded.integerDigits;
    if (integerDigits.size() < 3) {
        integerDigits.insert(0, 3 - integerDigits.size(), '0');
    }
    tempoText_ = integerDigits + decimalSeparator_() + rounded.decimals;
    msText_ = WholeMilliseconds(tempo) + " ms";
}

void TTapEngine::TapAt(double now) {
    if (firstTap_) {
        lastTapTime_ = now;
        firstTap_ = false;
        return;
    }
    const std::int64_t interval = IntervalMs(lastTapTime_, now);
    lastTapTime_ = now;
    if (interval == 0) {
        return; // no tempo in a zero interval: the sequence simply goes on from this tap
    }
    const bool startsSequence = countdown_ == WindowSize();
    AddToAverage(static_cast<double>(60000.0L / interval));
    ShowTempo(static_cast<double>(static_cast<long double>(tapSum_) / WindowSize()));
    statistics_.AddInterval(interval, startsSequence, WindowSize());
    countdown_ = std::max(countdown_ - 1, 0);
}

void TTapEngine::AddToAverage(double value) {
    const int size = WindowSize();
    if (countdown_ == size) {
        // The first interval of a sequence fills the whole window with its own tempo.
        std::fill(tapBuffer_.begin(), tapBuffer_.begin() + size, value);
    } else {
        std::copy_backward(tapBuffer_.begin(), tapBuffer_.begin() + size - 1,
                           tapBuffer_.begin() + size);
        tapBuffer_[0] = value;
    }
    // Summed afresh, oldest entry first, each step rounded to a double: the shown digits
    // depend on this order.
    tapSum_ = 0.0;
    for (int n = size - 1; n >= 0; --n) {
        tapSum_ = static_cast<double>(static_cast<long double>(tapSum_) + tapBuffer_[n]);
    }
}

void TTapEngine::Reset() {
    firstTap_ = true;
    countdown_ = WindowSize();
    tapSum_ = 0.0;
    statistics_.EndSequence();
}

void TTapEngine::SetTapParam(int count) {
    tapParam_ = std::clamp(count, MinTapParam, MaxTapParam);
    Reset();
    statistics_.Clear();
}

void TTapEngine::StoreTapParam(int count) {
    tapParam_ = count;
}

int TTapEngine::WindowSize() const {
    // A count stored plainly may lie outside the window until SetTapParam brings it in; the
    // window is only ever sized by the count held within it.
    return std::clamp(tapParam_, MinTapParam, MaxTapParam);
}

std::string TTapEngine::CopyText() const {
    const RoundedTempo rounded = RoundToHundredths(tempo_);
    std::string decimals = rounded.decimals;
    decimals.erase(decimals.find_last_not_of('0') + 1);
    if (decimals.empty()) {
        return rounded.integerDigits;
    }
    return rounded.integerDigits + decimalSeparator_() + decimals;
}

std::int64_t TTapEngine::IntervalMs(double from, double to) {
    const long double days = static_cast<long double>(to) - from;
    std::int64_t difference = std::llround(days * MsPerDay) % MsPerDay;
    if (difference < 0) {
        difference += MsPerDay; // the tap came after local midnight
    }
    // Whole minutes and hours of the difference are dropped.
    return difference % MsPerMinute;
}

double TimeOfDay(int hours, int minutes, int seconds, int milliseconds) {
    return TimeOfDayFromMs(std::int64_t{hours} * 3600000 + std::int64_t{minutes} * MsPerMinute +
                           std::int64_t{seconds} * 1000 + milliseconds);
}

double TimeOfDayFromMs(std::int64_t msSinceMidnight) {
    return static_cast<double>(msSinceMidnight) / MsPerDay;
}
