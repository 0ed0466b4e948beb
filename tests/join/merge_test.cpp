// Merged lines: chaining the traced lines through their connections.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "document/session.h"
#include "io/selection_file.h"
#include "join/merge.h"
#include "join_fixtures.h"
#include "vectorize/vectorize.h"

namespace mz {
namespace {

using testing::kPi;

// A map of straight two-vertex lines and the table of their ends, unlinked.
struct Fixture {
    Hmapa map;
    ConnectionTable table;

    void line(Hbod2D a, Hbod2D b) {
        Hcara& l = map.addLine();
        l.addPoint(a.x, a.y);
        l.addPoint(b.x, b.y);
    }
    void endTable() {
        table.records.assign(2 * map.lines.size(), {});
        table.connectionCount = 0;
        for (std::int32_t j = 0; j < map.lineCount; ++j) AppendLineEnds(table, j, map.lines[std::size_t(j)]);
    }
    void link(std::int32_t a, std::int32_t b) { LinkEnds(table, a, b, 10.0f); }
};

std::string Walk(const MergedLine& m) {
    std::string s;
    for (const MergedMember& x : m.members)
        s += (s.empty() ? "" : " ") + std::to_string(x.line) + (x.reversed ? "r" : "");
    return s + (m.closed ? " closed" : "");
}

// Every line in exactly one merged line; each step of a walk goes through a
// chained pair of ends; open walks start and stop at unchained ends, rings
// close through one; the join count matches the walk.
::testing::AssertionResult Consistent(const Hmapa& map, const ConnectionTable& table,
                                      const std::vector<MergedLine>& merged) {
    const std::vector<std::int32_t> mate = ChainedEnds(table, map.lineCount);
    for (std::size_t k = 0; k < mate.size(); ++k)
        if (mate[k] >= 0 && mate[std::size_t(mate[k])] != std::int32_t(k))
            return ::testing::AssertionFailure() << "end " << k << " chained one way";
    std::vector<int> seen(map.lines.size(), 0);
    for (const MergedLine& m : merged) {
        if (m.members.empty()) return ::testing::AssertionFailure() << "empty merged line";
        auto entry = [](const MergedMember& x) { return 2 * x.line + (x.reversed ? 1 : 0); };
        auto exit = [&](const MergedMember& x) { return entry(x) ^ 1; };
        for (std::size_t i = 0; i < m.members.size(); ++i) {
            ++seen[std::size_t(m.members[i].line)];
            if (i + 1 < m.members.size() && mate[std::size_t(exit(m.members[i]))] != entry(m.members[i + 1]))
                return ::testing::AssertionFailure() << Walk(m) << ": step " << i << " is not a chained pair";
        }
        const std::int32_t first = entry(m.members.front()), last = exit(m.members.back());
        if (m.closed ? mate[std::size_t(last)] != first : mate[std::size_t(first)] >= 0 || mate[std::size_t(last)] >= 0)
            return ::testing::AssertionFailure() << Walk(m) << ": wrong ends";
        if (m.joins != std::int32_t(m.members.size()) - (m.closed ? 0 : 1))
            return ::testing::AssertionFailure() << Walk(m) << ": " << m.joins << " joins";
    }
    for (std::size_t j = 0; j < seen.size(); ++j)
        if (seen[j] != 1) return ::testing::AssertionFailure() << "line " << j << " in " << seen[j] << " merged lines";
    return ::testing::AssertionSuccess();
}

TEST(MergeLines, WalksFlipsRingsAndLoners) {
    Fixture f;
    f.line({0, 0}, {10, 0});     // 0
    f.line({30, 0}, {20, 0});    // 1: drawn backwards
    f.line({30, 10}, {40, 10});  // 2
    f.line({0, 50}, {10, 50});   // 3: alone
    f.line({0, 80}, {10, 80});   // 4 \ a ring of two
    f.line({10, 90}, {0, 90});   // 5 /
    f.line({50, 50}, {50, 60});  // 6: its end chained to its own start
    f.endTable();
    f.link(1, 3);   // 0 end - 1 end
    f.link(2, 4);   // 1 start - 2 start
    f.link(9, 10);  // 4 end - 5 start
    f.link(11, 8);  // 5 end - 4 start
    f.link(12, 13);
    const std::vector<MergedLine> merged = MergeLines(f.map, f.table);
    std::vector<std::string> walks;
    for (const MergedLine& m : merged) walks.push_back(Walk(m));
    EXPECT_EQ(walks, (std::vector<std::string>{"0 1r 2", "3", "4 5 closed", "6 closed"}));
    EXPECT_TRUE(Consistent(f.map, f.table, merged));

    EXPECT_EQ(merged[0].joins, 2);
    EXPECT_DOUBLE_EQ(merged[0].longestJoin, 10.0);  // (10,0) to (20,0), (30,0) to (30,10)
    EXPECT_EQ(MergedVertices(f.map, merged[0]),
              (std::vector<Hbod2D>{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 10}, {40, 10}}));
    EXPECT_EQ(MergedVertices(f.map, merged[2]), (std::vector<Hbod2D>{{0, 80}, {10, 80}, {10, 90}, {0, 90}, {0, 80}}));
    EXPECT_EQ(merged[1].joins, 0);
    EXPECT_EQ(merged[1].longestJoin, 0.0);
}

TEST(MergeLines, OneWayLinksNeverGiveAnEndTwoNeighbours) {
    Fixture f;
    for (int j = 0; j < 3; ++j) f.line({20 * j, 0}, {20 * j + 10, 0});
    f.endTable();
    f.table[1].partner = 2;  // 0 end -> 1 start, not linked back
    f.table[2].partner = 4;  // 1 start <-> 2 start
    f.table[4].partner = 2;
    const std::vector<MergedLine> merged = MergeLines(f.map, f.table);
    EXPECT_TRUE(Consistent(f.map, f.table, merged));
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(Walk(merged[0]), "0");
    EXPECT_EQ(Walk(merged[1]), "1r 2");
}

TEST(MergeLines, StaleOrForeignRecordsAreIgnored) {
    Fixture f;
    f.line({0, 0}, {10, 0});
    f.line({20, 0}, {30, 0});
    // No join yet: every line alone.
    EXPECT_EQ(MergeLines(f.map, f.table).size(), 2u);
    f.endTable();
    f.table.records.resize(6);
    f.table.connectionCount = 6;
    f.table[1].partner = 5;  // a record beyond the map's lines
    f.table[5].partner = 1;
    const std::vector<MergedLine> merged = MergeLines(f.map, f.table);
    EXPECT_EQ(merged.size(), 2u);
    EXPECT_TRUE(Consistent(f.map, f.table, merged));
}

TEST(MergeLines, InvariantOnRandomTables) {
    std::mt19937 rng(11);
    for (int round = 0; round < 2000; ++round) {
        Fixture f;
        const int n = 1 + int(rng() % 12);
        for (int j = 0; j < n; ++j) f.line({int(rng() % 100), int(rng() % 100)}, {int(rng() % 100), int(rng() % 100)});
        f.endTable();
        const int links = int(rng() % (2 * n + 1));
        for (int k = 0; k < links; ++k) {
            const std::int32_t a = std::int32_t(rng() % (2 * n)), b = std::int32_t(rng() % (2 * n));
            if (a == b) continue;
            if (rng() % 4 == 0)
                f.table[a].partner = b;  // one way, possibly onto a linked end
            else
                f.link(a, b);
        }
        if (rng() % 5 == 0) f.table[std::int32_t(rng() % (2 * n))].partner = EdgeEnd;
        const std::vector<MergedLine> merged = MergeLines(f.map, f.table);
        ASSERT_TRUE(Consistent(f.map, f.table, merged)) << "round " << round;
        for (const MergedLine& m : merged) {
            ASSERT_GE(m.largestTurnGon, 0.0);
            ASSERT_LE(m.largestTurnGon, 200.0);
        }
    }
}

TEST(MergeLines, InvariantOnTracedAndJoinedRasters) {
    for (const char* name : {"hershey_cities.bis", "page_x3.bis"}) {
        Session s;
        Progress progress;
        ReadSelectionFile(std::string(MEZORIN_TEST_DATA) + "/" + name, s, progress);
        VectorizeRaster(s.theMap, s.pixels, progress);
        JoinEnds(s.theMap, s.connections, progress);
        const std::vector<MergedLine> merged = MergeLines(s.theMap, s.connections);
        EXPECT_TRUE(Consistent(s.theMap, s.connections, merged)) << name;
        EXPECT_LT(merged.size(), s.theMap.lines.size()) << name;
    }
}

TEST(JoinTurnGon, BridgeAndEndDirections) {
    struct Case {
        Hbod2D a;
        double angleA;
        Hbod2D b;
        double angleB;
        double gon;
    };
    // Direction (sin, cos) of an angle: 0 points down (+y), pi/2 right (+x).
    const Case cases[] = {
        {{0, 0}, kPi / 2, {10, 0}, -kPi / 2, 0},    // straight on across the gap
        {{0, 0}, kPi / 2, {0, 0}, -kPi / 2, 0},     // touching ends, straight on
        {{0, 0}, kPi / 2, {0, 0}, kPi, 100},        // touching ends, a right angle
        {{0, 0}, kPi / 2, {0, 10}, -kPi / 2, 100},  // parallel ends side by side: the bridge turns
        {{0, 0}, kPi / 2, {10, 0}, kPi / 2, 200},   // the entered line runs back
    };
    for (const Case& c : cases) {
        const ConnectionRecord a = testing::End(c.a.x, c.a.y, c.angleA);
        const ConnectionRecord b = testing::End(c.b.x, c.b.y, c.angleB);
        EXPECT_NEAR(JoinTurnGon(a, b), c.gon, 1e-9) << c.gon;
    }
}

}  // namespace
}  // namespace mz
