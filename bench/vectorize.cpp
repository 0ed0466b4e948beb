// Vectorizing a large raster of contour lines (8000 x 6000, strokes 5 pixels
// wide), generated in code from a smooth terrain of a few Gaussian hills.
//
//   bench_vectorize                      Google Benchmark runs (MP/s, line count)
//   bench_vectorize --write-bis FILE     writes the generated raster as a selection file
//   bench_vectorize --once [FILE.bis]    reads FILE (or generates the raster), vectorizes
//                                        once and prints the times
//   bench_vectorize --write-sheet FILE W H    writes a W x H contour sheet (bench/scale.sh)
//   bench_vectorize --write-sparse FILE W H   writes a W x H raster that is empty but for a
//                                        2000 x 2000 patch of contours in its middle, row by
//                                        row, without holding the raster (bench/scale.sh)
#include "vectorize/vectorize.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/geometry.h"
#include "document/pixel_grid.h"
#include "document/progress.h"
#include "io/selection_file.h"

namespace {

constexpr std::int32_t kWidth = 8000;
constexpr std::int32_t kHeight = 6000;

// Contour lines of a sum of Gaussian hills. Each hill is separable, so the
// terrain of a pixel costs one multiply-add per hill.
mz::PixelGrid ContourRaster(std::int32_t width, std::int32_t height) {
    struct Hill {
        std::vector<double> ex, ey;
        double amplitude;
    };
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> cx(0.1 * width, 0.9 * width), cy(0.1 * height, 0.9 * height);
    std::uniform_real_distribution<double> sigma(0.08 * width, 0.25 * width), amp(-0.6, 1.0);
    std::vector<Hill> hills(7);
    for (Hill& h : hills) {
        const double x0 = cx(rng), y0 = cy(rng), s = sigma(rng);
        h.amplitude = amp(rng);
        h.ex.resize(static_cast<std::size_t>(width));
        h.ey.resize(static_cast<std::size_t>(height));
        for (std::int32_t x = 0; x < width; ++x) h.ex[x] = std::exp(-((x - x0) * (x - x0)) / (s * s));
        for (std::int32_t y = 0; y < height; ++y) h.ey[y] = std::exp(-((y - y0) * (y - y0)) / (s * s));
    }
    const double step = 0.025;  // contour interval: well over a hundred contour lines
    auto level = [&](std::int32_t x, std::int32_t y) {
        double f = 0;
        for (const Hill& h : hills) f += h.amplitude * h.ex[x] * h.ey[y];
        return static_cast<std::int32_t>(std::floor(f / step));
    };

    mz::PixelGrid grid(width, height);
    grid.fill(mz::kBackground);
    // A pixel whose level differs from its right or lower neighbour lies on a
    // contour; a disc of radius 2.2 around it makes strokes 5 pixels wide.
    std::vector<std::int32_t> column(static_cast<std::size_t>(height)), next(static_cast<std::size_t>(height));
    for (std::int32_t y = 0; y < height; ++y) column[y] = level(0, y);
    for (std::int32_t x = 0; x < width; ++x) {
        if (x + 1 < width)
            for (std::int32_t y = 0; y < height; ++y) next[y] = level(x + 1, y);
        for (std::int32_t y = 0; y < height; ++y) {
            const bool edge = (x + 1 < width && next[y] != column[y]) || (y + 1 < height && column[y + 1] != column[y]);
            if (!edge) continue;
            for (std::int32_t dx = -2; dx <= 2; ++dx)
                for (std::int32_t dy = -2; dy <= 2; ++dy) {
                    if (dx * dx + dy * dy > 5) continue;
                    const std::int32_t px = x + dx, py = y + dy;
                    if (px >= 0 && py >= 0 && px < width && py < height) grid[px][py] = mz::kStroke;
                }
        }
        std::swap(column, next);
    }
    return grid;
}

const mz::PixelGrid& Contours() {
    static const mz::PixelGrid grid = ContourRaster(kWidth, kHeight);
    return grid;
}

// Selection file: int32 height, int32 width, then floor(w*h/8)+1 bytes of
// bits, row-major, least significant bit first; a set bit is background.
mz::PixelGrid ReadBis(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 8) throw std::runtime_error(path + " is too short");
    std::int32_t height = 0, width = 0;
    std::memcpy(&height, bytes.data(), 4);
    std::memcpy(&width, bytes.data() + 4, 4);
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (width < 0 || height < 0 || bytes.size() < 8 + pixels / 8 + 1) throw std::runtime_error(path + " is damaged");
    const std::uint8_t* bits = bytes.data() + 8;
    mz::PixelGrid grid(width, height);
    // Tiles of 64 rows keep both the bit rows and the columns in cache.
    for (std::int32_t y0 = 0; y0 < height; y0 += 64) {
        const std::int32_t y1 = std::min(height, y0 + 64);
        for (std::int32_t x = 0; x < width; ++x) {
            const mz::PixelGrid::Column col = grid[x];
            for (std::int32_t y = y0; y < y1; ++y) {
                const std::uint64_t k =
                    static_cast<std::uint64_t>(y) * static_cast<std::uint64_t>(width) + static_cast<std::uint64_t>(x);
                col[y] = (bits[k >> 3] >> (k & 7)) & 1;
            }
        }
    }
    return grid;
}

