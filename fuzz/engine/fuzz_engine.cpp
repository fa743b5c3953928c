// Drives the engine with a random sequence of operations decoded from the input and checks,
// after every step, what must always hold: the count within the window, the countdown within
// the count, a tempo above 1 bpm, well-formed texts that agree with the tempo, and tap
// statistics that are numbers with the beat's range in order. A count stored plainly, as
// start-up does before the track bar settles it, may lie anywhere; until the next SetTapParam
// or reset the checks are those that still hold then (see Expected).
#include "MsPerDay.h"
#include "TTapEngine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    std::uint32_t take(int bytes) {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes && pos_ < size_; ++i) {
            value = value << 8 | data_[pos_++];
        }
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

void Check(bool holds, const char* what, const TTapEngine& engine) {
    if (!holds) {
        std::fprintf(stderr,
                     "violated: %s (TapParam %d, Countdown %d, Tempo %.17g, \"%s\", \"%s\")\n",
                     what, engine.TapParam(), engine.Countdown(), engine.Tempo(),
                     engine.TempoText().c_str(), engine.MsText().c_str());
        std::abort();
    }
}

bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// "000.00": at least three integer digits, the separator the text was made with, two decimals.
void CheckTempoText(const TTapEngine& engine, const std::string& separator) {
    const std::string& text = engine.TempoText();
    const std::size_t at = text.find(separator);
    Check(at != std::string::npos && at >= 3, "TempoText has 3+ digits and the separator", engine);
    const std::string integer = text.substr(0, at);
    const std::string decimals = text.substr(at + separator.size());
    Check(AllDigits(integer) && AllDigits(decimals) && decimals.size() == 2,
          "TempoText is digits, separator, two digits", engine);
    Check(integer.size() == 3 || integer[0] != '0', "TempoText pads to three digits only", engine);
    // Two decimals, rounded: within half a hundredth, give or take the last bits of the double.
    const double hundredths = std::stod(integer) * 100 + std::stod(decimals);
    const double scaled = engine.Tempo() * 100;
    Check(std::fabs(hundredths - scaled) <= 0.5 + scaled * 1e-14, "TempoText shows Tempo", engine);
}

// "###.##" is the display text without its leading zeros and trailing decimal zeros.
void CheckCopyText(const TTapEngine& engine, const std::string& tempoSeparator,
                   const std::string& separator) {
    const std::string& shown = engine.TempoText();
    const std::size_t at = shown.find(tempoSeparator);
    std::string integer = shown.substr(0, at);
    integer.erase(0, integer.find_first_not_of('0'));
    std::string decimals = shown.substr(at + tempoSeparator.size());
    decimals.erase(decimals.find_last_not_of('0') + 1);
    const std::string expected = decimals.empty() ? integer : integer + separator + decimals;
    Check(engine.CopyText() == expected, "CopyText agrees with TempoText", engine);
}

// "<n> ms" with n the whole milliseconds of one beat, truncated.
void CheckMsText(const TTapEngine& engine) {
    const std::string& text = engine.MsText();
    const std::size_t at = text.find(" ms");
    Check(at != std::string::npos && at + 3 == text.size(), "MsText ends in \" ms\"", engine);
    const std::string digits = text.substr(0, at);
    Check(AllDigits(digits) && digits[0] != '0', "MsText is a number without leading zeros",
          engine);
    const double ms = std::stod(digits);
    const double beat = 60000.0 / engine.Tempo();
    Check(ms <= beat * (1 + 1e-12) && ms + 1 > beat * (1 - 1e-12), "MsText truncates the beat",
          engine);
}

// The readout's figures: never more intervals than the window holds, and a range that is a
// range. A plain store of another count leaves the figures of the taps before it until the next
// SetTapParam clears them, so then only the window's 48 entries bound them.
void CheckStatistics(const TTapEngine& engine, int mostIntervals) {
    const TapStatistics& statistics = engine.Statistics();
    Check(statistics.Intervals() >= 0 && statistics.Intervals() <= mostIntervals,
          "statistics rest on no more intervals than the window holds", engine);
    Check(statistics.HasEstimate() == (statistics.Intervals() >= 2),
          "an estimate from two intervals on", engine);
    if (!statistics.HasEstimate()) {
        return;
    }
    Check(!std::isnan(statistics.LowestTempo()) && !std::isnan(statistics.HighestTempo()) &&
              !std::isnan(statistics.ScatterMs()) && !std::isnan(statistics.BeatMs()),
          "statistics are numbers", engine);
    Check(statistics.BeatMs() >= 1.0 && statistics.BeatMs() <= 59999.0, "beat within 1..59999 ms",
          engine);
    Check(statistics.ScatterMs() >= 0.0 && std::isfinite(statistics.ScatterMs()),
          "scatter finite, not negative", engine);
    Check(statistics.LowestTempo() > 0.0 && statistics.LowestTempo() <= statistics.HighestTempo(),
          "lowest tempo above 0, not above the highest", engine);
}

