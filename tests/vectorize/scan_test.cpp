// The whole command: seed passes, progress, and traced drawings end to end.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "rasters.h"
#include "vectorize/tracer.h"
#include "vectorize/vectorize.h"

namespace mz {
namespace {

using rasters::DrawStroke;
using rasters::FillRect;
using rasters::MakeGrid;
using rasters::MapFor;
using rasters::RecordingProgress;
using rasters::SameLines;

constexpr double kPi = std::numbers::pi;

struct Result {
    Hmapa map;
    PixelGrid pixels;
    RecordingProgress progress;
    int strokeLeft() const {
        int n = 0;
        for (std::int32_t x = 0; x < pixels.width(); ++x)
            for (std::int32_t y = 0; y < pixels.height(); ++y) n += pixels[x][y] == kStroke;
        return n;
    }
};

Result Vectorize(const PixelGrid& grid) {
    Result r{MapFor(grid), grid.clone(), {}};
    VectorizeRaster(r.map, r.pixels, r.progress);
    return r;
}

// The line one trace from (x, y) with `heading` builds on a fresh copy of `grid`.
Hmapa TraceFrom(const PixelGrid& grid, std::int32_t x, std::int32_t y, std::int32_t heading) {
    PixelGrid copy = grid.clone();
    Hmapa map = MapFor(grid);
    Vectorizer v(map, copy);
    v.TraceLine(x, y, heading);
    return map;
}

// Difference of two directions, 0 .. pi.
double AngleBetween(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 2 * kPi);
    return d > kPi ? 2 * kPi - d : d;
}

TEST(SeedScan, ProgressCountsTheEvenRowsOfTheInteriorPass) {
    struct Case {
        std::int32_t width, height, max, position;
    };
    for (Case c : {Case{30, 100, 50, 48}, Case{30, 101, 50, 48}, Case{30, 11, 5, 3}, Case{30, 5, 2, 0},
                   Case{0, 0, 0, 0}, Case{3, 40, 20, 18}}) {
        Result r = Vectorize(MakeGrid(c.width, c.height));
        EXPECT_EQ(r.progress.max(), c.max) << c.width << " x " << c.height;
        EXPECT_EQ(r.progress.position(), c.position) << c.width << " x " << c.height;
    }
}

TEST(SeedScan, InteriorPassClearsTheCornerOfEveryWindowItExamines) {
    PixelGrid grid = MakeGrid(40, 30);
    // Lone stroke pixels: even coordinates inside the pass's range are cleared.
    for (auto [x, y] : {std::pair{10, 10}, {11, 10}, {10, 11}, {0, 0}, {34, 24}, {36, 10}, {10, 26}, {33, 23}})
        grid[x][y] = kStroke;
    Result r = Vectorize(grid);
    EXPECT_EQ(r.map.lineCount, 0);
    for (auto [x, y] : {std::pair{10, 10}, {0, 0}, {34, 24}}) EXPECT_EQ(r.pixels[x][y], kBackground) << x << "," << y;
    for (auto [x, y] : {std::pair{11, 10}, {10, 11}, {36, 10}, {10, 26}, {33, 23}})
        EXPECT_EQ(r.pixels[x][y], kStroke) << x << "," << y;
}

// Of two neighbouring windows with equal counts the earlier one is the seed:
// on a horizontal stroke in rows 20 .. 27 touching the left border, the
// windows at (0, 20) .. (0, 23) all count 25; the trace starts at (0, 20),
// heading right, before any other pass can reach the stroke.
TEST(SeedScan, LeftBorderStrokeIsTracedFromTheFirstOfEqualWindows) {
    PixelGrid grid = MakeGrid(200, 60);
    FillRect(grid, 0, 20, 150, 27);
    Result r = Vectorize(grid);
    ASSERT_GE(r.map.lineCount, 1);
    const Hmapa first = TraceFrom(grid, 0, 20, Right);
    ASSERT_EQ(first.lineCount, 1);
    Hmapa got;
    got.lines = {r.map.lines[0]};
    got.lineCount = 1;
    EXPECT_TRUE(SameLines(first, got));
    const Hmapa later = TraceFrom(grid, 0, 23, Right);
    EXPECT_FALSE(SameLines(later, got));  // the seed makes a difference here
    const Hmapa down = TraceFrom(grid, 0, 20, Down);
    EXPECT_FALSE(SameLines(down, got));
}

TEST(SeedScan, RastersWithoutRoomForAWindowGiveNoLines) {
    for (auto [w, h] : {std::pair{0, 0}, {4, 100}, {100, 4}, {5, 5}, {9, 9}}) {
        Result r = Vectorize(MakeGrid(w, h, kStroke));
        EXPECT_EQ(r.map.lineCount, 0) << w << " x " << h;
    }
}

TEST(SeedScan, MismatchedRasterIsRefused) {
    PixelGrid grid = MakeGrid(20, 10);
    Hmapa map;
    map.width = 10;
    map.height = 20;
    RecordingProgress progress;
    EXPECT_THROW(VectorizeRaster(map, grid, progress), MezorinError);
}

// A stroke 6 pixels wide running off one border: one line along it, whose end
// at the border is an edge end pointing out of the picture.
TEST(EndToEnd, StraightStrokesOffEachBorder) {
    struct Case {
        const char* name;
        std::int32_t width, height, x0, y0, x1, y1;
        bool horizontal;
        double outward;  // direction out of the picture at the border end
    };
    for (Case c :
         {Case{"left", 200, 60, 0, 27, 150, 32, true, 3 * kPi / 2},
          Case{"right", 200, 60, 50, 27, 199, 32, true, kPi / 2}, Case{"top", 60, 200, 27, 0, 32, 150, false, kPi},
          Case{"bottom", 60, 200, 27, 50, 32, 199, false, 0.0}}) {
        SCOPED_TRACE(c.name);
        PixelGrid grid = MakeGrid(c.width, c.height);
        FillRect(grid, c.x0, c.y0, c.x1, c.y1);
        Result r = Vectorize(grid);
        ASSERT_EQ(r.map.lineCount, 1);
        const Hcara& line = r.map.lines[0];
        EXPECT_GE(line.pointCount, 10);
        for (const Hbod2D& p : line.points) {
            // Vertices are window corners on the stroke.
            if (c.horizontal)
                EXPECT_TRUE(p.y >= c.y0 - 3 && p.y <= c.y1) << p.x << "," << p.y;
            else
                EXPECT_TRUE(p.x >= c.x0 - 3 && p.x <= c.x1) << p.x << "," << p.y;
        }
        // Which end is at the border depends on where the trace began.
        auto toBorder = [&](Hbod2D p) {
            if (c.horizontal) return c.x0 == 0 ? p.x : c.width - 1 - p.x;
            return c.y0 == 0 ? p.y : c.height - 1 - p.y;
        };
        const bool startAtBorder = toBorder(line.point(0)) < toBorder(line.point(line.pointCount - 1));
        const float borderAngle = startAtBorder ? line.startAngle : line.endAngle;
        const float innerAngle = startAtBorder ? line.endAngle : line.startAngle;
        EXPECT_EQ(startAtBorder ? line.startState : line.endState, EdgeEnd);
        EXPECT_LT(AngleBetween(borderAngle, c.outward), 0.2);
        EXPECT_LT(AngleBetween(innerAngle, c.outward + kPi), 0.2);
        EXPECT_LT(r.strokeLeft(), 30);  // the stroke is gone but for a few pixels
    }
}

TEST(EndToEnd, StraightStrokesInsideInAllFourHeadings) {
    // The trace runs the way the stroke leaves the seed's square: right along
    // a horizontal stroke, down along a vertical one.
    PixelGrid h = MakeGrid(200, 60);
    FillRect(h, 20, 27, 180, 32);
    Result rh = Vectorize(h);
    ASSERT_EQ(rh.map.lineCount, 1);
    EXPECT_EQ(rh.map.lines[0].point(0), (Hbod2D{24, 27}));
    EXPECT_EQ(rh.map.lines[0].startAngle, static_cast<float>(3 * kPi / 2));
    EXPECT_EQ(rh.map.lines[0].point(1), (Hbod2D{39, 27}));

    PixelGrid v = MakeGrid(60, 200);
    FillRect(v, 27, 20, 32, 180);
    Result rv = Vectorize(v);
    ASSERT_EQ(rv.map.lineCount, 1);
    EXPECT_EQ(rv.map.lines[0].point(0), (Hbod2D{27, 22}));
    EXPECT_EQ(rv.map.lines[0].point(1), (Hbod2D{27, 37}));
    EXPECT_EQ(rv.map.lines[0].startAngle, static_cast<float>(kPi));

    // Traced one by one from the other end, the strokes are followed left and up.
    const Hmapa left = TraceFrom(h, 176, 27, Left);
    ASSERT_EQ(left.lineCount, 1);
    EXPECT_LT(left.lines[0].point(1).x, 176 - 15);
    EXPECT_NEAR(left.lines[0].point(1).y, 28, 3);
    EXPECT_LT(AngleBetween(left.lines[0].endAngle, 3 * kPi / 2), 0.2);
    const Hmapa up = TraceFrom(v, 27, 176, Up);
    ASSERT_EQ(up.lineCount, 1);
    EXPECT_LT(AngleBetween(up.lines[0].endAngle, kPi), 0.2);
    EXPECT_LT(up.lines[0].point(1).y, 176 - 15);
}

TEST(EndToEnd, RingIsOneLineWithTwoFreeEndsCloseTogether) {
    PixelGrid grid = MakeGrid(160, 160);
    for (int a = 0; a < 720; ++a) {
        const double t = a * kPi / 360, u = t + 0.01;
        DrawStroke(grid, 80 + 50 * std::sin(t), 80 + 50 * std::cos(t), 80 + 50 * std::sin(u), 80 + 50 * std::cos(u), 6);
    }
    Result r = Vectorize(grid);
    ASSERT_EQ(r.map.lineCount, 1);
    const Hcara& line = r.map.lines[0];
    EXPECT_GE(line.pointCount, 20);
    for (const Hbod2D& p : line.points) {
        const double d = std::hypot(p.x + 2 - 80.0, p.y + 2 - 80.0);  // window centre
        EXPECT_TRUE(d > 44 && d < 56) << p.x << "," << p.y;
    }
    const Hbod2D first = line.point(0), last = line.point(line.pointCount - 1);
    EXPECT_LT(std::hypot(first.x - last.x, first.y - last.y), 20);
    EXPECT_EQ(line.startState, FreeEnd);
    EXPECT_EQ(line.endState, FreeEnd);
    EXPECT_LT(r.strokeLeft(), 40);
}

// A T junction: the bar is cut at the junction into two lines whose inner
// ends are free, and the stem is a line of its own.
TEST(EndToEnd, TJunctionSplitsTheBar) {
    PixelGrid grid = MakeGrid(200, 160);
    FillRect(grid, 20, 40, 180, 45);
    FillRect(grid, 97, 46, 102, 140);
    Result r = Vectorize(grid);
    ASSERT_EQ(r.map.lineCount, 3);
    const Hcara& leftPart = r.map.lines[0];
    const Hcara& rightPart = r.map.lines[1];
    const Hcara& stem = r.map.lines[2];
    for (const Hcara* bar : {&leftPart, &rightPart})
        for (const Hbod2D& p : bar->points) EXPECT_TRUE(p.y >= 38 && p.y <= 41) << p.x << "," << p.y;
    EXPECT_LT(leftPart.point(leftPart.pointCount - 1).x, 97);
    EXPECT_EQ(leftPart.endState, FreeEnd);
    EXPECT_GE(rightPart.point(0).x, 95);
    EXPECT_EQ(rightPart.startState, FreeEnd);
    for (const Hbod2D& p : stem.points) EXPECT_TRUE(p.x >= 95 && p.x <= 99 && p.y > 45) << p.x << "," << p.y;
    EXPECT_LT(AngleBetween(stem.startAngle, kPi), 0.2);  // its upper end points at the bar
}

// A bar 40 x 6 traced by hand against the rules (the hand trace is in
// tests/data/README.md): seed (60, 14) heading down; one move down, 34 right,
// then up, right, right, down, right, down, right; the ink test stops it
// after 42 moves at (98, 16).
TEST(EndToEnd, HandTracedBar) {
    std::ifstream in(std::string(MEZORIN_TEST_DATA) + "/vectorize_bar.txt");
    ASSERT_TRUE(in) << "missing fixture";
    std::vector<std::string> rows;
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    const PixelGrid grid = rasters::FromText(rows);
    ASSERT_EQ(grid.width(), 160);
    ASSERT_EQ(grid.height(), 36);

    Result r = Vectorize(grid);
    ASSERT_EQ(r.map.lineCount, 1);
    const Hcara& line = r.map.lines[0];
    EXPECT_EQ(line.points, (std::vector<Hbod2D>{{64, 15}, {79, 15}, {94, 15}, {95, 14}}));
    EXPECT_EQ(line.startAngle, static_cast<float>(3 * kPi / 2));           // from (79, 15) back to (64, 15)
    EXPECT_EQ(line.endAngle, static_cast<float>(std::atan2(14.0, -1.0)));  // from (81, 15) to (95, 14)
    EXPECT_EQ(line.startState, FreeEnd);                                   // probe (14, 14)
    EXPECT_EQ(line.endState, FreeEnd);                                     // probe (144, 10)

    // Left behind: three pixels of the bottom row that no erase reached and
    // whose coordinates are odd.
    std::vector<std::pair<int, int>> left;
    for (std::int32_t x = 0; x < 160; ++x)
        for (std::int32_t y = 0; y < 36; ++y)
            if (r.pixels[x][y] == kStroke) left.emplace_back(x, y);
    EXPECT_EQ(left, (std::vector<std::pair<int, int>>{{95, 20}, {97, 20}, {99, 20}}));
    EXPECT_EQ(r.progress.max(), 18);
    EXPECT_EQ(r.progress.position(), 16);

    // The line file for this map.
    std::ifstream car(std::string(MEZORIN_TEST_DATA) + "/vectorize_bar.car", std::ios::binary);
    ASSERT_TRUE(car);
    std::ostringstream expected, written;
    expected << car.rdbuf();
    written << r.map;
    EXPECT_EQ(written.str(), expected.str());
}

}  // namespace
}  // namespace mz