void WriteBis(const std::string& path, const mz::PixelGrid& grid) {
    const std::int32_t width = grid.width(), height = grid.height();
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    std::vector<std::uint8_t> bytes(8 + pixels / 8 + 1, 0);
    std::memcpy(bytes.data(), &height, 4);
    std::memcpy(bytes.data() + 4, &width, 4);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            if (grid[x][y] == mz::kBackground) {
                const std::uint64_t k = static_cast<std::uint64_t>(y) * width + x;
                bytes[8 + (k >> 3)] |= static_cast<std::uint8_t>(1u << (k & 7));
            }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

void BM_VectorizeContours(benchmark::State& state) {
    const mz::PixelGrid& source = Contours();
    mz::PixelGrid pixels(source.width(), source.height());
    std::int32_t lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pixels.copyFrom(source);
        mz::Hmapa map;
        map.width = source.width();
        map.height = source.height();
        mz::Progress progress;
        state.ResumeTiming();
        mz::VectorizeRaster(map, pixels, progress);
        lines = map.lineCount;
        benchmark::DoNotOptimize(map.lines.data());
    }
    const double megapixels = static_cast<double>(source.size()) / 1e6;
    state.counters["MP/s"] = benchmark::Counter(megapixels, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["lines"] = lines;
}
BENCHMARK(BM_VectorizeContours)->Unit(benchmark::kMillisecond)->UseRealTime();

// The seed scan alone: an empty raster of the same size.
void BM_ScanEmptyRaster(benchmark::State& state) {
    mz::PixelGrid pixels(kWidth, kHeight);
    for (auto _ : state) {
        state.PauseTiming();
        pixels.fill(mz::kBackground);
        mz::Hmapa map;
        map.width = kWidth;
        map.height = kHeight;
        mz::Progress progress;
        state.ResumeTiming();
        mz::VectorizeRaster(map, pixels, progress);
    }
    state.counters["MP/s"] =
        benchmark::Counter(static_cast<double>(pixels.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ScanEmptyRaster)->Unit(benchmark::kMillisecond)->UseRealTime();

// Empty ground with a patch of contours in the middle, streamed to the file
// row by row: a set bit is background.
void WriteSparse(const std::string& path, std::int32_t width, std::int32_t height) {
    const mz::PixelGrid patch = ContourRaster(std::min(width, 2000), std::min(height, 2000));
    const std::int32_t px0 = (width - patch.width()) / 2, py0 = (height - patch.height()) / 2;
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (pixels > 2147483647u) throw std::runtime_error("more than 2147483647 pixels");
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&height), 4);
    out.write(reinterpret_cast<const char*>(&width), 4);
    // Bits are written in whole bytes as they fill; rows need not start on a byte.
    std::vector<std::uint8_t> buffer;
    std::uint8_t byte = 0;
    int used = 0;
    auto put = [&](bool background) {
        if (background) byte = static_cast<std::uint8_t>(byte | (1u << used));
        if (++used == 8) {
            buffer.push_back(byte);
            byte = 0;
            used = 0;
        }
    };
    for (std::int32_t y = 0; y < height; ++y) {
        const bool patchRow = y >= py0 && y < py0 + patch.height();
        for (std::int32_t x = 0; x < width; ++x) {
            if (used == 0 && width - x >= 8 &&
                (!patchRow || x + 8 <= px0 || x >= px0 + patch.width())) {  // a whole byte of background
                buffer.push_back(0xFF);
                x += 7;
                continue;
            }
            const bool inPatch = patchRow && x >= px0 && x < px0 + patch.width();
            put(!inPatch || patch[x - px0][y - py0] == mz::kBackground);
        }
        if (buffer.size() >= (1u << 20)) {
            out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
            buffer.clear();
        }
    }
    buffer.push_back(byte);  // the last byte: partly or wholly without pixels
    out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

int RunOnce(const char* path) {
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    mz::PixelGrid pixels = path ? ReadBis(path) : Contours().clone();
    const auto t1 = Clock::now();
    mz::Hmapa map;
    map.width = pixels.width();
    map.height = pixels.height();
    mz::Progress progress;
    mz::VectorizeRaster(map, pixels, progress);
    const auto t2 = Clock::now();
    const double read = std::chrono::duration<double>(t1 - t0).count();
    const double vectorize = std::chrono::duration<double>(t2 - t1).count();
    std::printf("raster %d x %d (%s)\n", map.width, map.height, path ? path : "generated");
    std::printf("lines %d\n", map.lineCount);
    std::printf("read %.3f s\nvectorize %.3f s (%.1f MP/s)\ntotal %.3f s\n", read, vectorize,
                static_cast<double>(pixels.size()) / 1e6 / vectorize, read + vectorize);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc >= 2 && std::strcmp(argv[1], "--once") == 0) return RunOnce(argc >= 3 ? argv[2] : nullptr);
        if (argc >= 5 && std::strcmp(argv[1], "--write-sheet") == 0) {
            const mz::PixelGrid sheet = ContourRaster(std::atoi(argv[3]), std::atoi(argv[4]));
            mz::WriteSelectionFile(argv[2], sheet);
            return 0;
        }
        if (argc >= 5 && std::strcmp(argv[1], "--write-sparse") == 0) {
            WriteSparse(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
            return 0;
        }
        if (argc >= 3 && std::strcmp(argv[1], "--write-bis") == 0) {
            WriteBis(argv[2], Contours());
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_vectorize: %s\n", e.what());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
