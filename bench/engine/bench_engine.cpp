/*
 * Times three engine operations with Google Benchmark: taking a tap, setting a tempo and making
 * the copy text. Each benchmark prepares its own engine before the timed loop.
 */
#include "TTapEngine.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

TTapEngine StartedEngine(int count) {
    TTapEngine engine([] { return std::string("."); });
    engine.SetTempo(120.0);
    engine.SetTapParam(count);
    return engine;
}

// A steady 450 ms beat with a full window: each tap slides the window and resums it.
void BM_TapAt(benchmark::State& state) {
    TTapEngine engine = StartedEngine(static_cast<int>(state.range(0)));
    std::int64_t now = 0;
    for (auto _ : state) {
        // Wraps at one day in ms, so the time of day stays in range however long the run: 86399550
        // + 450 gives 0.
        now = (now + 450) % 86400000;
        engine.TapAt(TimeOfDayFromMs(now));
        benchmark::DoNotOptimize(engine.Tempo());
    }
}
BENCHMARK(BM_TapAt)->Arg(2)->Arg(48);

void BM_SetTempo(benchmark::State& state) {
    TTapEngine engine = StartedEngine(4);
    double tempo = 133.3333;
    for (auto _ : state) {
        engine.SetTempo(tempo);
        benchmark::DoNotOptimize(engine.TempoText().data());
        // Moves the tempo on each pass, so no call repeats the value just set.
        tempo = tempo < 300.0 ? tempo + 0.37 : 133.3333;
    }
}
BENCHMARK(BM_SetTempo);

void BM_CopyText(benchmark::State& state) {
    TTapEngine engine = StartedEngine(4);
    engine.SetTempo(133.3333);
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.CopyText());
    }
}
BENCHMARK(BM_CopyText);

} // namespace

BENCHMARK_MAIN();
