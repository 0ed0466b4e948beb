// The command line with GDAL: the threshold and georeference options, the
// image library's notes with --verbose, and the map exports' options and
// refusals, read back with OGR.
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "io/selection_file.h"
#include "support/cli_run.h"
#include "support/test_files.h"

namespace mz {
namespace {

using test::Cli;
using test::CliResult;
using test::TempDir;

const std::string kGeoTiff = MEZORIN_TEST_DATA "/geo_czechia.tif";
const std::string kSampleBis = MEZORIN_SAMPLES "/volcano_c10.bis";

namespace fs = std::filesystem;

GDALDatasetUniquePtr OpenVector(const std::string& path) {
    GDALAllRegister();
    return GDALDatasetUniquePtr(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
}

// The real program through bash: its standard output into `out` (a file,
// or "| head -c 100 >/dev/null"), its standard error into a file; the
// program's exit status.
struct Shell {
    int code;
    std::string err;
};
Shell RunShell(const std::vector<std::string>& args, const std::string& out, const TempDir& dir) {
    std::string command = "'" + std::string(MEZORIN_CLI) + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " 2>'" + dir.path("stderr") + "' " + out + "; exit ${PIPESTATUS[0]}";
    const std::string script = dir.path("run.sh");
    test::WriteAll(script, command + "\n");
    const int status = std::system(("bash '" + script + "'").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::ReadAll(dir.path("stderr"))};
}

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

// What a map export cannot do is refused before the first command runs
// (usage error, exit 2), saying why, with nothing written.
TEST(MapExportOptions, RefusedBeforeAnythingRuns) {
    TempDir dir;
    const struct {
        std::vector<std::string> options;
        std::string out;
        std::string says;
    } cases[] = {
        {{"--format", "Memory"}, "x.dat", "writes no file"},
        {{"--format", "MVT"}, "x.mvt", "folder"},
        {{"--format", "XLSX"}, "x.dat", ".xlsx"},
        {{}, "missing/x.gpkg", "does not exist"},
        {{"--append"}, "x.kml", "--append"},
        {{"--simplify", "2"}, "x.svg", "--simplify"},
        {{"--min-length", "2"}, "x.car", "--min-length"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<std::string> args = c.options;
        const bool car = c.out == "x.car";
        args.insert(args.end(), {"open", kSampleBis, "vectorize", "join", car ? "save" : "export", dir.path(c.out)});
        const CliResult r = Cli(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("Hotovo"), std::string::npos) << r.out;  // nothing ran
        EXPECT_TRUE(fs::is_empty(dir.root()));
    }
}

// The files beside a map export's own count as its: a command of the same
// list writing one of them is refused before anything runs.
TEST(MapExportOptions, SideFilesWrittenAgainAreAUsageError) {
    TempDir dir;
    for (const auto& [out, side] :
         {std::pair{"a.shp", "a_lines.prj"}, {"m.gml", "m.xsd"}, {"c.csv", "c_merged.csvt"}}) {
        SCOPED_TRACE(side);
        const CliResult r =
            Cli({"open", kSampleBis, "vectorize", "join", "export", dir.path(out), "save-raster", dir.path(side)});
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(dir.path(side)), std::string::npos) << r.err;
        EXPECT_TRUE(fs::is_empty(dir.root()));
    }
}

// --json's "written" lists exactly the files on disk: a Shapefile named
// cz.dat writes cz_lines.shp, ...; .csv is a map export carrying WKT.
TEST(MapExportOptions, WrittenFilesAreTheFilesOnDisk) {
    TempDir dir;
    for (const char* name : {"cz.dat", "x.csv"}) {
        SCOPED_TRACE(name);
        const bool shp = std::string(name) == "cz.dat";
        std::vector<std::string> args{"--json", "open", kSampleBis, "vectorize", "join", "export", dir.path(name)};
        if (shp) args.insert(args.begin() + 1, {"--format", "ESRI Shapefile"});
        const CliResult r = Cli(args);
        ASSERT_EQ(r.code, 0) << r.err;
        const auto summary = nlohmann::json::parse(r.out);
        std::vector<std::string> expected;
        for (const char* layer : {"lines", "connections", "merged", "unjoined_ends"})
            expected.push_back(dir.path((shp ? "cz_" : "x_") + std::string(layer) + (shp ? ".shp" : ".csv")));
        EXPECT_EQ(summary["written"], nlohmann::json(expected));
        for (const std::string& file : expected) EXPECT_TRUE(OpenVector(file)) << file;
    }
    const auto summary = nlohmann::json::parse(Cli({"--json", "open", kSampleBis, "vectorize"}).out);
    const auto csv = OpenVector(dir.path("x_lines.csv"));
    ASSERT_TRUE(csv);
    OGRLayer* lines = csv->GetLayer(0);
    EXPECT_EQ(lines->GetFeatureCount(), summary["lines"].get<int>());
    for (auto& feature : *lines) ASSERT_NE(feature->GetGeometryRef(), nullptr);
}

// Coordinates that would mean nothing are refused: KML without a coordinate
// system, --srs with nothing to place it on.
TEST(MapExportOptions, CoordinatesThatMeanNothingAreRefused) {
    TempDir dir;
    const CliResult kml = Cli({"open", kSampleBis, "vectorize", "join", "export", dir.path("x.kml")});
    EXPECT_EQ(kml.code, 1);
    EXPECT_NE(kml.err.find("--world"), std::string::npos) << kml.err;
    EXPECT_NE(kml.err.find("GeoPackage"), std::string::npos) << kml.err;
    const CliResult srs = Cli({"--srs", "EPSG:3857", "open", kSampleBis, "vectorize", "export", dir.path("x.gpkg")});
    EXPECT_EQ(srs.code, 1);
    EXPECT_NE(srs.err.find("--world"), std::string::npos) << srs.err;
    EXPECT_EQ(srs.out.find("Hotovo"), std::string::npos) << srs.out;  // refused at the open
    EXPECT_TRUE(fs::is_empty(dir.root()));
}

// --layer-prefix, --append and --to-srs, on a GeoPackage; standard output's
// DXF is the file's.
TEST(MapExportOptions, LayersAppendingReprojectionAndStandardOutput) {
    TempDir dir;
    test::WriteAll(dir.path("map.tfw"), "10\n0\n0\n-10\n1335833.89\n6446275.84\n");
    const std::vector<std::string> georeferenced{"--world", dir.path("map.tfw"), "--srs", "EPSG:3857"};
    auto run = [&](std::vector<std::string> options, const std::string& out) {
        options.insert(options.begin(), georeferenced.begin(), georeferenced.end());
        options.insert(options.end(), {"open", kSampleBis, "vectorize", "join", "export", out});
        return options;
    };
    const std::string gpkg = dir.path("map.gpkg");
    ASSERT_EQ(Cli(run({}, gpkg)).code, 0);
    ASSERT_EQ(Cli(run({"--append"}, gpkg)).code, 0);
    const CliResult prefixed = Cli(run({"--layer-prefix", "wgs", "--to-srs", "EPSG:4326"}, gpkg));
    ASSERT_EQ(prefixed.code, 0) << prefixed.err;
    {
        const auto ds = OpenVector(gpkg);
        ASSERT_TRUE(ds);
        OGRLayer* lines = ds->GetLayerByName("lines");
        OGRLayer* wgs = ds->GetLayerByName("wgs_lines");
        ASSERT_TRUE(lines != nullptr && wgs != nullptr);
        EXPECT_EQ(lines->GetFeatureCount(), 2 * wgs->GetFeatureCount());
        EXPECT_STREQ(wgs->GetSpatialRef()->GetAuthorityCode(nullptr), "4326");
        OGREnvelope box;
        ASSERT_EQ(wgs->GetExtent(&box), OGRERR_NONE);
        EXPECT_NEAR(box.MinX, 12.0, 0.2);
        EXPECT_NEAR(box.MaxY, 50.0, 0.2);
    }

    ASSERT_EQ(Cli(run({}, dir.path("file.dxf"))).code, 0);
    std::vector<std::string> toStdout = run({"--format", "dxf"}, "-");
    const Shell piped = RunShell(toStdout, ">'" + dir.path("piped.dxf") + "'", dir);
    ASSERT_EQ(piped.code, 0) << piped.err;
    EXPECT_EQ(test::ReadAll(dir.path("piped.dxf")), test::ReadAll(dir.path("file.dxf")));

    // A reader that stops early: no error, no "Broken pipe".
    const Shell head = RunShell(toStdout, "| head -c 100 >/dev/null", dir);
    EXPECT_EQ(head.code, 0) << head.err;
    EXPECT_EQ(head.err.find("ipe"), std::string::npos) << head.err;
    EXPECT_EQ(head.err.find("cannot"), std::string::npos) << head.err;
}

}  // namespace
}  // namespace mz
