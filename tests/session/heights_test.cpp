// The heights command: known points, a line that mixes two contours split at
// its doubtful join, the sources of the heights, and the terrain model.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "join/merge.h"
#include "session/commands.h"
#include "support/fake_host.h"

namespace mz {
namespace {

using testing::HasSubstr;

TEST(ParseHeightsRequest, ReadsTheIntervalAndKnownPoints) {
    const HeightsRequest r = ParseHeightsRequest({"5", "1803,525=120", "669.5,-3=+1.7e2"});
    EXPECT_EQ(r.step, 5);
    ASSERT_EQ(r.known.size(), 2u);
    EXPECT_EQ(r.known[1].x, 669.5);
    EXPECT_EQ(r.known[1].y, -3);
    EXPECT_EQ(r.known[1].height, 170);
    EXPECT_TRUE(LooksLikeKnownPoint("1,2=3"));
    EXPECT_FALSE(LooksLikeKnownPoint("export"));
    const std::pair<std::vector<std::string>, const char*> bad[] = {
        {{"5"}, "at least one known point"},
        {{"0", "1,2=3"}, "above 0"},
        {{"-5", "1,2=3"}, "above 0"},
        {{"five", "1,2=3"}, "'five' is not a number"},
        {{"5", "1,2"}, "'1,2' is not X,Y=H"},
        {{"5", "1=2,3"}, "'1=2,3' is not X,Y=H"},
        {{"5", "1,2=high"}, "'1,2=high' is not X,Y=H"},
    };
    for (const auto& [words, says] : bad) {
        try {
            ParseHeightsRequest(words);
            ADD_FAILURE() << says;
        } catch (const MezorinError& e) {
            EXPECT_THAT(e.what(), HasSubstr(says));
        }
    }
}

class KeptModel : public TerrainExportSupport {
public:
    void write(const std::string& path, const TerrainModel& m) const override {
        written = path;
        model = m;
    }
    mutable std::string written;
    mutable TerrainModel model;
};

// The session after `join`, every end of every line at the sheet's edge.
void Joined(Session& session, CommandState& state) {
    const auto& lines = session.theMap.lines;
    for (std::int32_t j = 0; j < session.theMap.lineCount; ++j) {
        const Hcara& line = lines[static_cast<std::size_t>(j)];
        session.connections.records.push_back({line.points.front(), 0.0, EdgeEnd, 0, j, -1});
        session.connections.records.push_back({line.points.back(), 0.0, EdgeEnd, 0, j, -1});
    }
    session.connections.connectionCount = 2 * session.theMap.lineCount;
    state.begin(Command::Open);
    state.finish(Command::Open);
    state.finish(Command::Vectorize);
    state.finish(Command::Join);
}

// Five contours across a 400 x 300 sheet at y = 50, 100, 150, 200, 250
// (traced vertices), 100 to 140 m. The two in the middle are broken at
// x = 200; the join took the left half of the 110 m one (line 1) on to the
// right half of the 120 m one (line 4): one merged line of two contours.
struct Slope {
    Session session;
    CommandState state;
    test::FakeHost host;
    CommandRunner runner{session, state, host};
    KeptModel model;

