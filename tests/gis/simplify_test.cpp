// Simplification that keeps lines apart, on random wandering lines: no
// shortcut meets another line, no left-out vertex is farther than the
// tolerance, and nothing changes at tolerance 0.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "gis/simplify.h"

namespace mz {
namespace {

// Tests SimplifyApart by properties that must hold for its output, and SegmentsMeet by hand-picked
// cases. RandomLines supplies lines from a seeded generator, and Positions maps the kept vertices
// back to their indices in the source line. Those indices tell which vertices were left out, to be
// measured by DistanceToSegment, and which segments are shortcuts. The search for meetings relies
// on SegmentsMeet itself, so the cases at the end also support the random test.
double DistanceToSegment(MapPoint p, MapPoint a, MapPoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double squared = dx * dx + dy * dy;
    // A segment of zero length, as between the equal ends of a closed line, would divide by zero;
    // t = 0 measures to that point instead.
    double t = squared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / squared : 0.0;
    // For p = (5, 0) and the segment (0, 0) to (2, 0), t is 2.5 and becomes 1, giving distance 3
    // to the end instead of 0 to the endless line.
    t = std::max(0.0, std::min(1.0, t));
    const double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

std::vector<MapLine> RandomLines(std::mt19937& random, int count, int length) {
    std::uniform_real_distribution<double> start(0, 200), step(-3, 3);
    std::vector<MapLine> lines;
    for (int n = 0; n < count; ++n) {
        MapLine line{{start(random), start(random)}};
        for (int k = 1; k < length; ++k)
            line.push_back({line.back().x + step(random) + 1, line.back().y + step(random)});
        if (n % 5 == 0) line.push_back(line.front());  // some closed
        lines.push_back(std::move(line));
    }
    return lines;
}

// The index in `line` of each vertex of `simple`, which is a subsequence.
std::vector<std::size_t> Positions(const MapLine& line, const MapLine& simple) {
    std::vector<std::size_t> at;
    // k never goes back, so the closing vertex of a ring is found at the end and not at 0 again. A
    // vertex that is not found leaves k at line.size(), and with it each later entry.
    std::size_t k = 0;
    for (const MapPoint& p : simple) {
        while (k < line.size() && !(line[k].x == p.x && line[k].y == p.y)) ++k;
        at.push_back(k);
        if (k < line.size()) ++k;
    }
    return at;
}

TEST(SimplifyApart, NoNewMeetingsAndWithinTheTolerance) {
    std::mt19937 random(20261216);
    for (int round = 0; round < 30; ++round) {
        const std::vector<MapLine> lines = RandomLines(random, 12, 40);
        const double tolerance = 1.0 + round % 6 * 2.0;
        const std::vector<MapLine> simple = SimplifyApart(lines, tolerance);
        ASSERT_EQ(simple.size(), lines.size());
        std::vector<std::vector<std::size_t>> at;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            at.push_back(Positions(lines[n], simple[n]));
            ASSERT_EQ(at[n].back(), lines[n].size() - 1);  // a subsequence with both ends
            ASSERT_EQ(at[n].front(), 0u);
            // Kept neighbours at 3 and 7 have 4, 5 and 6 measured between them; 1e-9 absorbs
            // rounding.
            for (std::size_t i = 1; i < simple[n].size(); ++i)
                for (std::size_t k = at[n][i - 1] + 1; k < at[n][i]; ++k)
                    EXPECT_LE(DistanceToSegment(lines[n][k], simple[n][i - 1], simple[n][i]), tolerance + 1e-9);
        }
        // Two segments of different lines meet only when both are original.
        for (std::size_t a = 0; a < simple.size(); ++a)
            for (std::size_t b = a + 1; b < simple.size(); ++b)
                for (std::size_t i = 1; i < simple[a].size(); ++i)
                    for (std::size_t j = 1; j < simple[b].size(); ++j) {
                        if (!SegmentsMeet(simple[a][i - 1], simple[a][i], simple[b][j - 1], simple[b][j])) continue;
                        // Neighbouring indices mean the segment was in the input, where lines may
                        // already cross; a shortcut from 3 to 7 that meets another line fails
                        // here.
                        EXPECT_EQ(at[a][i], at[a][i - 1] + 1) << round << ": " << a << " and " << b;
                        EXPECT_EQ(at[b][j], at[b][j - 1] + 1) << round << ": " << a << " and " << b;
                    }
    }
}

TEST(SimplifyApart, RingsKeepATriangleAndZeroKeepsAll) {
    const MapLine ring{{0, 0}, {10, 0.1}, {20, 0}, {20, 10}, {10, 10.1}, {0, 10}, {0, 0}};
    // The ring's diagonal is about 22, so at tolerance 100 distance alone would allow dropping
    // every inner vertex.
    const std::vector<MapLine> simple = SimplifyApart({ring}, 100);
    ASSERT_GE(simple[0].size(), 4u);
    EXPECT_EQ(simple[0].front().x, simple[0].back().x);
    EXPECT_EQ(simple[0].front().y, simple[0].back().y);
    std::set<std::pair<double, double>> distinct;
    for (const MapPoint& p : simple[0]) distinct.insert({p.x, p.y});
    EXPECT_GE(distinct.size(), 3u);
    EXPECT_EQ(SimplifyApart({ring}, 0)[0].size(), ring.size());
}

TEST(SegmentsMeet, CrossingTouchingAndApart) {
    EXPECT_TRUE(SegmentsMeet({0, 0}, {2, 2}, {0, 2}, {2, 0}));
    EXPECT_TRUE(SegmentsMeet({0, 0}, {2, 0}, {1, 0}, {1, 5}));   // an end on the other
    EXPECT_TRUE(SegmentsMeet({0, 0}, {2, 0}, {1, 0}, {3, 0}));   // overlapping
    EXPECT_FALSE(SegmentsMeet({0, 0}, {2, 0}, {3, 0}, {4, 0}));  // in line, apart
    EXPECT_FALSE(SegmentsMeet({0, 0}, {2, 0}, {0, 1}, {2, 1}));
}

}  // namespace
}  // namespace mz
