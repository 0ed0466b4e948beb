// The command line with GDAL: the threshold and georeference options, and
// "open" of GeoTIFFs, pipes and files with a georeference the user replaces.
#include <gtest/gtest.h>
#include <ogr_srs_api.h>

#include "cli/open_raster.h"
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
    const CliResult ok = Cli({"--threshold", "0", "--invert", "--srs", "EPSG:3857", "open", kGeoTiff, "save-raster",
                              dir.path("all.bis")});
    ASSERT_EQ(ok.code, 0) << ok.err;
    const std::string all = test::ReadAll(dir.path("all.bis"));
    EXPECT_EQ(all.substr(0, 8), std::string("\xb0\x04\0\0\xdc\x05\0\0", 8));  // 1200 rows, 1500 columns
    EXPECT_EQ(all.find_first_not_of('\0', 8), std::string::npos);         // every pixel is stroke
}

bool SameSrs(const std::string& wkt, const char* definition) {
    OGRSpatialReferenceH a = OSRNewSpatialReference(nullptr);
    OGRSpatialReferenceH b = OSRNewSpatialReference(nullptr);
    const bool same = OSRSetFromUserInput(a, wkt.c_str()) == OGRERR_NONE &&
                      OSRSetFromUserInput(b, definition) == OGRERR_NONE && OSRIsSame(a, b);
    OSRDestroySpatialReference(a);
    OSRDestroySpatialReference(b);
    return same;
}

TEST(CommandLineOptions, WorldAndSrsReplaceWhatAnyFileSays) {
    TempDir dir;
    test::WriteAll(dir.path("scan.tfw"), "0.5\n0\n0\n-0.5\n1000.25\n2000.75\n");
    cli::OpenOptions options;
    options.world = cli::LoadWorldFile(dir.path("scan.tfw"));
    options.srsWkt = cli::LoadCoordinateSystem("EPSG:5514");
    test::WriteAll(dir.path("in.bis"), test::RandomSelectionBytes(9, 7, 0.3, 1));
    for (const std::string& file : {kGeoTiff, dir.path("in.bis")}) {
        Session s;
        Progress progress;
        cli::OpenRaster(file, options, s, progress);
        EXPECT_EQ(s.georef.geoTransform, (std::array<double, 6>{1000, 0.5, 0, 2001, 0, -0.5})) << file;
        EXPECT_TRUE(SameSrs(s.georef.srsWkt, "EPSG:5514")) << file;
    }
    // Only the coordinate system: the GeoTIFF keeps its own transform.
    options.world.reset();
    Session s;
    Progress progress;
    cli::OpenRaster(kGeoTiff, options, s, progress);
    ASSERT_TRUE(s.georef.geoTransform);
    EXPECT_NEAR((*s.georef.geoTransform)[1], 519.49, 0.01);
    EXPECT_TRUE(SameSrs(s.georef.srsWkt, "EPSG:5514"));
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
