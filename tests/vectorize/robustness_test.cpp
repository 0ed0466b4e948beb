// The whole command on many random rasters: every access stays inside the
// raster (the test build checks each one, and the sanitizers watch the rest),
// and the result equals that of the literal reference vectorizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "rasters.h"
#include "reference_vectorizer.h"
#include "vectorize/tracer.h"
#include "vectorize/vectorize.h"

namespace mz {
namespace {

using rasters::MakeGrid;
using rasters::MapFor;
using rasters::RandomDrawing;
using rasters::RandomNoise;
using rasters::RecordingProgress;
using rasters::SameLines;

// Vectorizes `grid` with both implementations and compares lines and the raster left behind.
void ExpectSameAsReference(const PixelGrid& grid, const std::string& what) {
    SCOPED_TRACE(what + " " + std::to_string(grid.width()) + " x " + std::to_string(grid.height()));
    Hmapa refMap = MapFor(grid);
    reference::Vectorizer ref(refMap, grid);
    ASSERT_NO_THROW(ref.Run());

    PixelGrid pixels = grid.clone();
    Hmapa map = MapFor(grid);
    RecordingProgress progress;
    ASSERT_NO_THROW(VectorizeRaster(map, pixels, progress));

    EXPECT_TRUE(SameLines(refMap, map));
    std::int32_t differing = 0;
    for (std::int32_t x = 0; x < grid.width(); ++x)
        for (std::int32_t y = 0; y < grid.height(); ++y)
            if (pixels[x][y] != ref.grid()[x][y]) ++differing;
    EXPECT_EQ(differing, 0) << "pixels left behind differ";
    for (const Hcara& line : map.lines) {
        EXPECT_GE(line.pointCount, 2);
        EXPECT_TRUE(line.startState == FreeEnd || line.startState == EdgeEnd);
        EXPECT_TRUE(line.endState == FreeEnd || line.endState == EdgeEnd);
        EXPECT_GE(line.startAngle, 0.0f);
        EXPECT_GE(line.endAngle, 0.0f);
        EXPECT_LE(line.startAngle, 6.2831855f);
        EXPECT_LE(line.endAngle, 6.2831855f);
    }
}

TEST(VectorizeRobustness, NoiseAtSeveralDensities) {
    std::mt19937 rng(1234);
    for (double density : {0.05, 0.3, 0.5, 0.6, 0.75, 0.9, 0.97}) {
        for (int i = 0; i < 4; ++i) {
            std::uniform_int_distribution<int> size(5, 90);
            ExpectSameAsReference(RandomNoise(size(rng), size(rng), density, rng), "noise " + std::to_string(density));
        }
    }
}

TEST(VectorizeRobustness, ThickStrokesAndBlobs) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> size(10, 160);
    for (int i = 0; i < 60; ++i)
        ExpectSameAsReference(RandomDrawing(size(rng), size(rng), 1 + i % 9, i % 4, rng), "drawing");
}

TEST(VectorizeRobustness, LongStrokesAcrossLargerRasters) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> size(150, 400);
    for (int i = 0; i < 8; ++i) ExpectSameAsReference(RandomDrawing(size(rng), size(rng), 12, 2, rng), "large");
}

TEST(VectorizeRobustness, TinyRasters) {
    std::mt19937 rng(5);
    for (std::int32_t w = 0; w <= 12; ++w) {
        for (std::int32_t h = 0; h <= 12; ++h) {
            ExpectSameAsReference(MakeGrid(w, h, kStroke), "all stroke");
            ExpectSameAsReference(MakeGrid(w, h, kBackground), "all background");
            for (double density : {0.4, 0.7, 0.9}) ExpectSameAsReference(RandomNoise(w, h, density, rng), "tiny noise");
            ExpectSameAsReference(RandomDrawing(w, h, 2, 1, rng), "tiny drawing");
        }
    }
}

TEST(VectorizeRobustness, AllStrokeRasters) {
    for (auto [w, h] : {std::pair{13, 13}, {20, 7}, {7, 20}, {31, 29}, {64, 64}, {200, 9}, {9, 200}, {150, 120}})
        ExpectSameAsReference(MakeGrid(w, h, kStroke), "all stroke");
}

// Strokes hugging each border, each corner, and frames around the whole raster.
TEST(VectorizeRobustness, StrokesAlongBordersAndCorners) {
    for (auto [w, h] : {std::pair{40, 40}, {60, 25}, {25, 60}, {13, 13}, {100, 80}}) {
        for (double width : {3.0, 5.0, 8.0, 14.0}) {
            for (int side = 0; side < 4; ++side) {
                PixelGrid grid = MakeGrid(w, h);
                const double o = width / 2 - 1;  // touching the border
                if (side == 0) rasters::DrawStroke(grid, o, -5, o, h + 5, width);
                if (side == 1) rasters::DrawStroke(grid, w - 1 - o, -5, w - 1 - o, h + 5, width);
                if (side == 2) rasters::DrawStroke(grid, -5, o, w + 5, o, width);
                if (side == 3) rasters::DrawStroke(grid, -5, h - 1 - o, w + 5, h - 1 - o, width);
                ExpectSameAsReference(grid, "border " + std::to_string(side));
            }
            PixelGrid frame = MakeGrid(w, h);
            const auto t = static_cast<std::int32_t>(width);
            rasters::FillRect(frame, 0, 0, w - 1, t - 1);
            rasters::FillRect(frame, 0, h - t, w - 1, h - 1);
            rasters::FillRect(frame, 0, 0, t - 1, h - 1);
            rasters::FillRect(frame, w - t, 0, w - 1, h - 1);
            ExpectSameAsReference(frame, "frame");
            PixelGrid corners = MakeGrid(w, h);
            rasters::DrawStroke(corners, 0, 0, w - 1, h - 1, width);
            rasters::DrawStroke(corners, w - 1, 0, 0, h - 1, width);
            ExpectSameAsReference(corners, "diagonals");
        }
    }
}

