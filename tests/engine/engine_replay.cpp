// Prints what the engine makes of a fixed set of tap sequences, every double as its bits, so
// that two builds can be compared byte for byte: the Windows build (MinGW-w64, whose long double
// is the same x87 80-bit type) under Wine must print exactly what the Linux build prints.
#include "TTapEngine.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// A fixed pseudo-random series, the same on every platform and compiler.
struct Series {
    std::uint64_t state;
    std::uint32_t Next() {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::uint32_t>(state >> 33);
    }
};

// The double's bits, which no C library's formatting can blur.
std::uint64_t Bits(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void Print(const TTapEngine& engine) {
    const TapStatistics& statistics = engine.Statistics();
    std::printf("%016" PRIx64 " %s|%s|%s %d", Bits(engine.Tempo()), engine.TempoText().c_str(),
                engine.MsText().c_str(), engine.CopyText().c_str(), engine.Countdown());
    for (const double value :
         {statistics.BeatMs(), statistics.ScatterMs(), statistics.BeatErrorMs(),
          statistics.LowestTempo(), statistics.HighestTempo()})
        std::printf(" %016" PRIx64, Bits(value));
    std::printf(" %d\n", statistics.Drifting() ? 1 : 0);
}

} // namespace

int main() {
    // Steady beats, loose hands, sequences across midnight, and every averaging count.
    const struct {
        std::int64_t startMs; // time of day of the first tap
        int beatMs;
        int jitterMs; // each interval is beatMs plus up to this much either way
        int taps;
    } runs[] = {{9 * 3600000, 500, 0, 60},
                {13 * 3600000 + 7, 333, 12, 80},
                {86400000 - 2100, 431, 30, 40},
                {17 * 3600000 + 999, 1873, 150, 30},
                {1, 97, 9, 120},
                {23 * 3600000, 2499, 1, 12},
                {6 * 3600000 + 12345, 250, 60, 200}};
    Series series{20260101};
    int run = 0;
    for (const auto& plan : runs) {
        for (int count = TTapEngine::MinTapParam; count <= TTapEngine::MaxTapParam; count += 5) {
            TTapEngine engine([] { return std::string("."); });
            engine.SetTapParam(count);
            std::printf("run %d count %d\n", run, count);
            std::int64_t time = plan.startMs;
            for (int tap = 0; tap < plan.taps; ++tap) {
                engine.TapAt(TimeOfDayFromMs(time % 86400000));
                Print(engine);
                const int spread = 2 * plan.jitterMs + 1;
                time += plan.beatMs - plan.jitterMs + static_cast<int>(series.Next() % spread);
            }
            engine.SetTempo(120.0);
            Print(engine);
        }
        ++run;
    }
    return 0;
}
