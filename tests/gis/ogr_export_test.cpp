// Map exports read back with OGR: layers, fields, coordinate systems,
// coordinates, heights, simplification, and what a failure leaves behind.
#include <gdal_priv.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <numbers>
#include <sstream>

#include "gis/ogr_export.h"
#include "join/merge.h"
#include "session/commands.h"
#include "support/test_files.h"
#include "support/fake_host.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// Web Mercator, 10 m pixels, the top-left corner near 12° E 50° N.
constexpr std::array<double, 6> kTransform{1335833.89, 10, 0, 6446275.84, 0, -10};

std::string Mercator() {
    OGRSpatialReference srs;
    srs.importFromEPSG(3857);
    char* wkt = nullptr;
    srs.exportToWkt(&wkt);
    std::string text = wkt;
    CPLFree(wkt);
    return text;
}

Hcara Line(std::vector<Hbod2D> points, float startAngle, float endAngle) {
    Hcara line;
    for (const Hbod2D& p : points) line.addPoint(p.x, p.y);
    line.startAngle = startAngle;
    line.endAngle = endAngle;
    return line;
}

// Three lines: 0 and 1 joined end to start along y = 20, 2 short and alone.
// The join left ends 0, 3 and 4 free; 5 leads out of the picture.
struct Fixture {
    Hmapa map;
    ConnectionTable table;
    Georeference georef;
    std::vector<std::optional<double>> heights;

    Fixture() {
        const float left = static_cast<float>(1.5 * std::numbers::pi),
                    right = static_cast<float>(0.5 * std::numbers::pi);
        map.width = 200;
        map.height = 100;
        map.lines = {Line({{10, 20}, {25, 21}, {40, 20}, {55, 21}, {70, 20}}, left, right),
                     Line({{75, 20}, {85, 20}}, left, right), Line({{10, 60}, {14, 60}}, left, right)};
        map.lineCount = 3;
        for (std::int32_t j = 0; j < 3; ++j) {
            const Hcara& line = map.lines[static_cast<std::size_t>(j)];
            table.records.push_back({line.points.front(), line.startAngle, FreeEnd, 0, j, -1});
            table.records.push_back({line.points.back(), line.endAngle, FreeEnd, 0, j, -1});
        }
        table.connectionCount = 6;
        table[1].partner = 2;
        table[2].partner = 1;
        table[1].distance = table[2].distance = 5;
        table[5].partner = EdgeEnd;
    }
    MapExportContent content() const { return {map, table, georef, heights, nullptr}; }
};

