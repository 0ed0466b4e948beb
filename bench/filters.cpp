// The three raster filters on an 8000 x 6000 raster of thick curved strokes,
// each timed against one plain copy (memcpy of width·height bytes) measured in
// the same run. The "copies" counter and the summary at the end give each
// filter's time in units of that copy: the median run against the median copy
// (robust against other work on the machine), and the same for the means.
//
//   bench_filters [--benchmark_min_time=2]

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <numeric>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "document/pixel_grid.h"
#include "document/progress.h"
#include "filters/filters.h"

namespace {

constexpr std::int32_t kWidth = 8000;
constexpr std::int32_t kHeight = 6000;

void stampDisk(mz::PixelGrid& grid, double cx, double cy, double radius) {
    const auto x0 = static_cast<std::int32_t>(std::floor(cx - radius));
    const auto x1 = static_cast<std::int32_t>(std::ceil(cx + radius));
    const auto y0 = static_cast<std::int32_t>(std::floor(cy - radius));
    const auto y1 = static_cast<std::int32_t>(std::ceil(cy + radius));
    for (std::int32_t x = std::max(0, x0); x <= std::min(grid.width() - 1, x1); ++x)
        for (std::int32_t y = std::max(0, y0); y <= std::min(grid.height() - 1, y1); ++y)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) grid[x][y] = mz::kStroke;
}

// Contour-like drawing: closed wobbly loops of various sizes, long meandering
// open strokes, pen widths 3 to 7, and a sprinkle of scanner specks (white
// holes in the ink and black dots on the paper).
mz::PixelGrid makeDrawing() {
    mz::PixelGrid grid(kWidth, kHeight);
    grid.fill(mz::kBackground);
    std::mt19937 random(8000'6000);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double tau = 2 * std::numbers::pi;

    for (int loop = 0; loop < 110; ++loop) {
        const double cx = unit(random) * kWidth, cy = unit(random) * kHeight;
        const double r = 150 + unit(random) * 1800;
        const double a1 = 0.05 + 0.1 * unit(random), a2 = 0.05 * unit(random), a3 = 0.02 * unit(random);
        const double p1 = tau * unit(random), p2 = tau * unit(random), p3 = tau * unit(random);
        const double pen = 1.5 + 2 * unit(random);
        const int steps = static_cast<int>(tau * r * 1.3);
        for (int s = 0; s < steps; ++s) {
            const double t = tau * s / steps;
            const double rr =
                r * (1 + a1 * std::sin(3 * t + p1) + a2 * std::sin(7 * t + p2) + a3 * std::sin(17 * t + p3));
            stampDisk(grid, cx + rr * std::cos(t), cy + rr * std::sin(t), pen);
        }
    }
    for (int stroke = 0; stroke < 60; ++stroke) {
        double x = unit(random) * kWidth, y = unit(random) * kHeight, heading = tau * unit(random), turn = 0;
        const double pen = 1.5 + 2 * unit(random);
        for (int s = 0; s < 6000; ++s) {
            turn = 0.98 * turn + 0.004 * (unit(random) - 0.5);
            heading += turn;
            x += std::cos(heading);
            y += std::sin(heading);
            stampDisk(grid, x, y, pen);
        }
    }
    for (int speck = 0; speck < 200'000; ++speck) {
        const auto x = static_cast<std::int32_t>(unit(random) * kWidth);
        const auto y = static_cast<std::int32_t>(unit(random) * kHeight);
        grid[x][y] ^= 1;
    }
    return grid;
}

const mz::PixelGrid& drawing() {
    static const mz::PixelGrid grid = makeDrawing();
    return grid;
}

struct Timing {
    double median = 0;
    double mean = 0;
};
std::map<std::string, Timing> timings;  // per benchmark, for the summary

template <typename Body>
void runTimed(benchmark::State& state, const std::string& name, Body&& body) {
    mz::PixelGrid grid(kWidth, kHeight);
    grid.copyFrom(drawing());
    std::vector<double> runs;
    for (auto _ : state) {
        grid.copyFrom(drawing());  // every run starts from the same drawing
        const auto start = std::chrono::steady_clock::now();
        body(grid);
        benchmark::ClobberMemory();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        runs.push_back(seconds);
    }
    std::sort(runs.begin(), runs.end());
    Timing& timing = timings[name];
    timing.median = runs[runs.size() / 2];
    timing.mean = std::accumulate(runs.begin(), runs.end(), 0.0) / static_cast<double>(runs.size());
    if (name != "copy" && timings.count("copy")) state.counters["copies"] = timing.median / timings["copy"].median;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(drawing().size()));
}

void BM_Copy(benchmark::State& state) {
    mz::PixelGrid target(kWidth, kHeight);
    target.fill(0);  // touch every page once, outside the timing
    runTimed(state, "copy", [&](mz::PixelGrid& grid) {
        target.copyFrom(grid);
        benchmark::DoNotOptimize(target.words());
    });
}

void BM_Repair(benchmark::State& state) {
    mz::Progress progress;
    runTimed(state, "repair", [&](mz::PixelGrid& grid) { mz::RepairRaster(grid, progress); });
}

void BM_ThinAllSides(benchmark::State& state) {
    mz::Progress progress;
    runTimed(state, "thin-auto", [&](mz::PixelGrid& grid) { mz::ThinAllSides(grid, progress); });
}

void BM_ThinOneSide(benchmark::State& state) {
    mz::Progress progress;
    std::int32_t count = 0;
    runTimed(state, "thin", [&](mz::PixelGrid& grid) { mz::ThinOneSide(grid, count, progress); });
}

// The copy runs first: the filters' counters are relative to it.
BENCHMARK(BM_Copy)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repair)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThinAllSides)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThinOneSide)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::size_t ink = 0;
    for (std::int32_t x = 0; x < drawing().width(); ++x)
        for (std::int32_t y = 0; y < drawing().height(); ++y) ink += drawing()[x][y] == mz::kStroke;
    std::printf("raster %d x %d, %.1f %% ink\n", kWidth, kHeight, 100.0 * static_cast<double>(ink) / drawing().size());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (timings.count("copy")) {
        const Timing copy = timings["copy"];
        std::printf("\ntime in copies of %d x %d bytes (one copy: median %.2f ms, mean %.2f ms):\n", kWidth, kHeight,
                    copy.median * 1e3, copy.mean * 1e3);
        std::printf("  %-10s %7s %7s %7s\n", "", "median", "mean", "target");
        const struct {
            const char* name;
            double target;
        } rows[] = {{"repair", 3}, {"thin", 6}, {"thin-auto", 15}};
        for (const auto& row : rows)
            if (timings.count(row.name))
                std::printf("  %-10s %7.2f %7.2f %7g\n", row.name, timings[row.name].median / copy.median,
                            timings[row.name].mean / copy.mean, row.target);
    }
    return 0;
}