// What the engine must do, kept by hand from the interval alone.
struct Expected {
    bool firstTap = true;
    int countdown = 0;
    std::int64_t lastTapMs = 0;
    int tapParam = 0;
    // A plain store since the last SetTapParam: TapParam may lie outside 2..48.
    bool storedPlainly = false;
    // A plain store since the last reset: the countdown may exceed the window, and a tempo
    // measured now may average entries this sequence never filled (still above 0 bpm).
    bool windowUnsettled = false;
    // Tempo set by SetTempo or by an interval of a settled window: above 1 bpm.
    bool tempoAboveOne = true;

    int window() const { return std::clamp(tapParam, 2, 48); }
    void reset() {
        firstTap = true;
        countdown = window();
        windowUnsettled = false;
    }
};

std::int64_t IntervalMs(std::int64_t from, std::int64_t to) {
    return ((to - from) % MsPerDay + MsPerDay) % MsPerDay % 60000;
}

double InRangeTempo(Input& input) {
    const std::uint32_t raw = input.take(4);
    if (raw % 2 == 0) {
        // Quarters of a hundredth from 1.0025 to 60000: on and between rounding halves.
        return (401 + (raw >> 1) % (59999 * 400)) / 400.0;
    }
    return 1.0 + 59999.0 * (raw / 4294967296.0) + 1e-9;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    std::string separator = ".";
    std::string tempoSeparator = separator; // the one TempoText was made with
    TTapEngine engine([&separator] { return separator; });
    engine.SetTempo(120.0);
    engine.SetTapParam(static_cast<std::int8_t>(input.take(1)));
    Expected expected;
    expected.tapParam = engine.TapParam();
    expected.reset();
    std::int64_t now = 0;

    while (!input.empty()) {
        const std::string textBefore = engine.TempoText();
        bool tapped = false;
        // Operation bytes 0..7 keep the meaning they had before StoreTapParam joined.
        switch (input.take(1) % 9) {
        case 0:
            now = (now + input.take(2)) % MsPerDay;
            tapped = true;
            break; // may equal
        case 1:
            tapped = true;
            break; // same time
        case 2:
            now = input.take(4) % MsPerDay;
            tapped = true;
            break; // any time
        case 3:
            now = (MsPerDay - 1 - input.take(1)) % MsPerDay;
            tapped = true;
            break; // midnight
        case 4:
            engine.Reset();
            expected.reset();
            break;
        case 5: {
            const int count = static_cast<std::int16_t>(input.take(2));
            engine.SetTapParam(count);
            Check(engine.TapParam() >= 2 && engine.TapParam() <= 48, "TapParam in 2..48", engine);
            Check(count < 2 || count > 48 || engine.TapParam() == count, "count kept", engine);
            expected.tapParam = engine.TapParam();
            expected.storedPlainly = false;
            expected.reset();
            break;
        }
        case 6:
            engine.SetTempo(InRangeTempo(input));
            tempoSeparator = separator;
            expected.tempoAboveOne = true;
            break;
        case 7:
            separator = separator == "." ? "," : ".";
            break;
        default: {
            // Any 32-bit count, most of them far outside the window.
            const int count = static_cast<std::int32_t>(input.take(4));
            engine.StoreTapParam(count);
            Check(engine.TapParam() == count, "a plain store keeps the count as given", engine);
            expected.tapParam = count;
            expected.storedPlainly = true;
            expected.windowUnsettled = true;
            break;
        }
        }
        if (tapped) {
            engine.TapAt(TimeOfDayFromMs(now));
            bool measured = false;
            if (expected.firstTap) {
                expected.firstTap = false;
            } else if (IntervalMs(expected.lastTapMs, now) != 0) {
                measured = true;
                expected.countdown = expected.countdown > 0 ? expected.countdown - 1 : 0;
            }
            expected.lastTapMs = now;
            if (measured) {
                tempoSeparator = separator;
                expected.tempoAboveOne = !expected.windowUnsettled;
            } else {
                Check(engine.TempoText() == textBefore, "a tap that measures nothing", engine);
            }
        }
        Check(engine.TapParam() == expected.tapParam, "TapParam as set or stored", engine);
        Check(expected.storedPlainly || (engine.TapParam() >= 2 && engine.TapParam() <= 48),
              "TapParam in 2..48", engine);
        Check(engine.Countdown() == expected.countdown, "Countdown as expected", engine);
        Check(engine.Countdown() >= 0, "Countdown not below 0", engine);
        Check(expected.windowUnsettled || engine.Countdown() <= expected.window(),
              "Countdown within the window", engine);
        Check(engine.Tempo() > (expected.tempoAboveOne ? 1.0 : 0.0) && engine.Tempo() <= 60000.0,
              "Tempo in (1, 60000], or above 0 from an unsettled window", engine);
        CheckTempoText(engine, tempoSeparator);
        CheckCopyText(engine, tempoSeparator, separator);
        CheckMsText(engine);
        CheckStatistics(engine, expected.storedPlainly ? 48 : expected.window());
    }
    return 0;
}