// Mostly empty ground, where the scan skips ahead: single pixels at even and
// odd coordinates, small dots and short strokes, many of them straddling the
// rows and columns where the scan's bookkeeping changes (every 8th and 64th
// row, every 64th column), on rasters of several widths and heights.
TEST(VectorizeRobustness, SparseInkOnEmptyGround) {
    std::mt19937 rng(4242);
    for (auto [w, h] : {std::pair{130, 140}, {257, 200}, {64, 129}, {69, 75}, {500, 330}, {200, 520}}) {
        for (int variant = 0; variant < 3; ++variant) {
            PixelGrid grid = MakeGrid(w, h);
            std::uniform_int_distribution<int> anyX(0, w - 1), anyY(0, h - 1), near(-5, 5);
            auto boundaryX = [&] {
                return std::clamp(64 * static_cast<int>(rng() % (w / 64 + 1)) + near(rng), 0, w - 1);
            };
            auto boundaryY = [&] {
                const int step = rng() % 2 ? 64 : 8;
                return std::clamp(step * static_cast<int>(rng() % (h / step + 1)) + near(rng), 0, h - 1);
            };
            for (int i = 0; i < 40; ++i) {
                const int x = i % 2 ? boundaryX() : anyX(rng);
                const int y = i % 3 ? boundaryY() : anyY(rng);
                if (variant == 0) rasters::SetStroke(grid, x, y);
                if (variant == 1)
                    rasters::FillRect(grid, x, y, x + static_cast<int>(rng() % 5), y + static_cast<int>(rng() % 5));
                if (variant == 2 && i % 4 == 0)
                    rasters::DrawStroke(grid, x, y, x + near(rng) * 8, y + near(rng) * 8, 3 + rng() % 5);
            }
            ExpectSameAsReference(grid, "sparse " + std::to_string(variant));
        }
    }
}

// Real drawings: lettering and a scanned page.
TEST(VectorizeRobustness, RealRasters) {
    for (const char* name : {"hershey_cities.bis", "page_x3.bis"}) {
        const PixelGrid grid = rasters::ReadSelection(std::string(MEZORIN_TEST_DATA) + "/" + name);
        ASSERT_GT(grid.size(), 0u) << name;
        ExpectSameAsReference(grid, name);
        PixelGrid pixels = grid.clone();
        Hmapa map = MapFor(grid);
        RecordingProgress progress;
        VectorizeRaster(map, pixels, progress);
        EXPECT_GT(map.lineCount, 100) << name;
    }
}

// Packed columns (each starting where the one before ends, sharing words with
// its neighbours) are traced as whole-word columns are: drawings and noise on
// heights around the word size, and a real drawing.
TEST(VectorizeRobustness, PackedColumns) {
    auto packed = [](const PixelGrid& grid) {
        PixelGrid copy(grid.width(), grid.height(), PixelGrid::Layout::Packed);
        copy.copyFrom(grid);
        return copy;
    };
    std::mt19937 rng(6563);
    for (const std::int32_t h : {1, 3, 6, 63, 65, 127})
        for (const std::int32_t w : {9, 70, 131}) {
            ExpectSameAsReference(packed(RandomDrawing(w, h, 3, 1, rng)), "packed drawing");
            ExpectSameAsReference(packed(RandomNoise(w, h, 0.7, rng)), "packed noise");
        }
    ExpectSameAsReference(packed(rasters::ReadSelection(std::string(MEZORIN_TEST_DATA) + "/hershey_cities.bis")),
                          "packed hershey_cities.bis");
}

// The border passes on long, thin rasters (rows or columns counted in the
// hundreds, five to thirteen the other way), where they skip ahead over
// ground without ink: dots and short strokes near the 64-pixel steps of that
// bookkeeping, in either layout.
TEST(VectorizeRobustness, BorderPassesOnLongThinRasters) {
    std::mt19937 rng(977);
    for (auto [w, h] : {std::pair{700, 5}, {700, 8}, {400, 9}, {333, 13}, {5, 700}, {9, 400}, {13, 333}}) {
        for (const PixelGrid::Layout layout : {PixelGrid::Layout::Auto, PixelGrid::Layout::Packed}) {
            for (int variant = 0; variant < 3; ++variant) {
                PixelGrid grid(w, h, layout);
                grid.fill(kBackground);
                const bool wide = w > h;
                std::uniform_int_distribution<int> across(0, (wide ? h : w) - 1), near(-6, 6);
                for (int i = 0; i < 12; ++i) {
                    const int along = std::clamp(64 * static_cast<int>(rng() % ((wide ? w : h) / 64 + 1)) + near(rng),
                                                 0, (wide ? w : h) - 1);
                    const int x = wide ? along : across(rng);
                    const int y = wide ? across(rng) : along;
                    if (variant == 0) rasters::SetStroke(grid, x, y);
                    if (variant == 1)
                        rasters::FillRect(grid, x, y, x + static_cast<int>(rng() % 6), y + static_cast<int>(rng() % 6));
                    if (variant == 2)
                        rasters::DrawStroke(grid, x, y, x + (wide ? 40 : 2), y + (wide ? 2 : 40), 3 + rng() % 3);
                }
                ExpectSameAsReference(
                    grid, std::to_string(w) + " x " + std::to_string(h) + " variant " + std::to_string(variant));
            }
        }
    }
}

}  // namespace
}  // namespace mz
