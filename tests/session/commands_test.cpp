// The command layer's contract with a front end: what it tells the host, in
// which order, and what a cancelled or failed open leaves behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "session/commands.h"
#include "support/test_files.h"
#include "support/fake_host.h"

namespace mz {
namespace {

using testing::ElementsAre;

TEST(CommandRunner, TellsTheHostWhereEachCommandChangesEnablingAndView) {
    Session session;
    CommandState state;
    test::FakeHost host;
    CommandRunner runner(session, state, host);

    runner.run(Command::Open, MEZORIN_TEST_DATA "/hershey_cities.bis");
    EXPECT_THAT(host.events, ElementsAre("opened", "enabling", "view open"));
    EXPECT_TRUE(state.enabled(Command::Vectorize));

    host.events.clear();
    runner.run(Command::Repair);
    EXPECT_THAT(host.events, ElementsAre("view repair"));

    host.events.clear();
    runner.run(Command::Vectorize);
    // The filters go off before the work, join comes on only after "Hotovo".
    EXPECT_THAT(host.events, ElementsAre("enabling", "message Hotovo", "view vectorize", "enabling"));
    EXPECT_TRUE(state.enabled(Command::Join));
    EXPECT_FALSE(state.enabled(Command::Repair));

    host.events.clear();
    runner.run(Command::Join);
    // Join goes off at the start; elevate comes on at the end.
    ASSERT_EQ(host.events.size(), 4u);
    EXPECT_EQ(host.events[0], "enabling");
    EXPECT_THAT(host.events[1], testing::StartsWith("message Počet chyb "));
    EXPECT_EQ(host.events[2], "view join");
    EXPECT_EQ(host.events[3], "enabling");
    EXPECT_FALSE(state.enabled(Command::Join));
    EXPECT_TRUE(state.enabled(Command::Elevate));
}

// complete: once after each vectorize, after a join too (whose connections
// it drops), and join again after it; the traced lines stay as they were.
TEST(CommandRunner, CompleteAddsLinesAfterTheTracedOnesAndJoinRunsAgain) {
    Session session;
    CommandState state;
    test::FakeHost host;
    CommandRunner runner(session, state, host);
    runner.run(Command::Open, MEZORIN_TEST_DATA "/hershey_cities.bis");
    EXPECT_FALSE(state.enabled(Command::Complete));
    EXPECT_NE(WhyOutOfOrder({{Command::Open, "a.bis"}, {Command::Complete, ""}}, 1), std::nullopt);
    runner.run(Command::Vectorize);
    EXPECT_TRUE(state.enabled(Command::Complete));
    const std::vector<Hcara> traced = session.theMap.lines;
    runner.run(Command::Join);
    ASSERT_GT(session.connections.connectionCount, 0);

    host.events.clear();
    runner.run(Command::Complete);
    ASSERT_EQ(host.events.size(), 4u);
    EXPECT_EQ(host.events[0], "enabling");
    EXPECT_THAT(host.events[1],
                testing::MatchesRegex("message complete: [0-9]+ lines added; the lines cover "
                                      "[0-9.]+ % of the ink's length \\(the traced lines [0-9.]+ %\\)"));
    EXPECT_EQ(host.events[2], "view complete");
    EXPECT_EQ(host.events[3], "enabling");
    EXPECT_FALSE(state.enabled(Command::Complete));
    EXPECT_TRUE(state.enabled(Command::Join));
    EXPECT_FALSE(state.enabled(Command::Elevate));
    EXPECT_EQ(session.connections.connectionCount, 0);
    ASSERT_GT(session.theMap.lines.size(), traced.size());
    for (std::size_t j = 0; j < traced.size(); ++j) EXPECT_EQ(session.theMap.lines[j].points, traced[j].points);
    ASSERT_TRUE(session.coveredShare && session.tracedShare);
    EXPECT_GT(*session.coveredShare, *session.tracedShare);

    runner.run(Command::Join);
    EXPECT_EQ(session.connections.connectionCount, 2 * session.theMap.lineCount);
    EXPECT_EQ(WhyOutOfOrder({{Command::Open, "a.bis"},
                             {Command::Vectorize, ""},
                             {Command::Complete, ""},
                             {Command::Join, ""},
                             {Command::Complete, ""}},
                            1),
              "'complete' (command 5) is not available there: 'complete' needs a 'vectorize' that has not been "
              "completed yet");

    // A new open drops the raster complete would read.
    runner.run(Command::Open, MEZORIN_TEST_DATA "/hershey_cities.bis");
    EXPECT_FALSE(state.enabled(Command::Complete));
    EXPECT_TRUE(session.tracedPixels.empty());
    EXPECT_FALSE(session.coveredShare.has_value());
}

TEST(CommandRunner, CancelledOrFailedOpenLeavesEverythingAsItWas) {
    test::TempDir dir;
    const std::string image = dir.path("scan.pgm");
    test::WriteAll(image, "P5 2 2 255\nabcd");  // a PGM signature is all it takes
    Session session;
    CommandState state;
    test::FakeHost host;
    CommandRunner runner(session, state, host);
    runner.run(Command::Open, MEZORIN_TEST_DATA "/hershey_cities.bis");
    runner.run(Command::Vectorize);
    const std::int32_t lines = session.theMap.lineCount;
    ASSERT_GT(lines, 0);
    const CommandState before = state;
    host.events.clear();

    EXPECT_FALSE(runner.open(image));  // the threshold choice is cancelled
    EXPECT_THROW(runner.open(dir.path("missing.bis")), MezorinError);

    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(session.theMap.lineCount, lines);
    EXPECT_EQ(state.enabled(Command::Join), before.enabled(Command::Join));
    EXPECT_EQ(state.enabled(Command::Vectorize), before.enabled(Command::Vectorize));
}

}  // namespace
}  // namespace mz
