// The command line with GDAL: the threshold and georeference options, and
// the image library's notes with --verbose.
#include <gtest/gtest.h>

#include "io/selection_file.h"
#include "support/cli_run.h"
#include "support/test_files.h"

namespace mz {
namespace {

using test::Cli;
using test::CliResult;
using test::TempDir;

const std::string kGeoTiff = MEZORIN_TEST_DATA "/geo_czechia.tif";

TEST(CommandLineOptions, BadValuesAreUsageErrorsSayingWhy) {
    TempDir dir;
    test::WriteAll(dir.path("in.bis"), test::RandomSelectionBytes(9, 7, 0.3, 1));
    test::WriteAll(dir.path("bad.tfw"), "1\n0\n");
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--threshold", "abc"}, "'abc' is not a number"},
        {{"--threshold", "12x"}, "'12x' is not a number"},
        {{"--threshold", ""}, "'' is not a number"},
        {{"--threshold", "-1"}, "-1 is outside 0..255"},
        {{"--threshold", "256"}, "256 is outside 0..255"},
        {{"--srs", "EPSG:999999"}, "'EPSG:999999' is not a coordinate system"},
        {{"--world", dir.path("missing.tfw")}, "missing.tfw"},
        {{"--world", dir.path("bad.tfw")}, "is not a world file"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"open", dir.path("in.bis"), "save-raster", dir.path("out.bis")});
        const CliResult r = Cli(args);
        EXPECT_EQ(r.code, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.path("out.bis")));
    }
    // In range, with the other options, the run goes through.
    const CliResult ok = Cli(
        {"--threshold", "0", "--invert", "--srs", "EPSG:3857", "open", kGeoTiff, "save-raster", dir.path("all.bis")});
    ASSERT_EQ(ok.code, 0) << ok.err;
    const std::string all = test::ReadAll(dir.path("all.bis"));
    EXPECT_EQ(all.substr(0, 8), std::string("\xb0\x04\0\0\xdc\x05\0\0", 8));  // 1200 rows, 1500 columns
    EXPECT_EQ(all.find_first_not_of('\0', 8), std::string::npos);             // every pixel is stroke
}

TEST(CommandLineOptions, VerboseShowsTheImageLibrarysNotes) {
    TempDir dir;
    test::WriteAll(dir.path("in.bis"), test::RandomSelectionBytes(9, 7, 0.3, 1));
    test::WriteAll(dir.path("in.prj"), "no such coordinate system");
    const CliResult quiet = Cli({"open", dir.path("in.bis")});
    ASSERT_EQ(quiet.code, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
    const CliResult verbose = Cli({"-v", "open", dir.path("in.bis")});
    ASSERT_EQ(verbose.code, 0) << verbose.err;
    EXPECT_NE(verbose.err.find("in.prj"), std::string::npos) << verbose.err;
}

}  // namespace
}  // namespace mz
