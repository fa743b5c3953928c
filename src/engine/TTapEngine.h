#pragma once

#include "TapStatistics.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// Turns taps, given as local times of day, into an averaged tempo in beats per minute and the
// texts that show it. Plain C++: no clock, no UI. The window owns one and drives it.
class TTapEngine {
public:
    static constexpr int MinTapParam = 2;
    static constexpr int MaxTapParam = 48;

    // Returns the user's decimal separator as UTF-8, asked afresh each time a text is made.
    using DecimalSeparatorSource = std::function<std::string()>;

    // Without a source the C library's current locale supplies the separator.
    explicit TTapEngine(DecimalSeparatorSource decimalSeparator = {});

    void SetTempo(double tempo); // a tempo from outside: the tap statistics no longer apply
    void TapAt(double now);      // now: local time of day as a fraction of a day
    void AddToAverage(double value);
    void Reset();
    void SetTapParam(int count); // clamps into MinTapParam..MaxTapParam, then resets
    // Plain store at start-up: no range check, no reset. TapParam() gives the count as stored;
    // the window is sized by it held within MinTapParam..MaxTapParam.
    void StoreTapParam(int count);

    std::string CopyText() const;
    double Tempo() const { return tempo_; }
    const std::string& TempoText() const { return tempoText_; }
    const std::string& MsText() const { return msText_; }
    int TapParam() const { return tapParam_; }
    int Countdown() const { return countdown_; }
    // How sure the shown tempo is, from the same taps; follows every operation above.
    const TapStatistics& Statistics() const { return statistics_; }

private:
    // Whole milliseconds from one tap to the next, seconds and milliseconds only.
    static std::int64_t IntervalMs(double from, double to);
    void ShowTempo(double tempo); // the tempo and its two texts
    // The number of entries in use: TapParam held within the window's 48 entries.
    int WindowSize() const;

    DecimalSeparatorSource decimalSeparator_;
    int tapParam_ = 0;
    double tempo_ = 0.0;
    std::string tempoText_;
    std::string msText_;
    std::array<double, MaxTapParam> tapBuffer_{}; // position 0 is the newest entry
    double tapSum_ = 0.0;
    double lastTapTime_ = 0.0;
    bool firstTap_ = true;
    int countdown_ = 0;
    TapStatistics statistics_;
};

// The time of day as the fraction of a day that TapAt expects.
double TimeOfDay(int hours, int minutes, int seconds, int milliseconds);
double TimeOfDayFromMs(std::int64_t msSinceMidnight);
