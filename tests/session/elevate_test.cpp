// The elevate command: its arguments, the heights it gives the merged lines,
// what it reports, pixels and map coordinates, and when the heights go.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "session/commands.h"
#include "support/fake_host.h"

namespace mz {
namespace {

using testing::HasSubstr;

TEST(ParseProfile, ReadsPointsAndHeights) {
    const Profile p = ParseProfile({"10,20.5", "-3,+4e1", "100", "-2.5"});
    EXPECT_EQ(p.x0, 10);
    EXPECT_EQ(p.y0, 20.5);
    EXPECT_EQ(p.x1, -3);
    EXPECT_EQ(p.y1, 40);
    EXPECT_EQ(p.start, 100);
    EXPECT_EQ(p.step, -2.5);
    EXPECT_FALSE(p.mapCoordinates);
}

TEST(ParseProfile, SaysWhichWordIsWrong) {
    struct Case {
        std::vector<std::string> words;
        const char* mentions;
    };
    const Case cases[] = {
        {{"1,2", "3,4", "5"}, "four values"},
        {{"1,2", "3,4", "5", "6", "7"}, "four values"},
        {{"1;2", "3,4", "5", "6"}, "first point '1;2'"},
        {{"1,2", "3,", "5", "6"}, "second point '3,'"},
        {{"1,2", "3,4,5", "5", "6"}, "second point"},
        {{"1,2", "3,4", "high", "6"}, "start height 'high'"},
        {{"1,2", "3,4", "5", "nan"}, "height step 'nan'"},
        {{"1,2", "3,4", "5", "6m"}, "height step '6m'"},
        {{"1,2", "1,2", "5", "6"}, "the same"},
    };
    for (const Case& c : cases) {
        try {
            ParseProfile(c.words);
            ADD_FAILURE() << c.mentions;
        } catch (const MezorinError& e) {
            EXPECT_THAT(e.what(), HasSubstr("'elevate'"));
            EXPECT_THAT(e.what(), HasSubstr(c.mentions));
        }
    }
}

// Contours after a join: vertical lines at x = 10, 40 and 70 (traced
// vertices), line 3 a U from x = 100 down to y = 100 and back up at x = 130,
// lines 4 and 5 one merged line at x = 160 (4's end joined to 5's start).
struct Contours {
    Session session;
    CommandState state;
    test::FakeHost host;
    CommandRunner runner{session, state, host};

