#include <gtest/gtest.h>

#include <sstream>

#include "cli/command_line.h"
#include "support/test_files.h"

namespace mz {
namespace {

using test::ReadAll;
using test::SelectionBytes;
using test::TempDir;
using test::WriteAll;

struct CliResult {
    int code;
    std::string out;
    std::string err;
};

CliResult Cli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = RunCommandLine(args, out, err);
    return {code, out.str(), err.str()};
}

int Lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

TEST(CommandLine, OpenThenSaveRasterRoundTrips) {
    TempDir dir;
    const std::string bytes = test::RandomSelectionBytes(37, 23, 0.4, 7);
    WriteAll(dir.path("in.bis"), bytes);
    const CliResult r = Cli({"open", dir.path("in.bis"), "save-raster", dir.path("out.bis")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadAll(dir.path("out.bis")), bytes);
}

TEST(CommandLine, OrderIsCheckedBeforeAnythingRuns) {
    TempDir dir;
    WriteAll(dir.path("in.bis"), SelectionBytes({"#.#", "..."}));
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    const std::vector<Case> cases = {
        {{}, "no commands"},
        {{"repair"}, "'repair'"},
        {{"open", dir.path("in.bis"), "join"}, "'join'"},
        {{"open", dir.path("in.bis"), "save", dir.path("x.car")}, "'save'"},
        {{"open", dir.path("in.bis"), "vectorize", "repair"}, "'repair'"},
        {{"open", dir.path("in.bis"), "vectorize", "vectorize"}, "'vectorize'"},
        {{"open", dir.path("in.bis"), "vectorize", "join", "open", dir.path("in.bis"), "join"}, "'join'"},
        {{"save-raster", dir.path("y.bis")}, "'save-raster'"},
        {{"open"}, "needs a file name"},
        {{"open", dir.path("in.bis"), "frobnicate"}, "unknown command 'frobnicate'"},
        {{"--bogus"}, "--bogus"},
    };
    for (const auto& c : cases) {
        const CliResult r = Cli(c.args);
        EXPECT_EQ(r.code, 2) << c.mentions;
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    }
    // Nothing ran: the first open of a refused list wrote nothing.
    const CliResult r = Cli({"open", dir.path("in.bis"), "save-raster", dir.path("y.bis"), "join"});
    EXPECT_EQ(r.code, 2);
    EXPECT_FALSE(std::filesystem::exists(dir.path("y.bis")));
}

TEST(CommandLine, AFailingCommandStopsTheRunAndKeepsEarlierFiles) {
    TempDir dir;
    WriteAll(dir.path("in.bis"), SelectionBytes({"#.#", "..."}));
    WriteAll(dir.path("bad.bis"), "xx");
    const CliResult r = Cli({"open", dir.path("in.bis"), "save-raster", dir.path("a.bis"), "open", dir.path("bad.bis"),
                       "save-raster", dir.path("b.bis")});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(dir.path("bad.bis")), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path("a.bis")));
    EXPECT_FALSE(std::filesystem::exists(dir.path("b.bis")));

    const CliResult missing = Cli({"open", dir.path("missing.bis")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("missing.bis"), std::string::npos);
    const CliResult unwritable = Cli({"open", dir.path("in.bis"), "save-raster", dir.path("no/dir/x.bis")});
    EXPECT_EQ(unwritable.code, 1);
    EXPECT_NE(unwritable.err.find("no/dir/x.bis"), std::string::npos);
}

// The thinning side cycle belongs to the session: a new open does not restart it.
TEST(CommandLine, ThinningSideCycleGoesOnAcrossOpen) {
    TempDir dir;
    std::vector<std::string> rows(10, std::string(10, '.'));
    for (int y = 2; y < 7; ++y) rows[static_cast<std::size_t>(y)].replace(2, 5, "#####");
    WriteAll(dir.path("in.bis"), SelectionBytes(rows));
    auto expect = [&](int dropX, int dropY) {
        auto r = rows;
        for (int y = 2; y < 7; ++y)
            for (int x = 2; x < 7; ++x)
                if (x == dropX || y == dropY) r[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = '.';
        return SelectionBytes(r);
    };
    ASSERT_EQ(Cli({"open", dir.path("in.bis"), "thin", "save-raster", dir.path("1.bis")}).code, 0);
    EXPECT_EQ(ReadAll(dir.path("1.bis")), expect(-1, 6));  // first run: bottom row
    ASSERT_EQ(Cli({"open", dir.path("in.bis"), "thin", "open", dir.path("in.bis"), "thin", "save-raster",
                   dir.path("2.bis")}).code, 0);
    EXPECT_EQ(ReadAll(dir.path("2.bis")), expect(6, -1));  // second run, after a new open: right column
}

// The whole job on a real sample: the messages, consistent files, and the same
// result from a second run in the same session.
TEST(CommandLine, WholeJobOnTheSample) {
    TempDir dir;
    const std::string sample = std::string(MEZORIN_SAMPLES) + "/hershey_cities.bis";
    const CliResult r = Cli({"open", sample, "repair", "vectorize", "join", "save", dir.path("a.car"), "open", sample,
                             "repair", "vectorize", "join", "save", dir.path("b.car")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(Lines(r.out), 4);
    EXPECT_EQ(r.out.substr(0, 7), "Hotovo\n");
    EXPECT_NE(r.out.find("\nPočet chyb "), std::string::npos);
    const std::string car = ReadAll(dir.path("a.car"));
    const std::string kon = ReadAll(dir.path("a.kon"));
    EXPECT_EQ(car, ReadAll(dir.path("b.car")));
    EXPECT_EQ(kon, ReadAll(dir.path("b.kon")));
    EXPECT_EQ(car.substr(0, 10), "500\t1200\r\n");
    // Two records per line; every text line ends in CR LF.
    const int carLines = Lines(car);
    EXPECT_GT(carLines, 100);
    EXPECT_EQ(Lines(kon), carLines - 1);
    EXPECT_EQ(static_cast<int>(std::count(kon.begin(), kon.end(), '\r')), Lines(kon));
}

TEST(CommandLine, HelpDocumentsTheCommands) {
    const CliResult r = Cli({"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* word : {"open", "repair", "thin-auto", "thin", "vectorize", "join", "save", "save-raster",
                             "Hotovo", "Počet chyb", "Exit status"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace mz