    Slope() {
        auto add = [&](std::int32_t x0, std::int32_t x1, std::int32_t y) {
            Hcara& line = session.theMap.addLine();
            for (std::int32_t x = x0; x <= x1; x += 15) line.addPoint(x, y);
            line.addPoint(x1, y);
        };
        session.theMap.width = 400;
        session.theMap.height = 300;
        add(0, 397, 50);     // 0
        add(0, 195, 100);    // 1: 110 left
        add(205, 397, 100);  // 2: 110 right
        add(0, 195, 150);    // 3: 120 left
        add(205, 397, 150);  // 4: 120 right
        add(0, 397, 200);    // 5
        add(0, 397, 250);    // 6
        Joined(session, state);
        for (const std::int32_t r : {3, 4, 5, 6}) session.connections[r].partner = FreeEnd;
        // The end of line 1 (record 3) joined to the start of line 4 (record 8).
        session.connections[3].partner = 8;
        session.connections[8].partner = 3;
        runner.options.terrainExport = &model;
    }
    std::optional<double> heightOf(std::size_t line) const { return session.heights.at(line); }
};

TEST(Heights, SplitsALineThatMixesTwoContoursAtItsJoin) {
    Slope s;
    ASSERT_EQ(MergeLines(s.session.theMap, s.session.connections).size(), 6u);
    // Points beside the top and bottom lines, in pixels (+2 from the traced vertices).
    s.runner.heights(ParseHeightsRequest({"10", "100,53=100", "300,251=140"}));
    const std::vector<std::optional<double>> expected{100, 110, 110, 120, 120, 130, 140};
    EXPECT_EQ(s.session.heights, expected);
    EXPECT_EQ(s.session.connections[3].partner, FreeEnd);
    EXPECT_EQ(s.session.connections[8].partner, FreeEnd);
    EXPECT_THAT(s.host.messages, testing::Contains(HasSubstr("the join of lines 1 and 4 mixed two contours")));
    EXPECT_THAT(s.host.messages, testing::Contains("heights: 7 merged lines: 2 known, 5 derived, 0 from profiles, 0 "
                                                   "without a height"));
    EXPECT_EQ(s.session.heightSources[0], HeightSource::Known);
    EXPECT_EQ(s.session.heightSources[3], HeightSource::Derived);
}

// The flank of a hill at the foot of a sheet: contours 10 m apart from 100 m
// (outermost) up, each an arch from the bottom edge up and back down to it,
// traced in pieces that the join linked again. The join also took the left
// feet of neighbouring arches together: each such merged line folds two
// contours into one. A fold fits its neighbours' sides everywhere (the
// ground rises away from one contour's half and on past the other's); only
// the known heights tell that contours are missing between them, and with
// more than one fold, splitting one alone can cost more than it saves.
TEST(Heights, SplitsLinesThatFoldTwoContoursTogetherWhereTheKnownHeightsTellIt) {
    struct Case {
        int arches;
        std::vector<std::pair<int, int>> folds;  // arches whose left feet are joined
        bool summit;                             // a ring inside the innermost arch
        int pieces;                              // of each arch
        std::vector<std::string> request;
    };
    const Case cases[] = {
        {6, {{1, 2}, {3, 4}}, false, 3, {"10", "200,32=100", "200,182=150"}},
        {8, {{1, 2}, {3, 4}, {5, 6}}, false, 4, {"10", "200,32=100", "200,242=170"}},
        {12, {{3, 4}, {7, 8}}, true, 2, {"10", "200,32=100", "200,392=220"}},
    };
    for (const Case& c : cases) {
        Session session;
        CommandState state;
        test::FakeHost host;
        CommandRunner runner{session, state, host};
        session.theMap.width = 400;
        session.theMap.height = 460;
        std::vector<std::int32_t> first;
        std::vector<std::optional<double>> expected;
        for (std::int32_t k = 0; k < c.arches; ++k) {
            const std::int32_t left = 10 + 14 * k, right = 390 - 14 * k, top = 30 + 30 * k;
            std::vector<Hbod2D> points;
            for (std::int32_t y = 459; y > top; y -= 5) points.push_back({left, y});
            for (std::int32_t x = left; x < right; x += 5) points.push_back({x, top});
            for (std::int32_t y = top; y <= 459; y += 5) points.push_back({right, y});
            first.push_back(session.theMap.lineCount);
            const std::size_t n = points.size(), parts = static_cast<std::size_t>(c.pieces);
            const std::size_t shift = static_cast<std::size_t>(k % 2);  // the gaps staggered
            for (std::size_t p = 0; p < parts; ++p) {
                Hcara& line = session.theMap.addLine();
                const std::size_t from = p == 0 ? 0 : n * p / parts + 1 + shift;
                const std::size_t to = p + 1 < parts ? n * (p + 1) / parts + shift : n;
                for (std::size_t i = from; i < to; ++i) line.addPoint(points[i].x, points[i].y);
                expected.push_back(100 + 10 * k);
            }
        }
        if (c.summit) {
            Hcara& line = session.theMap.addLine();
            const std::int32_t top = 30 + 30 * c.arches;
            for (std::int32_t x = 170; x < 230; x += 10) line.addPoint(x, top);
            for (std::int32_t x = 230; x > 170; x -= 10) line.addPoint(x, top + 20);
            line.addPoint(170, top);
            expected.push_back(100 + 10 * c.arches);
        }
        Joined(session, state);
        auto link = [&](std::int32_t a, std::int32_t b) {
            session.connections[a].partner = b;
            session.connections[b].partner = a;
        };
        for (std::size_t k = 0; k < first.size(); ++k)
            for (std::int32_t p = 0; p + 1 < c.pieces; ++p) link(2 * (first[k] + p) + 1, 2 * (first[k] + p + 1));
        for (const auto& [a, b] : c.folds)
            link(2 * first[static_cast<std::size_t>(a)], 2 * first[static_cast<std::size_t>(b)]);
        runner.heights(ParseHeightsRequest(c.request));
        EXPECT_EQ(session.heights, expected) << c.arches << " arches";
        for (const auto& [a, b] : c.folds)
            EXPECT_EQ(session.connections[2 * first[static_cast<std::size_t>(a)]].partner, FreeEnd);
    }
}

TEST(Heights, OneKnownPointOnASlopeLeavesTheOthersOpenAndSaysWhich) {
    Slope s;
    s.session.connections[3].partner = s.session.connections[8].partner = FreeEnd;
    s.runner.heights(ParseHeightsRequest({"10", "100,53=100"}));
    EXPECT_EQ(s.heightOf(0), 100.0);
    EXPECT_FALSE(s.heightOf(5));
    EXPECT_THAT(s.host.messages, testing::Contains(HasSubstr("heights: no height for merged lines")));
    EXPECT_EQ(s.session.heightSources[5], HeightSource::None);
}

TEST(Heights, AKnownPointAwayFromEveryContourIsRefused) {
    Slope s;
    try {
        s.runner.heights(ParseHeightsRequest({"10", "100,78=100"}));
        ADD_FAILURE();
    } catch (const MezorinError& e) {
        EXPECT_THAT(e.what(), HasSubstr("'heights': the known point 100,78=100 lies on no contour"));
    }
    EXPECT_TRUE(s.session.heights.empty());
}

TEST(Dem, TheModelLiesBetweenTheContoursOnTheRastersGrid) {
    Slope s;
    s.session.georef.geoTransform = {500000, 2, 0, 6000000, 0, -2};
    s.session.georef.srsWkt = "WKT";
    s.runner.heights(ParseHeightsRequest({"10", "100,53=100", "300,251=140"}));
    s.runner.dem("model.tif");
    EXPECT_EQ(s.model.written, "model.tif");
    const TerrainModel& m = s.model.model;
    ASSERT_EQ(m.width, 400);
    ASSERT_EQ(m.height, 300);
    EXPECT_EQ(*m.georef.geoTransform, (std::array<double, 6>{500000, 2, 0, 6000000, 0, -2}));
    EXPECT_EQ(m.georef.srsWkt, "WKT");
    auto at = [&](int x, int y) { return m.heights[static_cast<std::size_t>(y) * 400 + static_cast<std::size_t>(x)]; };
    EXPECT_NEAR(at(100, 77), 105.0, 0.5);  // halfway between 52 and 102
    EXPECT_NEAR(at(300, 152), 120.0, 0.5);
    EXPECT_TRUE(std::isnan(at(100, 10))) << "above the top contour, at the sheet's border";
    // Cells of 8 map units: 4 pixels.
    s.runner.options.demCell = 8;
    s.runner.dem("coarse.tif");
    EXPECT_EQ(s.model.model.width, 100);
    EXPECT_EQ(s.model.model.height, 75);
    EXPECT_EQ(*s.model.model.georef.geoTransform, (std::array<double, 6>{500000, 8, 0, 6000000, 0, -8}));
}

TEST(Dem, NeedsHeightsAndTheWriter) {
    Slope s;
    EXPECT_THROW(s.runner.dem("model.tif"), MezorinError);
    s.runner.options.terrainExport = nullptr;
    s.runner.heights(ParseHeightsRequest({"10", "100,53=100", "300,251=140"}));
    try {
        s.runner.dem("model.tif");
        ADD_FAILURE();
    } catch (const MezorinError& e) {
        EXPECT_THAT(e.what(), HasSubstr("need GDAL"));
    }
}

}  // namespace
}  // namespace mz
