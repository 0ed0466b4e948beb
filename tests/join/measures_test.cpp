// The measures the stages compare ends by, and the crossing test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "join/measures.h"
#include "join_fixtures.h"

namespace mz {
namespace {

using testing::End;
using testing::kGon;
using testing::kPi;
using testing::Table;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(EndDistance, ExactSquaresWithoutOverflow) {
    EXPECT_EQ(EndDistance({0, 0}, {3, 4}), 5.0f);
    EXPECT_EQ(EndDistance({7, -2}, {7, -2}), 0.0f);
    EXPECT_EQ(EndDistance({0, 0}, {1, 1}), static_cast<float>(std::sqrt(2.0)));
    // 50000^2 + 50000^2 overflows 32 bits; the sum is formed wider.
    EXPECT_EQ(EndDistance({0, 0}, {50000, 50000}), static_cast<float>(std::sqrt(5e9)));
    // Opposite corners of the 32-bit plane: the squares overflow even 64 bits.
    const long double span = 4294967295.0L;
    EXPECT_EQ(EndDistance({kMin, kMin}, {kMax, kMax}), static_cast<float>(span * std::sqrt(2.0L)));
    EXPECT_EQ(EndDistance({kMax, kMax}, {kMin, kMin}), EndDistance({kMin, kMin}, {kMax, kMax}));
}

TEST(PointAhead, TruncatesTowardZero) {
    struct Case {
        Hbod2D from;
        double angle;
        float length;
        Hbod2D expected;
    };
    const Case cases[] = {
        {{10, 10}, 0.0, 5.0f, {10, 15}},               // down
        {{10, 10}, kPi, 5.0f, {10, 5}},                // up; sin(pi) is a tiny positive number
        {{0, 0}, 3 * kPi / 2, 0.7f, {0, 0}},           // -0.7 becomes 0, not -1
        {{-5, 0}, kPi / 2, 2.5f, {-2, 0}},             // -2.5 becomes -2
        {{100, 10}, kPi, 400.0f, {100, -390}},         // far outside the raster
        {{kMax - 10, 0}, kPi / 2, 400.0f, {kMax, 0}},  // beyond the 32-bit range: sticks at its end
        {{kMin + 10, 0}, 3 * kPi / 2, 400.0f, {kMin, 0}},
    };
    for (const Case& c : cases) {
        const Hbod2D p = PointAhead(End(c.from.x, c.from.y, c.angle), c.length);
        EXPECT_EQ(p, c.expected) << c.from.x << "," << c.from.y << " angle " << c.angle << " -> " << p.x << "," << p.y;
    }
}

TEST(AngleDeviation, GonFromOppositeDirections) {
    EXPECT_EQ(AngleDeviation(0.0, kPi), 0.0f);
    EXPECT_EQ(AngleDeviation(kPi / 2, 3 * kPi / 2), 0.0f);
    EXPECT_EQ(AngleDeviation(1.0, 1.0), 200.0f);
    EXPECT_NEAR(AngleDeviation(0.0, kPi - 10 * kGon), 10.0f, 1e-4);
    EXPECT_NEAR(AngleDeviation(0.0, kPi + 10 * kGon), 10.0f, 1e-4);
    // The angles are not wrapped: two nearly equal directions on either side of
    // 0 rad deviate by 187 gon, not 200.
    EXPECT_NEAR(AngleDeviation(0.1, 2 * kPi - 0.1), 187.27f, 0.01);
}

TEST(FacingScore, FacingAwayAndSamePixel) {
    // Facing each other across 40 px: both reach (0, 20).
    EXPECT_EQ(FacingScore(End(0, 0, 0.0), End(0, 40, kPi)), std::optional<float>(40.0f));
    // Pointing away: the points ahead lie 80 px apart, more than the 40 between the ends.
    EXPECT_EQ(FacingScore(End(0, 0, kPi), End(0, 40, 0.0)), std::nullopt);
    // Side by side, the same way: admissible (5 >= 5) with score 10.
    EXPECT_EQ(FacingScore(End(0, 0, 0.0), End(5, 0, 0.0)), std::optional<float>(10.0f));
    // On the same pixel: score 0 whatever the directions.
    for (double a : {0.0, 1.0, kPi, 5.5})
        for (double b : {0.0, 2.0, kPi, 6.2}) EXPECT_EQ(FacingScore(End(9, 9, a), End(9, 9, b)), 0.0f);
    // Both orders give the same.
    EXPECT_EQ(FacingScore(End(3, 1, 0.3), End(10, 30, 3.0)), FacingScore(End(10, 30, 3.0), End(3, 1, 0.3)));
}

TEST(DirectionScore, AheadOfTheSearchingEndAndPenalty) {
    EXPECT_EQ(DirectionScore(End(0, 0, 0.0), End(0, 300, kPi)), std::optional<float>(300.0f));
    // Only r's direction places the target: c may point anywhere up to 150 gon.
    EXPECT_EQ(DirectionScore(End(0, 0, 0.0), End(0, 300, kPi - 140 * kGon)), std::optional<float>(300.0f));
    // Above 150 gon the score is multiplied by g / 75 in float steps.
    const ConnectionRecord r = End(0, 0, 0.0), c = End(0, 300, 0.2 * kPi);
    const float g = AngleDeviation(r, c);
    EXPECT_NEAR(g, 160.0f, 1e-3);
    EXPECT_EQ(DirectionScore(r, c), std::optional<float>(300.0f * g * (1.0f / 75.0f)));
    // Behind r: c lies farther from the point ahead than from r.
    EXPECT_EQ(DirectionScore(End(0, 0, 0.0), End(0, -300, 0.0)), std::nullopt);
    // Not symmetric: from the other end the target is placed by its own direction.
    EXPECT_EQ(DirectionScore(End(0, 300, 0.0), End(0, 0, 0.0)), std::nullopt);
}

TEST(Orientation, SignAndWrapping) {
    EXPECT_GT(Orientation({0, 0}, {10, 0}, {0, 5}), 0);
    EXPECT_LT(Orientation({0, 0}, {10, 0}, {0, -5}), 0);
    EXPECT_EQ(Orientation({0, 0}, {10, 0}, {20, 0}), 0);
    // 46341^2 exceeds 2^31 - 1 and wraps to a negative 32-bit value.
    EXPECT_EQ(Orientation({0, 0}, {46341, 0}, {0, 46341}), static_cast<std::int32_t>(2147488281LL - 4294967296LL));
    // 65536^2 = 2^32 wraps to exactly 0.
    EXPECT_EQ(Orientation({0, 0}, {65536, 0}, {0, 65536}), 0);
    // Differences themselves wrap: kMax - kMin is -1 in 32 bits.
    EXPECT_EQ(Orientation({kMin, 0}, {kMax, 0}, {kMin, 1}), -1);
}

TEST(SegmentsCross, Codes) {
    struct Case {
        Hbod2D p1, p2, q1, q2;
        std::int32_t expected;
    };
    const Case cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, SegmentsMeet},     // proper crossing
        {{0, 0}, {10, 0}, {5, 0}, {20, 0}, SegmentsMeet},       // collinear overlap
        {{0, 0}, {10, 0}, {5, 0}, {5, 7}, SegmentsMeet},        // an end on the other segment
        {{0, 0}, {10, 0}, {10, 0}, {20, 5}, SegmentsShareEnd},  // shared end point
        {{0, 0}, {10, 0}, {0, 0}, {10, 0}, SegmentsShareEnd},   // the same segment
        {{0, 0}, {0, 0}, {-5, 0}, {5, 0}, SegmentDegenerate},   // a point on a segment
        {{0, 0}, {10, 0}, {0, 1}, {10, 1}, SegmentsDisjoint},   // boxes apart
        {{0, 0}, {10, 10}, {10, 0}, {6, 4}, SegmentsDisjoint},  // boxes meet, same side
        {{0, 0}, {10, 0}, {11, 0}, {20, 0}, SegmentsDisjoint},  // collinear, apart
        {{0, 0}, {4, 4}, {4, 5}, {9, 5}, SegmentsDisjoint},     // boxes touch at a corner row only
        {{0, 0}, {10, 10}, {5, 5}, {5, 5}, SegmentDegenerate},  // degenerate even on the segment
    };
    for (const Case& c : cases) {
        // The order of the points within either segment does not matter.
        EXPECT_EQ(SegmentsCross(c.p1, c.p2, c.q1, c.q2), c.expected) << c.q1.x << "," << c.q1.y;
        EXPECT_EQ(SegmentsCross(c.p2, c.p1, c.q1, c.q2), c.expected) << c.q1.x << "," << c.q1.y;
        EXPECT_EQ(SegmentsCross(c.p1, c.p2, c.q2, c.q1), c.expected) << c.q1.x << "," << c.q1.y;
    }
}

