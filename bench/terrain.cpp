// The terrain model of the 4-megapixel colour sheet: its 87 true contours
// (tests/data/topo_volcano.gt.json) interpolated on the sheet's 2400 x 1700
// grid. MEZORIN_TERRAIN_CONTOURS names another file of that form (polylines
// with their level and closed flag, in the sheet's pixels), e.g. the traced
// merged lines with their heights. With MEZORIN_TERRAIN_OUT set, the model
// is also written there as raw 32-bit floats in rows, for measuring it
// against the true surface.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "contours/terrain.h"

namespace {

std::vector<mz::HeightedContour> TrueContours() {
    const char* path = std::getenv("MEZORIN_TERRAIN_CONTOURS");
    std::ifstream in(path != nullptr ? path : MEZORIN_SOURCE_DIR "/tests/data/topo_volcano.gt.json");
    const nlohmann::json gt = nlohmann::json::parse(in);
    std::vector<mz::HeightedContour> contours;
    for (const auto& line : gt["polylines"]) {
        mz::HeightedContour c;
        c.height = line["level"].get<double>();
        for (const auto& p : line["points"]) c.points.push_back({p[0].get<double>(), p[1].get<double>()});
        if (line["closed"].get<bool>() && !c.points.empty()) c.points.push_back(c.points.front());
        contours.push_back(std::move(c));
    }
    return contours;
}

void BM_TerrainOfTopoVolcano(benchmark::State& state) {
    const std::vector<mz::HeightedContour> contours = TrueContours();
    const mz::TerrainGrid grid{2400, 1700, 1.0};
    std::vector<float> model;
    for (auto _ : state) {
        model = mz::InterpolateTerrain(contours, 5.0, grid);
        benchmark::DoNotOptimize(model.data());
    }
    if (const char* out = std::getenv("MEZORIN_TERRAIN_OUT")) {
        std::ofstream file(out, std::ios::binary);
        file.write(reinterpret_cast<const char*>(model.data()), static_cast<std::streamsize>(model.size() * 4));
    }
}
BENCHMARK(BM_TerrainOfTopoVolcano)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
