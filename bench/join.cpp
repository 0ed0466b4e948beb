// The join of a realistic document: 10 000 broken contour lines (20 000 ends)
// in an 8000 x 6000 raster, indexed against the literal quadratic search.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "../tests/join/literal_join.h"
#include "join/join.h"

namespace {

constexpr std::int32_t kWidth = 8000;
constexpr std::int32_t kHeight = 6000;
constexpr std::int32_t kLines = 10000;
constexpr double kPi = std::numbers::pi;

float OutwardAngle(mz::Hbod2D inner, mz::Hbod2D end) {
    double a = std::atan2(static_cast<double>(end.x) - inner.x, static_cast<double>(end.y) - inner.y);
    if (a < 0) a += 2 * kPi;
    return static_cast<float>(a);
}

bool NearBorder(mz::Hbod2D p) { return !(6 < p.x && p.x < kWidth - 12 && 6 < p.y && p.y < kHeight - 12); }

// Ends the current piece as a line, with outward angles and end states as the
// line builder sets them.
void FinishLine(mz::Hmapa& map, std::vector<mz::Hbod2D>& piece) {
    if (piece.size() >= 2 && map.lineCount < kLines) {
        mz::Hcara& line = map.addLine();
        for (mz::Hbod2D p : piece) line.addPoint(p.x, p.y);
        if (line.pointCount >= 2) {
            line.startAngle = OutwardAngle(line.point(1), line.point(0));
            line.endAngle = OutwardAngle(line.point(line.pointCount - 2), line.point(line.pointCount - 1));
            const auto ahead = [](mz::Hbod2D p, float a) {
                return mz::Hbod2D{static_cast<std::int32_t>(p.x + 50 * std::sin(a)),
                                  static_cast<std::int32_t>(p.y + 50 * std::cos(a))};
            };
            const mz::Hbod2D first = line.point(0), last = line.point(line.pointCount - 1);
            line.startState =
                NearBorder(first) || NearBorder(ahead(first, line.startAngle)) ? mz::EdgeEnd : mz::FreeEnd;
            line.endState = NearBorder(last) || NearBorder(ahead(last, line.endAngle)) ? mz::EdgeEnd : mz::FreeEnd;
        } else {
            map.lines.pop_back();
            --map.lineCount;
        }
    }
    piece.clear();
}

// Nested, wavy closed contours around the centres of 4 x 3 tiles, traced with
// a vertex every 15 px and broken into pieces: mostly short gaps, now and then
// a long one, and pieces cut where a contour leaves the raster.
mz::Hmapa ContourMap() {
    std::mt19937_64 rng(20240611);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    mz::Hmapa map;
    map.width = kWidth;
    map.height = kHeight;
    std::vector<mz::Hbod2D> piece;
    for (int level = 0; map.lineCount < kLines; ++level) {
        for (int tile = 0; tile < 12 && map.lineCount < kLines; ++tile) {
            const double cx = (tile % 4 + 0.5) * kWidth / 4.0 + (unit(rng) - 0.5) * 200;
            const double cy = (tile / 4 + 0.5) * kHeight / 3.0 + (unit(rng) - 0.5) * 200;
            const double radius = 40 + 24.0 * level;
            const double phase1 = unit(rng) * 2 * kPi, phase2 = unit(rng) * 2 * kPi;
            const int vertices = std::max(8, static_cast<int>(2 * kPi * radius / 15));
            int left = 3 + static_cast<int>(unit(rng) * 12);  // vertices until the next gap
            for (int v = 0; v <= vertices; ++v) {
                const double t = 2 * kPi * v / vertices;
                const double r = radius * (1 + 0.12 * std::sin(3 * t + phase1) + 0.06 * std::sin(7 * t + phase2));
                const mz::Hbod2D p{static_cast<std::int32_t>(cx + r * std::sin(t)),
                                   static_cast<std::int32_t>(cy + r * std::cos(t))};
                if (p.x < 0 || p.x >= kWidth || p.y < 0 || p.y >= kHeight) {
                    FinishLine(map, piece);
                    continue;
                }
                if (left-- > 0) {
                    piece.push_back(p);
                    continue;
                }
                FinishLine(map, piece);
                // Skip one vertex (a gap of some 15 px, less after the tracer's
                // shortening) or, now and then, several.
                v += unit(rng) < 0.9 ? 0 : 1 + static_cast<int>(unit(rng) * 8);
                left = 3 + static_cast<int>(unit(rng) * 12);
            }
            FinishLine(map, piece);
        }
    }
    return map;
}

const mz::Hmapa& TheMap() {
    static const mz::Hmapa map = ContourMap();
    return map;
}

void BM_JoinIndexed(benchmark::State& state) {
    const mz::Hmapa& map = TheMap();
    mz::ConnectionTable table;
    std::int32_t freeEnds = 0;
    for (auto _ : state) {
        mz::Progress progress;
        freeEnds = mz::JoinEnds(map, table, progress);
        benchmark::DoNotOptimize(table.records.data());
    }
    state.counters["ends"] = table.connectionCount;
    state.counters["free_ends"] = freeEnds;
}
BENCHMARK(BM_JoinIndexed)->Unit(benchmark::kMillisecond);

void BM_JoinLiteral(benchmark::State& state) {
    const mz::Hmapa& map = TheMap();
    mz::ConnectionTable table;
    std::int32_t freeEnds = 0;
    for (auto _ : state) {
        mz::Progress progress;
        freeEnds = mz::literal::JoinEnds(map, table, progress);
        benchmark::DoNotOptimize(table.records.data());
    }
    // The two must agree on every record.
    mz::ConnectionTable indexed;
    mz::Progress progress;
    mz::JoinEnds(map, indexed, progress);
    for (std::size_t i = 0; i < table.records.size(); ++i) {
        const mz::ConnectionRecord &a = table.records[i], &b = indexed.records[i];
        if (!(a.endPoint == b.endPoint && a.angle == b.angle && a.partner == b.partner && a.distance == b.distance &&
              a.lineIndex == b.lineIndex && a.partnerLine == b.partnerLine)) {
            state.SkipWithError("indexed and literal joins differ");
            break;
        }
    }
    state.counters["ends"] = table.connectionCount;
    state.counters["free_ends"] = freeEnds;
}
BENCHMARK(BM_JoinLiteral)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
