// The line builder: vertices every 15 moves, end directions and end states.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "rasters.h"
#include "vectorize/tracer.h"

namespace mz {
namespace {

using rasters::MakeGrid;
using rasters::MapFor;

constexpr double kPi = std::numbers::pi;

struct Fixture {
    explicit Fixture(std::int32_t size = 200) : grid(MakeGrid(size, size)), map(MapFor(grid)), v(map, grid) {}
    PixelGrid grid;
    Hmapa map;
    Vectorizer v;
};

// Ten moves Right, then Down: from (50, 50) the walker is at (50 + i, 50)
// after i <= 10 moves and at (60, 40 + i) after more.
std::vector<std::int32_t> RightThenDown() {
    std::vector<std::int32_t> moves(60, Down);
    for (int i = 0; i < 10; ++i) moves[static_cast<std::size_t>(i)] = Right;
    return moves;
}

double Direction(double dx, double dy) {
    const double a = std::atan2(dx, dy);
    return a < 0 ? a + 2 * kPi : a;
}

TEST(BuildLine, VerticesAndDirectionsByTraceLength) {
    struct Case {
        std::int32_t n;
        std::vector<Hbod2D> points;
        double startAngle;
        std::int32_t startState;
        double endAngle;
        std::int32_t endState;
    };
    const std::vector<Case> cases = {
        // S after 5 moves and E after 16; start direction from the position after 15, end direction from S.
        {21, {{55, 50}, {60, 56}}, Direction(-5, -5), FreeEnd, Direction(5, 6), FreeEnd},
        // Start from the position after 19; the end anchor is still S.
        {24, {{55, 50}, {60, 59}}, Direction(-5, -8), FreeEnd, Direction(5, 9), FreeEnd},
        {25, {{55, 50}, {60, 60}}, Direction(-5, -9), EdgeEnd, Direction(5, 10), FreeEnd},
        // Vertices after 5, 20 and 21 moves; start from 20, end from 6.
        {26, {{55, 50}, {60, 60}, {60, 61}}, Direction(-5, -10), EdgeEnd, Direction(4, 11), FreeEnd},
        // After 5, 20 and 35 moves, the last being E; end from 20.
        {40, {{55, 50}, {60, 60}, {60, 75}}, Direction(-5, -10), EdgeEnd, 0.0, FreeEnd},
        // After 5, 20, 35 and 36; end from 21.
        {41, {{55, 50}, {60, 60}, {60, 75}, {60, 76}}, Direction(-5, -10), EdgeEnd, 0.0, FreeEnd},
    };
    const std::vector<std::int32_t> moves = RightThenDown();
    for (const Case& c : cases) {
        Fixture f;
        f.v.BuildLine(moves.data(), 50, 50, c.n);
        ASSERT_EQ(f.map.lineCount, 1) << c.n;
        const Hcara& line = f.map.lines[0];
        EXPECT_EQ(line.points, c.points) << c.n;
        EXPECT_EQ(line.pointCount, static_cast<std::int32_t>(c.points.size())) << c.n;
        EXPECT_EQ(line.startAngle, static_cast<float>(c.startAngle)) << c.n;
        EXPECT_EQ(line.startState, c.startState) << c.n;
        EXPECT_EQ(line.endAngle, static_cast<float>(c.endAngle)) << c.n;
        EXPECT_EQ(line.endState, c.endState) << c.n;
        EXPECT_EQ(line.tag, -1);
        EXPECT_FALSE(line.flag);
        EXPECT_EQ(line.minX, 55);
        EXPECT_EQ(line.minY, 50);
        EXPECT_EQ(line.maxX, 60);
        EXPECT_EQ(line.maxY, c.points.back().y);
    }
}

TEST(BuildLine, TwentyMovesOrFewerGiveNoLine) {
    const std::vector<std::int32_t> moves = RightThenDown();
    Fixture f;
    for (std::int32_t n : {0, 1, 5, 20}) f.v.BuildLine(moves.data(), 50, 50, n);
    EXPECT_EQ(f.map.lineCount, 0);
    f.v.BuildLine(moves.data(), 50, 50, 21);
    f.v.BuildLine(moves.data(), 50, 50, 21);
    EXPECT_EQ(f.map.lineCount, 2);  // each call appends its own line
}

TEST(BuildLine, StraightTracesPointOutwardAtBothEnds) {
    struct Case {
        std::int32_t move;
        double startAngle, endAngle;
    };
    for (Case c : {Case{Right, 3 * kPi / 2, kPi / 2}, Case{Down, kPi, 0.0}, Case{Left, kPi / 2, 3 * kPi / 2},
                   Case{Up, 0.0, kPi}}) {
        const std::vector<std::int32_t> moves(60, c.move);
        Fixture f(300);
        f.v.BuildLine(moves.data(), 150, 150, 60);
        ASSERT_EQ(f.map.lineCount, 1);
        const Hcara& line = f.map.lines[0];
        EXPECT_EQ(line.startAngle, static_cast<float>(c.startAngle)) << c.move;
        EXPECT_EQ(line.endAngle, static_cast<float>(c.endAngle)) << c.move;
        EXPECT_EQ(line.pointCount, 5) << c.move;  // after 5, 20, 35, 50 and after 55
        EXPECT_EQ(line.startState, FreeEnd) << c.move;
        EXPECT_EQ(line.endState, FreeEnd) << c.move;
    }
}

// The state is decided on the unrounded angle: 3pi/2 as a double has a cosine
// just below 0, so the point 50 pixels left of (65, 7) truncates to row 6 and
// the end is at the edge; the 32-bit float angle would put it in row 7.
TEST(BuildLine, EndStateUsesTheUnroundedAngle) {
    const std::vector<std::int32_t> moves(30, Right);
    Fixture f;
    f.v.BuildLine(moves.data(), 60, 7, 30);
    const Hcara& line = f.map.lines[0];
    EXPECT_EQ(line.point(0), (Hbod2D{65, 7}));
    EXPECT_EQ(line.startAngle, static_cast<float>(3 * kPi / 2));
    EXPECT_EQ(line.startState, EdgeEnd);
    EXPECT_EQ(f.v.ClassifyEnd({65, 7}, static_cast<double>(line.startAngle)), FreeEnd);
    EXPECT_EQ(line.endState, FreeEnd);
}

// A short trace that runs round a closed loop has no direction at that end:
// the end is an edge end with angle 0.
TEST(BuildLine, ClosedLoopEnds) {
    std::vector<std::int32_t> loop10 = {Right, Right, Right, Right, Right, Right, Right, Right, Down,  Down, Left,
                                        Left,  Left,  Up,    Up,    Right, Right, Right, Right, Right, Right};
    Fixture f;
    f.v.BuildLine(loop10.data(), 50, 50, 21);  // back at S after 15 moves
    ASSERT_EQ(f.map.lineCount, 1);
    EXPECT_EQ(f.map.lines[0].startAngle, 0.0f);
    EXPECT_EQ(f.map.lines[0].startState, EdgeEnd);
    EXPECT_EQ(f.map.lines[0].points, (std::vector<Hbod2D>{{55, 50}, {56, 50}}));
    EXPECT_EQ(f.map.lines[0].endAngle, static_cast<float>(kPi / 2));
    EXPECT_EQ(f.map.lines[0].endState, FreeEnd);

    std::vector<std::int32_t> loop12 = {Right, Right, Right, Right, Right, Right, Right, Right, Down,  Down,  Down,
                                        Left,  Left,  Left,  Up,    Up,    Up,    Right, Right, Right, Right, Right};
    Fixture g;
    g.v.BuildLine(loop12.data(), 50, 50, 22);  // back at S after 17 moves: E = S
    ASSERT_EQ(g.map.lineCount, 1);
    const Hcara& line = g.map.lines[0];
    EXPECT_EQ(line.points, (std::vector<Hbod2D>{{55, 50}}));  // E equals the only vertex
    EXPECT_EQ(line.endAngle, 0.0f);
    EXPECT_EQ(line.endState, EdgeEnd);
    EXPECT_EQ(line.startAngle, static_cast<float>(kPi));  // from (55, 51), after 16 moves
}

TEST(ClassifyEnd, MarginsAndTheProbePoint) {
    Fixture f(100);
    struct Case {
        Hbod2D p;
        double a;
        std::int32_t expected;
    };
    const std::vector<Case> cases = {
        {{6, 50}, kPi / 2, EdgeEnd},      {{7, 50}, kPi / 2, FreeEnd},      {{7, 50}, 3 * kPi / 2, EdgeEnd},
        {{50, 6}, 0.0, EdgeEnd},          {{50, 7}, 0.0, FreeEnd},          {{88, 50}, 3 * kPi / 2, EdgeEnd},
        {{87, 50}, 3 * kPi / 2, FreeEnd}, {{87, 50}, kPi / 2, EdgeEnd},     {{50, 88}, kPi, EdgeEnd},
        {{50, 87}, kPi, FreeEnd},         {{56, 50}, 3 * kPi / 2, EdgeEnd},  // probe x = 6
        {{57, 50}, 3 * kPi / 2, FreeEnd},                                    // probe x = 7
        {{50, 37}, 0.0, FreeEnd},         {{50, 38}, 0.0, EdgeEnd},          // probe y = 87, 88
        {{40, 40}, kPi / 4, FreeEnd},     {{60, 60}, kPi / 4, EdgeEnd},      // (75.4, 75.4), (95.4, 95.4)
        {{-5, 50}, kPi / 2, EdgeEnd},     {{50, 2000}, kPi, EdgeEnd},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.v.ClassifyEnd(c.p, c.a), c.expected) << c.p.x << "," << c.p.y << " a " << c.a;
}

}  // namespace
}  // namespace mz