GDALDatasetUniquePtr OpenVector(const std::string& path) {
    GDALAllRegister();
    return GDALDatasetUniquePtr(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
}

std::vector<std::string> FilesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The answer of the sqlite3 program to `sql` on the database `file`, one row
// a line, columns separated by '|'.
std::string Sqlite(const std::string& file, const std::string& sql) {
    const std::string command = "sqlite3 -batch -readonly '" + file + "' \"" + sql + "\" 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return "(no sqlite3)";
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// The features of `layer` in order, each as its geometry's points and a field.
struct ReadFeature {
    std::vector<std::array<double, 3>> points;
    std::map<std::string, std::string> fields;  // the set ones, as text
};

std::vector<ReadFeature> Features(OGRLayer* layer) {
    std::vector<ReadFeature> out;
    layer->ResetReading();
    for (auto& feature : *layer) {
        ReadFeature f;
        for (int i = 0; i < feature->GetFieldCount(); ++i)
            if (feature->IsFieldSetAndNotNull(i))
                f.fields[feature->GetFieldDefnRef(i)->GetNameRef()] = feature->GetFieldAsString(i);
        const OGRGeometry* g = feature->GetGeometryRef();
        if (g != nullptr && wkbFlatten(g->getGeometryType()) == wkbLineString) {
            const OGRLineString* ls = g->toLineString();
            for (int i = 0; i < ls->getNumPoints(); ++i) f.points.push_back({ls->getX(i), ls->getY(i), ls->getZ(i)});
        } else if (g != nullptr && wkbFlatten(g->getGeometryType()) == wkbPoint) {
            const OGRPoint* p = g->toPoint();
            f.points.push_back({p->getX(), p->getY(), p->getZ()});
        }
        out.push_back(std::move(f));
    }
    return out;
}

// Every format: the four layers with their features, the attributes where the
// format keeps them, and the coordinate system.
TEST(MapExport, EveryFormatHoldsTheFourLayers) {
    struct Case {
        const char* name;
        bool oneFile;
        bool attributes;
        const char* srs;       // "3857", "4326" (reprojected), "" (not checked)
        bool wktText = false;  // a spreadsheet: the geometry is the WKT column's text
    };
    const Case cases[] = {
        {"x.gpkg", true, true, "3857"}, {"x.shp", false, true, "3857"},   {"x.geojson", false, true, "4326"},
        {"x.fgb", false, true, "3857"}, {"x.gml", true, true, ""},        {"x.kml", true, false, "4326"},
        {"x.csv", false, true, ""},     {"x.sqlite", true, true, "3857"}, {"x.geojsonl", false, true, "4326"},
        {"x.tab", false, true, ""},     {"x.ods", true, true, "", true},  {"x.xlsx", true, true, "", true},
    };
    const std::map<std::string, int> counts{{"lines", 3}, {"connections", 1}, {"merged", 2}, {"unjoined_ends", 3}};
    Fixture fx;
    fx.georef = {kTransform, Mercator()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        OgrMapExport().write(dir.path(c.name), fx.content(), {});
        for (const auto& [layerName, count] : counts) {
            SCOPED_TRACE(layerName);
            const fs::path file = c.oneFile ? fs::path(dir.path(c.name))
                                            : dir.root() / (fs::path(c.name).stem().string() + "_" + layerName +
                                                            fs::path(c.name).extension().string());
            const auto ds = OpenVector(file.string());
            ASSERT_TRUE(ds) << file;
            // A file of its own holds one layer, named after the file.
            OGRLayer* layer = c.oneFile ? ds->GetLayerByName(layerName.c_str()) : ds->GetLayer(0);
            ASSERT_NE(layer, nullptr);
            EXPECT_EQ(layer->GetFeatureCount(), count);
            // Every feature has its geometry: OGR's own, or WKT text.
            for (auto& feature : *layer) {
                if (c.wktText) {
                    const std::string wkt = feature->GetFieldAsString("WKT");
                    EXPECT_THAT(wkt, testing::StartsWith(layerName == "unjoined_ends" ? "POINT" : "LINESTRING"));
                } else {
                    EXPECT_NE(feature->GetGeometryRef(), nullptr);
                }
            }
            if (c.attributes && layerName == "lines") {
                const auto features = Features(layer);
                ASSERT_EQ(features.size(), 3u);
                // Shapefile cuts field names to 10 characters; FlatGeobuf
                // orders the features along its spatial index.
                std::map<std::string, std::map<std::string, std::string>> byLine;
                for (const ReadFeature& f : features) {
                    std::map<std::string, std::string> cut;
                    for (const auto& [name, value] : f.fields) cut[name.substr(0, 10)] = value;
                    byLine[cut["line"]] = cut;
                }
                EXPECT_EQ(byLine["0"]["end_state"], "joined");
                EXPECT_EQ(byLine["1"]["start_to_l"], "0");
                EXPECT_EQ(byLine["1"]["start_to_e"], "end");
                EXPECT_EQ(byLine["2"]["end_state"], "edge");
            }
            const OGRSpatialReference* srs = layer->GetSpatialRef();
            if (std::string(c.srs) == "3857") {
                ASSERT_NE(srs, nullptr);
                EXPECT_STREQ(srs->GetAuthorityCode(nullptr), "3857");
            } else if (std::string(c.srs) == "4326") {
                ASSERT_NE(srs, nullptr);
                EXPECT_TRUE(srs->IsGeographic());
            }
        }
        // Nothing but the export itself (and its side files) is left.
        for (const std::string& name : FilesIn(dir.root())) EXPECT_NE(name[0], '.') << name;
    }
}

// DXF: the layers are drawing layers of one file, the numbers texts.
TEST(MapExport, DxfDrawsTheLayersInOneFileWithLineNumbers) {
    Fixture fx;
    test::TempDir dir;
    OgrMapExport().write(dir.path("x.dxf"), fx.content(), {});
    EXPECT_THAT(FilesIn(dir.root()), testing::ElementsAre("x.dxf"));
    const auto ds = OpenVector(dir.path("x.dxf"));
    ASSERT_TRUE(ds);
    std::map<std::string, int> perLayer;
    std::vector<std::string> numbers;
    for (const ReadFeature& f : Features(ds->GetLayer(0))) {
        ++perLayer[f.fields.at("Layer")];
        if (f.fields.at("Layer") == "line_numbers") numbers.push_back(f.fields.at("Text"));
    }
    EXPECT_EQ(perLayer,
              (std::map<std::string, int>{
                  {"lines", 3}, {"line_numbers", 3}, {"connections", 1}, {"merged", 2}, {"unjoined_ends", 3}}));
    EXPECT_THAT(numbers, testing::ElementsAre("0", "1", "2"));
}

// A traced vertex goes to the centre of its window's centre pixel, then
// through the geotransform; without one x = column and y = -row.
TEST(MapExport, CoordinatesArePixelCentresThroughTheGeoreference) {
    Fixture fx;
    for (const bool georeferenced : {false, true}) {
        SCOPED_TRACE(georeferenced);
        test::TempDir dir;
        if (georeferenced) fx.georef = {kTransform, Mercator()};
        OgrMapExport().write(dir.path("x.gpkg"), fx.content(), {});
        const auto ds = OpenVector(dir.path("x.gpkg"));
        ASSERT_TRUE(ds);
        const auto lines = Features(ds->GetLayerByName("lines"));
        const auto ends = Features(ds->GetLayerByName("unjoined_ends"));
        // Vertex (10, 20): pixel (12, 22), centre (12.5, 22.5).
        const double x = georeferenced ? kTransform[0] + 12.5 * 10 : 12.5;
        const double y = georeferenced ? kTransform[3] - 22.5 * 10 : -22.5;
        ASSERT_FALSE(lines[0].points.empty());
        EXPECT_DOUBLE_EQ(lines[0].points[0][0], x);
        EXPECT_DOUBLE_EQ(lines[0].points[0][1], y);
        ASSERT_FALSE(ends.empty());
        EXPECT_DOUBLE_EQ(ends[0].points[0][0], x);  // the start of line 0 is free
        EXPECT_DOUBLE_EQ(ends[0].points[0][1], y);
        const double scale = georeferenced ? 10.0 : 1.0;
        EXPECT_NEAR(std::stod(lines[1].fields.at("length")), 10 * scale, 1e-9);
        if (georeferenced) {
            const OGRSpatialReference* srs = ds->GetLayerByName("lines")->GetSpatialRef();
            ASSERT_NE(srs, nullptr);
            EXPECT_STREQ(srs->GetAuthorityCode(nullptr), "3857");
        } else {
            const OGRSpatialReference* srs = ds->GetLayerByName("lines")->GetSpatialRef();
            EXPECT_TRUE(srs == nullptr || srs->GetAuthorityCode(nullptr) == nullptr);
        }
    }
}

// GeoJSON with a coordinate system: RFC 7946 longitude and latitude.
TEST(MapExport, GeoJsonIsLongitudeAndLatitude) {
    Fixture fx;
    fx.georef = {kTransform, Mercator()};
    test::TempDir dir;
    OgrMapExport().write(dir.path("x.geojson"), fx.content(), {});
    const std::string text = test::ReadAll(dir.path("x_lines.geojson"));
    EXPECT_EQ(text.find("\"crs\""), std::string::npos);  // RFC 7946 has none
    const auto ds = OpenVector(dir.path("x_lines.geojson"));
    ASSERT_TRUE(ds);
    const auto lines = Features(ds->GetLayer(0));
    ASSERT_FALSE(lines[0].points.empty());

    OGRSpatialReference mercator, wgs84;
    mercator.importFromEPSG(3857);
    wgs84.importFromEPSG(4326);
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    const std::unique_ptr<OGRCoordinateTransformation> toLonLat(OGRCreateCoordinateTransformation(&mercator, &wgs84));
    double lon = kTransform[0] + 12.5 * 10, lat = kTransform[3] - 22.5 * 10;
    ASSERT_TRUE(toLonLat->Transform(1, &lon, &lat));
    EXPECT_NEAR(lines[0].points[0][0], lon, 1e-6);
    EXPECT_NEAR(lines[0].points[0][1], lat, 1e-6);
    EXPECT_NEAR(lon, 12.0, 0.1);
    EXPECT_NEAR(lat, 50.0, 0.1);
}

// Heights: LineString Z on lines and merged lines, the elevation attribute,
// and the elevation of the DXF polylines.
TEST(MapExport, HeightsGiveZ) {
    Fixture fx;
    fx.heights = {120.0, 120.0};  // line 2 has none
    test::TempDir dir;
    OgrMapExport().write(dir.path("x.gpkg"), fx.content(), {});
    OgrMapExport().write(dir.path("x.dxf"), fx.content(), {});
    const auto ds = OpenVector(dir.path("x.gpkg"));
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->GetLayerByName("lines")->GetGeomType(), wkbLineString25D);
    EXPECT_EQ(ds->GetLayerByName("merged")->GetGeomType(), wkbLineString25D);
    const auto lines = Features(ds->GetLayerByName("lines"));
    EXPECT_EQ(lines[0].fields.at("elevation"), "120");
    EXPECT_EQ(lines[0].points[2][2], 120.0);
    EXPECT_EQ(lines[2].fields.count("elevation"), 0u);
    const auto merged = Features(ds->GetLayerByName("merged"));
    EXPECT_EQ(merged[0].fields.at("members"), "0,1");
    EXPECT_EQ(merged[0].fields.at("elevation"), "120");
    // Heights without their sources came from profiles.
    EXPECT_EQ(lines[0].fields.at("height_source"), "profile");
    EXPECT_EQ(lines[2].fields.at("height_source"), "none");
    EXPECT_EQ(merged[0].fields.at("height_source"), "profile");
    const std::vector<HeightSource> sources{HeightSource::Known, HeightSource::Derived};
    MapExportContent withSources = fx.content();
    withSources.heightSources = &sources;
    OgrMapExport().write(dir.path("y.gpkg"), withSources, {});
    const auto sourced = OpenVector(dir.path("y.gpkg"));
    ASSERT_TRUE(sourced);
    const auto sourcedLines = Features(sourced->GetLayerByName("lines"));
    EXPECT_EQ(sourcedLines[0].fields.at("height_source"), "known");
    EXPECT_EQ(sourcedLines[1].fields.at("height_source"), "derived");
    EXPECT_EQ(sourcedLines[2].fields.at("height_source"), "none");
    EXPECT_EQ(Features(sourced->GetLayerByName("merged"))[0].fields.at("height_source"), "known");

    const auto dxf = OpenVector(dir.path("x.dxf"));
    ASSERT_TRUE(dxf);
    const auto entities = Features(dxf->GetLayer(0));
    ASSERT_FALSE(entities.empty());
    EXPECT_EQ(entities[0].fields.at("Layer"), "lines");
    ASSERT_FALSE(entities[0].points.empty());
    EXPECT_EQ(entities[0].points[0][2], 120.0);
}

// --simplify drops the wobble of line 0; --min-length drops line 2 (short,
// alone) with its ends but keeps line 1 (short, in a longer merged line).
TEST(MapExport, SimplifyAndMinLength) {
    Fixture fx;
    test::TempDir dir;
    MapExportOptions options;
    options.simplify = 2;
    options.minLength = 30;
    OgrMapExport().write(dir.path("x.gpkg"), fx.content(), options);
    OgrMapExport().write(dir.path("plain.gpkg"), fx.content(), {});
    const auto ds = OpenVector(dir.path("x.gpkg"));
    const auto plain = OpenVector(dir.path("plain.gpkg"));
    ASSERT_TRUE(ds && plain);
    const auto lines = Features(ds->GetLayerByName("lines"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].fields.at("line"), "0");
    EXPECT_EQ(lines[1].fields.at("line"), "1");
    EXPECT_EQ(lines[0].points.size(), 2u);
    EXPECT_EQ(lines[0].fields.at("vertices"), "2");
    EXPECT_EQ(Features(plain->GetLayerByName("lines"))[0].points.size(), 5u);
    EXPECT_EQ(ds->GetLayerByName("merged")->GetFeatureCount(), 1);
    EXPECT_EQ(ds->GetLayerByName("connections")->GetFeatureCount(), 1);
    EXPECT_EQ(ds->GetLayerByName("unjoined_ends")->GetFeatureCount(), 2);  // the start of line 0, the end of 1
    EXPECT_EQ(plain->GetLayerByName("unjoined_ends")->GetFeatureCount(), 3);
}

// A failed export leaves nothing behind and an earlier export as it was.
TEST(MapExport, FailuresLeaveNoFileBehind) {
    Fixture fx;
    test::TempDir dir;
    const std::string earlier = dir.path("x.gpkg");
    OgrMapExport().write(earlier, fx.content(), {});
    const std::string before = test::ReadAll(earlier);
    fs::create_directory(dir.path("folder.gpkg"));

    struct Case {
        std::string path;
        std::string format;
        const char* mentions;
    };
    const Case cases[] = {
        {dir.path("x.gpkg"), "NoSuchFormat", "NoSuchFormat"},
        {dir.path("x.gpkg"), "GTiff", "no vector format"},
        {dir.path("missing/y.gpkg"), "", "missing"},
        {dir.path("folder.gpkg"), "", "folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.format);
        MapExportOptions options;
        options.format = c.format;
        try {
            OgrMapExport().write(c.path, fx.content(), options);
            ADD_FAILURE() << "no error";
        } catch (const MezorinError& e) {
            EXPECT_THAT(e.what(), testing::HasSubstr(fs::path(c.path).filename().string()));
            EXPECT_THAT(e.what(), testing::HasSubstr(c.mentions));
        }
        EXPECT_THAT(FilesIn(dir.root()), testing::ElementsAre("folder.gpkg", "x.gpkg"));
        EXPECT_EQ(test::ReadAll(earlier), before);
    }
    if (::geteuid() != 0) {  // the superuser writes anywhere
        fs::create_directory(dir.path("locked"));
        fs::permissions(dir.path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_THROW(OgrMapExport().write(dir.path("locked/z.shp"), fx.content(), {}), MezorinError);
        EXPECT_TRUE(FilesIn(dir.path("locked")).empty());
        fs::permissions(dir.path("locked"), fs::perms::owner_all);
    }
}

// Lines without a height are 2D, never at Z = 0: in a GeoPackage beside the
// 3D ones (the layer's Z optional), in a Shapefile, whose layer is 3D or 2D as
// a whole, by a 2D layer with the heights in the elevation field.
TEST(MapExport, LinesWithoutAHeightHaveNoZ) {
    Fixture fx;
    fx.heights = {120.0, 120.0};  // line 2 has none
    test::TempDir dir;
    OgrMapExport().write(dir.path("x.gpkg"), fx.content(), {});
    OgrMapExport().write(dir.path("x.shp"), fx.content(), {});
    const auto gpkg = OpenVector(dir.path("x.gpkg"));
    ASSERT_TRUE(gpkg);
    std::map<std::string, bool> is3D;
    for (auto& feature : *gpkg->GetLayerByName("lines"))
        is3D[feature->GetFieldAsString("line")] = feature->GetGeometryRef()->Is3D();
    EXPECT_EQ(is3D, (std::map<std::string, bool>{{"0", true}, {"1", true}, {"2", false}}));
    EXPECT_EQ(Sqlite(dir.path("x.gpkg"), "SELECT table_name, z FROM gpkg_geometry_columns ORDER BY table_name"),
              "connections|0\nlines|2\nmerged|2\nunjoined_ends|0\n");

    const auto shp = OpenVector(dir.path("x_lines.shp"));
    ASSERT_TRUE(shp);
    EXPECT_EQ(shp->GetLayer(0)->GetGeomType(), wkbLineString);
    for (auto& feature : *shp->GetLayer(0)) EXPECT_FALSE(feature->GetGeometryRef()->Is3D());
    EXPECT_EQ(std::stod(Features(shp->GetLayer(0))[0].fields.at("elevation")), 120.0);

    // Every line with a height: a 3D Shapefile.
    fx.heights = {120.0, 120.0, 130.0};
    OgrMapExport().write(dir.path("all.shp"), fx.content(), {});
    const auto all = OpenVector(dir.path("all_lines.shp"));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->GetLayer(0)->GetGeomType(), wkbLineString25D);
}

// The tags of a GeoPackage without georeferencing, or with a world file but no
// coordinate system: "Undefined Cartesian SRS" (srs_id -1), not the undefined
// geographic one (0).
TEST(MapExport, PlainCoordinatesAreTaggedCartesian) {
    Fixture fx;
    for (const bool world : {false, true}) {
        SCOPED_TRACE(world);
        if (world) fx.georef = {kTransform, ""};
        test::TempDir dir;
        OgrMapExport().write(dir.path("x.gpkg"), fx.content(), {});
        EXPECT_EQ(Sqlite(dir.path("x.gpkg"), "SELECT DISTINCT srs_id FROM gpkg_geometry_columns"), "-1\n");
        const auto ds = OpenVector(dir.path("x.gpkg"));
        ASSERT_TRUE(ds);
        const OGRSpatialReference* srs = ds->GetLayerByName("lines")->GetSpatialRef();
        ASSERT_NE(srs, nullptr);
        EXPECT_FALSE(srs->IsGeographic());
    }
}

// What cannot mean anything is refused, naming the way out: longitude and
// latitude without a coordinate system, a coordinate system without a place,
// a reprojection without a coordinate system to start from.
TEST(MapExport, CoordinatesThatMeanNothingAreRefused) {
    struct Case {
        const char* name;
        bool transform;
        const char* srs;  // "" none, "3857"
        std::string toSrs;
        const char* mentions;
    };
    const Case cases[] = {
        {"x.kml", false, "", "", "--world"},
        {"x.geojson", false, "", "", "GeoPackage"},
        {"x.geojson", true, "", "", "--srs"},
        {"x.gpkg", false, "3857", "", "--world"},
        {"x.gpkg", false, "", "EPSG:4326", "--to-srs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.srs + " " + c.toSrs);
        Fixture fx;
        if (c.transform) fx.georef.geoTransform = kTransform;
        if (std::string(c.srs) == "3857") fx.georef.srsWkt = Mercator();
        MapExportOptions options;
        options.toSrsWkt = c.toSrs;
        test::TempDir dir;
        try {
            OgrMapExport().write(dir.path(c.name), fx.content(), options);
            ADD_FAILURE() << "no error";
        } catch (const MezorinError& e) {
            EXPECT_THAT(e.what(), testing::HasSubstr(c.mentions));
        }
        EXPECT_TRUE(FilesIn(dir.root()).empty());
    }
}

// --to-srs reprojects every layer; DXF's units follow the coordinate system.
TEST(MapExport, ReprojectionAndDrawingUnits) {
    Fixture fx;
    fx.georef = {kTransform, Mercator()};
    test::TempDir dir;
    MapExportOptions options;
    options.toSrsWkt = "EPSG:4326";
    OgrMapExport().write(dir.path("x.gpkg"), fx.content(), options);
    const auto ds = OpenVector(dir.path("x.gpkg"));
    ASSERT_TRUE(ds);
    EXPECT_STREQ(ds->GetLayerByName("lines")->GetSpatialRef()->GetAuthorityCode(nullptr), "4326");
    const auto ends = Features(ds->GetLayerByName("unjoined_ends"));
    ASSERT_FALSE(ends.empty());
    EXPECT_NEAR(ends[0].points[0][0], 12.0, 0.1);  // longitude first, as GIS programs have it
    EXPECT_NEAR(ends[0].points[0][1], 50.0, 0.1);

    // $INSUNITS: 6 metres (Web Mercator), 0 without a coordinate system.
    auto units = [](const std::string& file) {
        const std::string text = test::ReadAll(file);
        const std::size_t at = text.find("$INSUNITS");
        EXPECT_NE(at, std::string::npos);
        std::istringstream rest(text.substr(at + 9));
        int code = -1, value = -1;
        rest >> code >> value;
        EXPECT_EQ(code, 70);
        return value;
    };
    OgrMapExport().write(dir.path("metres.dxf"), fx.content(), {});
    EXPECT_EQ(units(dir.path("metres.dxf")), 6);
    Fixture plain;
    OgrMapExport().write(dir.path("plain.dxf"), plain.content(), {});
    EXPECT_EQ(units(dir.path("plain.dxf")), 0);
    EXPECT_TRUE(OpenVector(dir.path("metres.dxf")));
}

// Formats that would write no file, a folder, or not under the name given are
// refused before anything is written, saying why; a format of one layer a
// file takes the name with its own extension (cz.dat: cz_lines.shp, ...).
TEST(MapExport, FormatsThatCannotWriteTheNameAreRefused) {
    const OgrMapExport writer;
    struct Case {
        const char* name;
        const char* format;
        bool append;
        const char* mentions;
    };
    const Case cases[] = {
        {"x.dat", "Memory", false, "no file"},     {"x.mvt", "MVT", false, "folder"},
        {"x.gdb", "OpenFileGDB", false, "folder"}, {"x.sql", "PostgreSQL", false, "database"},
        {"x.dat", "XLSX", false, ".xlsx"},         {"x.fgb", "", true, "--append"},
        {"x.kml", "", true, "--append"},           {"x.dat", "", false, "extension"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.format);
        MapExportOptions options;
        options.format = c.format;
        options.append = c.append;
        const auto why = writer.whyRefused(c.name, options);
        ASSERT_TRUE(why.has_value());
        EXPECT_THAT(*why, testing::HasSubstr(c.mentions));
    }

    Fixture fx;
    test::TempDir dir;
    MapExportOptions shapefile;
    shapefile.format = "ESRI Shapefile";
    EXPECT_FALSE(writer.whyRefused(dir.path("cz.dat"), shapefile));
    const std::vector<std::string> files = writer.files(dir.path("cz.dat"), shapefile);
    EXPECT_THAT(files, testing::ElementsAre(dir.path("cz_lines.shp"), dir.path("cz_connections.shp"),
                                            dir.path("cz_merged.shp"), dir.path("cz_unjoined_ends.shp")));
    writer.write(dir.path("cz.dat"), fx.content(), shapefile);
    for (const std::string& file : files) EXPECT_TRUE(OpenVector(file)) << file;
}

// A merged line whose members take more than a Shapefile's 254 characters
// keeps all of them, continued in members_2, ...
TEST(MapExport, LongTextsAreContinuedNotCut) {
    Hmapa map;
    map.width = 3000;
    map.height = 100;
    ConnectionTable table;
    const std::int32_t n = 120;
    for (std::int32_t j = 0; j < n; ++j) {
        map.lines.push_back(Line({{20 * j, 20}, {20 * j + 15, 20}}, 0, 0));
        table.records.push_back({map.lines.back().points.front(), 0, FreeEnd, 0, j, -1});
        table.records.push_back({map.lines.back().points.back(), 0, FreeEnd, 0, j, -1});
    }
    map.lineCount = n;
    table.connectionCount = 2 * n;
    for (std::int32_t j = 0; j + 1 < n; ++j) {
        table[2 * j + 1].partner = 2 * j + 2;
        table[2 * j + 2].partner = 2 * j + 1;
    }
    const Georeference georef;
    const std::vector<std::optional<double>> heights;
    test::TempDir dir;
    OgrMapExport().write(dir.path("x.shp"), {map, table, georef, heights}, {});
    const auto ds = OpenVector(dir.path("x_merged.shp"));
    ASSERT_TRUE(ds);
    const auto merged = Features(ds->GetLayer(0));
    ASSERT_EQ(merged.size(), 1u);
    std::string expected;
    for (std::int32_t j = 0; j < n; ++j) expected += (j > 0 ? "," : "") + std::to_string(j);
    ASSERT_GT(expected.size(), 254u);
    std::string members = merged[0].fields.at("members");
    for (int i = 2; merged[0].fields.count("members_" + std::to_string(i)) > 0; ++i) {
        EXPECT_LE(members.size(), 254u * static_cast<std::size_t>(i - 1));
        members += merged[0].fields.at("members_" + std::to_string(i));
    }
    EXPECT_EQ(members, expected);
}

// The features of every layer of `ds` except Mezorin's, as text: geometry
// (WKB in hexadecimal) and fields.
std::map<std::string, std::vector<std::string>> OtherFeatures(GDALDataset* ds) {
    std::map<std::string, std::vector<std::string>> out;
    for (OGRLayer* layer : ds->GetLayers()) {
        const std::string name = layer->GetName();
        if (name.find("lines") != std::string::npos || name.find("connections") != std::string::npos ||
            name.find("merged") != std::string::npos || name.find("unjoined_ends") != std::string::npos)
            continue;
        for (auto& feature : *layer) {
            std::string text = std::to_string(feature->GetFID());
            if (const OGRGeometry* g = feature->GetGeometryRef()) {
                std::vector<unsigned char> wkb(static_cast<std::size_t>(g->WkbSize()));
                g->exportToWkb(wkbNDR, wkb.data(), wkbVariantIso);
                char* hex = CPLBinaryToHex(static_cast<int>(wkb.size()), wkb.data());
                text += std::string(" ") + hex;
                CPLFree(hex);
            }
            for (int i = 0; i < feature->GetFieldCount(); ++i) text += std::string("|") + feature->GetFieldAsString(i);
            out[name].push_back(text);
        }
    }
    return out;
}

// An export into a GeoPackage that holds the user's layers replaces only
// Mezorin's layers of the same names and keeps the others feature for
// feature; a layer of the same name Mezorin did not write is kept and the
// export refused; --layer-prefix names them apart; --append adds to them.
TEST(MapExport, ExistingFilesKeepTheLayersOfOthers) {
    Fixture fx;
    fx.georef = {kTransform, Mercator()};
    test::TempDir dir;
    const std::string file = dir.path("proj.gpkg");
    {
        GDALAllRegister();
        GDALDriver* gpkg = GetGDALDriverManager()->GetDriverByName("GPKG");
        GDALDatasetUniquePtr ds(gpkg->Create(file.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
        OGRSpatialReference srs;
        srs.importFromEPSG(4326);
        OGRLayer* roads = ds->CreateLayer("my_roads", &srs, wkbLineString, nullptr);
        OGRFieldDefn name("name", OFTString);
        roads->CreateField(&name);
        for (int i = 0; i < 3; ++i) {
            OGRFeature feature(roads->GetLayerDefn());
            feature.SetField("name", ("road " + std::to_string(i)).c_str());
            OGRLineString line;
            line.addPoint(14.1 + i, 50.1);
            line.addPoint(14.2 + i, 50.3 - i);
            feature.SetGeometry(&line);
            ASSERT_EQ(roads->CreateFeature(&feature), OGRERR_NONE);
        }
    }
    std::map<std::string, std::vector<std::string>> before;
    {
        const auto ds = OpenVector(file);
        before = OtherFeatures(ds.get());
    }
    ASSERT_EQ(before["my_roads"].size(), 3u);
    auto count = [&](const char* layer) {
        const auto ds = OpenVector(file);
        OGRLayer* l = ds->GetLayerByName(layer);
        return l == nullptr ? -1 : static_cast<int>(l->GetFeatureCount());
    };

    OgrMapExport().write(file, fx.content(), {});
    OgrMapExport().write(file, fx.content(), {});  // replaces its own layers
    EXPECT_EQ(count("lines"), 3);
    MapExportOptions append;
    append.append = true;
    OgrMapExport().write(file, fx.content(), append);
    EXPECT_EQ(count("lines"), 6);
    EXPECT_EQ(count("merged"), 4);
    MapExportOptions prefixed;
    prefixed.layerPrefix = "sheet2";
    OgrMapExport().write(file, fx.content(), prefixed);
    EXPECT_EQ(count("sheet2_lines"), 3);
    EXPECT_EQ(count("lines"), 6);
    {
        const auto ds = OpenVector(file);
        EXPECT_EQ(OtherFeatures(ds.get()), before);
        EXPECT_EQ(ds->GetLayerCount(), 9);
    }

    // Updated as every output is written: its mode kept, a link to it written
    // through (the link stays, the file it names gets the layers).
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    fs::create_symlink("proj.gpkg", dir.path("link.gpkg"));
    MapExportOptions viaLink;
    viaLink.layerPrefix = "linked";
    OgrMapExport().write(dir.path("link.gpkg"), fx.content(), viaLink);
    EXPECT_TRUE(fs::is_symlink(dir.path("link.gpkg")));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(count("linked_lines"), 3);
    {
        const auto ds = OpenVector(file);
        EXPECT_EQ(OtherFeatures(ds.get()), before);
    }

    // A layer "lines" of the user's own: kept, the export refused.
    const std::string theirs = dir.path("theirs.gpkg");
    {
        GDALDriver* gpkg = GetGDALDriverManager()->GetDriverByName("GPKG");
        GDALDatasetUniquePtr ds(gpkg->Create(theirs.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
        OGRLayer* lines = ds->CreateLayer("lines", nullptr, wkbLineString, nullptr);
        OGRFieldDefn name("name", OFTString);
        lines->CreateField(&name);
        OGRFeature feature(lines->GetLayerDefn());
        feature.SetField("name", "mine");
        lines->CreateFeature(&feature);
    }
    const std::string bytes = test::ReadAll(theirs);
    try {
        OgrMapExport().write(theirs, fx.content(), {});
        ADD_FAILURE() << "no error";
    } catch (const MezorinError& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("--layer-prefix"));
    }
    EXPECT_EQ(test::ReadAll(theirs), bytes);
}

// An export replaces the whole set of its files: side files of an earlier
// export or another program's (a .prj of a coordinate system the lines no
// longer have, a spatial index, GDAL's .gfs schema guess) do not outlive it;
// files of other names stay.
TEST(MapExport, SideFilesOfAnEarlierExportDoNotOutliveIt) {
    Fixture fx;
    test::TempDir dir;
    fx.georef = {kTransform, Mercator()};
    OgrMapExport().write(dir.path("x.shp"), fx.content(), {});
    ASSERT_TRUE(fs::exists(dir.path("x_lines.prj")));
    test::WriteAll(dir.path("x_lines.qix"), "an index of the earlier features");
    test::WriteAll(dir.path("x_other.prj"), "not the export's");
    test::WriteAll(dir.path("m.gfs"), "<GMLFeatureClassList></GMLFeatureClassList>");
    fx.georef = {};
    OgrMapExport().write(dir.path("x.shp"), fx.content(), {});
    OgrMapExport().write(dir.path("m.gml"), fx.content(), {});
    for (const char* gone : {"x_lines.prj", "x_merged.prj", "x_lines.qix", "m.gfs"})
        EXPECT_FALSE(fs::exists(dir.path(gone))) << gone;
    for (const char* kept : {"x_other.prj", "x_lines.dbf", "m.xsd"}) EXPECT_TRUE(fs::exists(dir.path(kept))) << kept;
    const auto shp = OpenVector(dir.path("x_lines.shp"));
    ASSERT_TRUE(shp);
    EXPECT_EQ(shp->GetLayer(0)->GetSpatialRef(), nullptr);
    const auto gml = OpenVector(dir.path("m.gml"));
    ASSERT_TRUE(gml);
    EXPECT_EQ(gml->GetLayerByName("lines")->GetFeatureCount(), 3);
}

// --simplify keeps the lines apart: a wavy line beside a straight one would
// cut through it if simplified alone; the length is the simplified line's.
TEST(MapExport, SimplifyMakesNoCrossings) {
    Fixture fx;
    // Line 0 waves ±1 around y = 20 with a dip to y = 24 ; line 2 runs at
    // y = 22 under the dip's shortcut.
    fx.map.lines[0] = Line({{10, 20}, {25, 21}, {40, 26}, {55, 21}, {70, 20}}, 0, 0);
    fx.map.lines[2] = Line({{30, 22}, {50, 22}}, 0, 0);
    MapExportOptions options;
    options.simplify = 10;
    test::TempDir dir;
    OgrMapExport().write(dir.path("x.gpkg"), fx.content(), options);
    const auto ds = OpenVector(dir.path("x.gpkg"));
    ASSERT_TRUE(ds);
    std::vector<std::unique_ptr<OGRGeometry>> lines;
    for (auto& feature : *ds->GetLayerByName("lines")) {
        const OGRGeometry* g = feature->GetGeometryRef();
        EXPECT_NEAR(feature->GetFieldAsDouble("length"), g->toLineString()->get_Length(), 1e-9);
        EXPECT_EQ(feature->GetFieldAsInteger("vertices"), g->toLineString()->getNumPoints());
        lines.emplace_back(g->clone());
    }
    ASSERT_EQ(lines.size(), 3u);
    for (std::size_t a = 0; a < lines.size(); ++a)
        for (std::size_t b = a + 1; b < lines.size(); ++b)
            EXPECT_FALSE(lines[a]->Intersects(lines[b].get())) << a << " " << b;
    EXPECT_GT(lines[0]->toLineString()->getNumPoints(), 2);  // kept a vertex to stay above line 2
}

// Two programs adding layers to one GeoPackage at once: each reads the file,
// adds its layers in memory and writes it back, so without a lock held from
// the reading to the writing one of them writes back a file without the
// other's layers. Every layer of both is there at the end, the file valid.
TEST(MapExport, ConcurrentUpdatesOfOneFileLoseNothing) {
    Fixture fx;
    test::TempDir dir;
    const std::string file = dir.path("shared.gpkg");
    OgrMapExport().write(file, fx.content(), {});
    constexpr int kRounds = 6;
    auto addLayers = [&](char who) {
        for (int i = 0; i < kRounds; ++i) {
            MapExportOptions options;
            options.layerPrefix = std::string(1, who) + std::to_string(i);
            OgrMapExport().write(file, fx.content(), options);
        }
    };
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            addLayers('a');
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    addLayers('b');
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const auto ds = OpenVector(file);
    ASSERT_TRUE(ds);
    for (char who : {'a', 'b'})
        for (int i = 0; i < kRounds; ++i) {
            const std::string layer = std::string(1, who) + std::to_string(i) + "_lines";
            EXPECT_NE(ds->GetLayerByName(layer.c_str()), nullptr) << layer;
        }
    EXPECT_NE(ds->GetLayerByName("lines"), nullptr);
    EXPECT_TRUE(FilesIn(dir.root()) == std::vector<std::string>{"shared.gpkg"});
}

// The files reach the disk through the one writer of every output: an
// existing file keeps its mode, a link is written through, a device node is
// written into, the temporaries of a killed export are removed, and a write
// that fails (here beyond a file size limit, as on a full disk) fails the
// export and leaves the earlier files as they were. Every format, as each
// driver has its own way of writing and of reporting (or not) a failure.
TEST(MapExport, EveryFormatReachesTheDiskThroughTheOneWriter) {
    Fixture fx;
    fx.georef = {kTransform, Mercator()};  // KML holds longitude and latitude
    for (const char* ext : {".gpkg", ".shp", ".geojson", ".fgb", ".gml", ".kml", ".dxf"}) {
        SCOPED_TRACE(ext);
        test::TempDir dir;
        const std::string out = dir.path(std::string("out") + ext);
        const std::string first = MapExportFiles(out, OgrDriverForName(out)).front();
        OgrMapExport().write(out, fx.content(), {});
        const std::vector<std::string> files = FilesIn(dir.root());
        std::map<std::string, std::string> earlier;
        for (const std::string& f : files) earlier[f] = test::ReadAll(dir.path(f));

        // Beyond a file size limit, in a child that ignores SIGXFSZ as the
        // front ends do.
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{200, 200};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(99);
            try {
                OgrMapExport().write(out, fx.content(), {});
            } catch (const MezorinError& e) {
                const std::string why = e.what();
                ::_exit(why.find("out") != std::string::npos && why.find(std::strerror(EFBIG)) != std::string::npos
                            ? 0
                            : 2);
            }
            ::_exit(1);  // reported success
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(FilesIn(dir.root()), files);
        for (const std::string& f : files) EXPECT_EQ(test::ReadAll(dir.path(f)), earlier[f]) << f;

        // Mode kept, a killed export's temporaries removed.
        ASSERT_EQ(::chmod(first.c_str(), 0640), 0);
        const std::string stray = "." + fs::path(first).filename().string() + ".tmp-AbC123";
        test::WriteAll(dir.path(stray), "left by a killed export");
        OgrMapExport().write(out, fx.content(), {});
        EXPECT_EQ(fs::status(first).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        EXPECT_EQ(FilesIn(dir.root()), files);

        // A link written through.
        fs::create_directory(dir.path("real"));
        fs::rename(first, dir.path("real/file"));
        fs::create_symlink("real/file", first);
        OgrMapExport().write(out, fx.content(), {});
        EXPECT_TRUE(fs::is_symlink(first));
        EXPECT_TRUE(OpenVector(first)) << "the link's file is no export";

        // A device node written into.
        fs::remove(first);
        if (::mknod(first.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
            OgrMapExport().write(out, fx.content(), {});
            EXPECT_TRUE(fs::is_character_file(first));
        }
    }
}

// The whole way through the command layer: the unjoined ends are exactly
// the ends "Počet chyb N" counts, every line is in one merged line.
TEST(MapExport, UnjoinedEndsAreTheEndsTheJoinCounts) {
    Session session;
    CommandState state;
    test::FakeHost host;
    CommandRunner runner(session, state, host);
    const OgrMapExport writer;
    runner.options.mapExport = &writer;
    runner.open(MEZORIN_TEST_DATA "/hershey_cities.bis");
    runner.vectorize();
    runner.join();
    ASSERT_THAT(host.messages.back(), testing::StartsWith("Počet chyb "));
    const int errors = std::stoi(host.messages.back().substr(std::string("Počet chyb ").size()));
    test::TempDir dir;
    runner.exportTo(dir.path("cities.gpkg"));
    const auto ds = OpenVector(dir.path("cities.gpkg"));
    ASSERT_TRUE(ds);
    EXPECT_GT(errors, 0);
    EXPECT_EQ(ds->GetLayerByName("unjoined_ends")->GetFeatureCount(), errors);
    EXPECT_EQ(ds->GetLayerByName("lines")->GetFeatureCount(), session.theMap.lineCount);
    int members = 0;
    for (const ReadFeature& f : Features(ds->GetLayerByName("merged")))
        members += std::stoi(f.fields.at("member_count"));
    EXPECT_EQ(members, session.theMap.lineCount);
    EXPECT_EQ(static_cast<std::size_t>(ds->GetLayerByName("merged")->GetFeatureCount()),
              MergeLines(session.theMap, session.connections).size());
}

}  // namespace
}  // namespace mz
