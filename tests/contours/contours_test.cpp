// The contour graph, heights from known ones and the terrain model, on small
// made-up contour sets: nested rings (a hill and a hollow), a saddle between
// two hills, a line that mixes two contours, index contours.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "contours/graph.h"
#include "contours/heights.h"
#include "contours/minsum.h"
#include "contours/nearest.h"
#include "contours/strokes.h"
#include "contours/terrain.h"

namespace mz {
namespace {

ContourPolyline Ring(double cx, double cy, double rx, double ry) {
    ContourPolyline ring;
    ring.closed = true;
    for (int i = 0; i <= 64; ++i) {
        const double a = 2 * std::numbers::pi * (i % 64) / 64;
        ring.points.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return ring;
}

ContourPolyline Across(double y) {  // a horizontal line from edge to edge of a 400-wide sheet
    ContourPolyline line;
    for (int x = 0; x <= 399; x += 20) line.points.push_back({static_cast<double>(x), y});
    return line;
}

HeightRules Rules(std::size_t lines, double step, std::vector<std::pair<std::size_t, double>> known) {
    HeightRules rules;
    rules.step = step;
    rules.known.resize(lines);
    for (const auto& [line, h] : known) rules.known[line].push_back(h);
    return rules;
}

const ContourEdge* EdgeOf(const ContourGraph& g, std::int32_t a, std::int32_t b) {
    for (const ContourEdge& e : g.edges)
        if (e.a == std::min(a, b) && e.b == std::max(a, b)) return &e;
    return nullptr;
}

TEST(NearestSeedCells, AgreesWithTheNearestByBruteForce) {
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        const std::int32_t w = 1 + static_cast<std::int32_t>(random() % 40);
        const std::int32_t h = 1 + static_cast<std::int32_t>(random() % 40);
        std::vector<std::int32_t> seedAt(static_cast<std::size_t>(w * h), -1);
        const int seeds = static_cast<int>(random() % 6);
        for (int s = 0; s < seeds; ++s) seedAt[random() % seedAt.size()] = s;
        const std::vector<std::int32_t> nearest = NearestSeedCells(w, h, seedAt);
        for (std::int32_t c = 0; c < w * h; ++c) {
            std::int64_t best = -1;
            for (std::int32_t s = 0; s < w * h; ++s) {
                if (seedAt[static_cast<std::size_t>(s)] < 0) continue;
                const std::int64_t dx = s % w - c % w, dy = s / w - c / w;
                if (best < 0 || dx * dx + dy * dy < best) best = dx * dx + dy * dy;
            }
            const std::int32_t n = nearest[static_cast<std::size_t>(c)];
            if (best < 0) {
                EXPECT_EQ(n, -1);
                continue;
            }
            ASSERT_GE(n, 0);
            ASSERT_GE(seedAt[static_cast<std::size_t>(n)], 0);
            const std::int64_t dx = n % w - c % w, dy = n / w - c / w;
            EXPECT_EQ(dx * dx + dy * dy, best) << "cell " << c << " of " << w << " x " << h;
        }
    }
}

TEST(ContourGraph, NeighboursNestingAndTheSheetsEdge) {
    // Three nested rings, a line across the top from edge to edge and a short
    // open line beside the rings that ends inside the sheet.
    const std::vector<ContourPolyline> lines{Ring(200, 250, 40, 40),
                                             Ring(200, 250, 80, 80),
                                             Ring(200, 250, 120, 120),
                                             Across(40),
                                             {{{360, 200}, {360, 300}}, false}};
    const ContourGraph g = BuildContourGraph(lines, 400, 400);
    EXPECT_NE(EdgeOf(g, 0, 1), nullptr);
    EXPECT_NE(EdgeOf(g, 1, 2), nullptr);
    EXPECT_EQ(EdgeOf(g, 0, 2), nullptr) << "ring 1 lies between them";
    EXPECT_NE(EdgeOf(g, 2, 3), nullptr);
    EXPECT_EQ(EdgeOf(g, 1, 3), nullptr);
    EXPECT_NE(EdgeOf(g, 2, 4), nullptr);
    EXPECT_EQ(g.enclosingRing, (std::vector<std::int32_t>{1, 2, -1, -1, -1}));
    EXPECT_EQ(g.atSheetEdge, (std::vector<bool>{false, false, false, true, false}));
    // Ring 1 meets ring 0 on its inside and ring 2 on its outside.
    const ContourEdge& inner = *EdgeOf(g, 0, 1);
    const int in1 = g.insideSide[1];
    EXPECT_GT(inner.length[static_cast<std::size_t>(1 - g.insideSide[0])][static_cast<std::size_t>(in1)], 100.0);
    const ContourEdge& outer = *EdgeOf(g, 1, 2);
    EXPECT_GT(outer.length[static_cast<std::size_t>(1 - in1)][static_cast<std::size_t>(g.insideSide[2])], 100.0);
}

TEST(ContourGraph, TheLinesBesideABrokenContourAreNoNeighboursThroughItsGaps) {
    // Three lines across, 30 pixels apart; the middle one broken twice: a gap
    // of 100 pixels, and one of 40 that a small ring fills (no gap).
    auto piece = [](double x0, double x1, double y) {
        ContourPolyline line;
        for (double x = x0; x < x1; x += 20) line.points.push_back({x, y});
        line.points.push_back({x1, y});
        return line;
    };
    const std::vector<ContourPolyline> lines{Across(70),           piece(0, 120, 100), piece(220, 300, 100),
                                             piece(340, 399, 100), Across(130),        Ring(320, 100.5, 8, 8)};
    const std::vector<ContourEnd> ends{{{120, 100}, 1}, {{220, 100}, 2}, {{300, 100}, 2}, {{340, 100}, 3}};
    const std::vector<ContourPolyline> walls = GapWalls(lines, ends);
    ASSERT_EQ(walls.size(), 1u);
    EXPECT_EQ(walls[0].points.front().x, 120);
    EXPECT_EQ(walls[0].points.back().x, 220);
    EXPECT_NE(EdgeOf(BuildContourGraph(lines, 400, 200), 0, 4), nullptr) << "through the gap";
    const ContourGraph g = BuildContourGraph(lines, walls, 400, 200);
    EXPECT_EQ(EdgeOf(g, 0, 4), nullptr);
    EXPECT_NE(EdgeOf(g, 0, 1), nullptr);
    EXPECT_NE(EdgeOf(g, 1, 4), nullptr);
    EXPECT_EQ(g.length.size(), lines.size());
}

TEST(DeriveHeights, HillAndHollowFromTwoKnownRings) {
    const std::vector<ContourPolyline> rings{Ring(200, 200, 30, 30), Ring(200, 200, 70, 60), Ring(200, 200, 110, 100),
                                             Ring(200, 200, 150, 150)};
    const ContourGraph g = BuildContourGraph(rings, 400, 400);
    struct Case {
        double inner, outer;
        std::vector<double> heights;
    };
    for (const Case& c : {Case{130, 100, {130, 120, 110, 100}}, Case{70, 100, {70, 80, 90, 100}}}) {
        const DerivedHeights d = DeriveHeights(g, Rules(4, 10, {{0, c.inner}, {3, c.outer}}));
        for (std::size_t i = 0; i < 4; ++i) {
            ASSERT_TRUE(d.height[i]) << i;
            EXPECT_EQ(*d.height[i], c.heights[i]) << i;
        }
        EXPECT_EQ(d.source[0], ContourHeightSource::Known);
        EXPECT_EQ(d.source[1], ContourHeightSource::Derived);
        EXPECT_TRUE(d.disagreements.empty());
        EXPECT_TRUE(d.undecided.empty());
    }
}

TEST(DeriveHeights, OneKnownHeightLeavesTheDirectionOpenUnlessIndexContoursTellIt) {
    const std::vector<ContourPolyline> rings{Ring(200, 200, 30, 30), Ring(200, 200, 70, 70), Ring(200, 200, 110, 110),
                                             Ring(200, 200, 150, 150)};
    const ContourGraph g = BuildContourGraph(rings, 400, 400);
    HeightRules rules = Rules(4, 5, {{3, 95}});
    DerivedHeights d = DeriveHeights(g, rules);
    EXPECT_EQ(d.undecided, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_FALSE(d.height[0]);
    // Ring 2 drawn thicker: an index contour, a multiple of 25: 100, so up.
    rules.index = {false, false, true, false};
    d = DeriveHeights(g, rules);
    EXPECT_TRUE(d.directionFromIndex);
    EXPECT_EQ(d.height, (std::vector<std::optional<double>>{110.0, 105.0, 100.0, 95.0}));
}

TEST(DeriveHeights, ACraterInsideTheSummitRingFollowsTheIndexContours) {
    // A hill of rings 100, 110, 120 with a crater in its top: a ring at 120
    // again (the ground between the two 120 rings is the rim) and its floor
    // at 110. Index contours every 20 m. The slope going on would put the
    // crater at 130 and 140; the thick ring at 120 tells that it turns.
    std::vector<ContourPolyline> rings;
    for (const double r : {150.0, 120.0, 90.0, 60.0, 30.0}) rings.push_back(Ring(200, 200, r, r));
    const ContourGraph g = BuildContourGraph(rings, 400, 400);
    HeightRules rules = Rules(5, 10, {{0, 100}, {1, 110}});
    rules.index = {true, false, true, true, false};
    rules.indexEvery = 2;
    const DerivedHeights d = DeriveHeights(g, rules);
    EXPECT_EQ(d.height, (std::vector<std::optional<double>>{100.0, 110.0, 120.0, 120.0, 110.0}));
    // Without index contours nothing tells the crater from a summit.
    rules.index.clear();
    EXPECT_EQ(DeriveHeights(g, rules).height, (std::vector<std::optional<double>>{100.0, 110.0, 120.0, 130.0, 140.0}));
}

TEST(DeriveHeights, ALoneRingOnASlopeRepeatsTheLevelOfTheNearerContour) {
    // Contours at 120, 110 and 100 (y = 100, 200, 380) and a small ring just
    // below the 110 one: a knoll at 110 or a hollow at 100 fit the sides alike,
    // but the ring lies near the 110 one.
    const std::vector<ContourPolyline> lines{Across(100), Across(200), Across(380), Ring(200, 230, 40, 12)};
    const ContourGraph g = BuildContourGraph(lines, 400, 400);
    EXPECT_EQ(DeriveHeights(g, Rules(4, 10, {{0, 120}, {1, 110}, {2, 100}})).height,
              (std::vector<std::optional<double>>{120.0, 110.0, 100.0, 110.0}));
    // Told: a hollow.
    EXPECT_EQ(DeriveHeights(g, Rules(4, 10, {{0, 120}, {1, 110}, {2, 100}, {3, 100}})).height,
              (std::vector<std::optional<double>>{120.0, 110.0, 100.0, 100.0}));
    // Just above the 100 one instead, the ground around it is nearer 100: a
    // hollow there rather than a knoll at 110.
    const std::vector<ContourPolyline> low{Across(100), Across(200), Across(380), Ring(200, 350, 40, 12)};
    EXPECT_EQ(DeriveHeights(BuildContourGraph(low, 400, 400), Rules(4, 10, {{0, 120}, {1, 110}, {2, 100}})).height,
              (std::vector<std::optional<double>>{120.0, 110.0, 100.0, 100.0}));
}

TEST(DeriveHeights, TwoHillsBesideASaddleAreAtOneLevel) {
    // An outer ring around two hills, each of two rings.
    const std::vector<ContourPolyline> lines{Ring(200, 200, 180, 110), Ring(120, 200, 70, 70), Ring(120, 200, 30, 30),
                                             Ring(280, 200, 70, 70), Ring(280, 200, 30, 30)};
    const ContourGraph g = BuildContourGraph(lines, 400, 400);
    const DerivedHeights d = DeriveHeights(g, Rules(5, 10, {{0, 100}, {2, 120}}));
    EXPECT_EQ(d.height, (std::vector<std::optional<double>>{100.0, 110.0, 120.0, 110.0, 120.0}));
}

TEST(DeriveHeights, KnownHeightsTheContoursDoNotFitAreReported) {
    // Four lines across the sheet; the known heights are three intervals
    // apart where the graph counts two (a contour missing between them).
    const std::vector<ContourPolyline> lines{Across(60), Across(120), Across(180)};
    const ContourGraph g = BuildContourGraph(lines, 400, 240);
    const DerivedHeights d = DeriveHeights(g, Rules(3, 10, {{0, 100}, {2, 130}}));
    ASSERT_EQ(d.disagreements.size(), 1u);
    EXPECT_EQ(d.disagreements[0].knownSteps, 3.0);
    EXPECT_EQ(d.disagreements[0].graphSteps, 2);
    EXPECT_EQ(d.disagreements[0].between, (std::vector<std::int32_t>{0, 1, 2}));
    // Two heights on one line: it mixes two contours.
    HeightRules twice = Rules(3, 10, {{0, 100}, {1, 110}, {1, 120}});
    const DerivedHeights mixed = DeriveHeights(g, twice);
    EXPECT_EQ(mixed.mixed, (std::vector<std::int32_t>{1}));
    EXPECT_FALSE(mixed.height[1]);
}

TEST(DeriveHeights, APartWithoutAKnownHeightStaysWithout) {
    const std::vector<ContourPolyline> lines{Ring(100, 100, 40, 40), Ring(100, 100, 80, 80)};
    const ContourGraph g = BuildContourGraph(lines, 600, 200);
    EXPECT_TRUE(DeriveHeights(g, Rules(2, 10, {})).undecided == (std::vector<std::int32_t>{0, 1}));
}

TEST(DeriveHeights, ThinLinesTellAPitFromAKnoll) {
    // A hill of rings at 100 and 110 (index contours every 20 m, the 100 one
    // thick) with a small ring inside the top one: a knoll at 120 would be an
    // index contour, so drawn thin it is a pit at 110; drawn thick, the knoll.
    const std::vector<ContourPolyline> rings{Ring(200, 200, 160, 160), Ring(200, 200, 100, 100),
                                             Ring(230, 190, 25, 20)};
    const ContourGraph g = BuildContourGraph(rings, 400, 400);
    HeightRules rules = Rules(3, 10, {{0, 100}, {1, 110}});
    rules.indexEvery = 2;
    struct Case {
        bool thick;
        double height;
    };
    for (const Case& c : {Case{false, 110}, Case{true, 120}}) {
        rules.index = {true, false, c.thick};
        const DerivedHeights d = DeriveHeights(g, rules);
        ASSERT_TRUE(d.height[2]) << c.thick;
        EXPECT_EQ(*d.height[2], c.height) << c.thick;
    }
}

TEST(DeriveHeights, ALineWhoseNeighboursNeedTwoHeightsIsLeftOutAsMixed) {
    // Contours across the sheet at 100 .. 150; line 2 follows the 120 one on
    // the left half and jumps to the 130 one on the right half, where the
    // pieces it left (lines 4 and 5) lie. Counted through line 2, the known
    // heights are one interval too far apart.
    std::vector<ContourPolyline> lines{Across(60), Across(120), {}, Across(300)};
    for (int x = 0; x < 200; x += 20) lines[2].points.push_back({static_cast<double>(x), 180});
    for (int x = 220; x <= 399; x += 20) lines[2].points.push_back({static_cast<double>(x), 240});
    lines.push_back({{{220, 180}, {399, 180}}, false});
    lines.push_back({{{0, 240}, {200, 240}}, false});
    lines.push_back(Across(340));
    const ContourGraph g = BuildContourGraph(lines, 400, 360);
    const DerivedHeights d = DeriveHeights(g, Rules(7, 10, {{0, 100}, {6, 150}}));
    EXPECT_EQ(d.mixed, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(d.height, (std::vector<std::optional<double>>{100.0, 110.0, std::nullopt, 140.0, 120.0, 130.0, 150.0}));
    ASSERT_EQ(d.disagreements.size(), 1u);
    EXPECT_EQ(d.disagreements[0].between, (std::vector<std::int32_t>{0, 1, 2, 3, 6}));
}

TEST(SolveMinSum, FindsTheLeastSumAndEveryStatesLeastAsTryingAllWould) {
    // Small problems with cycles and forbidden pairs of states, against all
    // combinations; one so tangled (every pair linked) that only a forest of
    // its strongest pairs fits in the clusters allowed.
    std::mt19937 random(11);
    for (int round = 0; round < 40; ++round) {
        MinSumProblem p;
        const int n = 1 + static_cast<int>(random() % 6);
        for (int v = 0; v < n; ++v) {
            p.states.push_back(1 + static_cast<std::int32_t>(random() % 4));
            p.alone.emplace_back();
            if (random() % 4 != 0)
                for (int s = 0; s < p.states.back(); ++s) p.alone.back().push_back(static_cast<double>(random() % 10));
        }
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b) {
                if (a == b || random() % 3 != 0) continue;
                MinSumProblem::Pair pair{a, b, {}, static_cast<double>(random() % 5)};
                for (int k = 0; k < p.states[static_cast<std::size_t>(a)] * p.states[static_cast<std::size_t>(b)]; ++k)
                    pair.cost.push_back(random() % 7 == 0 ? std::numeric_limits<double>::infinity()
                                                          : static_cast<double>(random() % 20));
                p.pairs.push_back(std::move(pair));
            }
        auto sum = [&](const std::vector<std::int32_t>& x) {
            double c = 0.0;
            for (std::size_t v = 0; v < x.size(); ++v)
                if (!p.alone[v].empty()) c += p.alone[v][static_cast<std::size_t>(x[v])];
            for (const auto& pair : p.pairs)
                c += pair.cost[static_cast<std::size_t>(x[static_cast<std::size_t>(pair.a)] *
                                                            p.states[static_cast<std::size_t>(pair.b)] +
                                                        x[static_cast<std::size_t>(pair.b)])];
            return c;
        };
        double best = std::numeric_limits<double>::infinity();
        std::vector<std::vector<double>> least(static_cast<std::size_t>(n));
        for (int v = 0; v < n; ++v)
            least[static_cast<std::size_t>(v)].assign(static_cast<std::size_t>(p.states[static_cast<std::size_t>(v)]),
                                                      std::numeric_limits<double>::infinity());
        std::vector<std::int32_t> x(static_cast<std::size_t>(n), 0);
        for (bool more = true; more;) {
            const double c = sum(x);
            best = std::min(best, c);
            for (std::size_t v = 0; v < x.size(); ++v)
                least[v][static_cast<std::size_t>(x[v])] = std::min(least[v][static_cast<std::size_t>(x[v])], c);
            more = false;
            for (std::size_t v = 0; v < x.size() && !more; ++v) {
                if (++x[v] < p.states[v])
                    more = true;
                else
                    x[v] = 0;
            }
        }
        const MinSumSolution s = SolveMinSum(p);
        ASSERT_TRUE(s.exact);
        EXPECT_EQ(s.cost, best) << "round " << round;
        EXPECT_EQ(sum(s.state), s.cost);
        for (std::size_t v = 0; v < least.size(); ++v)
            for (std::size_t k = 0; k < least[v].size(); ++k)
                if (std::isinf(least[v][k]))
                    EXPECT_EQ(s.least[v][k], least[v][k]) << "round " << round << " variable " << v;
                else
                    EXPECT_NEAR(s.least[v][k], least[v][k], 1e-9) << "round " << round << " variable " << v;
    }
    MinSumProblem tangled;
    tangled.states.assign(5, 3);
    for (std::int32_t a = 0; a < 5; ++a)
        for (std::int32_t b = a + 1; b < 5; ++b) {
            MinSumProblem::Pair pair{a, b, std::vector<double>(9, 1.0), b == a + 1 ? 10.0 : 1.0};
            for (int k = 0; k < 3; ++k) pair.cost[static_cast<std::size_t>(4 * k)] = 0.0;  // like states agree
            tangled.pairs.push_back(std::move(pair));
        }
    const MinSumSolution forest = SolveMinSum(tangled, 20.0);
    EXPECT_FALSE(forest.exact);
    EXPECT_EQ(forest.cost, 0.0);
}

TEST(StrokeWidth, MeasuresAcrossTheLineAndPicksTheThickOnes) {
    PixelGrid ink(200, 100);
    ink.fill(kBackground);
    for (std::int32_t x = 10; x < 190; ++x) {
        for (std::int32_t y = 19; y <= 21; ++y) ink.set(x, y, kStroke);  // 3 px
        for (std::int32_t y = 58; y <= 62; ++y) ink.set(x, y, kStroke);  // 5 px
    }
    const double thin = StrokeWidthUnder(ink, {{10, 20}, {190, 20}});
    const double thick = StrokeWidthUnder(ink, {{10, 60.5}, {190, 60.5}});
    EXPECT_NEAR(thin, 3.0, 0.5);
    EXPECT_NEAR(thick, 5.0, 0.5);
    EXPECT_EQ(StrokeWidthUnder(ink, {{10, 90}, {190, 90}}), 0.0);
    EXPECT_EQ(ThickerLines({3, 3, 5, 3, 3}, {100, 100, 100, 100, 100}), (std::vector<bool>{0, 0, 1, 0, 0}));
    EXPECT_EQ(ThickerLines({3, 5, 5, 3}, {100, 100, 100, 100}), (std::vector<bool>(4, false)))
        << "half the length thick: no index contours";
}

TEST(InterpolateTerrain, ACone) {
    // A cone h = 200 - r / 5 cut by rings every 10 m (r = 50 .. 250 at
    // 190 .. 150): between the rings the model follows the cone; inside the
    // top ring it rises above 190 but stays below 200; past the last ring,
    // where the sheet's border is, nothing.
    std::vector<HeightedContour> contours;
    for (int k = 1; k <= 5; ++k) {
        const ContourPolyline ring = Ring(300, 300, 50.0 * k, 50.0 * k);
        contours.push_back({ring.points, 200.0 - 10.0 * k});
    }
    const TerrainGrid grid{600, 600, 1.0};
    const std::vector<float> h = InterpolateTerrain(contours, 10.0, grid);
    auto at = [&](int x, int y) { return h[static_cast<std::size_t>(y) * 600 + static_cast<std::size_t>(x)]; };
    for (int r = 60; r < 250; r += 7) EXPECT_NEAR(at(300 + r, 300), 200.0 - r / 5.0, 0.3) << "r " << r;
    EXPECT_GT(at(300, 300), 190.5f);
    EXPECT_LT(at(300, 300), 200.0f);
    EXPECT_GT(at(300, 300), at(320, 300));
    EXPECT_TRUE(std::isnan(at(590, 590)));
    EXPECT_TRUE(std::isnan(at(0, 300)));
    // A hollow the other way round.
    for (HeightedContour& c : contours) c.height = 400.0 - c.height;
    const std::vector<float> hollow = InterpolateTerrain(contours, 10.0, grid);
    EXPECT_LT(hollow[300 * 600 + 300], 209.5f);
    EXPECT_GT(hollow[300 * 600 + 300], 200.0f);
    // Cells of 4 pixels: the same cone, coarser.
    const std::vector<float> coarse = InterpolateTerrain(contours, 10.0, TerrainGrid{150, 150, 4.0});
    EXPECT_NEAR(coarse[75 * 150 + 100], 400.0 - (200.0 - (100 * 4 + 1.5 - 300) / 5.0), 0.5);
}

}  // namespace
}  // namespace mz
