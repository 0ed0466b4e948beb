// Opening a selection file against copies of its grid, the seed scan of an
// empty raster against the same copies, and ways of faulting in a fresh grid.
//
//   bench_open [FILE.bis]
//
// Without FILE an 8000 x 6000 raster of random strokes is written to a
// temporary file first. A grid copy is the yardstick: copyFrom writes into a
// grid already in memory, clone into a fresh one.
#include <benchmark/benchmark.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "document/pixel_grid.h"
#include "document/progress.h"
#include "document/session.h"
#include "io/selection_file.h"
#include "vectorize/vectorize.h"

namespace {

std::string g_path;

void BM_OpenSelection(benchmark::State& state) {
    mz::Progress progress;
    for (auto _ : state) {
        mz::Session session;
        mz::ReadSelectionFile(g_path, session, progress);
        benchmark::DoNotOptimize(session.pixels.words());
    }
}
BENCHMARK(BM_OpenSelection)->Unit(benchmark::kMillisecond)->UseRealTime();

const mz::PixelGrid& Loaded() {
    static const mz::PixelGrid grid = [] {
        mz::Session session;
        mz::Progress progress;
        mz::ReadSelectionFile(g_path, session, progress);
        return std::move(session.pixels);
    }();
    return grid;
}

void BM_CopyGrid(benchmark::State& state) {
    const mz::PixelGrid& source = Loaded();
    mz::PixelGrid copy(source.width(), source.height());
    copy.copyFrom(source);
    for (auto _ : state) {
        copy.copyFrom(source);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CloneGrid(benchmark::State& state) {
    const mz::PixelGrid& source = Loaded();
    for (auto _ : state) {
        mz::PixelGrid copy = source.clone();
        benchmark::DoNotOptimize(copy.words());
    }
}
BENCHMARK(BM_CloneGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole vectorization of an empty raster of the same size: the seed scan.
void BM_ScanEmptyRaster(benchmark::State& state) {
    const mz::PixelGrid& source = Loaded();
    mz::PixelGrid pixels(source.width(), source.height());
    for (auto _ : state) {
        state.PauseTiming();
        pixels.fill(mz::kBackground);
        mz::Hmapa map;
        map.width = pixels.width();
        map.height = pixels.height();
        mz::Progress progress;
        state.ResumeTiming();
        mz::VectorizeRaster(map, pixels, progress);
    }
}
BENCHMARK(BM_ScanEmptyRaster)->Unit(benchmark::kMillisecond)->UseRealTime();

// Faulting in fresh memory of the grid's size, one write per 4 KiB page:
// 0 plain pages, 1 transparent huge pages, 2 prefaulted by MAP_POPULATE,
// 3 huge pages prefaulted by MADV_POPULATE_WRITE.
void BM_FaultIn(benchmark::State& state) {
    const std::size_t bytes = (Loaded().size() + (2u << 20) - 1) / (2u << 20) * (2u << 20);
    const int how = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const int flags = MAP_PRIVATE | MAP_ANONYMOUS | (how == 2 ? MAP_POPULATE : 0);
        const std::size_t extra = how == 1 || how == 3 ? (2u << 20) : 0;
        void* raw = mmap(nullptr, bytes + extra, PROT_READ | PROT_WRITE, flags, -1, 0);
        if (raw == MAP_FAILED) {
            state.SkipWithError("mmap failed");
            return;
        }
        auto* p = static_cast<std::uint8_t*>(raw);
        std::uint8_t* aligned = p;
        if (extra > 0) {
            aligned = p + ((2u << 20) - reinterpret_cast<std::uintptr_t>(p) % (2u << 20)) % (2u << 20);
            madvise(aligned, bytes, MADV_HUGEPAGE);
        }
#ifdef MADV_POPULATE_WRITE
        if (how == 3) madvise(aligned, bytes, MADV_POPULATE_WRITE);
#endif
        for (std::size_t i = 0; i < bytes; i += 4096) aligned[i] = 1;
        benchmark::ClobberMemory();
        munmap(raw, bytes + extra);
    }
}
BENCHMARK(BM_FaultIn)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Random strokes on an 8000 x 6000 raster, written as a selection file.
std::string WriteSample(const std::string& path) {
    const std::int32_t w = 8000, h = 6000;
    mz::PixelGrid grid(w, h);
    grid.fill(mz::kBackground);
    std::mt19937 rng(11);
    for (int i = 0; i < 3000; ++i) {
        std::int32_t x = static_cast<std::int32_t>(rng() % w), y = static_cast<std::int32_t>(rng() % h);
        for (int step = 0; step < 400; ++step) {
            for (int dx = 0; dx < 5; ++dx)
                for (int dy = 0; dy < 5; ++dy)
                    if (x + dx < w && y + dy < h) grid[x + dx][y + dy] = mz::kStroke;
            x = std::clamp<std::int32_t>(x + static_cast<std::int32_t>(rng() % 3) - 1, 0, w - 1);
            y = std::clamp<std::int32_t>(y + static_cast<std::int32_t>(rng() % 3) - 1, 0, h - 1);
        }
    }
    mz::WriteSelectionFile(path, grid);
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string temp;
    if (argc >= 2) {
        g_path = argv[1];
    } else {
        temp = (std::filesystem::temp_directory_path() / ("bench_open_" + std::to_string(getpid()) + ".bis")).string();
        g_path = WriteSample(temp);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!temp.empty()) std::filesystem::remove(temp);
    return 0;
}
