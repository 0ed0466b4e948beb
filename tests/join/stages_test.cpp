// The pairing stages, the edge-end marking and the join command on hand-made
// tables whose outcome is known.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "join/join.h"
#include "join_fixtures.h"

namespace mz {
namespace {

using testing::CountingProgress;
using testing::End;
using testing::kGon;
using testing::kPi;
using testing::Linked;
using testing::Table;

// Two ends d px apart on a vertical, each turned dev/2 gon off the line between
// them, so that their points ahead meet: the score is d (or a little more) and
// the deviation dev.
struct FacingCase {
    std::int32_t d;
    double devGon;
    float score;  // what FacingScore gives for the pair
    bool linked;
};

TEST(PairFacingEnds, ScoreAndDeviationThresholds) {
    const FacingCase cases[] = {
        {40, 0, 40, true},    // score < 45, g < 70
        {60, 0, 60, true},    // score < 80, g < 15
        {45, 10, 45, true},   // second condition
        {45, 20, 45, false},  // neither: 45 is not below 45, 20 not below 15
        {40, 20, 41, true},   // first condition
        {36, 69, 41, true},  {36, 71, 41, false}, {79, 14, 79, true}, {79, 16, 79, false}, {80, 0, 80, false},
    };
    for (const FacingCase& c : cases) {
        ConnectionTable t = Table({End(0, 0, c.devGon / 2 * kGon), End(0, c.d, kPi - c.devGon / 2 * kGon)});
        ASSERT_EQ(FacingScore(t[0], t[1]), c.score) << c.d << " px, " << c.devGon << " gon";
        CountingProgress progress;
        PairFacingEnds(t, progress);
        EXPECT_EQ(t[0].partner, c.linked ? 1 : FreeEnd) << c.d << " px, " << c.devGon << " gon";
        EXPECT_EQ(t[1].partner, c.linked ? 0 : FreeEnd) << c.d << " px, " << c.devGon << " gon";
        if (c.linked) {
            EXPECT_EQ(t[0].distance, static_cast<std::int32_t>(c.score));
            EXPECT_EQ(t[1].distance, static_cast<std::int32_t>(c.score));
        }
        EXPECT_EQ(progress.changes, 6);  // three sweeps of two records
    }
}

TEST(PairFacingEnds, PairsThatAreNeverLinked) {
    CountingProgress progress;
    // Pointing away from each other: not admissible.
    ConnectionTable away = Table({End(0, 0, kPi), End(0, 40, 0.0)});
    PairFacingEnds(away, progress);
    EXPECT_EQ(away[0].partner, FreeEnd);
    // Side by side, the same way: score 10 but 200 gon.
    ConnectionTable sideBySide = Table({End(0, 0, 0.0), End(5, 0, 0.0)});
    PairFacingEnds(sideBySide, progress);
    EXPECT_EQ(sideBySide[0].partner, FreeEnd);
}

TEST(PairFacingEnds, EdgeEndsAndClosedLines) {
    CountingProgress progress;
    // Stage 1 links edge ends like any other.
    ConnectionTable edges = Table({End(0, 0, 0.0, EdgeEnd), End(0, 40, kPi, EdgeEnd)});
    PairFacingEnds(edges, progress);
    EXPECT_EQ(edges[0].partner, 1);
    // The two ends of one line may close it.
    ConnectionTable closed = Table({End(7, 7, 0.0), End(7, 7, kPi)});
    PairFacingEnds(closed, progress);
    EXPECT_EQ(closed[0].partner, 1);
    EXPECT_EQ(closed[0].distance, 0);
    EXPECT_EQ(closed[0].partnerLine, 0);
}

TEST(PairFacingEnds, TakeOverNeedsMoreThanTwelveTenths) {
    // Record 1 is linked to the far record 2 with distance 50; record 0 faces it.
    for (const auto& [gap, takenOver] : {std::pair{40, true}, std::pair{42, false}}) {
        ConnectionTable t = Table({End(0, 0, 0.0), End(0, gap, kPi), End(1000, 1000, 0.0)});
        Linked(t, 1, 2, 50);
        CountingProgress progress;
        PairFacingEnds(t, progress);
        if (takenOver) {  // 50 > 1.2 * 40 = 48
            EXPECT_EQ(t[0].partner, 1);
            EXPECT_EQ(t[1].partner, 0);
            EXPECT_EQ(t[0].distance, 40);
            EXPECT_EQ(t[2].partner, FreeEnd);
            EXPECT_EQ(t[2].distance, 50);  // the released end keeps its old link's numbers
            EXPECT_EQ(t[2].partnerLine, 0);
        } else {  // 50 is not above 1.2 * 42 = 50.4
            EXPECT_EQ(t[0].partner, FreeEnd);
            EXPECT_EQ(t[1].partner, 2);
            EXPECT_EQ(t[2].partner, 1);
        }
        EXPECT_TRUE(testing::LinksSymmetric(t));
    }
}

TEST(PairFacingEnds, LinkedEndLeavesItsPartnerForAFreeCandidate) {
    // Record 0 is linked (with a better score than the new one would have) to
    // the far record 2; its best candidate 1 is free and passes: the present
    // link is not compared.
    ConnectionTable t = Table({End(0, 0, 0.0), End(0, 40, kPi), End(1000, 1000, 0.0)});
    Linked(t, 0, 2, 5);
    CountingProgress progress;
    PairFacingEnds(t, progress);
    EXPECT_EQ(t[0].partner, 1);
    EXPECT_EQ(t[1].partner, 0);
    EXPECT_EQ(t[2].partner, FreeEnd);
}

TEST(PairFacingEnds, LowestIndexWinsATie) {
    // Records 1 and 2 lie on the same pixel, both facing record 0 at score 40.
    ConnectionTable t = Table({End(0, 0, 0.0), End(0, 40, kPi), End(0, 40, kPi)});
    CountingProgress progress;
    PairFacingEnds(t, progress);
    EXPECT_EQ(t[0].partner, 1);
    EXPECT_EQ(t[2].partner, FreeEnd);
}

TEST(PairFacingEnds, TieAtTheDistanceItselfWhereverTheBucketsFall) {
    // Records 1 and 2 mirror each other across x = 0, both facing record 0 with
    // a score equal to their distance. Two more records, facing away, move the
    // origin and the size of the end grid's buckets about, so that in some
    // layouts record 2 is looked at before record 1: the lower index must win.
    for (std::int32_t shift = 2; shift <= 70; ++shift) {
        for (std::int32_t far : {100, 200, 400, 1000}) {
            ConnectionTable t = Table({End(0, 0, 0.0), End(-1, 20, kPi - 0.1), End(1, 20, kPi + 0.1),
                                       End(-shift, 0, 1.5 * kPi), End(0, far, 0.0)});
            ASSERT_EQ(FacingScore(t[0], t[1]), EndDistance({0, 0}, {1, 20}));
            ASSERT_EQ(FacingScore(t[0], t[2]), EndDistance({0, 0}, {1, 20}));
            CountingProgress progress;
            PairFacingEnds(t, progress);
            EXPECT_EQ(t[0].partner, 1) << shift << " " << far;
            EXPECT_EQ(t[2].partner, FreeEnd) << shift << " " << far;
        }
    }
}

TEST(PairAlongDirection, DistanceLimitPenaltyAndEdgeEnds) {
    struct Case {
        ConnectionRecord r, c;
        bool linked;
        std::int32_t distance;
    };
    const Case cases[] = {
        {End(0, 0, 0.0), End(0, 300, kPi - 140 * kGon), true, 300},
        {End(0, 0, 0.0), End(0, 300, kPi), true, 300},
        {End(0, 0, 0.0), End(0, 500, kPi), false, 0},                // score 500 is not below 500
        {End(0, 0, 0.0), End(0, 300, kPi - 160 * kGon), false, 0},   // 300 * 160 / 75 = 640
        {End(0, 0, 0.0), End(0, 200, kPi - 160 * kGon), true, 426},  // 200 * 160 / 75 = 426.67
        {End(0, 0, 0.0), End(0, 300, kPi, EdgeEnd), false, 0},       // edge ends are no candidates
        {End(0, 0, 0.0, EdgeEnd), End(0, 300, kPi), false, 0},       // and do not search
    };
    for (const Case& c : cases) {
        ConnectionTable t = Table({c.r, c.c});
        CountingProgress progress;
        PairAlongDirection(t, progress);
        EXPECT_EQ(t[0].partner, c.linked ? 1 : c.r.partner) << c.c.endPoint.y << " " << c.c.angle;
        EXPECT_EQ(t[1].partner, c.linked ? 0 : c.c.partner) << c.c.endPoint.y << " " << c.c.angle;
        if (c.linked) {
            EXPECT_EQ(t[0].distance, c.distance);
        }
        EXPECT_EQ(progress.changes, 6);  // edge ends step too
    }
}

TEST(PairAlongDirection, TakeOverReadsTheOldDistanceOfAFreeCandidate) {
    // Record 0 is linked to the far record 2 (distance 100); its best candidate,
    // record 1 at score 300, is free. The take-over test still compares record
    // 1's distance: that of its last link, 0 when it never had one.
    for (const auto& [oldDistance, takenOver] : {std::pair{400, true}, std::pair{0, false}, std::pair{330, false}}) {
        ConnectionTable t = Table({End(0, 0, 0.0), End(0, 300, kPi), End(5000, 5000, 0.0)});
        Linked(t, 0, 2, 100);
        t[1].distance = oldDistance;
        CountingProgress progress;
        PairAlongDirection(t, progress);
        EXPECT_EQ(t[0].partner, takenOver ? 1 : 2) << oldDistance;
        EXPECT_EQ(t[1].partner, takenOver ? 0 : FreeEnd) << oldDistance;
        EXPECT_EQ(t[2].partner, takenOver ? FreeEnd : 0) << oldDistance;
        EXPECT_TRUE(testing::LinksSymmetric(t));
    }
}

TEST(PairAlongDirection, LowestIndexWinsATie) {
    // Records 1 and 2 lie 5 px either side of the point 300 px below record 0:
    // equal scores, so record 1 is linked whichever side it is on.
    for (const std::int32_t side : {-5, 5}) {
        ConnectionTable t = Table({End(0, 0, 0.0), End(side, 300, kPi), End(-side, 300, kPi)});
        ASSERT_EQ(DirectionScore(t[0], t[1]), DirectionScore(t[0], t[2]));
        CountingProgress progress;
        PairAlongDirection(t, progress);
        EXPECT_EQ(t[0].partner, 1) << side;
        EXPECT_EQ(t[2].partner, FreeEnd) << side;
    }
}

TEST(PairFreeWithEdgeEnds, ScoreUpToThirtyBetweenFreeAndEdge) {
    struct Case {
        ConnectionRecord r, c;
        bool linked;
    };
    const Case cases[] = {
        {End(0, 0, 0.0), End(0, 30, kPi, EdgeEnd), true},  // exactly 30 links
        {End(0, 0, 0.0), End(0, 31, kPi, EdgeEnd), false},
        {End(0, 0, kPi), End(0, 20, 0.0, EdgeEnd), false},  // pointing away: not admissible
        {End(0, 0, 0.0), End(0, 20, kPi), false},           // two free ends
        {End(0, 0, 0.0, EdgeEnd), End(0, 20, kPi, EdgeEnd), false},
        {End(0, 0, 0.0, EdgeEnd), End(0, 20, kPi), true},  // the edge end may search
    };
    for (const Case& c : cases) {
        ConnectionTable t = Table({c.r, c.c});
        CountingProgress progress;
        PairFreeWithEdgeEnds(t, progress);
        EXPECT_EQ(t[0].partner, c.linked ? 1 : c.r.partner) << c.c.endPoint.y;
        if (c.linked) {
            EXPECT_EQ(t[0].distance, c.c.endPoint.y);
        }
    }
}

TEST(PairFreeWithEdgeEnds, OnlyTheBestCandidateIsTried) {
    // Free 0 faces free 1 at score 10 and edge 2 at score 20: its best is free,
    // so it stays free. Edge 3 shares edge 2's pixel, so 2 and 3 each find the
    // other (score 0, same code) and nothing is linked at all.
    ConnectionTable t = Table({End(0, 0, 0.0), End(0, 10, kPi), End(0, 20, kPi, EdgeEnd), End(0, 20, 0.0, EdgeEnd)});
    CountingProgress progress;
    PairFreeWithEdgeEnds(t, progress);
    EXPECT_EQ(t[0].partner, FreeEnd);
    EXPECT_EQ(t[1].partner, FreeEnd);
    EXPECT_EQ(t[2].partner, EdgeEnd);
    EXPECT_EQ(t[3].partner, EdgeEnd);
    // Without the free end 1, end 0 takes the edge end 2.
    ConnectionTable without = Table({End(0, 0, 0.0), End(0, 20, kPi, EdgeEnd), End(0, 20, 0.0, EdgeEnd)});
    PairFreeWithEdgeEnds(without, progress);
    EXPECT_EQ(without[0].partner, 1);
    EXPECT_EQ(without[0].distance, 20);
}

TEST(PairFreeWithEdgeEnds, LinkedRecordsNeitherSearchNorStep) {
    ConnectionTable t = Table({End(0, 0, 0.0), End(0, 20, kPi, EdgeEnd), End(0, 5, kPi), End(0, 5, 0.0)});
    Linked(t, 2, 3, 0);
    CountingProgress progress;
    PairFreeWithEdgeEnds(t, progress);
    // Record 0 links with 1 (score 20), so 1 is linked when the sweep gets there.
    EXPECT_EQ(t[0].partner, 1);
    EXPECT_EQ(t[2].partner, 3);
    EXPECT_EQ(progress.changes, 1);
    // Equal scores: the lowest index wins.
    ConnectionTable tie = Table({End(0, 0, 0.0), End(0, 20, kPi, EdgeEnd), End(0, 20, kPi, EdgeEnd)});
    PairFreeWithEdgeEnds(tie, progress);
    EXPECT_EQ(tie[0].partner, 1);
    EXPECT_EQ(tie[2].partner, EdgeEnd);
}

// A 1000 x 800 raster with the given lines.
Hmapa Raster(const std::vector<std::vector<Hbod2D>>& lines) {
    Hmapa map;
    map.width = 1000;
    map.height = 800;
    for (const auto& points : lines) {
        Hcara& line = map.addLine();
        for (Hbod2D p : points) line.addPoint(p.x, p.y);
    }
    return map;
}

std::int32_t MarkOne(const ConnectionRecord& end, const Hmapa& map) {
    ConnectionTable t = Table({end});
    CountingProgress progress;
    MarkEdgeEnds(t, map, progress);
    return t[0].partner;
}

TEST(MarkEdgeEnds, SightPointOutsideTheRaster) {
    const Hmapa map = Raster({});
    struct Case {
        ConnectionRecord end;
        std::int32_t expected;
    };
    const Case cases[] = {
        {End(500, 500, 0.0), EdgeEnd},                                              // T = (500, 900)
        {End(500, 400, 0.0), FreeEnd},                                              // T = (500, 800): y = H is inside
        {End(500, 401, 0.0), EdgeEnd},          {End(600, 300, kPi / 2), FreeEnd},  // T = (1000, 300): x = W is inside
        {End(601, 300, kPi / 2), EdgeEnd},      {End(100, 10, kPi), EdgeEnd},       // T.y negative
        {End(100, 399, kPi), EdgeEnd},                                              // T.y = -1
        {End(100, 399, kPi - 0.05), FreeEnd},                                       // T.y = -0.5 truncates to 0: inside
        {End(500, 500, 0.0, EdgeEnd), EdgeEnd},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarkOne(c.end, map), c.expected) << c.end.endPoint.x << "," << c.end.endPoint.y;
}

TEST(MarkEdgeEnds, LinesInTheWay) {
    // The end at (500, 500) looks down to T = (500, 900) along x = 500.
    const ConnectionRecord end = End(500, 500, 0.0);
    struct Case {
        const char* what;
        std::vector<Hbod2D> line;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"crossed by the second segment", {{300, 300}, {490, 650}, {510, 650}}, FreeEnd},
        {"crossed by a later segment", {{0, 0}, {10, 0}, {490, 650}, {510, 650}}, FreeEnd},
        {"crossed only by the first segment", {{490, 650}, {510, 650}, {700, 700}}, EdgeEnd},
        {"a two-point line adds no segment", {{490, 650}, {510, 650}}, EdgeEnd},
        {"passes through point 2", {{300, 300}, {400, 700}, {500, 700}, {600, 300}}, FreeEnd},
        {"passes through point 0 only", {{500, 700}, {600, 700}, {700, 700}}, EdgeEnd},
        {"its own line ends at the end", {{500, 300}, {500, 400}, {500, 500}}, EdgeEnd},
        {"touched at T", {{300, 300}, {400, 900}, {600, 900}}, FreeEnd},
    };
    for (const Case& c : cases) EXPECT_EQ(MarkOne(end, Raster({c.line})), c.expected) << c.what;
}

TEST(MarkEdgeEnds, LinksInTheWayAndRecordsNotLookedAt) {
    const Hmapa map = Raster({});
    // Records 1-2 are a link across the sight line x = 500 at y = 700; record 3
    // is linked to 4 with its T outside; record 5 is an edge end.
    ConnectionTable t = Table({End(500, 500, 0.0), End(490, 700, 0.0), End(510, 700, kPi), End(900, 700, 0.0),
                               End(900, 710, kPi), End(10, 10, kPi, EdgeEnd), End(300, 500, 0.0)});
    Linked(t, 1, 2, 20);
    Linked(t, 3, 4, 10);
    CountingProgress progress;
    MarkEdgeEnds(t, map, progress);
    EXPECT_EQ(t[0].partner, FreeEnd);  // blocked by the link
    EXPECT_EQ(t[3].partner, 4);
    EXPECT_EQ(t[5].partner, EdgeEnd);
    EXPECT_EQ(t[6].partner, EdgeEnd);  // the link does not reach x = 300
    EXPECT_EQ(progress.changes, 7);    // one step per record
}

TEST(MarkEdgeEnds, EveryLinkIsTestedFromBothOfItsRecords) {
    // With 32-bit wrapping, Orientation of the link from (0, 0) to
    // (65536, 32768) at T is exactly -2^31, which does not change sign when the
    // link is reversed: only the direction from record 2 reports a crossing.
    const Hbod2D p{0, 32368}, t{0, 32768}, q1{0, 0}, q2{65536, 32768};
    ASSERT_EQ(SegmentsCross(t, p, q1, q2), SegmentsMeet);
    ASSERT_EQ(SegmentsCross(t, p, q2, q1), SegmentsDisjoint);
    ConnectionTable table = Table({End(p.x, p.y, 0.0), End(q2.x, q2.y, 0.0), End(q1.x, q1.y, 0.0)});
    Linked(table, 1, 2, 0);
    CountingProgress progress;
    MarkEdgeEnds(table, Raster({}), progress);
    EXPECT_EQ(table[0].partner, FreeEnd);
}

TEST(JoinEnds, EmptyDocument) {
    Hmapa map;
    ConnectionTable table = Table({End(1, 1, 0.0), End(2, 2, 0.0)});
    CountingProgress progress;
    EXPECT_EQ(JoinEnds(map, table, progress), 0);
    EXPECT_EQ(table.connectionCount, 0);
    EXPECT_TRUE(table.records.empty());
    EXPECT_EQ(progress.max(), 0);
    EXPECT_EQ(progress.position(), 0);
}

TEST(JoinEnds, RecordsFromTheLines) {
    Hmapa map = Raster({{{100, 100}, {150, 100}, {200, 100}}, {{300, 300}}, {}});
    map.lines[0].startAngle = static_cast<float>(3 * kPi / 2);  // left, out of the picture
    map.lines[0].endAngle = static_cast<float>(kPi / 2);        // right, into it
    map.lines[1].startAngle = 0.0f;                             // a single point, ends opposite
    map.lines[1].endAngle = static_cast<float>(kPi);
    map.lines[2].startAngle = 1.0f;
    map.lines[2].endAngle = 2.0f;
    map.lines[2].startState = EdgeEnd;
    map.lines[2].endState = EdgeEnd;

    ConnectionTable table;
    table.records.resize(40);  // an older, larger table is replaced
    CountingProgress progress;
    const std::int32_t freeEnds = JoinEnds(map, table, progress);

    ASSERT_EQ(table.connectionCount, 6);
    ASSERT_EQ(table.records.size(), 6u);
    for (std::int32_t i = 0; i < 6; ++i) EXPECT_EQ(table[i].lineIndex, i / 2);
    EXPECT_EQ(table[0].endPoint, (Hbod2D{100, 100}));
    EXPECT_EQ(table[1].endPoint, (Hbod2D{200, 100}));
    EXPECT_EQ(table[0].angle, static_cast<double>(static_cast<float>(3 * kPi / 2)));
    EXPECT_EQ(table[0].partner, EdgeEnd);  // marked in stage 3: T = (-300, 100)
    EXPECT_EQ(table[1].partner, FreeEnd);  // T = (600, 100) inside
    EXPECT_EQ(table[2].partner, 3);        // the single-point line closes on itself
    EXPECT_EQ(table[3].partner, 2);
    EXPECT_EQ(table[2].distance, 0);
    EXPECT_EQ(table[4].endPoint, (Hbod2D{0, 0}));  // no points: both ends at (0, 0)
    EXPECT_EQ(table[5].endPoint, (Hbod2D{0, 0}));
    EXPECT_EQ(table[4].partner, EdgeEnd);  // score 0 but 136 gon apart; two edge ends never meet in stage 4
    EXPECT_EQ(table[5].partner, EdgeEnd);
    EXPECT_EQ(freeEnds, 1);
    EXPECT_EQ(freeEnds, CountFreeEnds(table));

    // Steps: 3 x 6 + 3 x 6 + 6 + 4 unlinked at stage 4 = 46; the bar (0..18)
    // wraps twice: 46 mod 19 = 8.
    EXPECT_EQ(progress.max(), 18);
    EXPECT_EQ(progress.changes, 2 + 46);
    EXPECT_EQ(progress.position(), 8);

    // The same lines give the same table.
    ConnectionTable again;
    CountingProgress progress2;
    EXPECT_EQ(JoinEnds(map, again, progress2), freeEnds);
    EXPECT_TRUE(testing::SameTable(table, again));
}

}  // namespace
}  // namespace mz