    Contours() {
        auto add = [&](std::vector<Hbod2D> points) {
            Hcara& line = session.theMap.addLine();
            for (const Hbod2D& p : points) line.addPoint(p.x, p.y);
        };
        session.theMap.width = session.theMap.height = 200;
        add({{10, 0}, {10, 100}});
        add({{40, 0}, {40, 100}});
        add({{70, 0}, {70, 100}});
        add({{100, 0}, {100, 100}, {130, 100}, {130, 0}});
        add({{160, 0}, {160, 40}});
        add({{160, 45}, {160, 100}});
        const auto& lines = session.theMap.lines;
        for (std::int32_t j = 0; j < session.theMap.lineCount; ++j) {
            const Hcara& line = lines[static_cast<std::size_t>(j)];
            session.connections.records.push_back({line.points.front(), 0.0, FreeEnd, 0, j, -1});
            session.connections.records.push_back({line.points.back(), 0.0, FreeEnd, 0, j, -1});
        }
        session.connections.connectionCount = 2 * session.theMap.lineCount;
        session.connections[9].partner = 10;
        session.connections[10].partner = 9;
    }
    // The profile along y = 50 (raw), in pixels: +2 to the window's centre.
    Profile across(double start, double step) const { return {2, 52, 202, 52, start, step, false}; }
};

TEST(Elevate, GivesTheMergedLinesHeightsInTheOrderTheProfileMeetsThem) {
    Contours c;
    c.runner.elevate({2, 52, 90, 52, 100, 10});
    EXPECT_EQ(c.session.heights, (std::vector<std::optional<double>>{100, 110, 120, {}, {}, {}}));
    EXPECT_THAT(c.host.messages, testing::ElementsAre("elevate: 3 merged lines given heights 100 to 120"));
    EXPECT_EQ(c.session.heightSources[0], HeightSource::Profile);
}

TEST(Elevate, StopsWhereTheProfileContradictsTheContours) {
    // The U holds a valley (or a ridge): the profile meets it twice, and the
    // lines on both sides of it are at one level, so a profile counting on
    // past it would shift every height.
    Contours c;
    c.runner.elevate(c.across(100, 10));
    const std::vector<std::optional<double>> expected{100, 110, 120, 130, {}, {}};
    EXPECT_EQ(c.session.heights, expected);
    ASSERT_EQ(c.host.messages.size(), 3u);
    EXPECT_EQ(c.host.messages[0], "elevate: 4 merged lines given heights 100 to 130");
    // The U is crossed twice and keeps its first height.
    EXPECT_THAT(c.host.messages[1], HasSubstr("line 3 more than once"));
    EXPECT_THAT(c.host.messages[1], HasSubstr("130"));
    EXPECT_THAT(c.host.messages[2], HasSubstr("meets line 3 a second time before lines 4 and 5"));
    EXPECT_THAT(c.host.messages[2], HasSubstr("got no height from this profile"));
}

TEST(Elevate, ALaterProfileReplacesHeightsAndSaysWhich) {
    Contours c;
    c.runner.elevate({2, 52, 50, 52, 100, 10});  // lines 0 and 1
    c.host.messages.clear();
    c.runner.elevate({32, 22, 80, 22, 100, 10});  // lines 1 and 2: 1 was 110
    const std::vector<std::optional<double>> expected{100, 100, 110};
    EXPECT_EQ(std::vector<std::optional<double>>(c.session.heights.begin(), c.session.heights.begin() + 3), expected);
    ASSERT_EQ(c.host.messages.size(), 2u);
    EXPECT_THAT(c.host.messages[1], HasSubstr("line 1 had the height 110 from an earlier profile; now 100"));
}

TEST(Elevate, NamesEveryLineOfAMergedLine) {
    Contours c;
    c.runner.elevate({150, 22, 170, 22, 5, 1});
    c.runner.elevate({150, 82, 170, 82, 7, 1});
    EXPECT_THAT(c.host.messages.back(), HasSubstr("lines 4 and 5 had the height 5"));
}

TEST(Elevate, MapCoordinatesGoThroughTheGeoreference) {
    Contours pixels, map;
    map.session.georef.geoTransform = {1000, 2, 0, 5000, 0, -2};
    // Pixel (2, 52) has its centre at corner coordinates (2.5, 52.5).
    map.runner.elevate({1000 + 2.5 * 2, 5000 - 52.5 * 2, 1000 + 202.5 * 2, 5000 - 52.5 * 2, 100, 10, true});
    pixels.runner.elevate(pixels.across(100, 10));
    EXPECT_EQ(map.session.heights, pixels.session.heights);
    // Without a georeference map coordinates are x = column, y = -row.
    Contours plain;
    plain.runner.elevate({2.5, -52.5, 202.5, -52.5, 100, 10, true});
    EXPECT_EQ(plain.session.heights, pixels.session.heights);
}

// Points of 1e100 once met every line in rounding noise (all of them given
// heights), and START + k * STEP beyond the range of numbers became infinite
// heights that the exports then lost: both are refused, the heights kept.
TEST(Elevate, FarPointsAndHeightsBeyondTheRangeOfNumbersAreRefused) {
    struct Case {
        Profile profile;
        const char* mentions;
    };
    const Case cases[] = {
        {{-1e100, 52, 1e100, 52, 100, 10}, "first point lies more than 4294967296 pixels"},
        {{2, 52, 2, 1e100, 100, 10}, "second point"},
        {{-1e100, -1e100, 1e100, 1e100, 100, 10, true}, "first point"},
        {{2, 52, 202, 52, 1e308, 1e308}, "1e+308 + 1 x 1e+308 of crossing 2"},
        {{2, 52, 202, 52, -1.7e308, -1e308}, "of crossing 2"},
    };
    for (const Case& c : cases) {
        Contours contours;
        contours.runner.elevate({2, 52, 50, 52, 7, 1});  // lines 0 and 1 have heights
        const auto before = contours.session.heights;
        try {
            contours.runner.elevate(c.profile);
            ADD_FAILURE() << c.mentions;
        } catch (const MezorinError& e) {
            EXPECT_THAT(e.what(), HasSubstr("'elevate'"));
            EXPECT_THAT(e.what(), HasSubstr(c.mentions));
        }
        EXPECT_EQ(contours.session.heights, before) << c.mentions;
    }
    // At the limits that can be represented all is well.
    Contours c;
    c.runner.elevate({-4294967296.0, 52, 4294967296.0, 52, 1e308, -1e307});
    EXPECT_EQ(c.session.heights[3], 1e308 + 3 * -1e307);
}

TEST(Elevate, AProfileThatMeetsNothingSaysSo) {
    Contours c;
    c.runner.elevate({2, 152, 8, 152, 100, 10});
    EXPECT_THAT(c.host.messages, testing::ElementsAre("elevate: the profile crosses no line"));
}

TEST(Elevate, JoinAndVectorizeDropTheHeights) {
    Contours c;
    c.runner.elevate(c.across(100, 10));
    ASSERT_FALSE(c.session.heights.empty());
    c.runner.join();
    EXPECT_TRUE(c.session.heights.empty());
    EXPECT_TRUE(c.state.enabled(Command::Elevate));
    c.runner.elevate(c.across(100, 10));
    c.session.pixels = PixelGrid(200, 200);  // all background: nothing to trace
    c.session.pixels.fill(kBackground);
    c.runner.vectorize();
    EXPECT_TRUE(c.session.heights.empty());
    EXPECT_FALSE(c.state.enabled(Command::Elevate));
}

TEST(Elevate, IsAvailableFromAJoinToTheNextOpenOrVectorize) {
    EXPECT_THAT(*WhyOutOfOrder({{Command::Open, "a.bis", {}},
                                {Command::Vectorize, "", {}},
                                {Command::Elevate, "", Profile{0, 0, 1, 1, 0, 1, false}}},
                               1),
                HasSubstr("'elevate'"));
    EXPECT_FALSE(WhyOutOfOrder({{Command::Open, "a.bis", {}},
                                {Command::Vectorize, "", {}},
                                {Command::Join, "", {}},
                                {Command::Elevate, "", {}},
                                {Command::Export, "x.gpkg", {}}},
                               1));
    EXPECT_TRUE(WhyOutOfOrder({{Command::Open, "a.bis", {}},
                               {Command::Vectorize, "", {}},
                               {Command::Join, "", {}},
                               {Command::Open, "b.bis", {}},
                               {Command::Elevate, "", {}}},
                              1));
}

}  // namespace
}  // namespace mz
