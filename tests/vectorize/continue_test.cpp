// The continuation test: border fallbacks, the width ring, the ink test and the side probes.
#include <gtest/gtest.h>

#include <array>
#include <numbers>

#include "rasters.h"
#include "vectorize/tracer.h"

namespace mz {
namespace {

using rasters::FillRect;
using rasters::MakeGrid;
using rasters::MapFor;

constexpr double kPi = std::numbers::pi;
using Ring = std::array<std::int32_t, kRingSize>;

struct Fixture {
    explicit Fixture(PixelGrid g) : grid(std::move(g)), map(MapFor(grid)), v(map, grid) {}
    PixelGrid grid;
    Hmapa map;
    Vectorizer v;
};

// A vertical stroke through columns x0..x1 of a 60 x 60 raster, optionally
// crossed by stroke pixels in row 33 (beside a walker at (20, 30) with s = 6).
PixelGrid VerticalStroke(std::int32_t x0, std::int32_t x1) {
    PixelGrid grid = MakeGrid(60, 60);
    FillRect(grid, x0, 0, x1, 59);
    return grid;
}

TEST(ContinueTrace, OutsideTheWindowRangeStopsWithoutTouchingTheRing) {
    const Ring ring = {7, 8, 9, 10, 11, 7, 8, 9, 10, 11};
    for (auto [x, y] : {std::pair{56, 30}, {30, 56}, {70, 70}}) {
        Fixture f(MakeGrid(60, 60, kStroke));
        f.v.widthRing = ring;
        EXPECT_FALSE(f.v.ContinueTrace(x, y, kNoHeading, 3)) << x << "," << y;
        EXPECT_EQ(f.v.widthRing, ring);
    }
}

TEST(ContinueTrace, NearTheBorderOnlyTheDensityTestDecides) {
    const Ring ring = {7, 8, 9, 10, 11, 7, 8, 9, 10, 11};
    for (auto [x, y] : {std::pair{4, 30}, {30, 4}, {51, 30}, {30, 51}, {0, 0}, {55, 55}, {-1, 30}}) {
        Fixture ink(MakeGrid(60, 60, kStroke));
        ink.v.widthRing = ring;
        EXPECT_EQ(ink.v.ContinueTrace(x, y, 1.0, 200), x >= 0) << x << "," << y;
        EXPECT_EQ(ink.v.widthRing, ring);
        Fixture blank(MakeGrid(60, 60));
        EXPECT_FALSE(blank.v.ContinueTrace(x, y, kNoHeading, 3)) << x << "," << y;
    }
    // One pixel further in, the square is grown and its width recorded.
    Fixture f(MakeGrid(60, 60, kStroke));
    f.v.widthRing = ring;
    EXPECT_TRUE(f.v.ContinueTrace(5, 5, kNoHeading, 3));  // no room for probes: density test
    EXPECT_EQ(f.v.widthRing[3], 12);
}

TEST(ContinueTrace, MeanWidthOfTheRing) {
    struct Case {
        Ring ring;
        std::int32_t k;
        bool expected;
    };
    const Ring forty = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
    const Ring thirtyNine = {4, 4, 4, 4, 4, 4, 4, 3, 4, 4};
    const Ring twenty = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    for (const Case& c : {Case{forty, 11, true}, Case{thirtyNine, 11, false}, Case{thirtyNine, 200, false},
                          Case{twenty, 10, true}, Case{twenty, 11, false}}) {
        Fixture f(VerticalStroke(20, 25));
        f.v.widthRing = c.ring;
        EXPECT_EQ(f.v.ContinueTrace(20, 30, kPi, c.k), c.expected) << c.k;
        // The width (6) is recorded only past the mean test.
        Ring expected = c.ring;
        if (c.expected) expected[static_cast<std::size_t>(c.k % 10)] = 6;
        EXPECT_EQ(f.v.widthRing, expected) << c.k;
    }
}

TEST(ContinueTrace, StartSizeOfTheSquare) {
    // Never below 2: on a stroke 1 pixel wide a start size of 0 would record 1.
    Fixture thin(VerticalStroke(20, 20));
    thin.v.widthRing.fill(2);
    EXPECT_FALSE(thin.v.ContinueTrace(20, 30, kNoHeading, 5));  // 3 stroke pixels in a square of 3: too thin
    EXPECT_EQ(thin.v.widthRing[5], 3);

    // Ring entries of 12 give start size 10 up to k = 20 and 9 after; on a
    // stroke 6 wide the first square already overshoots, so s = start size.
    Fixture wide(VerticalStroke(20, 25));
    wide.v.widthRing.fill(12);
    wide.v.ContinueTrace(20, 30, kNoHeading, 20);
    EXPECT_EQ(wide.v.widthRing[0], 11);
    wide.v.widthRing.fill(12);
    wide.v.ContinueTrace(20, 30, kPi, 21);
    EXPECT_EQ(wide.v.widthRing[1], 10);

    // Start size 10 at x = W - 10 would not fit: it falls back to 4 and the
    // square grows until it is 2 pixels from the right border (side 7).
    Fixture edge(MakeGrid(60, 60, kStroke));
    edge.v.widthRing.fill(12);
    EXPECT_TRUE(edge.v.ContinueTrace(50, 30, kNoHeading, 5));
    EXPECT_EQ(edge.v.widthRing[5], 7);
}

TEST(ContinueTrace, InkTestByTraceLength) {
    struct Case {
        std::int32_t P, s, k;
        bool expected;
    };
    for (Case c : {Case{10, 4, 50, false}, Case{10, 4, 51, true}, Case{11, 4, 50, true}, Case{8, 5, 150, false},
                   Case{9, 5, 150, true}, Case{6, 5, 151, false}, Case{7, 5, 151, true}, Case{13, 10, 151, false},
                   Case{14, 10, 151, true}, Case{30, 12, 1, false}, Case{31, 12, 1, true}, Case{-100, 4, 1, false},
                   Case{-100, 2, 500, false}})
        EXPECT_EQ(InkTestPasses(c.P, c.s, c.k), c.expected) << c.P << " " << c.s << " " << c.k;

    // A stroke 2 pixels wide: s = 4 and P = 8 at the start (not more than
    // 2.5 * 4); after 50 moves s = 3 and P = 6 (more than 1.6 * 3).
    Fixture f(VerticalStroke(20, 21));
    EXPECT_FALSE(f.v.ContinueTrace(20, 30, kNoHeading, 5));
    EXPECT_EQ(f.v.widthRing[5], 4);  // recorded although the test then fails
    f.v.widthRing.fill(5);
    EXPECT_TRUE(f.v.ContinueTrace(20, 30, kPi, 51));
    EXPECT_EQ(f.v.widthRing[1], 3);
}

TEST(ContinueTrace, ProbeVerdictByTraceLength) {
    struct Case {
        std::int32_t a, b, k;
        bool expected;
    };
    for (Case c : {Case{4, 4, 6, true}, Case{5, 0, 30, false}, Case{5, 0, 31, true}, Case{0, 5, 31, true},
                   Case{0, 9, 31, true}, Case{5, 5, 100, false}, Case{5, 5, 101, true}, Case{11, 0, 101, true},
                   Case{6, 6, 1000, false}, Case{12, 0, 1000, false}})
        EXPECT_EQ(ProbeVerdict(c.a, c.b, c.k), c.expected) << c.a << " " << c.b << " " << c.k;
}

TEST(ContinueTrace, SideProbesFindStrokesBesideTheStroke) {
    // Vertical stroke, columns 20..25, walker at (20, 30): s = 6, the probes
    // of side A lie in rows 33 and 32 at x = 19 .. 14, those of side B in rows
    // 34 and 33 at x = 28 .. 33.
    struct Case {
        std::int32_t leftFrom, leftTo, rightFrom, rightTo;  // stroke pixels in row 33
        std::int32_t k;
        bool expected;
    };
    for (Case c : {Case{15, 19, 0, -1, 30, false}, Case{15, 19, 0, -1, 31, true}, Case{16, 19, 28, 31, 6, true},
                   Case{15, 19, 28, 32, 100, false}, Case{15, 19, 28, 32, 101, true}, Case{0, 59, 0, -1, 1000, false},
                   Case{10, 13, 34, 40, 6, true}}) {
        PixelGrid grid = VerticalStroke(20, 25);
        FillRect(grid, c.leftFrom, 33, c.leftTo, 33);
        FillRect(grid, c.rightFrom, 33, c.rightTo, 33);
        Fixture f(std::move(grid));
        EXPECT_EQ(f.v.ContinueTrace(20, 30, kPi, c.k), c.expected) << c.leftFrom << ".." << c.rightTo << " k " << c.k;
    }
    // A crossing bar stops the trace, except while there is no heading yet
    // (the first five moves) and where there is no room for the probes.
    PixelGrid crossed = VerticalStroke(20, 25);
    FillRect(crossed, 0, 33, 59, 33);
    Fixture f(std::move(crossed));
    EXPECT_FALSE(f.v.ContinueTrace(20, 30, kPi, 6));
    EXPECT_TRUE(f.v.ContinueTrace(20, 30, kNoHeading, 5));
    PixelGrid nearBorder = VerticalStroke(5, 10);
    FillRect(nearBorder, 0, 33, 59, 33);
    Fixture g(std::move(nearBorder));
    EXPECT_TRUE(g.v.ContinueTrace(5, 30, kPi, 6));  // x < s + 1: density test
}

TEST(CountProbes, ProbeCoordinates) {
    // Horizontal stroke (angle pi/2), square at (20, 20) with s = 6: centre
    // (23, 23); side A at x = 23 and 24, rows 19 .. 14; side B at x = 24 and
    // 25, rows 28 .. 33.
    PixelGrid grid = MakeGrid(60, 60);
    FillRect(grid, 23, 14, 23, 19);
    FillRect(grid, 25, 28, 25, 33);
    FillRect(grid, 22, 10, 22, 40);  // never probed
    FillRect(grid, 26, 10, 26, 40);
    FillRect(grid, 23, 20, 25, 27);  // the square's own rows
    Fixture f(std::move(grid));
    EXPECT_EQ(f.v.CountProbes(20, 20, 6, kPi / 2), (ProbeCounts{6, 6}));
    // s = 4: centre (22, 22); A at x = 22 and 23, rows 19 .. 16; B at x = 23
    // and 24, rows 26 .. 29.
    EXPECT_EQ(f.v.CountProbes(20, 20, 4, kPi / 2), (ProbeCounts{8, 4}));

    // Diagonal (angle pi/4), i = 4: A at (25.83, 20.17) and (26.54, 20.88),
    // B at (21.17, 26.83) and (21.88, 27.54), each truncated.
    PixelGrid diagonal = MakeGrid(60, 60);
    for (auto [x, y] : {std::pair{25, 20}, {26, 20}, {21, 26}, {21, 27}}) diagonal[x][y] = kStroke;
    Fixture d(std::move(diagonal));
    EXPECT_EQ(d.v.CountProbes(20, 20, 6, kPi / 4), (ProbeCounts{2, 2}));
}

}  // namespace
}  // namespace mz