TEST(LinkOperations, LinkReleaseAndTakeOver) {
    ConnectionTable t = Table({End(0, 0, 0), End(1, 0, 0), End(2, 0, 0), End(3, 0, 0), End(4, 0, 0)});
    LinkEnds(t, 0, 3, 40.9f);
    EXPECT_EQ(t[0].partner, 3);
    EXPECT_EQ(t[3].partner, 0);
    EXPECT_EQ(t[0].distance, 40);  // truncated
    EXPECT_EQ(t[3].distance, 40);
    EXPECT_EQ(t[0].partnerLine, 1);
    EXPECT_EQ(t[3].partnerLine, 0);

    ReleasePartner(t, 4);  // free: nothing happens
    EXPECT_EQ(t[4].partner, FreeEnd);
    ReleasePartner(t, 0);  // frees 3, leaves 0 and the old link's numbers alone
    EXPECT_EQ(t[0].partner, 3);
    EXPECT_EQ(t[3].partner, FreeEnd);
    EXPECT_EQ(t[3].distance, 40);
    EXPECT_EQ(t[3].partnerLine, 0);

    // Taking over the searching end's own partner renews the link.
    LinkEnds(t, 1, 2, 50.0f);
    TakeOver(t, 1, 2, 12.5f);
    EXPECT_EQ(t[1].partner, 2);
    EXPECT_EQ(t[2].partner, 1);
    EXPECT_EQ(t[1].distance, 12);
    // Taking over someone else's partner frees both old partners.
    LinkEnds(t, 3, 4, 30.0f);
    TakeOver(t, 1, 4, 7.0f);
    EXPECT_EQ(t[1].partner, 4);
    EXPECT_EQ(t[4].partner, 1);
    EXPECT_EQ(t[2].partner, FreeEnd);
    EXPECT_EQ(t[3].partner, FreeEnd);
}

}  // namespace
}  // namespace mz
