// The command line with Qt: images in, rendered views and exports out, and a
// batch through the whole pipeline. The exports are read back with real
// parsers and compared with the .car and .kon files of the same run.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <functional>
#include <optional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "imageio/view_renderer.h"
#include "cli/command_line.h"
#include "cli/modules.h"
#include "io/selection_file.h"
#include "join/join.h"
#include "support/export_reader.h"
#include "support/cli_run.h"
#include "support/test_files.h"
#include "vectorize/vectorize.h"

namespace mz {
namespace {

using nlohmann::json;
using test::ReadAll;
using test::TempDir;
using test::WriteAll;

const std::string kSampleBis = MEZORIN_SAMPLES "/hershey_cities.bis";
const std::string kSamplePng = MEZORIN_SAMPLES "/hershey_cities.png";

using test::Cli;
using test::CliResult;
using test::Lines;

// A QGuiApplication for drawing in the test itself; the command line reuses it.
class WithGui : public testing::Test {
protected:
    void SetUp() override { gui_.emplace(); }
    void TearDown() override { gui_.reset(); }

private:
    std::optional<cli::GuiScope> gui_;
};

TEST(CommandLineImages, OpenGivesTheRasterOfTheImage) {
    TempDir dir;
    // The sample PNG is the sample selection file's raster, ink black on white.
    WriteAll(dir.path("scan"), ReadAll(kSamplePng));  // no extension: told by its content
    const CliResult r = Cli({"open", dir.path("scan"), "save-raster", dir.path("out.bis")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadAll(dir.path("out.bis")), ReadAll(kSampleBis));

    QImage ramp(256, 3, QImage::Format_Grayscale8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 256; ++x) ramp.scanLine(y)[x] = static_cast<uchar>(x);
    ASSERT_TRUE(ramp.save(QString::fromStdString(dir.path("ramp.png"))));
    for (int threshold : {0, 100, 255}) {
        const CliResult t = Cli({"--threshold", std::to_string(threshold), "open", dir.path("ramp.png"), "save-raster",
                                 dir.path("ramp.bis")});
        ASSERT_EQ(t.code, 0) << t.err;
        Session s;
        Progress progress;
        ReadSelectionFile(dir.path("ramp.bis"), s, progress);
        for (int x = 0; x < 256; ++x) ASSERT_EQ(s.pixels[x][2], x < threshold ? kStroke : kBackground) << x;
    }

    WriteAll(dir.path("broken.png"), ReadAll(kSamplePng).substr(0, 100));
    const CliResult broken = Cli({"open", dir.path("broken.png")});
    EXPECT_EQ(broken.code, 1);
    EXPECT_NE(broken.err.find("open: "), std::string::npos) << broken.err;
    EXPECT_NE(broken.err.find(dir.path("broken.png")), std::string::npos) << broken.err;
}

// render writes what the window's renderer draws for the same session.
TEST_F(WithGui, RenderIsTheWindowsView) {
    TempDir dir;
    Session session;
    Progress progress;
    ReadSelectionFile(kSampleBis, session, progress);
    VectorizeRaster(session.theMap, session.pixels, progress);
    JoinEnds(session.theMap, session.connections, progress);
    const std::vector<std::string> args = {"open", kSampleBis, "vectorize", "join", "render", dir.path("view.png")};
    const CliResult r = Cli(args);
    ASSERT_EQ(r.code, 0) << r.err;

    const QImage written(QString::fromStdString(dir.path("view.png")));
    const QImage expected = RenderWholeMap(ViewContent{session.theMap, session.pixels, session.connections});
    ASSERT_EQ(written.size(), QSize(1200, 500));
    EXPECT_TRUE(written.convertToFormat(QImage::Format_RGB888) == expected);
    const Hbod2D start = session.theMap.lines.at(0).point(0);
    EXPECT_EQ(written.pixel(start.x, start.y), qRgb(255, 0, 0));
}

// The expected export geometry from the line and connection files: every
// vertex shifted by (+2, +2), a single vertex twice; every link once.
struct CarKon {
    json lines = json::array();
    json connections = json::array();
};

CarKon ReadCarKon(const std::string& carPath) {
    CarKon result;
    std::istringstream car(ReadAll(carPath));
    std::string line;
    std::getline(car, line);  // raster size
    while (std::getline(car, line)) {
        std::string points;
        std::getline(car, points);
        std::istringstream in(points);
        json vertices = json::array();
        for (int x, y; in >> x >> y;) vertices.push_back({x + 2, y + 2});
        if (vertices.size() == 1) vertices.push_back(vertices[0]);
        if (!vertices.empty()) result.lines.push_back(vertices);
    }
    std::string konPath = carPath.substr(0, carPath.size() - 3) + "kon";
    std::istringstream kon(ReadAll(konPath));
    struct Record {
        int x, y, partner;
    };
    std::vector<Record> records;
    while (std::getline(kon, line)) {
        std::istringstream in(line);
        int k, x, y, partner;
        double gon;
        in >> k >> x >> y >> gon >> partner;
        records.push_back({x, y, partner});
    }
    for (std::size_t k = 0; k < records.size(); ++k) {
        const int p = records[k].partner;
        if (p < 0) continue;
        if (static_cast<std::size_t>(p) > k || records[static_cast<std::size_t>(p)].partner != static_cast<int>(k))
            result.connections.push_back(
                {{records[k].x + 2, records[k].y + 2},
                 {records[static_cast<std::size_t>(p)].x + 2, records[static_cast<std::size_t>(p)].y + 2}});
    }
    return result;
}

TEST_F(WithGui, RenderRefusesARasterWithoutRowsAndItsOwnInput) {
    TempDir dir;
    WriteAll(dir.path("flat.bis"), test::SelectionBytes({}).replace(4, 4, std::string("\x05\0\0\0", 4)));
    WriteAll(dir.path("view.png"), "earlier picture");
    CliResult r = Cli({"open", dir.path("flat.bis"), "render", dir.path("view.png")});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("5 columns and 0 rows"), std::string::npos) << r.err;
    EXPECT_EQ(ReadAll(dir.path("view.png")), "earlier picture");

    WriteAll(dir.path("scan.png"), ReadAll(kSamplePng));
    r = Cli({"open", dir.path("scan.png"), "vectorize", "render", dir.path("scan.png")});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("would overwrite the input file"), std::string::npos) << r.err;
    EXPECT_EQ(ReadAll(dir.path("scan.png")), ReadAll(kSamplePng));
}

TEST_F(WithGui, BatchThroughThePipelineIntoEveryFormat) {
    TempDir dir;
    std::filesystem::create_directory(dir.path("in"));
    WriteAll(dir.path("in/cities.png"), ReadAll(kSamplePng));
    WriteAll(dir.path("in/copy.bis"), ReadAll(kSampleBis));
    WriteAll(dir.path("in/broken.bis"), "not a raster");
    std::vector<std::string> args = {"--batch", dir.path("out"), "--jobs", "2", "--svg-raster", "vectorize", "join"};
    // With GDAL, GeoJSON holds longitude and latitude and is refused for
    // rasters without a coordinate system: a GeoPackage then.
    const char* fourth = MEZORIN_HAVE_GDAL_EXPORTS ? "{name}.gpkg" : "{name}.geojson";
    for (const char* output : {"save", "{name}.car", "export", "{name}.svg", "export", "{name}.dxf", "export", fourth,
                               "render", "{name}.png", "--"})
        args.push_back(output);
    args.insert(args.end(), {dir.path("in/cities.png"), dir.path("in/broken.bis"), dir.path("in/copy.bis")});
    const CliResult r = Cli(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("broken.bis"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("Hotovo"), std::string::npos) << r.out;

    const QImage sample(QString::fromStdString(kSamplePng));
    for (const std::string name : {"cities", "copy"}) {
        SCOPED_TRACE(name);
        const std::string base = dir.path("out/" + name);
        const CarKon expected = ReadCarKon(base + ".car");
        ASSERT_FALSE(expected.lines.empty());
        EXPECT_FALSE(expected.connections.empty());

        const auto svg = test::ReadExportBack(base + ".svg");
        ASSERT_EQ(svg.status, 0) << svg.raw;
        EXPECT_EQ(svg.json["lines"], expected.lines);
        EXPECT_EQ(svg.json["connections"], expected.connections);
        // The raster under the lines is the one vectorize traced, not the
        // erased one left after it.
        const std::string hex = svg.json["raster"]["png_hex"];
        QByteArray png;
        for (std::size_t i = 0; i < hex.size(); i += 2)
            png.append(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        EXPECT_TRUE(QImage::fromData(png).convertToFormat(QImage::Format_RGB32) ==
                    sample.convertToFormat(QImage::Format_RGB32));

        // With GDAL, DXF is a map export: without georeferencing x is the
        // column and y minus the row, at pixel corners. Without GDAL DXF and
        // GeoJSON are in pixels, y downward.
        const bool map = MEZORIN_HAVE_GDAL_EXPORTS != 0;
        auto onMap = [&](const json& polylines) {
            if (!map) return polylines;
            json out = json::array();
            for (const json& polyline : polylines) {
                json points = json::array();
                for (const json& p : polyline)
                    points.push_back({p[0].get<double>() + 0.5, -(p[1].get<double>() + 0.5)});
                out.push_back(points);
            }
            return out;
        };
        const auto dxf = test::ReadExportBack(base + ".dxf");
        ASSERT_EQ(dxf.status, 0) << dxf.raw;
        EXPECT_EQ(dxf.json["audit_errors"], 0);
        EXPECT_EQ(dxf.json["lines"], onMap(expected.lines));
        EXPECT_EQ(dxf.json["connections"], onMap(expected.connections));

        // The geometries of the GeoJSON features of `kind` ("line",
        // "connection"; any in a file of its own).
        auto geometries = [&](const std::string& path, const char* kind) {
            json out = json::array();
            const json collection = json::parse(ReadAll(path));
            for (const json& f : collection["features"])
                if (!f["geometry"].is_null() && (map || f["properties"]["kind"] == kind))
                    out.push_back(f["geometry"]["coordinates"]);
            return out;
        };
        if (!map) {
            EXPECT_EQ(geometries(base + ".geojson", "line"), expected.lines);
            EXPECT_EQ(geometries(base + ".geojson", "connection"), expected.connections);
        } else {
            EXPECT_TRUE(std::filesystem::exists(base + ".gpkg"));
        }

        EXPECT_EQ(QImage(QString::fromStdString(base + ".png")).size(), QSize(1200, 500));
    }
    // The same input through both kinds of file gives the same result.
    EXPECT_EQ(ReadAll(dir.path("out/cities.car")), ReadAll(dir.path("out/copy.car")));
    EXPECT_EQ(ReadAll(dir.path("out/cities.png")), ReadAll(dir.path("out/copy.png")));
}

}  // namespace
}  // namespace mz
