// Straightforward per-pixel versions of the three filters, written the plain
// way round: one pixel at a time, every grid access through pixels[x][y].
// The production filters work column-wise with vector code; the tests hold
// them to these on many rasters.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

#include "document/pixel_grid.h"
#include "document/progress.h"

namespace mz::reference {

// Works in place, column by column and top to bottom. The left and upper neighbours are therefore
// already repaired when a pixel is tested, while the right and lower ones are not, so another loop
// order would give other results.
inline void RepairRaster(PixelGrid& pixels, Progress& progress) {
    const int W = pixels.width();
    const int H = pixels.height();
    progress.setMax(W);
    progress.setPosition(0);
    for (int x = 1; x <= W - 2; ++x) {
        progress.setPosition(progress.position() + 1);
        for (int y = 1; y <= H - 2; ++y) {
            if (pixels[x][y] != 0) {
                // Neighbours 1, 0, 0, 0 sum to 1 and the pixel is filled; 1, 1, 0, 0 sum to 2 and
                // it stays.
                int sum = pixels[x - 1][y] + pixels[x + 1][y] + pixels[x][y - 1] + pixels[x][y + 1];
                if (sum < 2) pixels[x][y] = 0;
            }
        }
    }
}

// Reads `copy`, writes `pixels`. A raster with no pixels has no frame.
inline void BorderStep(PixelGrid& pixels, const PixelGrid& copy) {
    const int W = pixels.width();
    const int H = pixels.height();
    // Without this, a raster of height 0 but width 5 would still enter the second loop and touch
    // rows that do not exist.
    if (W == 0 || H == 0) return;
    // Corners are not written. Reading from `copy` limits the change to one pixel: 1, 0, 0 down
    // the left side becomes 1, 1, 0. With a single column both lines write the same pixel and the
    // second, which looks below, wins.
    for (int y = 1; y <= H - 2; ++y) {
        pixels[0][y] = copy[0][y] != 0 ? copy[0][y] : (copy[0][y - 1] != 0 ? 1 : 0);
        pixels[W - 1][y] = copy[W - 1][y] != 0 ? copy[W - 1][y] : (copy[W - 1][y + 1] != 0 ? 1 : 0);
    }
    for (int x = 1; x <= W - 2; ++x) {
        pixels[x][0] = copy[x][0] != 0 ? copy[x][0] : (copy[x - 1][0] != 0 ? 1 : 0);
        pixels[x][H - 1] = copy[x][H - 1] != 0 ? copy[x][H - 1] : (copy[x + 1][H - 1] != 0 ? 1 : 0);
    }
}

inline void ThinAllSides(PixelGrid& pixels, Progress& progress) {
    const int W = pixels.width();
    const int H = pixels.height();
    PixelGrid copy(W, H);
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y) copy[x][y] = pixels[x][y];
    BorderStep(pixels, copy);
    // The sweeps make 9 * W - 6 steps for W of 2 or more, because four of them skip edge columns:
    // 39 steps against a maximum of 45 for W = 5.
    progress.setMax(9 * W);
    progress.setPosition(0);

    // `to` and `from` must be different grids, so that no pixel sees a result of its own sweep.
    // The ranges keep the neighbour tests inside the raster, and pixels outside them keep what
    // `to` held before.
    auto sweep = [&](PixelGrid& to, const PixelGrid& from, int x0, int x1, int y0, int y1, auto also) {
        for (int x = x0; x <= x1; ++x) {
            progress.stepIt();
            for (int y = y0; y <= y1; ++y) to[x][y] = (from[x][y] != 0 || also(from, x, y)) ? 1 : 0;
        }
    };
    auto above = [](const PixelGrid& g, int x, int y) { return g[x][y - 1] != 0; };
    auto leftOf = [](const PixelGrid& g, int x, int y) { return g[x - 1][y] != 0; };
    auto below = [](const PixelGrid& g, int x, int y) { return g[x][y + 1] != 0; };
    auto rightOf = [](const PixelGrid& g, int x, int y) { return g[x + 1][y] != 0; };
    auto vertical = [](const PixelGrid& g, int x, int y) { return g[x][y - 1] != 0 && g[x][y + 1] != 0; };
    auto horizontal = [](const PixelGrid& g, int x, int y) { return g[x - 1][y] != 0 && g[x + 1][y] != 0; };

    // Row 0 of `copy` is not written here and still holds the pixels from before BorderStep; sweep
    // 2 reads them as the upper neighbours of row 1.
    sweep(copy, pixels, 0, W - 1, 1, H - 1, above);       // 1
    sweep(pixels, copy, 0, W - 1, 1, H - 2, vertical);    // 2
    sweep(copy, pixels, 1, W - 1, 0, H - 1, leftOf);      // 3
    sweep(pixels, copy, 1, W - 2, 0, H - 1, horizontal);  // 4
    sweep(copy, pixels, 0, W - 1, 0, H - 2, below);       // 5
    sweep(pixels, copy, 0, W - 1, 1, H - 2, vertical);    // 6
    // Sweep 6 left its result in `pixels`, and sweep 7 writes there again, so `copy` has to be
    // brought up to date first. The last three sweeps then end in `pixels`.
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y) copy[x][y] = pixels[x][y];
    sweep(pixels, copy, 0, W - 2, 0, H - 1, rightOf);     // 7
    sweep(copy, pixels, 0, W - 1, 1, H - 2, vertical);    // 8
    sweep(pixels, copy, 1, W - 2, 0, H - 1, horizontal);  // 9
}

inline void ThinOneSide(PixelGrid& pixels, std::int32_t& thinningCount, Progress& progress) {
    const int W = pixels.width();
    const int H = pixels.height();
    const double quarterTurns = thinningCount * (std::numbers::pi / 2);
    // Counts 0, 1, 2, 3 give (dx, dy) = (0, 1), (1, 0), (0, -1), (-1, 0). Truncation removes the
    // rounding residue, such as a cosine of about 6e-17 at a quarter turn.
    const int dx = static_cast<int>(std::trunc(std::sin(quarterTurns)));
    const int dy = static_cast<int>(std::trunc(std::cos(quarterTurns)));

    PixelGrid copy(W, H);
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y) copy[x][y] = pixels[x][y];
    BorderStep(pixels, copy);
    // Three sweeps of W - 2 columns each, so 15 steps for W = 7.
    progress.setMax(3 * W - 6);
    progress.setPosition(0);
    for (int x = 1; x <= W - 2; ++x) {
        progress.stepIt();
        for (int y = 1; y <= H - 2; ++y) pixels[x][y] = (copy[x][y] != 0 || copy[x + dx][y + dy] != 0) ? 1 : 0;
    }
    for (int x = 1; x <= W - 2; ++x) {
        progress.stepIt();
        for (int y = 1; y <= H - 2; ++y)
            copy[x][y] = (pixels[x][y] != 0 || (pixels[x][y - 1] != 0 && pixels[x][y + 1] != 0)) ? 1 : 0;
    }
    // Only the interior of `copy` was rewritten, so columns 0 and W - 1 read here are still the
    // frame from before BorderStep.
    for (int x = 1; x <= W - 2; ++x) {
        progress.stepIt();
        for (int y = 1; y <= H - 2; ++y)
            pixels[x][y] = (copy[x][y] != 0 || (copy[x - 1][y] != 0 && copy[x + 1][y] != 0)) ? 1 : 0;
    }
    // Comes last, so an exception from the progress calls leaves the count as it was.
    thinningCount += 1;
}

}  // namespace mz::reference
