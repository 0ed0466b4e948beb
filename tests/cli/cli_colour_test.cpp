// The command line on colour sheets and thin strokes: --ink-colour, --colours
// and the working scale (--scale, chosen by the whole job), the exports read
// back with GDAL/OGR.
#include <gtest/gtest.h>

#include <ogrsf_frmts.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "rasterio/gdal_files.h"
#include "support/cli_run.h"
#include "support/test_files.h"

namespace mz {
namespace {

using test::Cli;
using test::CliResult;
using test::TempDir;

struct Rgb8 {
    int r, g, b;
};
constexpr Rgb8 kPaper{248, 244, 232};
constexpr Rgb8 kTint{200, 224, 176};
constexpr Rgb8 kBrown{158, 92, 41};
constexpr Rgb8 kBlue{32, 96, 192};

// A 160 x 120 colour sheet: paper, a green tint from column 100 on, a brown
// line across rows 40..44 (columns 10..149) and a blue one across rows 80..84
// (columns 10..119), both over the paper and the tint.
void WriteSheet(const std::string& path) {
    test::ImageSpec spec{"PNG", 160, 120, 3};
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            Rgb8 c = x >= 100 ? kTint : kPaper;
            if (y >= 40 && y <= 44 && x >= 10 && x < 150) c = kBrown;
            if (y >= 80 && y <= 84 && x >= 10 && x < 120) c = kBlue;
            spec.samples.insert(spec.samples.end(), {c.r, c.g, c.b});
        }
    ASSERT_TRUE(test::WriteImage(path, spec));
}

// A grey image of 200 x 100 with a black line 2 pixels wide (rows 49 and 50)
// from column 20 to 179.
void WriteThinLine(const std::string& path) {
    test::ImageSpec spec{"PNG", 200, 100, 1};
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) spec.samples.push_back((y == 49 || y == 50) && x >= 20 && x < 180 ? 0 : 255);
    ASSERT_TRUE(test::WriteImage(path, spec));
}

// A grey image of 200 x 100 with a black ring 2 pixels wide, radius 35
// around (100, 50).
void WriteThinRing(const std::string& path) {
    test::ImageSpec spec{"PNG", 200, 100, 1};
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            spec.samples.push_back(std::abs(std::hypot(x + 0.5 - 100, y + 0.5 - 50) - 35) < 1 ? 0 : 255);
    ASSERT_TRUE(test::WriteImage(path, spec));
}

// Every vertex of the lines layer of a map export, and the layer's length.
struct Traced {
    std::vector<std::pair<double, double>> vertices;
    double length = 0.0;
};

Traced ReadLines(const std::string& path) {
    Traced traced;
    GDALAllRegister();
    std::unique_ptr<GDALDataset> ds(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR));
    EXPECT_NE(ds, nullptr) << path;
    if (!ds) return traced;
    OGRLayer* layer = ds->GetLayerByName("lines");
    EXPECT_NE(layer, nullptr);
    if (layer == nullptr) return traced;
    for (auto& feature : *layer) {
        const OGRLineString* line = feature->GetGeometryRef()->toLineString();
        traced.length += line->get_Length();
        for (int i = 0; i < line->getNumPoints(); ++i) traced.vertices.push_back({line->getX(i), line->getY(i)});
    }
    return traced;
}

// The "height width" of a .car file's first line.
std::string CarSize(const std::string& path) {
    const std::string car = test::ReadAll(path);
    return car.substr(0, car.find('\r'));
}

