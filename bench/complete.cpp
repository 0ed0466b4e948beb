// Completion after the tracer on a real raster (e.g. the corpus's
// volcano_big.bis, 8000 x 6000):
//
//   bench_complete FILE.bis [benchmark options]
//
// vectorizes FILE once, then times CompleteLines on the traced map (the map
// copied for each run, outside the timing) and reports the lines it adds and
// the shares of the ink's length covered.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "document/progress.h"
#include "document/session.h"
#include "io/selection_file.h"
#include "vectorize/complete.h"
#include "vectorize/vectorize.h"

namespace {

mz::Session gSession;  // the raster as read
mz::Hmapa gTraced;     // the tracer's lines

void BM_Complete(benchmark::State& state) {
    mz::Progress progress;
    mz::CompletionResult result;
    for (auto _ : state) {
        state.PauseTiming();
        mz::Hmapa map = gTraced;
        state.ResumeTiming();
        result = mz::CompleteLines(map, gSession.pixels, progress);
        benchmark::DoNotOptimize(map.lineCount);
    }
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(gSession.pixels.size()) / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
    state.counters["traced_lines"] = gTraced.lineCount;
    state.counters["added_lines"] = result.linesAdded;
    state.counters["traced_share"] = result.traced.share();
    state.counters["covered_share"] = result.completed.share();
}
BENCHMARK(BM_Complete)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: bench_complete FILE.bis [benchmark options]\n");
        return 2;
    }
    try {
        mz::Progress progress;
        mz::ReadSelectionFile(argv[1], gSession, progress);
        gTraced = gSession.theMap;
        mz::PixelGrid work = gSession.pixels.clone();
        mz::VectorizeRaster(gTraced, work, progress);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_complete: %s\n", e.what());
        return 1;
    }
    argv[1] = argv[0];
    ++argv;
    --argc;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
