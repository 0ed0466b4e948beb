// Contour heights from profiles across the merged lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "join/elevation.h"
#include "join/join.h"

namespace mz {
namespace {

Hmapa Lines(const std::vector<std::vector<Hbod2D>>& lines) {
    Hmapa map;
    for (const auto& pts : lines) {
        Hcara& l = map.addLine();
        for (Hbod2D p : pts) l.addPoint(p.x, p.y);
    }
    return map;
}

TEST(ProfileCrossings, CountsEachMeetingOnce) {
    const std::vector<Hbod2D> zigzag{{0, 0}, {10, 10}, {20, 0}, {30, 10}};
    struct Case {
        ProfilePoint from, to;
        std::size_t count;
    };
    const Case cases[] = {
        {{0, 5}, {30, 5}, 3},    // across all three segments
        {{10, 0}, {10, 20}, 1},  // through the shared vertex (10, 10): once
        {{-5, 0}, {-1, 0}, 0},   // short of the line
        {{1, 1}, {9, 9}, 0},     // along a segment: parallel, not a crossing
        {{5, 5}, {5, 5}, 0},     // an empty profile
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProfileCrossings(c.from, c.to, zigzag).size(), c.count) << c.from.x << "," << c.from.y;
    const std::vector<double> ts = ProfileCrossings({0, 5}, {30, 5}, zigzag);
    EXPECT_DOUBLE_EQ(ts[0], 5.0 / 30);
    EXPECT_DOUBLE_EQ(ts[2], 25.0 / 30);
}

TEST(ElevateAlongProfile, StepsInCrossingOrderAndReportsConflicts) {
    // Three vertical contours at x = 10, 20, 30 (line 1 in two pieces, 1 and
    // 3, joined), and a ring around (50, 50).
    Hmapa map = Lines({{{10, 0}, {10, 100}},
                       {{20, 0}, {20, 40}},
                       {{30, 0}, {30, 100}},
                       {{20, 60}, {20, 100}},
                       {{40, 40}, {60, 40}, {60, 60}, {40, 60}, {40, 41}}});
    ConnectionTable table;
    table.records.resize(2 * map.lines.size());
    for (std::int32_t j = 0; j < map.lineCount; ++j) AppendLineEnds(table, j, map.lines[std::size_t(j)]);
    LinkEnds(table, 3, 6, 20.0f);  // 1 end - 3 start
    LinkEnds(table, 8, 9, 1.0f);   // the ring closes
    const std::vector<MergedLine> merged = MergeLines(map, table);
    ASSERT_EQ(merged.size(), 4u);  // 0, 1+3, 2, 4

    LineHeights heights;
    // Right to left, descending, through the bridged gap of 1+3 at y = 50.
    ProfileOutcome o = ElevateAlongProfile(map, merged, {35, 50}, {5, 50}, 300, -10, heights);
    ASSERT_EQ(heights.size(), 5u);
    EXPECT_EQ(heights[2], 300.0);
    EXPECT_EQ(heights[1], 290.0);
    EXPECT_EQ(heights[3], 290.0);
    EXPECT_EQ(heights[0], 280.0);
    EXPECT_FALSE(heights[4]);
    EXPECT_TRUE(o.crossedAgain.empty());
    EXPECT_TRUE(o.replaced.empty());

    // Across the ring (twice) and line 2 with a different height.
    o = ElevateAlongProfile(map, merged, {25, 50}, {70, 50}, 500, 5, heights);
    EXPECT_EQ(heights[2], 500.0);
    EXPECT_EQ(heights[4], 505.0);
    EXPECT_EQ(o.crossedAgain, (std::vector<std::int32_t>{3}));
    ASSERT_EQ(o.replaced.size(), 1u);
    EXPECT_EQ(o.replaced[0], (std::pair<std::int32_t, double>{2, 300.0}));
}

}  // namespace
}  // namespace mz
