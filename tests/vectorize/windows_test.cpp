// Windows, squares and moves.
#include <gtest/gtest.h>

#include <random>

#include "rasters.h"
#include "reference_vectorizer.h"
#include "vectorize/tracer.h"

namespace mz {
namespace {

using rasters::FillRect;
using rasters::MakeGrid;
using rasters::MapFor;

// Members are initialised in the order declared: grid comes first because map is built from it,
// and v last because it works on both. Reordering them would hand the constructors objects that do
// not exist yet.
struct Fixture {
    explicit Fixture(PixelGrid g) : grid(std::move(g)), map(MapFor(grid)), v(map, grid) {}
    PixelGrid grid;
    Hmapa map;
    Vectorizer v;
};

TEST(Windows, DensityNeedsThirteenStrokePixels) {
    for (int strokes : {0, 12, 13, 25}) {
        PixelGrid grid = MakeGrid(10, 10);
        // Fills the 5 x 5 window at (2, 3) row by row: 12 pixels cover rows 3 and 4 and two pixels
        // of row 5, and the 13th tips the window to dense.
        for (int i = 0; i < strokes; ++i) grid[2 + i % 5][3 + i / 5] = kStroke;
        Fixture f(std::move(grid));
        EXPECT_EQ(f.v.IsDenseWindow(2, 3), strokes > 12) << strokes;
        // A window that fits scores 25 when blank and one more for each stroke pixel, up to 50.
        EXPECT_EQ(f.v.WindowScore(2, 3), 25 + strokes) << strokes;
    }
}

TEST(Windows, WindowsThatDoNotFitAreNeverDenseAndScoreZero) {
    Fixture f(MakeGrid(10, 12, kStroke));
    struct Case {
        std::int32_t x, y;
        bool fits;
    };
    // The raster is 10 x 12, so (5, 7) is the last position that fits: 5 + 5 = 10 and 7 + 5 = 12.
    // One step further either way fails.
    for (Case c : {Case{5, 7, true}, Case{0, 0, true}, Case{6, 0, false}, Case{0, 8, false}, Case{-1, 0, false},
                   Case{0, -1, false}, Case{-5, -5, false}, Case{100, 100, false}}) {
        EXPECT_EQ(f.v.IsDenseWindow(c.x, c.y), c.fits) << c.x << "," << c.y;
        EXPECT_EQ(f.v.WindowScore(c.x, c.y), c.fits ? 50 : 0) << c.x << "," << c.y;
    }
    // A blank window that fits still scores 25, which keeps it distinct from the 0 of one that
    // does not fit.
    Fixture blank(MakeGrid(10, 12));
    EXPECT_EQ(blank.v.WindowScore(5, 7), 25);
    Fixture tiny(MakeGrid(4, 4, kStroke));
    EXPECT_FALSE(tiny.v.IsDenseWindow(0, 0));
    EXPECT_EQ(tiny.v.WindowScore(0, 0), 0);
}

TEST(Moves, ApplyMoveAndOpposite) {
    struct Case {
        std::int32_t move, x, y, toX, toY, opposite;
    };
    // Left from x = 0 gives -1: moves are not clamped to a raster, so callers must check bounds.
    // Codes that are no move, such as 7 and -1, leave the position alone and have NoMove as
    // opposite.
    for (Case c : {Case{Up, 4, 4, 4, 3, Down}, Case{Left, 0, 3, -1, 3, Right}, Case{Down, 4, 4, 4, 5, Up},
                   Case{Right, 4, 4, 5, 4, Left}, Case{NoMove, 4, 4, 4, 4, NoMove}, Case{7, 4, 4, 4, 4, NoMove},
                   Case{-1, 4, 4, 4, 4, NoMove}}) {
        std::int32_t x = c.x, y = c.y;
        ApplyMove(x, y, c.move);
        EXPECT_EQ(x, c.toX) << c.move;
        EXPECT_EQ(y, c.toY) << c.move;
        EXPECT_EQ(OppositeMove(c.move), c.opposite) << c.move;
    }
}

TEST(GrowSquare, SolidAreaGrowsToTheLimit) {
    Fixture f(MakeGrid(60, 60, kStroke));
    // The limit itself is not reached: limit 20 ends at side 19 with 19 * 19 = 361 pixels.
    EXPECT_EQ(f.v.GrowSquare(10, 10, 3, 20), (GrownSquare{19, 361}));
    EXPECT_EQ(f.v.GrowSquare(10, 10, 3, 13), (GrownSquare{12, 144}));
    // Starting at 10 gives the same count as starting at 3, so the first square tried is counted
    // whole, not just its outer band.
    EXPECT_EQ(f.v.GrowSquare(10, 10, 10, 13), (GrownSquare{12, 144}));
}

TEST(GrowSquare, StopsAtTheStrokeWidth) {
    // A stroke 4 pixels wide running straight down: the fifth band adds only 4.
    PixelGrid grid = MakeGrid(40, 40);
    FillRect(grid, 10, 0, 13, 39);
    Fixture f(std::move(grid));
    EXPECT_EQ(f.v.GrowSquare(10, 5, 2, 20), (GrownSquare{4, 16}));
    // Started wider than the stroke, the first band already adds too little.
    EXPECT_EQ(f.v.GrowSquare(10, 5, 6, 20), (GrownSquare{7, 28}));
    // From one column left of the stroke the square grows across it (6, 12 and
    // 20 stroke pixels at n = 3, 4, 5) and stops when it leaves it.
    EXPECT_EQ(f.v.GrowSquare(9, 5, 2, 20), (GrownSquare{5, 20}));
}

TEST(GrowSquare, StopsTwoPixelsAwayFromTheRightAndBottomBorder) {
    Fixture f(MakeGrid(30, 25, kStroke));
    // x >= W - n - 2 first holds at n = 18 for x = 10.
    EXPECT_EQ(f.v.GrowSquare(10, 2, 3, 20), (GrownSquare{17, 289}));
    // y >= H - n - 2 at n = 15 for y = 8.
    EXPECT_EQ(f.v.GrowSquare(2, 8, 3, 20), (GrownSquare{14, 196}));
    // Stopping at the first size leaves P at -100.
    EXPECT_EQ(f.v.GrowSquare(25, 0, 4, 20), (GrownSquare{4, -100}));
    // No border is near here (30 - 13 - 2 = 15 is above 0). The first size tried, 13, already
    // equals the limit, so nothing is counted.
    EXPECT_EQ(f.v.GrowSquare(0, 0, 12, 13), (GrownSquare{12, -100}));
}

// Adding only the new band gives the counts of re-counting every square whole.
TEST(GrowSquare, BandCountingEqualsCountingWholeSquares) {
    // The fixed seed makes a failing case repeat on the next run of the same build.
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> size(5, 45);
    std::uniform_real_distribution<double> density(0.2, 1.0);
    for (int raster = 0; raster < 60; ++raster) {
        PixelGrid grid = rasters::RandomNoise(size(rng), size(rng), density(rng), rng);
        if (raster % 3 == 0) grid = rasters::RandomDrawing(grid.width(), grid.height(), 4, 2, rng);
        Hmapa map = MapFor(grid);
        reference::Vectorizer literal(map, grid);
        Vectorizer v(map, grid);
        for (int i = 0; i < 200; ++i) {
            const std::int32_t limit = i % 2 ? 20 : 13;
            std::uniform_int_distribution<int> wd(0, 12);
            const std::int32_t w = wd(rng);
            // Skips squares of side w + 1 that do not fit, which also keeps the upper bounds of xd
            // and yd from going negative. A raster 5 wide allows w = 4 at x = 0 only.
            if (w + 1 > grid.width() || w + 1 > grid.height()) continue;
            std::uniform_int_distribution<int> xd(0, grid.width() - w - 1), yd(0, grid.height() - w - 1);
            const std::int32_t x = xd(rng), y = yd(rng);
            const auto expected = literal.GrowSquare(x, y, w, limit);
            EXPECT_EQ(v.GrowSquare(x, y, w, limit), (GrownSquare{expected.s, expected.P}))
                << x << "," << y << " w " << w << " limit " << limit;
            // With a small w, (x, y) can lie within four pixels of the right or bottom border, so
            // windows that do not fit are compared too.
            EXPECT_EQ(v.IsDenseWindow(x, y), literal.IsDenseWindow(x, y));
            EXPECT_EQ(v.WindowScore(x, y), literal.WindowScore(x, y));
        }
    }
}

}  // namespace
}  // namespace mz