TEST(InkColour, WholeJobTracesTheStrokesOfThatColourOnly) {
    TempDir dir;
    WriteSheet(dir.path("sheet.png"));
    const CliResult r = Cli({"--ink-colour", "#9e5c29", dir.path("sheet.png"), dir.path("out.gpkg")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find("times the image's resolution"), std::string::npos) << r.out;  // 5 px strokes: no scaling
    const Traced brown = ReadLines(dir.path("out.gpkg"));
    ASSERT_FALSE(brown.vertices.empty());
    // Without georeferencing: x the column, y minus the row, at pixel corners.
    for (const auto& [x, y] : brown.vertices) {
        EXPECT_NEAR(y, -42.5, 1.5) << x;
        EXPECT_GT(x, 8);
        EXPECT_LT(x, 152);
    }
    EXPECT_GT(brown.length, 120);

    // Two inks: the blue one too.
    const CliResult both = Cli({"--ink-colour", "#9e5c29,#2060C0", dir.path("sheet.png"), dir.path("both.gpkg")});
    ASSERT_EQ(both.code, 0) << both.err;
    const Traced lines = ReadLines(dir.path("both.gpkg"));
    int blue = 0;
    for (const auto& [x, y] : lines.vertices) {
        EXPECT_TRUE(std::abs(y + 42.5) < 1.5 || std::abs(y + 82.5) < 1.5) << x << "," << y;
        blue += std::abs(y + 82.5) < 1.5;
    }
    EXPECT_GT(blue, 0);
    // The blue line adds most of its 144 px to the brown one's.
    EXPECT_GT(lines.length, brown.length + 80);
}

// A colour JPEG of 4000 x 720 in two strips of the open (699 rows, then
// 21): paper, a green tint on the right, brown lines throughout, and a blue
// band in the second strip only, so that the classes are learned again there.
test::ImageSpec WideSheet() {
    test::ImageSpec spec{"JPEG", 4000, 720, 3};
    spec.samples.reserve(4000 * 720 * 3);
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 4000; ++x) {
            Rgb8 c = x >= 3000 ? kTint : kPaper;
            if ((x + 3 * y) % 97 < 5 || y % 50 < 4) c = kBrown;
            if (y >= 705 && x < 2500) c = kBlue;
            spec.samples.insert(spec.samples.end(), {c.r, c.g, c.b});
        }
    return spec;
}

// `text` with every `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

TEST(InkColour, ColourJpegsGiveTheRasterGdalGives) {
    // A colour JPEG read for its inks is decoded without GDAL; one with an
    // .aux.xml beside it is read through GDAL. Both ways give the same
    // raster, messages and georeference, also where the short way hands the
    // file over: an orientation to apply, damaged data.
    TempDir dir;
    test::ImageSpec spec = WideSheet();
    ASSERT_TRUE(test::WriteImage(dir.path("straight.jpg"), spec));
    spec.metadata = {"EXIF_Orientation=6"};
    ASSERT_TRUE(test::WriteImage(dir.path("turned.jpg"), spec));
    const std::string whole = test::ReadAll(dir.path("straight.jpg"));
    test::WriteAll(dir.path("cut.jpg"), whole.substr(0, whole.size() * 3 / 4));
    for (const char* name : {"straight", "turned", "cut"}) {
        test::WriteAll(dir.path(std::string(name) + "_gdal.jpg"), test::ReadAll(dir.path(std::string(name) + ".jpg")));
        test::WriteAll(dir.path(std::string(name) + "_gdal.jpg.aux.xml"), "<PAMDataset></PAMDataset>\n");
    }
    auto run = [&](const std::string& name, const std::string& scale) {
        CliResult r = Cli({"--ink-colour", "#9e5c29", "--scale", scale, "open", dir.path(name + ".jpg"), "save-raster",
                           dir.path(name + ".bis")});
        r.out = Replaced(r.out, name + ".", "X.");
        r.err = Replaced(r.err, name + ".", "X.");
        return r;
    };
    const struct {
        const char* name;
        const char* scale;
        int code;
    } cases[] = {
        {"straight", "1", 0}, {"straight", "2", 0}, {"straight", "auto", 0}, {"turned", "1", 0}, {"cut", "1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + c.scale);
        const CliResult straight = run(c.name, c.scale);
        const CliResult gdal = run(std::string(c.name) + "_gdal", c.scale);
        EXPECT_EQ(straight.code, c.code) << straight.err;
        EXPECT_EQ(straight.code, gdal.code);
        EXPECT_EQ(straight.out, gdal.out);
        EXPECT_EQ(straight.err, gdal.err);
        if (c.code == 0)
            EXPECT_TRUE(test::ReadAll(dir.path(std::string(c.name) + ".bis")) ==
                        test::ReadAll(dir.path(std::string(c.name) + "_gdal.bis")));
    }

    // A world file beside: the same georeference in the export.
    test::ImageSpec small{"JPEG", 0, 0, 3};
    {
        test::ImageSpec sheet = WideSheet();
        small.width = 400;
        small.height = 100;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 400; ++x)
                for (int k = 0; k < 3; ++k)
                    small.samples.push_back(sheet.samples[(static_cast<std::size_t>(y) * 4000 + x) * 3 + k]);
    }
    for (const std::string name : {"geo", "geo_gdal"}) {
        ASSERT_TRUE(test::WriteImage(dir.path(name + ".jpg"), small));
        test::WriteAll(dir.path(name + ".jgw"), "2\n0\n0\n-2\n500001\n5600099\n");
    }
    test::WriteAll(dir.path("geo_gdal.jpg.aux.xml"), "<PAMDataset></PAMDataset>\n");
    for (const std::string name : {"geo", "geo_gdal"}) {
        const CliResult r = Cli({"--ink-colour", "#9e5c29", dir.path(name + ".jpg"), dir.path(name + ".gpkg")});
        ASSERT_EQ(r.code, 0) << r.err;
    }
    const Traced straight = ReadLines(dir.path("geo.gpkg")), gdal = ReadLines(dir.path("geo_gdal.gpkg"));
    ASSERT_FALSE(straight.vertices.empty());
    EXPECT_EQ(straight.vertices, gdal.vertices);
    EXPECT_GT(straight.vertices.front().first, 500000);
}

