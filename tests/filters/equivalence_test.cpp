// The column-wise, vectorised filters against the per-pixel formulation on
// many rasters: every size class the loops treat differently (no pixels, no
// interior, one or two columns or rows, columns shorter and longer than the
// 64-row blocks of the repair, ragged tails), sparse to dense noise, stroke
// drawings, and bytes other than 0 and 1 written into the grid (which
// keeps them as background).

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "filters/filters.h"
#include "grid_pictures.h"
#include "reference_filters.h"

namespace mz {
namespace {

using test::RecordingProgress;
using test::sameGrid;

// The numeric value of the fill goes into the test labels, so a failure reading "fill 1" is a
// Strokes raster and "fill 2" an AnyByte one.
enum class Fill { Noise, Strokes, AnyByte };

// Pixel i of a grid in column-major order.
PixelGrid::PixelRef pixel(PixelGrid& grid, std::size_t i) {
    // Columns lie one after another: with 5 rows, i = 7 is column 1, row 2. A height of 0 would
    // divide by zero, so i must be below grid.size().
    const auto h = static_cast<std::size_t>(grid.height());
    return grid[static_cast<std::int32_t>(i / h)][static_cast<std::int32_t>(i % h)];
}
std::uint8_t pixel(const PixelGrid& grid, std::size_t i) {
    const auto h = static_cast<std::size_t>(grid.height());
    return grid[static_cast<std::int32_t>(i / h)][static_cast<std::int32_t>(i % h)];
}

// strokeShare is the chance of stroke for each pixel in Noise and AnyByte, but only scales the
// number of blobs in Strokes. The generator is taken by reference and moves on with each call, so
// a raster depends on all the draws made before it.
PixelGrid randomRaster(std::int32_t w, std::int32_t h, Fill fill, double strokeShare, std::mt19937& random) {
    PixelGrid grid(w, h);
    std::bernoulli_distribution stroke(strokeShare);
    switch (fill) {
        case Fill::Noise:
            for (std::size_t i = 0; i < grid.size(); ++i) pixel(grid, i) = stroke(random) ? kStroke : kBackground;
            break;
        case Fill::AnyByte: {
            // All four values are non-zero, so the draw still decides between stroke and
            // background as in Noise. The second draw, which picks the value, is made for
            // background pixels only.
            const std::uint8_t values[] = {1, 2, 3, 255};
            for (std::size_t i = 0; i < grid.size(); ++i)
                pixel(grid, i) = stroke(random) ? kStroke : values[random() % 4];
            break;
        }
        case Fill::Strokes: {
            // Blobs of ink (strokes and their junctions) with a little noise.
            grid.fill(kBackground);
            // Must come before the centres are drawn, since random() % w and random() % h divide
            // by zero on a raster without pixels.
            if (grid.empty()) break;
            // At least one blob, however small the raster. For 40 x 31 at share 0.5 the product is
            // 12.4, which gives 13 blobs.
            const int blobs = 1 + static_cast<int>(strokeShare * 0.02 * w * h);
            for (int b = 0; b < blobs; ++b) {
                const std::int32_t cx = random() % w, cy = random() % h;
                // Radii run from 0 to 3, so a blob is 1 to 7 pixels across before it is clipped at
                // the edges. The centre lies inside the raster, so clipping leaves at least one
                // pixel.
                const std::int32_t rx = random() % 4, ry = random() % 4;
                for (std::int32_t x = std::max(0, cx - rx); x <= std::min(w - 1, cx + rx); ++x)
                    for (std::int32_t y = std::max(0, cy - ry); y <= std::min(h - 1, cy + ry); ++y)
                        grid[x][y] = kStroke;
            }
            // About one pixel in 50 is flipped, which puts specks in the background and holes in
            // the blobs. The xor swaps stroke and background because this fill has written only 0
            // and 1 so far.
            for (std::size_t i = 0; i < grid.size(); ++i)
                if (random() % 50 == 0) pixel(grid, i) ^= 1;
            break;
        }
    }
    return grid;
}

// Pairs are width, height. The interior has two rows fewer than the raster, so 65, 66 and 67 rows
// give 63, 64 and 65 interior rows, and 129, 130 and 131 rows give 127, 128 and 129: one below, on
// and one above a multiple of 64.
const std::vector<std::pair<std::int32_t, std::int32_t>> kSizes = {
    {0, 0},   {0, 5},    {5, 0},   {1, 1},   {1, 7},   {7, 1},    {2, 9},    {9, 2},   {2, 2},
    {3, 3},   {4, 4},    {3, 70},  {5, 65},  {5, 66},  {6, 67},   {4, 80},   {9, 129}, {7, 130},
    {8, 131}, {17, 200}, {40, 31}, {33, 64}, {64, 33}, {21, 257}, {150, 70}, {50, 3}};
const double kStrokeShares[] = {0.02, 0.2, 0.5, 0.8, 0.98};

struct Raster {
    std::string label;
    PixelGrid grid;
};

// Builds 780 rasters: 26 sizes, 3 fills, 5 shares, 2 of each. The loop's seed is only a repeat
// counter; the two rasters differ because the shared generator has moved on.
std::vector<Raster> testRasters() {
    std::vector<Raster> rasters;
    // The fixed seed gives each test the same list on every run. Adding or moving a size changes
    // the rasters that come after it.
    std::mt19937 random(20240611);
    for (const auto& [w, h] : kSizes)
        for (Fill fill : {Fill::Noise, Fill::Strokes, Fill::AnyByte})
            for (double share : kStrokeShares)
                for (int seed = 0; seed < 2; ++seed)
                    rasters.push_back({std::to_string(w) + " x " + std::to_string(h) + " fill " +
                                           std::to_string(static_cast<int>(fill)) + " share " + std::to_string(share),
                                       randomRaster(w, h, fill, share, random)});
    return rasters;
}

// A 0 never becomes anything else, and other values stay or become 0.
void expectOnlyFilled(const PixelGrid& before, const PixelGrid& after, const std::string& label) {
    // ASSERT_EQ returns from this helper only, so it stops at the first bad pixel and the calling
    // test goes on with its next raster.
    for (std::size_t i = 0; i < before.size(); ++i)
        if (pixel(after, i) != pixel(before, i)) {
            ASSERT_EQ(pixel(after, i), 0) << label << " at " << i;
        }
}

// Background never becomes stroke.
void expectOnlyPeeled(const PixelGrid& before, const PixelGrid& after, const std::string& label) {
    // Compares with 0 and not with the old value: a background pixel may come back as another
    // non-zero value, but not as stroke.
    for (std::size_t i = 0; i < before.size(); ++i)
        if (pixel(before, i) != 0) {
            ASSERT_NE(pixel(after, i), 0) << label << " at " << i;
        }
}

TEST(FilterEquivalence, RepairMatchesThePerPixelRule) {
    for (const Raster& r : testRasters()) {
        // Both filters work in place, so each gets its own clone and r.grid stays as the untouched
        // "before" for the last check.
        PixelGrid fast = r.grid.clone();
        PixelGrid slow = r.grid.clone();
        RecordingProgress fastProgress, slowProgress;
        // Twice: the second pass starts from a raster the first has repaired.
        for (int pass = 0; pass < 2; ++pass) {
            RepairRaster(fast, fastProgress);
            reference::RepairRaster(slow, slowProgress);
        }
        ASSERT_TRUE(sameGrid(fast, slow)) << r.label;
        // The histories hold each recorded state over both passes, so the bars must agree at every
        // step and not just at the end.
        ASSERT_EQ(fastProgress.history, slowProgress.history) << r.label;
        expectOnlyFilled(r.grid, fast, r.label);
    }
}

TEST(FilterEquivalence, ThinAllSidesMatchesThePerPixelSweeps) {
    for (const Raster& r : testRasters()) {
        PixelGrid fast = r.grid.clone();
        PixelGrid slow = r.grid.clone();
        RecordingProgress fastProgress, slowProgress;
        ThinAllSides(fast, fastProgress);
        reference::ThinAllSides(slow, slowProgress);
        ASSERT_TRUE(sameGrid(fast, slow)) << r.label;
        ASSERT_EQ(fastProgress.history, slowProgress.history) << r.label;
        expectOnlyPeeled(r.grid, fast, r.label);
    }
}

TEST(FilterEquivalence, ThinOneSideMatchesThePerPixelSweepsForEverySide) {
    for (const Raster& r : testRasters()) {
        // Negative counts too: the side formula gives them the same cycle.
        for (std::int32_t k = -2; k < 6; ++k) {
            PixelGrid fast = r.grid.clone();
            PixelGrid slow = r.grid.clone();
            RecordingProgress fastProgress, slowProgress;
            std::int32_t fastCount = k, slowCount = k;
            bool fastFailed = false, slowFailed = false;
            // Each call has its own try block, so the reference still runs after the fast filter
            // has thrown and the two outcomes can be compared.
            try {
                ThinOneSide(fast, fastCount, fastProgress);
            } catch (const ProgressRangeError&) {
                fastFailed = true;
            }
            try {
                reference::ThinOneSide(slow, slowCount, slowProgress);
            } catch (const ProgressRangeError&) {
                slowFailed = true;
            }
            const std::string label = r.label + ", count " + std::to_string(k);
            ASSERT_EQ(fastFailed, slowFailed) << label;
            // The reference sets the bar's maximum to 3 * width - 6, which is 0 for two columns
            // but -3 for one and -6 for none.
            ASSERT_EQ(fastFailed, r.grid.width() < 2) << label;
            // The count moves on only when the call completes; after a throw it must still be k.
            ASSERT_EQ(fastCount, fastFailed ? k : k + 1) << label;
            // Checked after a throw as well. The reference does its border step before it sets the
            // maximum, so a one-column raster may already have changed by then, and the fast
            // filter must leave the same pixels.
            ASSERT_TRUE(sameGrid(fast, slow)) << label;
            ASSERT_EQ(fastProgress.history, slowProgress.history) << label;
            expectOnlyPeeled(r.grid, fast, label);
        }
    }
}

// Packed columns, each starting where the one before ends (so that columns
// share words and start at any bit), give the per-pixel rules' results:
// heights around the word size, widths around the pipelines' reach.
TEST(FilterEquivalence, PackedColumnsGiveTheSameResults) {
    std::mt19937 random(65);
    // With 65 rows the columns start at pixels 0, 65 and 130, which is 0, 1 and 2 past a multiple
    // of 64, so the offset shifts from column to column.
    for (const std::int32_t h : {1, 3, 63, 65, 127})
        for (const std::int32_t w : {2, 3, 4, 7, 40})
            for (const Fill fill : {Fill::Noise, Fill::Strokes})
                for (const double share : {0.2, 0.5, 0.8}) {
                    const PixelGrid found = randomRaster(w, h, fill, share, random);
                    const std::string label = std::to_string(w) + " x " + std::to_string(h) + " fill " +
                                              std::to_string(static_cast<int>(fill)) + " share " +
                                              std::to_string(share);
                    // Makes a fresh packed copy of the same raster for each filter, as the one
                    // before has overwritten its grid. The reference works on plain clones.
                    auto packed = [&] {
                        PixelGrid grid(w, h, PixelGrid::Layout::Packed);
                        grid.copyFrom(found);
                        return grid;
                    };
                    // Shared by all calls and not examined: this test compares pixels only.
                    RecordingProgress progress;
                    PixelGrid fast = packed();
                    PixelGrid slow = found.clone();
                    for (int pass = 0; pass < 2; ++pass) {
                        RepairRaster(fast, progress);
                        reference::RepairRaster(slow, progress);
                    }
                    ASSERT_TRUE(sameGrid(fast, slow)) << "repair " << label;

                    fast = packed();
                    slow = found.clone();
                    ThinAllSides(fast, progress);
                    reference::ThinAllSides(slow, progress);
                    ASSERT_TRUE(sameGrid(fast, slow)) << "thin all sides " << label;

                    // Counts 0 to 3 cover each direction once. Widths start at 2, so the maximum
                    // is never negative and no exception needs catching.
                    for (std::int32_t k = 0; k < 4; ++k) {
                        fast = packed();
                        slow = found.clone();
                        std::int32_t fastCount = k, slowCount = k;
                        ThinOneSide(fast, fastCount, progress);
                        reference::ThinOneSide(slow, slowCount, progress);
                        ASSERT_TRUE(sameGrid(fast, slow)) << "thin side " << k << " " << label;
                    }
                }
}

}  // namespace
}  // namespace mz
