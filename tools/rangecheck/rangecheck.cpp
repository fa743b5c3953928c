// rangecheck: runs the tap tempo engine over real people's taps and tells how the stated range of
// the beat fares. Every file in the folder given is a source; each line a trial:
//     trial_id true_period_ms t1 t2 t3 ...
// (tap times in ms; lines starting with # are comments). Each trial is fed tap by tap through
// TTapEngine at counts 4, 8, 16 and 48, and every window that shows a range is checked against
// the true beat. Beside it, the plain interval-mean range of the same window: the mean of its
// per-interval tempos, t times their SD over the root of their number.
// Usage: rangecheck FOLDER
#include "MsPerDay.h"
#include "TTapEngine.h"
#include "TapStatistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int Counts[] = {4, 8, 16, 48};
// Steadiness is judged from this tap of a sequence on: the first taps say little.
constexpr int SteadyFromTap = 9;
// Coverage by the number of taps behind the range is told up to this many.
constexpr int MostTapsTold = 10;

struct Trial {
    double truePeriodMs = 0.0;
    std::vector<double> tapsMs;
};

std::vector<Trial> ReadTrials(const std::filesystem::path& file) {
    std::vector<Trial> trials;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string id;
        Trial trial;
        words >> id >> trial.truePeriodMs;
        double at = 0.0;
        while (words >> at)
            trial.tapsMs.push_back(at);
        if (trial.truePeriodMs > 0.0 && trial.tapsMs.size() >= 3)
            trials.push_back(std::move(trial));
    }
    return trials;
}

struct Range {
    double lowest = 0.0;
    double highest = 0.0;
    double Width() const { return highest - lowest; }
    bool Holds(double tempo) const { return lowest <= tempo && tempo <= highest; }
};

// The interval mean's range over the last intervals (whole ms), in tempos.
Range IntervalMeanRange(const std::vector<std::int64_t>& intervals) {
    const int m = static_cast<int>(intervals.size());
    double sum = 0.0;
    for (std::int64_t ms : intervals)
        sum += 60000.0 / static_cast<double>(ms);
    const double mean = sum / m;
    double squares = 0.0;
    for (std::int64_t ms : intervals)
        squares +=
            (60000.0 / static_cast<double>(ms) - mean) * (60000.0 / static_cast<double>(ms) - mean);
    const double half = StudentT975(m - 1) * std::sqrt(squares / (m - 1) / m);
    return {mean - half, mean + half};
}

// Width from one shown range to the next: a change of more than twice counts as a jump.
class Steadiness {
public:
    void Add(double previous, double now) {
        ++steps_;
        const double larger = std::max(previous, now);
        const double smaller = std::min(previous, now);
        if (!(larger <= 2.0 * smaller))
            ++twice_;
        if (!(larger <= 4.0 * smaller))
            ++fourfold_;
    }
    double Twice() const { return steps_ ? 100.0 * twice_ / steps_ : 0.0; }
    double Fourfold() const { return steps_ ? 100.0 * fourfold_ / steps_ : 0.0; }

private:
    long steps_ = 0;
    long twice_ = 0;
    long fourfold_ = 0;
};

struct Tally {
    long windows = 0;
    long held = 0;
    long zero = 0;         // ranges narrower than a thousandth of a BPM
    long shownOutside = 0; // the shown tempo outside the range
    std::vector<double> fullWidths;
    Steadiness steadiness;
    long referenceHeld = 0;
    std::vector<double> referenceFullWidths;
    Steadiness referenceSteadiness;
    // By the taps behind the range: windows, held, held by the interval mean's.
    std::map<int, std::array<long, 3>> byTaps;
};

double Percent(long part, long whole) {
    return whole ? 100.0 * part / whole : 0.0;
}

// The median in BPM, or a dash when there is none (no trial filled the window).
std::string Median(std::vector<double> values) {
    if (values.empty())
        return "-";
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    char text[32];
    std::snprintf(text, sizeof text, "%.2f BPM", values[values.size() / 2]);
    return text;
}

