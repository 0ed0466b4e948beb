// Completion: the ink the tracer left, traced after it and hooked onto the
// traced lines' ends.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "document/connections.h"
#include "document/error.h"
#include "join/join.h"
#include "vectorize/complete.h"
#include "vectorize/rasters.h"
#include "vectorize/vectorize.h"

namespace mz {
namespace {

using rasters::MakeGrid;
using rasters::MapFor;

// Ink within `half` of the segment (x0, y0) - (x1, y1).
void DrawStroke(PixelGrid& grid, double x0, double y0, double x1, double y1, double half) {
    const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (std::int32_t x = 0; x < grid.width(); ++x)
        for (std::int32_t y = 0; y < grid.height(); ++y) {
            double t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = x0 + t * dx - x, ey = y0 + t * dy - y;
            if (ex * ex + ey * ey <= half * half) grid[x][y] = kStroke;
        }
}

// Ink of a ring of radius r around (cx, cy), `width` pixels wide.
void DrawRing(PixelGrid& grid, double cx, double cy, double r, double width) {
    for (std::int32_t x = 0; x < grid.width(); ++x)
        for (std::int32_t y = 0; y < grid.height(); ++y)
            if (std::abs(std::hypot(x - cx, y - cy) - r) <= width / 2) grid[x][y] = kStroke;
}

struct Traced {
    Hmapa map;
    std::int32_t tracedLines = 0;
    CompletionResult result;
    ConnectionTable connections;
    std::int32_t freeEnds = 0;
};

// Vectorizes `ink`, completes and joins, as the whole job does.
Traced TraceAll(const PixelGrid& ink) {
    Traced t;
    t.map = MapFor(ink);
    PixelGrid work = ink.clone();
    Progress progress;
    VectorizeRaster(t.map, work, progress);
    t.tracedLines = t.map.lineCount;
    t.result = CompleteLines(t.map, ink, progress);
    t.freeEnds = JoinEnds(t.map, t.connections, progress);
    return t;
}

TEST(Complete, StraightStrokesLongerThanTheMoveLimitAreOneJoinedRun) {
    // 3000 px, more than the tracer's 1991 moves, across and down the raster.
    for (const bool across : {true, false}) {
        SCOPED_TRACE(across ? "across" : "down");
        PixelGrid ink = across ? MakeGrid(3100, 60) : MakeGrid(60, 3100);
        if (across)
            DrawStroke(ink, 40, 30, 3040, 30, 2.5);
        else
            DrawStroke(ink, 30, 40, 30, 3040, 2.5);
        const Traced t = TraceAll(ink);
        EXPECT_GT(t.result.linesAdded, 0);
        EXPECT_GE(t.result.completed.share(), 0.99);
        // The joins run through: only the stroke's two real ends stay unlinked.
        EXPECT_LE(t.freeEnds, 2);
        for (std::int32_t r = 0; r < t.connections.connectionCount; ++r) {
            const Hbod2D p = t.connections[r].endPoint;
            const std::int32_t along = across ? p.x : p.y;
            if (t.connections[r].partner < 0) EXPECT_TRUE(along < 60 || along > 3000) << "unlinked end at " << along;
        }
    }
}

TEST(Complete, TracesWhatTheTracerCannotAndLeavesItsLinesAlone) {
    struct Case {
        const char* name;
        double half;  // half the stroke width
        double minCovered;
    };
    for (const Case& c : {Case{"thin ring", 1.0, 0.95}, Case{"ring", 2.5, 0.98}}) {
        SCOPED_TRACE(c.name);
        PixelGrid ink = MakeGrid(200, 200);
        DrawRing(ink, 100, 100, 60, 2 * c.half);
        DrawStroke(ink, 20, 20, 36, 26, c.half);  // too short for the tracer

        Hmapa before = MapFor(ink);
        PixelGrid work = ink.clone();
        Progress progress;
        VectorizeRaster(before, work, progress);
        const Traced t = TraceAll(ink);
        ASSERT_EQ(t.tracedLines, before.lineCount);
        for (std::int32_t j = 0; j < before.lineCount; ++j)
            EXPECT_EQ(t.map.lines[static_cast<std::size_t>(j)].points,
                      before.lines[static_cast<std::size_t>(j)].points);
        EXPECT_GE(t.result.completed.share(), c.minCovered);
        EXPECT_GE(t.result.completed.share(), t.result.traced.share());
        // The short stroke is a line of its own, the tracer's or a new one.
        bool shortStroke = false;
        for (std::size_t j = 0; j < t.map.lines.size(); ++j)
            for (const Hbod2D& p : t.map.lines[j].points) shortStroke = shortStroke || (p.x < 38 && p.y < 30);
        EXPECT_TRUE(shortStroke);

        // The ring is closed and the short stroke has two ends: nothing else
        // is left unlinked.
        EXPECT_LE(t.freeEnds, 2);
        // Every vertex of a new line lies on the ink (vertices are the
        // top-left corners of the tracer's window: the stroke is 2 px on).
        for (std::size_t j = static_cast<std::size_t>(t.tracedLines); j < t.map.lines.size(); ++j)
            for (const Hbod2D& p : t.map.lines[j].points) {
                const double r = std::hypot(p.x + 2 - 100.0, p.y + 2 - 100.0);
                const bool onRing = std::abs(r - 60) <= c.half + 1.5;
                const bool onShort = p.x + 2 <= 38 && p.y + 2 <= 28;
                EXPECT_TRUE(onRing || onShort) << "vertex " << p.x << "," << p.y;
            }
    }
}

// Completion works in the box around the ink: the same drawing far along a
// long raster gives the same lines, moved, and the same measures.
TEST(Complete, InkFarAlongALongRasterGivesTheSameLinesMoved) {
    PixelGrid ink = MakeGrid(240, 240);
    DrawRing(ink, 120, 120, 35, 2.0);  // thin: mostly left to completion
    DrawStroke(ink, 85, 150, 160, 158, 2.5);
    DrawStroke(ink, 95, 90, 104, 96, 1.0);      // too short for the tracer
    constexpr std::int32_t dx = 70000, dy = 4;  // even, as the tracer's scan steps
    PixelGrid far = MakeGrid(dx + 300, 250);
    for (std::int32_t x = 0; x < 240; ++x)
        for (std::int32_t y = 0; y < 240; ++y) far[dx + x][dy + y] = ink.at(x, y);
    const Traced a = TraceAll(ink);
    const Traced b = TraceAll(far);
    ASSERT_GT(a.result.linesAdded, 0);
    EXPECT_EQ(b.result.linesAdded, a.result.linesAdded);
    EXPECT_EQ(b.result.endsHooked, a.result.endsHooked);
    EXPECT_EQ(b.result.completed.coveredPixels, a.result.completed.coveredPixels);
    EXPECT_EQ(b.result.completed.centrePixels, a.result.completed.centrePixels);
    ASSERT_EQ(b.map.lineCount, a.map.lineCount);
    for (std::size_t j = 0; j < a.map.lines.size(); ++j) {
        const Hcara& p = a.map.lines[j];
        const Hcara& q = b.map.lines[j];
        ASSERT_EQ(q.points.size(), p.points.size()) << "line " << j;
        for (std::size_t k = 0; k < p.points.size(); ++k)
            EXPECT_EQ(q.points[k], (Hbod2D{p.points[k].x + dx, p.points[k].y + dy})) << "line " << j;
        EXPECT_EQ(q.startAngle, p.startAngle);
        EXPECT_EQ(q.endAngle, p.endAngle);
        EXPECT_EQ(q.startState, p.startState);
        EXPECT_EQ(q.endState, p.endState);
    }
}

TEST(Complete, SpecksAreNoStrokesAndCountAgainstTheShare) {
    PixelGrid ink = MakeGrid(300, 200);
    // Specks of one to three pixels, 8 px apart, as a noisy threshold leaves them.
    std::mt19937 random(7);
    for (std::int32_t x = 4; x < 296; x += 8)
        for (std::int32_t y = 4; y < 196; y += 8) {
            const auto n = static_cast<std::int32_t>(random() % 3);
            for (std::int32_t k = 0; k <= n; ++k) ink[x + k % 2][y + k / 2] = kStroke;
        }
    const Traced t = TraceAll(ink);
    EXPECT_EQ(t.result.linesAdded, 0);
    EXPECT_LT(t.result.completed.share(), 0.1);
    EXPECT_GT(t.result.completed.speckPixels * 2, t.result.completed.centrePixels);
}

TEST(Complete, EmptyRasterAndWrongSize) {
    const PixelGrid empty = MakeGrid(50, 40);
    Hmapa map = MapFor(empty);
    Progress progress;
    const CompletionResult result = CompleteLines(map, empty, progress);
    EXPECT_EQ(result.linesAdded, 0);
    EXPECT_EQ(result.completed.share(), 1.0);
    EXPECT_EQ(map.lineCount, 0);

    Hmapa other;
    other.width = 51;
    other.height = 40;
    EXPECT_THROW(CompleteLines(other, empty, progress), MezorinError);
    EXPECT_EQ(other.lineCount, 0);

    // A raster with no room for a window: every pixel at the border.
    PixelGrid tiny = MakeGrid(3, 3, kStroke);
    Hmapa tinyMap = MapFor(tiny);
    EXPECT_NO_THROW(CompleteLines(tinyMap, tiny, progress));
}

TEST(Complete, MeasureCoverageCountsTheCentreLines) {
    PixelGrid ink = MakeGrid(120, 40);
    DrawStroke(ink, 10, 20, 110, 20, 2.5);
    Hmapa map = MapFor(ink);
    const InkCoverage none = MeasureCoverage(map, ink);
    EXPECT_EQ(none.coveredPixels, 0);
    EXPECT_NEAR(static_cast<double>(none.centrePixels), 100.0, 8.0);
    EXPECT_NEAR(none.strokeWidth, 5.0, 1.0);
    // A line along the stroke's centre (vertices 2 px up and left of it).
    Hcara& line = map.addLine();
    line.addPoint(8, 18);
    line.addPoint(108, 18);
    EXPECT_GE(MeasureCoverage(map, ink).share(), 0.99);
}

}  // namespace
}  // namespace mz
