// Links made and undone by hand: the score recorded for a pair, and what a
// link and its release leave in both records.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "document/error.h"
#include "join/join.h"
#include "join/measures.h"

namespace mz {
namespace {

constexpr double kPi = std::numbers::pi;

ConnectionTable Ends(Hbod2D a, double angleA, Hbod2D b, double angleB) {
    ConnectionTable table;
    table.records.resize(4);
    table.connectionCount = 4;
    table[0] = {a, angleA, FreeEnd, 0, 0, -1};
    table[1] = {{500, 500}, 0.0, EdgeEnd, 0, 0, -1};
    table[2] = {b, angleB, FreeEnd, 0, 1, -1};
    table[3] = {{600, 600}, 0.0, FreeEnd, 0, 1, -1};
    return table;
}

TEST(MendScore, TakesTheJoinsOwnMeasureThatAdmitsThePair) {
    const ConnectionTable ahead = Ends({0, 0}, 0.0, {20, 100}, 0.2);
    ASSERT_FALSE(FacingScore(ahead[0], ahead[2]));
    ASSERT_FALSE(DirectionScore(ahead[2], ahead[0]));
    const float kAheadScore = *DirectionScore(ahead[0], ahead[2]);
    struct Case {
        const char* what;
        ConnectionTable table;
        float score;
    };
    const Case cases[] = {
        // Facing across 40 pixels (0 points down, pi up): the facing score.
        {"facing", Ends({0, 0}, 0.0, {0, 40}, kPi), 40.0f},
        // a points past b, b away from a: only stage 2's score from a admits them.
        {"ahead of one", Ends({0, 0}, 0.0, {20, 100}, 0.2), kAheadScore},
        // Pointing away from each other: no score admits them, their distance counts.
        {"apart", Ends({0, 0}, kPi, {30, 40}, 0.0), 50.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MendScore(c.table, 0, 2), c.score) << c.what;
        EXPECT_EQ(MendScore(c.table, 2, 0), c.score) << c.what << ", the other way round";
    }
}

TEST(ConnectEnds, LinksAsTheJoinAndReleasesKeepingTheLink) {
    ConnectionTable table = Ends({0, 0}, 0.0, {0, 40}, kPi);
    ConnectEnds(table, 0, 2);
    EXPECT_EQ(table[0].partner, 2);
    EXPECT_EQ(table[2].partner, 0);
    EXPECT_EQ(table[0].distance, 40);
    EXPECT_EQ(table[2].distance, 40);
    EXPECT_EQ(table[0].partnerLine, 1);
    EXPECT_EQ(table[2].partnerLine, 0);
    // An edge end can be linked by hand too; a linked one cannot.
    EXPECT_THROW(ConnectEnds(table, 2, 1), MezorinError);
    EXPECT_THROW(ConnectEnds(table, 3, 3), MezorinError);
    EXPECT_THROW(ConnectEnds(table, 3, 4), MezorinError);
    EXPECT_THROW(DisconnectEnds(table, 3), MezorinError);

    DisconnectEnds(table, 2);
    EXPECT_EQ(table[0].partner, FreeEnd);
    EXPECT_EQ(table[2].partner, FreeEnd);
    EXPECT_EQ(table[0].distance, 40);
    EXPECT_EQ(table[0].partnerLine, 1);
    ConnectEnds(table, 1, 3);
    EXPECT_EQ(table[1].partner, 3);
    EXPECT_EQ(table[3].partnerLine, 0);
}

}  // namespace
}  // namespace mz