void RunTrial(const Trial& trial, int count, Tally& tally) {
    TTapEngine engine([] { return std::string("."); });
    engine.SetTempo(120.0);
    engine.SetTapParam(count);
    const double trueTempo = 60000.0 / trial.truePeriodMs;
    // Ten in the morning, so that taps recorded before the experiment's zero stay on the day.
    const std::int64_t startMs = 10 * 3600000;
    std::vector<std::int64_t> intervals;
    std::int64_t previousMs = 0;
    double previousWidth = 0.0;
    double previousReference = 0.0;
    bool previousShown = false;
    for (std::size_t tap = 0; tap < trial.tapsMs.size(); ++tap) {
        const std::int64_t ms = startMs + std::llround(trial.tapsMs[tap]);
        engine.TapAt(TimeOfDayFromMs(ms % MsPerDay));
        if (tap > 0)
            intervals.push_back(ms - previousMs);
        previousMs = ms;
        const TapStatistics& statistics = engine.Statistics();
        if (!statistics.HasEstimate()) {
            previousShown = false;
            continue;
        }
        const Range range{statistics.LowestTempo(), statistics.HighestTempo()};
        const std::vector<std::int64_t> window(
            intervals.end() - std::min<std::size_t>(intervals.size(), count), intervals.end());
        const Range reference = IntervalMeanRange(window);
        const bool held = range.Holds(trueTempo);
        ++tally.windows;
        tally.held += held;
        tally.referenceHeld += reference.Holds(trueTempo);
        tally.zero += range.Width() < 0.001;
        tally.shownOutside += !range.Holds(engine.Tempo());
        if (engine.Countdown() == 0) {
            tally.fullWidths.push_back(range.Width());
            tally.referenceFullWidths.push_back(reference.Width());
        }
        const int taps = std::min(statistics.Intervals() + 1, MostTapsTold + 1);
        ++tally.byTaps[taps][0];
        tally.byTaps[taps][1] += held;
        tally.byTaps[taps][2] += reference.Holds(trueTempo);
        if (previousShown && static_cast<int>(tap) + 1 >= SteadyFromTap) {
            tally.steadiness.Add(previousWidth, range.Width());
            tally.referenceSteadiness.Add(previousReference, reference.Width());
        }
        previousWidth = range.Width();
        previousReference = reference.Width();
        previousShown = true;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER (files of trials: id true_period_ms t1 t2 ...)\n",
                     argv[0]);
        return 2;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
        if (entry.is_regular_file() && entry.path().extension() == ".txt")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "%s: no .txt files of trials\n", argv[1]);
        return 1;
    }
    std::map<std::string, std::map<int, Tally>> tallies;
    for (const auto& file : files) {
        const std::vector<Trial> trials = ReadTrials(file);
        for (int count : Counts)
            for (const Trial& trial : trials)
                RunTrial(trial, count, tallies[file.stem().string()][count]);
    }
    std::printf("| source | count | windows | held | interval mean held | median width, full | "
                "interval mean's | width jumps > 2x | interval mean's | > 4x | "
                "shown tempo outside | zero width |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const auto& [source, byCount] : tallies)
        for (const auto& [count, tally] : byCount)
            std::printf("| %s | %d | %ld | %.1f %% | %.1f %% | %s | %s | %.1f %% | %.1f %% | "
                        "%.1f %% | %.1f %% | %ld |\n",
                        source.c_str(), count, tally.windows, Percent(tally.held, tally.windows),
                        Percent(tally.referenceHeld, tally.windows),
                        Median(tally.fullWidths).c_str(), Median(tally.referenceFullWidths).c_str(),
                        tally.steadiness.Twice(), tally.referenceSteadiness.Twice(),
                        tally.steadiness.Fourfold(), Percent(tally.shownOutside, tally.windows),
                        tally.zero);
    std::printf("\nHeld by the number of taps behind the range (count 48, which fills slowest; "
                "in\nbrackets the interval mean's), %%:\n\n");
    std::printf("| source |");
    for (int taps = 3; taps <= MostTapsTold + 1; ++taps)
        std::printf(taps > MostTapsTold ? " more |" : " %d |", taps);
    std::printf("\n|---|");
    for (int taps = 3; taps <= MostTapsTold + 1; ++taps)
        std::printf("---|");
    std::printf("\n");
    for (const auto& [source, byCount] : tallies) {
        std::printf("| %s |", source.c_str());
        for (const auto& [taps, counts] : byCount.at(48).byTaps)
            std::printf(" %.1f (%.1f) |", Percent(counts[1], counts[0]),
                        Percent(counts[2], counts[0]));
        std::printf("\n");
    }
    return 0;
}
