// The review's hit-testing and its picks among the ends, without a window.
#include <gtest/gtest.h>

#include "session/review_picks.h"

namespace mz {
namespace {

// Ends 0 and 1 free, 2 and 3 joined to each other, 4 an edge end.
ConnectionTable Table() {
    ConnectionTable table;
    const Hbod2D points[] = {{10, 10}, {14, 10}, {30, 30}, {40, 30}, {60, 60}};
    const std::int32_t partners[] = {FreeEnd, FreeEnd, 3, 2, EdgeEnd};
    for (std::size_t r = 0; r < std::size(points); ++r) {
        ConnectionRecord record;
        record.endPoint = points[r];
        record.partner = partners[r];
        table.records.push_back(record);
    }
    table.connectionCount = static_cast<std::int32_t>(table.records.size());
    return table;
}

// At zoom 2 from (8, 8), raster (10, 10) is on screen (4.5, 4.5) and (14, 10)
// on (12.5, 4.5); the joined ends' segment runs from (44.5, 44.5) to (64.5, 44.5).
TEST(ReviewPicks, EndsAndConnectionsUnderAScreenPositionAtTheZoom) {
    const ConnectionTable table = Table();
    const ViewWindow zoomed{8, 8, 400, 300, 2.0};
    const ViewWindow far{8, 8, 400, 300, 0.5};
    struct Case {
        ViewWindow window;
        ViewPoint at;
        std::int32_t end;
        std::int32_t connection;
    };
    const Case cases[] = {
        {zoomed, {4.5, 4.5}, 0, -1},     {zoomed, {12.5, 4.5}, 1, -1},
        {zoomed, {8.5, 4.5}, 0, -1},      // as near to both: the first
        {zoomed, {4.5, 12.5}, 0, -1},     // exactly the radius away still picks it
        {zoomed, {4.5, 12.6}, -1, -1},    // beyond it
        {zoomed, {44.5, 44.5}, -1, 2},    // a joined end is no end to pick, its connection is
        {zoomed, {54.5, 50.0}, -1, 2},    // beside the middle of the connection
        {zoomed, {54.5, 52.5}, -1, -1},   // a connection exactly the radius away is not
        {zoomed, {70.5, 44.5}, -1, 2},    // past its end, measured from the end
        {zoomed, {104.5, 104.5}, 4, -1},  // an edge end has no partner either
        {far, {12.5, 0.75}, -1, -1},      // zoomed out the ends lie near the corner
        {far, {2.75, 0.75}, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.zoom << ": " << c.at.x << ", " << c.at.y);
        EXPECT_EQ(EndNear(table, c.window, c.at, 8.0), c.end);
        EXPECT_EQ(ConnectionNear(table, c.window, c.at, 8.0), c.connection);
    }
}

TEST(ReviewPicks, LineNearARasterPosition) {
    Hmapa map;
    Hcara& across = map.addLine();
    across.addPoint(0, 0);
    across.addPoint(10, 0);
    map.addLine();  // a line without vertices is passed over
    map.addLine().addPoint(5, 3);
    map.lineCount = static_cast<std::int32_t>(map.lines.size());
    struct Case {
        ViewPoint p;
        std::int32_t line;
    };
    const Case cases[] = {
        {{5, 1}, 0},    // nearest the segment
        {{5, 1.5}, 0},  // as near to both: the first
        {{5, 2.5}, 2},  // the segment exactly the reach away does not count
        {{-2, 0}, 0},   // past the segment's end
        {{20, 0}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(LineNear(map, c.p, 2.5), c.line) << c.p.x << ", " << c.p.y;
}

TEST(ReviewPicks, UpdateDropsPicksThatNoLongerHold) {
    ReviewPicks picks;
    picks.pending = 2;   // joined since it was picked
    picks.selected = 0;  // its connection was undone
    picks.current = 9;   // beyond a smaller table
    picks.update(Table());
    EXPECT_EQ(picks.freeEnds, (std::vector<std::int32_t>{0, 1}));  // not the edge end
    EXPECT_EQ(picks.pending, -1);
    EXPECT_EQ(picks.selected, -1);
    EXPECT_EQ(picks.current, -1);

    picks.pending = 1;
    picks.selected = 2;
    picks.current = 3;  // a joined end stays current until the next step
    picks.update(Table());
    EXPECT_EQ(picks.pending, 1);
    EXPECT_EQ(picks.selected, 2);
    EXPECT_EQ(picks.current, 3);
}

TEST(ReviewPicks, StepsRoundTheFreeEndsBothWays) {
    ReviewPicks picks;
    EXPECT_FALSE(picks.step(true));
    picks.freeEnds = {0, 1, 4};
    std::vector<std::int32_t> forward;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(picks.step(true));
        forward.push_back(picks.current);
    }
    EXPECT_EQ(forward, (std::vector<std::int32_t>{0, 1, 4, 0}));
    picks.current = -1;
    std::vector<std::int32_t> backward;
    for (int i = 0; i < 4; ++i) {
        picks.step(false);
        backward.push_back(picks.current);
    }
    EXPECT_EQ(backward, (std::vector<std::int32_t>{4, 1, 0, 4}));
    // From an end joined since: on to the free ends on either side of it.
    picks.current = 2;
    EXPECT_EQ(picks.currentNumber(), 0u);
    picks.step(true);
    EXPECT_EQ(picks.current, 4);
    EXPECT_EQ(picks.currentNumber(), 3u);
    picks.current = 2;
    picks.step(false);
    EXPECT_EQ(picks.current, 1);
    EXPECT_EQ(picks.currentNumber(), 2u);
}

TEST(ReviewPicks, ASecondEndClickedGivesThePairToConnect) {
    ReviewPicks picks;
    picks.selected = 2;
    EXPECT_FALSE(picks.clickEnd(0));
    EXPECT_EQ(picks.pending, 0);
    EXPECT_EQ(picks.selected, -1);  // an end clicked drops the selection
    EXPECT_FALSE(picks.clickEnd(0));
    EXPECT_EQ(picks.pending, -1);  // the same end again drops the pick
    EXPECT_FALSE(picks.clickEnd(1));
    const auto pair = picks.clickEnd(0);
    ASSERT_TRUE(pair);
    EXPECT_EQ(*pair, (std::pair<std::int32_t, std::int32_t>{1, 0}));
    EXPECT_EQ(picks.pending, -1);
}

}  // namespace
}  // namespace mz