TEST(InkColour, ColoursListsTheSheetsClasses) {
    TempDir dir;
    WriteSheet(dir.path("sheet.png"));
    const CliResult json = Cli({"--json", "--colours", dir.path("sheet.png")});
    ASSERT_EQ(json.code, 0) << json.err;
    const nlohmann::json listed = nlohmann::json::parse(json.out);
    EXPECT_EQ(listed["file"], dir.path("sheet.png"));
    const std::vector<std::string> expected = {"#f8f4e8", "#c8e0b0", "#9e5c29", "#2060c0"};  // largest first
    ASSERT_EQ(listed["colours"].size(), expected.size()) << json.out;
    double total = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(listed["colours"][i]["colour"], expected[i]);
        total += listed["colours"][i]["share"].get<double>();
    }
    EXPECT_NEAR(total, 1.0, 0.01);
    EXPECT_NEAR(listed["colours"][0]["share"].get<double>(), (100.0 * 120 - 2 * 90 * 5) / (160 * 120), 0.02);

    const CliResult text = Cli({"--colours", dir.path("sheet.png")});
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_EQ(text.out.substr(0, 9), "#f8f4e8  ");
    EXPECT_EQ(test::Lines(text.out), 4);

    const CliResult missing = Cli({"--colours", dir.path("none.png")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("none.png"), std::string::npos) << missing.err;
}

