// The tracer: choice of moves, heading angle, side scores, erasing, and whole traces.
#include "vectorize/tracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "rasters.h"

namespace mz {
namespace {

using rasters::FillRect;
using rasters::MakeGrid;
using rasters::MapFor;

constexpr double kPi = std::numbers::pi;

struct Fixture {
    explicit Fixture(PixelGrid g) : grid(std::move(g)), map(MapFor(grid)), v(map, grid) {}
    // Number of pixels that are background now, and their bounding box.
    struct Erased {
        int count = 0;
        std::int32_t minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
        friend bool operator==(const Erased&, const Erased&) = default;
    };
    Erased erased() const {
        Erased e;
        for (std::int32_t x = 0; x < grid.width(); ++x)
            for (std::int32_t y = 0; y < grid.height(); ++y)
                if (grid[x][y] == kBackground) {
                    ++e.count;
                    e.minX = std::min(e.minX, x), e.maxX = std::max(e.maxX, x);
                    e.minY = std::min(e.minY, y), e.maxY = std::max(e.maxY, y);
                }
        return e;
    }
    PixelGrid grid;
    Hmapa map;
    Vectorizer v;
};

SideScores Scores(std::int32_t up, std::int32_t down, std::int32_t left, std::int32_t right) {
    return {up, down, left, right};
}

TEST(ChooseMove, HighestScoreWinsAndTiesGoToTheFirstCandidate) {
    struct Case {
        SideScores scores;
        std::int32_t heading, beforeLast, expected;
    };
    const std::vector<Case> cases = {
        // Three equal candidates: the first listed wins.
        {Scores(100, 100, 100, 100), Down, NoMove, Left},
        {Scores(100, 100, 100, 100), Right, NoMove, Up},
        {Scores(100, 100, 100, 100), Up, NoMove, Left},
        {Scores(100, 100, 100, 100), Left, NoMove, Down},
        // Two equal leaders: the earlier of them.
        {Scores(90, 96, 90, 96), Down, NoMove, Right},
        {Scores(96, 96, 90, 90), Right, NoMove, Up},
        {Scores(96, 90, 90, 96), Up, NoMove, Up},
        {Scores(96, 90, 96, 90), Left, NoMove, Left},
        // A strictly higher score wins from any place.
        {Scores(91, 91, 90, 96), Down, NoMove, Right},
        {Scores(91, 92, 90, 96), Down, NoMove, Right},
        {Scores(91, 97, 90, 96), Down, NoMove, Down},
        {Scores(100, 101, 100, 100), Right, NoMove, Down},
        {Scores(101, 100, 100, 100), Left, NoMove, Up},
        // The reverse of the heading is never a candidate.
        {Scores(100, 200, 100, 100), Up, NoMove, Left},
        {Scores(100, 100, 100, 200), Left, NoMove, Down},
        // The scores of the top-row corner check (down 105, right 100 + l).
        {Scores(100, 105, 100, 101), Left, Left, Down},
        {Scores(100, 105, 100, 105), Down, Down, Right},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseMove(c.scores, c.heading, c.beforeLast), c.expected)
            << "heading " << c.heading << " scores " << c.scores.up << "/" << c.scores.down << "/" << c.scores.left
            << "/" << c.scores.right;
}

TEST(ChooseMove, NeverMakesAUOfThreeMoves) {
    struct Case {
        SideScores scores;
        std::int32_t heading, beforeLast, expected;
    };
    const std::vector<Case> cases = {
        // After Right then Down, Left is excluded although it scores best.
        {Scores(60, 90, 120, 100), Down, Right, Right},
        {Scores(60, 100, 120, 90), Down, Right, Down},
        // After Left then Up, Right is excluded.
        {Scores(110, 60, 100, 120), Up, Left, Up},
        // After Down then Left, Up is excluded.
        {Scores(120, 100, 110, 60), Left, Down, Left},
        // After Up then Right, Down is excluded.
        {Scores(100, 120, 60, 90), Right, Up, Up},
        // A move before last equal to the heading excludes the reverse only.
        {Scores(100, 100, 120, 100), Down, Down, Left},
        {Scores(100, 100, 100, 100), Right, Right, Up},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseMove(c.scores, c.heading, c.beforeLast), c.expected)
            << "heading " << c.heading << " before last " << c.beforeLast;
}

TEST(HeadingAngle, OrientationOfTheLastFiveMoves) {
    struct Case {
        std::vector<std::int32_t> moves;
        double expected;
    };
    const std::vector<Case> cases = {
        {{Down, Down, Down, Down, Down, Down}, kPi},
        {{Up, Up, Up, Up, Up, Up}, 0.0},
        {{Left, Left, Left, Left, Left, Left}, kPi / 2},
        {{Right, Right, Right, Right, Right, Right}, kPi / 2},
        {{Up, Right, Right, Down, Right, Down}, std::atan2(-3.0, -2.0) + kPi},  // orientation of (3, 2)
        {{Left, Left, Down, Down, Down, Down, Down}, kPi},                      // only the last five count
        {{Down, Left, Up, Right, Right, Down, Left}, kPi / 2},                  // vertical parts cancel
        {{Up, Up, Right, Up, Up, Up}, std::atan2(-1.0, 4.0) + kPi},
    };
    for (const Case& c : cases) {
        const auto k = static_cast<std::int32_t>(c.moves.size());
        std::int32_t x = 50, y = 50;
        for (std::int32_t m : c.moves) ApplyMove(x, y, m);
        EXPECT_DOUBLE_EQ(HeadingAngle(c.moves.data(), k, x, y), c.expected) << k;
    }
    EXPECT_NEAR(HeadingAngle(std::vector<std::int32_t>{Up, Right, Right, Down, Right, Down}.data(), 6, 53, 52), 0.983,
                0.001);
    const std::vector<std::int32_t> five = {Down, Down, Down, Down, Down};
    for (std::int32_t k = 0; k <= 5; ++k) EXPECT_EQ(HeadingAngle(five.data(), k, 50, 55), kNoHeading) << k;
}

TEST(ScoreSides, StrokeUnderTheSquare) {
    // A vertical stroke 5 wide: the square grows to side 5; the outer lines
    // above and below cross the stroke, those at the sides lie beside it.
    PixelGrid grid = MakeGrid(50, 50);
    FillRect(grid, 20, 0, 24, 49);
    Fixture f(std::move(grid));
    EXPECT_EQ(f.v.ScoreSides(20, 20, 0), Scores(96, 96, 92, 92));
    // The first move uses start size 3 (5 - 2); a ring value of 12 starts at
    // side 11 and the square overshoots the stroke.
    f.v.widthRing[4] = 12;
    EXPECT_EQ(f.v.ScoreSides(20, 20, 5), Scores(100 - 9 - 7, 100 - 9 - 7, 100 - 14 - 0, 100 - 14 - 12));

    // At the left border only the edge lines count.
    PixelGrid border = MakeGrid(50, 50);
    FillRect(border, 0, 0, 4, 49);
    Fixture b(std::move(border));
    EXPECT_EQ(b.v.ScoreSides(0, 20, 0), Scores(99, 99, 100, 100));
    // Two pixels in, the outer lines count too.
    EXPECT_EQ(b.v.ScoreSides(2, 20, 0), Scores(100 - 3 - 2, 100 - 3 - 2, 100, 100 - 7 - 5));
}

TEST(ScoreSides, CornerCheckOnTheWindowsTopRowAndLeftColumn) {
    struct Case {
        std::int32_t blockX, blockY;  // a solid block from here to the raster's corner
        SideScores expected;
    };
    for (Case c : {Case{20, 21, Scores(100, 105, 100, 101)}, Case{21, 20, Scores(100, 101, 100, 105)},
                   Case{21, 21, Scores(100, 105, 100, 105)}, Case{30, 30, Scores(100, 105, 100, 105)}}) {
        PixelGrid grid = MakeGrid(50, 50);
        FillRect(grid, c.blockX, c.blockY, 49, 49);
        Fixture f(std::move(grid));
        EXPECT_EQ(f.v.ScoreSides(20, 20, 0), c.expected) << c.blockX << "," << c.blockY;
    }
}

TEST(EraseTrail, ErasesTheRowOrColumnLeftBehind) {
    struct Case {
        std::int32_t x, y, move, ring;  // ring 0: first move (reach 5)
        Fixture::Erased expected;
    };
    const std::vector<Case> cases = {
        {20, 20, Down, 0, {10, 15, 20, 24, 20}},
        {20, 20, Up, 0, {10, 15, 24, 24, 24}},
        {20, 20, Right, 0, {10, 20, 15, 20, 24}},
        {20, 20, Left, 0, {10, 24, 15, 24, 24}},
        {20, 20, NoMove, 0, {}},
        {20, 20, Down, 3, {6, 17, 20, 22, 20}},
        // Clipped at the left and top border.
        {2, 3, Down, 0, {7, 0, 3, 6, 3}},
        {2, 3, Right, 0, {8, 2, 0, 2, 7}},
        {0, 0, Up, 0, {5, 0, 4, 4, 4}},
        // Reaching past the right and bottom border: cut at the last pixel.
        {40, 20, Up, 12, {22, 28, 24, 49, 24}},
        {20, 40, Left, 12, {22, 24, 28, 24, 49}},
        {45, 45, Down, 12, {17, 33, 45, 49, 45}},
        {45, 45, Right, 5, {10, 45, 40, 45, 49}},
    };
    for (const Case& c : cases) {
        Fixture f(MakeGrid(50, 50, kStroke));
        std::int32_t k = 0;
        if (c.ring > 0) {
            f.v.widthRing[0] = c.ring;
            k = 1;
        }
        f.v.EraseTrail(c.x, c.y, c.move, k);
        EXPECT_EQ(f.erased(), c.expected) << c.x << "," << c.y << " move " << c.move;
    }
}

TEST(EraseEndBlock, FourByFourAwayFromTheRightAndBottomEdge) {
    struct Case {
        std::int32_t x, y;
        Fixture::Erased expected;
    };
    for (Case c : {Case{10, 10, {16, 10, 10, 13, 13}}, Case{-1, -1, {16, 0, 0, 3, 3}}, Case{-1, 20, {16, 0, 20, 3, 23}},
                   Case{45, 45, {16, 45, 45, 48, 48}}, Case{46, 46, {9, 46, 46, 48, 48}},
                   Case{46, 10, {12, 46, 10, 48, 13}}, Case{10, 46, {12, 10, 46, 13, 48}}}) {
        Fixture f(MakeGrid(50, 50, kStroke));
        f.v.EraseEndBlock(c.x, c.y);
        EXPECT_EQ(f.erased(), c.expected) << c.x << "," << c.y;
    }
    Fixture small(MakeGrid(5, 5, kStroke));
    small.v.EraseEndBlock(-1, 1);
    EXPECT_EQ(small.erased(), (Fixture::Erased{12, 0, 1, 3, 3}));
}

TEST(RingValue, EntryBeforeTheCurrentMove) {
    Fixture f(MakeGrid(10, 10));
    for (int i = 0; i < 10; ++i) f.v.widthRing[static_cast<std::size_t>(i)] = 20 + i;
    EXPECT_EQ(f.v.RingValue(0), 5);
    EXPECT_EQ(f.v.RingValue(1), 20);
    EXPECT_EQ(f.v.RingValue(10), 29);
    EXPECT_EQ(f.v.RingValue(11), 20);
    EXPECT_EQ(f.v.RingValue(1990), 29);
}

// A stroke longer than any trace: the 1991st move ends the trace, and the
// line gets the vertices after 5, 20, ..., 1985 moves and after 1986 (134 in
// all, a count that only n = 1991 to 2005 gives).
TEST(TraceLine, EndsAfterTheLastMoveOfTheHistory) {
    PixelGrid grid = MakeGrid(30, 2100);
    FillRect(grid, 12, 0, 17, 2099);
    Fixture f(std::move(grid));
    f.v.TraceLine(12, 2050, Up);
    ASSERT_EQ(f.map.lineCount, 1);
    const Hcara& line = f.map.lines[0];
    ASSERT_EQ(line.pointCount, 134);
    std::int32_t x = 12, y = 2050, up = 0;
    for (std::int32_t i = 0; i < kMaxMoves; ++i) {
        const std::int32_t move = f.v.moveHistory[static_cast<std::size_t>(i)];
        ASSERT_NE(move, Down) << i;
        up += move == Up;
        ApplyMove(x, y, move);
        if (i + 1 == 1986) {
            EXPECT_EQ(line.point(133), (Hbod2D{x, y}));
        }
    }
    EXPECT_GT(up, 1800);  // the walker follows the stroke upward, zigzagging a little
    for (std::int32_t i = 1; i < line.pointCount; ++i) EXPECT_LT(line.point(i).y, line.point(i - 1).y) << i;
    EXPECT_EQ(line.startState, EdgeEnd);  // the point 50 pixels below the start lies outside
    EXPECT_EQ(line.endState, FreeEnd);
    // The stroke above the walker's last position is still there; the end block is not.
    EXPECT_EQ(f.grid[15][y - 2], kStroke);
    EXPECT_EQ(f.grid[x + 1][y + 1], kBackground);
}

TEST(TraceLine, ShortTraceErasesButBuildsNoLine) {
    PixelGrid grid = MakeGrid(40, 40);
    FillRect(grid, 20, 20, 26, 26);
    Fixture f(std::move(grid));
    f.v.TraceLine(20, 20, Down);
    EXPECT_EQ(f.map.lineCount, 0);
    EXPECT_GT(f.erased().count, 40 * 40 - 49);
}

}  // namespace
}  // namespace mz