TEST(WorkingScale, WholeJobTracesThinStrokesFinerAndExportsInTheImagesCoordinates) {
    TempDir dir;
    WriteThinRing(dir.path("ring.png"));
    // Pixels of 0.5 m, the upper-left pixel's centre at (1000.25, 1999.75).
    test::WriteAll(dir.path("ring.pgw"), "0.5\n0\n0\n-0.5\n1000.25\n1999.75\n");
    const CliResult r = Cli({dir.path("ring.png"), dir.path("out.gpkg")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("the strokes are about "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("traced at 3 times"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("times the image's resolution"), std::string::npos) << r.out;
    const Traced traced = ReadLines(dir.path("out.gpkg"));
    ASSERT_FALSE(traced.vertices.empty());
    // On the ring, in map units: centre (1050, 1975), radius 17.5.
    for (const auto& [x, y] : traced.vertices) EXPECT_NEAR(std::hypot(x - 1050, y - 1975), 17.5, 0.6) << x << "," << y;
    EXPECT_GT(traced.length, 2 * 3.14159 * 17.5 * 0.9);

    // --scale 1 traces at the image's own resolution, and says nothing.
    const CliResult own = Cli({"--scale", "1", dir.path("ring.png"), dir.path("own.car")});
    ASSERT_EQ(own.code, 0) << own.err;
    EXPECT_EQ(own.out.find("times"), std::string::npos);
    EXPECT_EQ(CarSize(dir.path("own.car")), "100\t200");
}

TEST(WorkingScale, CommandListsScaleOnlyWhenAsked) {
    TempDir dir;
    WriteThinLine(dir.path("thin.png"));
    test::WriteAll(dir.path("in.bis"), test::RandomSelectionBytes(9, 7, 0.3, 1));
    const struct {
        std::vector<std::string> options;
        std::string file;
        std::string size;  // of the traced raster, in the .car file
    } cases[] = {
        {{}, "thin.png", "100\t200"},
        {{"--scale", "2"}, "thin.png", "200\t400"},
        {{"--scale", "auto"}, "thin.png", "300\t600"},
        {{}, "in.bis", "7\t9"},
        {{"--scale", "auto"}, "in.bis", "7\t9"},  // a selection file only by a number
        {{"--scale", "3"}, "in.bis", "21\t27"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"open", dir.path(c.file), "vectorize", "save", dir.path("out.car")});
        const CliResult r = Cli(args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(CarSize(dir.path("out.car")), c.size) << c.file;
    }
    // The whole job leaves selection files as they are.
    const CliResult whole = Cli({dir.path("in.bis"), dir.path("whole.car")});
    ASSERT_EQ(whole.code, 0) << whole.err;
    EXPECT_EQ(CarSize(dir.path("whole.car")), "7\t9");
}

TEST(WorkingScale, ProfilePointsAreTheImagesPixels) {
    // Two lines 2 pixels wide at rows 30 and 60; a profile across them in the
    // image's pixels finds both at the working scale.
    TempDir dir;
    test::ImageSpec spec{"PNG", 120, 90, 1};
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) spec.samples.push_back((y == 30 || y == 31 || y == 60 || y == 61) ? 0 : 255);
    ASSERT_TRUE(test::WriteImage(dir.path("two.png"), spec));
    const CliResult r = Cli({"--scale", "3", "open", dir.path("two.png"), "vectorize", "join", "elevate", "50,10",
                             "50,80", "100", "10", "export", dir.path("out.gpkg")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find("crosses no line"), std::string::npos) << r.out;
    GDALAllRegister();
    std::unique_ptr<GDALDataset> ds(GDALDataset::Open(dir.path("out.gpkg").c_str(), GDAL_OF_VECTOR));
    ASSERT_NE(ds, nullptr);
    std::vector<std::pair<double, double>> rowAndHeight;
    for (auto& feature : *ds->GetLayerByName("merged")) {
        const OGRLineString* line = feature->GetGeometryRef()->toLineString();
        rowAndHeight.push_back({-line->getY(0), feature->GetFieldAsDouble("elevation")});
    }
    std::sort(rowAndHeight.begin(), rowAndHeight.end());
    ASSERT_EQ(rowAndHeight.size(), 2u);
    EXPECT_NEAR(rowAndHeight[0].first, 31, 0.5);
    EXPECT_EQ(rowAndHeight[0].second, 100);
    EXPECT_NEAR(rowAndHeight[1].first, 61, 0.5);
    EXPECT_EQ(rowAndHeight[1].second, 110);
}

TEST(WorkingScale, KnownPointsAndTheTerrainModelAreOnTheImagesGrid) {
    // The two lines of above on a sheet of 2 m pixels, the upper-left corner
    // at (1000, 2000): the lines' centres at rows 31 and 61 (pixel corners),
    // y 1938 and 1878. Traced at scale 3, the known points are still the
    // image's pixels (or map coordinates), and the model has the image's grid.
    TempDir dir;
    test::ImageSpec spec{"PNG", 120, 90, 1};
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) spec.samples.push_back((y == 30 || y == 31 || y == 60 || y == 61) ? 0 : 255);
    ASSERT_TRUE(test::WriteImage(dir.path("two.png"), spec));
    test::WriteAll(dir.path("two.pgw"), "2\n0\n0\n-2\n1001\n1999\n");
    const struct {
        std::vector<std::string> options;
        std::string upper, lower;
        bool wholeJob = false;
    } cases[] = {
        {{}, "50,30.5=100", "50,60.5=110"},
        {{"--map"}, "1101,1938=100", "1101,1878=110"},
        // The whole job; each --known takes one point, the image follows.
        {{}, "50,30.5=100", "50,60.5=110", true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        if (c.wholeJob)
            args.insert(args.end(),
                        {"--scale", "3", "--contour-interval", "10", "--dem", dir.path("dem.tif"), "--known", c.upper,
                         "--known", c.lower, dir.path("two.png"), dir.path("out.gpkg")});
        else
            args.insert(args.end(), {"--scale", "3", "open", dir.path("two.png"), "vectorize", "join", "heights", "10",
                                     c.upper, c.lower, "dem", dir.path("dem.tif"), "export", dir.path("out.gpkg")});
        const CliResult r = Cli(args);
        ASSERT_EQ(r.code, 0) << r.err;

        GDALAllRegister();
        std::unique_ptr<GDALDataset> lines(GDALDataset::Open(dir.path("out.gpkg").c_str(), GDAL_OF_VECTOR));
        ASSERT_NE(lines, nullptr);
        std::vector<std::pair<double, double>> yAndHeight;
        for (auto& feature : *lines->GetLayerByName("merged"))
            yAndHeight.push_back(
                {feature->GetGeometryRef()->toLineString()->getY(0), feature->GetFieldAsDouble("elevation")});
        std::sort(yAndHeight.begin(), yAndHeight.end());
        ASSERT_EQ(yAndHeight.size(), 2u) << r.out;
        EXPECT_NEAR(yAndHeight[0].first, 1878, 1);
        EXPECT_EQ(yAndHeight[0].second, 110);
        EXPECT_NEAR(yAndHeight[1].first, 1938, 1);
        EXPECT_EQ(yAndHeight[1].second, 100);

        std::unique_ptr<GDALDataset> dem(
            GDALDataset::Open(dir.path("dem.tif").c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
        ASSERT_NE(dem, nullptr);
        EXPECT_EQ(dem->GetRasterXSize(), 120);
        EXPECT_EQ(dem->GetRasterYSize(), 90);
        double t[6];
        ASSERT_EQ(dem->GetGeoTransform(t), CE_None);
        EXPECT_EQ(std::vector<double>(t, t + 6), (std::vector<double>{1000, 2, 0, 2000, 0, -2}));
        // Row 45 (centre 45.5) lies 14.5 below the upper line, 15.5 above the lower.
        float h = 0;
        ASSERT_EQ(dem->GetRasterBand(1)->RasterIO(GF_Read, 60, 45, 1, 1, &h, 1, 1, GDT_Float32, 0, 0, nullptr),
                  CE_None);
        EXPECT_NEAR(h, 100 + 10 * 14.5 / 30, 0.5);
    }

    // Without a georeference the model lies where the exported lines do, in
    // the image's pixels with y minus the row, at any working scale.
    test::WriteAll(dir.path("plain.png"), test::ReadAll(dir.path("two.png")));
    for (const char* scale : {"2", "3"}) {
        SCOPED_TRACE(scale);
        const CliResult r =
            Cli({"--scale", scale, "open", dir.path("plain.png"), "vectorize", "join", "heights", "10", "50,30.5=100",
                 "50,60.5=110", "dem", dir.path("plain.tif"), "export", dir.path("plain.gpkg")});
        ASSERT_EQ(r.code, 0) << r.err;
        std::unique_ptr<GDALDataset> lines(GDALDataset::Open(dir.path("plain.gpkg").c_str(), GDAL_OF_VECTOR));
        ASSERT_NE(lines, nullptr);
        for (auto& feature : *lines->GetLayerByName("merged"))
            EXPECT_TRUE(std::abs(feature->GetGeometryRef()->toLineString()->getY(0) + 31) < 1.5 ||
                        std::abs(feature->GetGeometryRef()->toLineString()->getY(0) + 61) < 1.5);
        std::unique_ptr<GDALDataset> dem(
            GDALDataset::Open(dir.path("plain.tif").c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
        ASSERT_NE(dem, nullptr);
        double t[6];
        ASSERT_EQ(dem->GetGeoTransform(t), CE_None);
        EXPECT_EQ(std::vector<double>(t, t + 6), (std::vector<double>{0, 1, 0, 0, 0, -1}));
    }
}

// Whether segments pq and uv cross.
bool Cross(double px, double py, double qx, double qy, double ux, double uy, double vx, double vy) {
    auto side = [](double ax, double ay, double bx, double by, double cx, double cy) {
        return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    };
    return side(px, py, qx, qy, ux, uy) * side(px, py, qx, qy, vx, vy) < 0 &&
           side(ux, uy, vx, vy, px, py) * side(ux, uy, vx, vy, qx, qy) < 0;
}

TEST(Elevate, ProfilesOverTheVolcanoGiveTheTrueHeightsOrSayWhereTheyStop) {
    // volcano_c10 traced and joined: contours every 10 m (100.5 to 190.5),
    // the summit ring around (206, 300), a crater east of it (rings of 160.5
    // and 150.5 inside the 170.5 one). Profiles from the north, the south and
    // the west to the summit (each from inside the contours' sheet, not grazing an end at its edge), and from the east
    // across the crater, where the ground turns. Every height a profile gives is the contour's own; where one stops
    // short of lines it crosses, it says so.
    std::ifstream in(MEZORIN_TEST_DATA "/volcano_c10.gt.json");
    const nlohmann::json gt = nlohmann::json::parse(in);
    std::vector<std::pair<double, double>> truePoints;
    std::vector<double> trueLevels;
    std::vector<std::size_t> firstPoint;  // of each true contour
    for (const auto& line : gt["polylines"]) {
        const double level = std::stod(line["label"].get<std::string>().substr(8));
        firstPoint.push_back(truePoints.size());
        for (const auto& p : line["points"]) {
            truePoints.emplace_back(p[0].get<double>(), p[1].get<double>());
            trueLevels.push_back(level);
        }
    }
    firstPoint.push_back(truePoints.size());
    // The level of the first true contour a profile meets: its start height.
    auto firstLevel = [&](double x0, double y0, double x1, double y1) {
        double nearest = 1e300, level = 0.0;
        for (std::size_t c = 0; c + 1 < firstPoint.size(); ++c)
            for (std::size_t k = firstPoint[c]; k + 1 < firstPoint[c + 1]; ++k) {
                const auto [ux, uy] = truePoints[k];
                const auto [vx, vy] = truePoints[k + 1];
                if (!Cross(x0, y0, x1, y1, ux, uy, vx, vy)) continue;
                const double d = std::hypot(ux - x0, uy - y0);
                if (d < nearest) {
                    nearest = d;
                    level = trueLevels[k];
                }
            }
        return level;
    };
    TempDir dir;
    const struct {
        double x0, y0, x1, y1;
    } profiles[] = {{206, 5, 206, 300}, {206, 600, 206, 300}, {5, 300, 206, 300}, {895, 290, 206, 300}};
    for (const auto& pr : profiles) {
        const std::string out = dir.path("c10.gpkg");
        std::remove(out.c_str());
        auto text = [](double v) { return std::to_string(static_cast<int>(v)); };
        const CliResult r = Cli({"open", MEZORIN_SAMPLES "/volcano_c10.bis", "vectorize", "join", "elevate",
                                 text(pr.x0) + "," + text(pr.y0), text(pr.x1) + "," + text(pr.y1),
                                 std::to_string(firstLevel(pr.x0, pr.y0, pr.x1, pr.y1)), "10", "export", out});
        ASSERT_EQ(r.code, 0) << r.err;
        GDALAllRegister();
        std::unique_ptr<GDALDataset> ds(GDALDataset::Open(out.c_str(), GDAL_OF_VECTOR));
        ASSERT_NE(ds, nullptr);
        int given = 0;
        bool crossedWithout = false;
        for (auto& feature : *ds->GetLayerByName("merged")) {
            const OGRLineString* line = feature->GetGeometryRef()->toLineString();
            if (feature->IsFieldNull(feature->GetFieldIndex("elevation"))) {
                // Exported y grows upwards: the picture's rows negated.
                for (int i = 0; i + 1 < line->getNumPoints(); ++i)
                    if (Cross(pr.x0, -pr.y0, pr.x1, -pr.y1, line->getX(i), line->getY(i), line->getX(i + 1),
                              line->getY(i + 1)))
                        crossedWithout = true;
                continue;
            }
            ++given;
            std::map<double, int> votes;  // the level of the true contour nearest each vertex
            for (int i = 0; i < line->getNumPoints(); ++i) {
                const double x = line->getX(i), y = -line->getY(i);
                std::size_t best = 0;
                double bestD = 1e300;
                for (std::size_t k = 0; k < truePoints.size(); ++k) {
                    const double d = std::hypot(truePoints[k].first - x, truePoints[k].second - y);
                    if (d < bestD) {
                        bestD = d;
                        best = k;
                    }
                }
                ++votes[trueLevels[best]];
            }
            const auto level = std::max_element(votes.begin(), votes.end(),
                                                [](const auto& a, const auto& b) { return a.second < b.second; });
            EXPECT_EQ(feature->GetFieldAsDouble("elevation"), level->first)
                << "merged line " << feature->GetFieldAsInteger("merged") << ", profile from " << pr.x0 << "," << pr.y0
                << "\n"
                << r.out;
        }
        EXPECT_GE(given, 1) << r.out;
        if (crossedWithout)
            EXPECT_NE(r.out.find("got no height from this profile"), std::string::npos)
                << "profile from " << pr.x0 << "," << pr.y0 << "\n"
                << r.out;
    }
}

TEST(InkColour, BadValuesAreUsageErrors) {
    TempDir dir;
    WriteSheet(dir.path("sheet.png"));
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--ink-colour", "brown"}, "'brown' is not a colour"},
        {{"--ink-colour", "#9e5c29,"}, "'' is not a colour"},
        {{"--ink-colour", "#9e5c29", "--threshold", "100"}, "excludes"},
        {{"--ink-colour", "#9e5c29", "--invert"}, "--invert excludes --ink-colour"},
        {{"--scale", "0"}, "'0' is not 1..4 or auto"},
        {{"--scale", "5"}, "'5' is not 1..4 or auto"},
        {{"--scale", "2x"}, "'2x' is not 1..4 or auto"},
        {{"--colours", "sheet.png", "open", "sheet.png"}, "takes no commands"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {dir.path("sheet.png"), dir.path("out.gpkg")});
        const CliResult r = Cli(args);
        EXPECT_EQ(r.code, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.path("out.gpkg")));
    }
}

}  // namespace
}  // namespace mz
