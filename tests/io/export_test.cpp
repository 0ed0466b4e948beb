// The SVG, DXF and GeoJSON exports, each read back with a real parser (an XML
// parser and ezdxf through tests/support/read_export.py, nlohmann-json) and
// compared with the lines and connections they were made from.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "document/progress.h"
#include "io/export.h"
#include "support/export_reader.h"
#include "support/test_files.h"

namespace mz {
namespace {

using nlohmann::json;
using test::PointsJson;
using test::ReadExportBack;
using test::TempDir;

// Four lines on a 40 x 30 raster: an ordinary one, a second one joined to the
// first one's end, one with a single vertex and one without any; and the
// connection table a join could leave: line 0's start an edge end, line 0's
// end linked to line 1's start, every other end free.
struct Result {
    Hmapa map;
    ConnectionTable table;

    Result() {
        map.width = 40;
        map.height = 30;
        auto add = [&](std::vector<Hbod2D> points, std::int32_t startState, std::int32_t endState) {
            Hcara& line = map.addLine();
            for (const Hbod2D& p : points) line.addPoint(p.x, p.y);
            line.startState = startState;
            line.endState = endState;
            line.startAngle = 3.14159274f;  // up
            line.endAngle = 0.0f;           // down
        };
        add({{1, 2}, {10, 2}, {10, 12}}, EdgeEnd, FreeEnd);
        add({{12, 14}, {20, 14}, {20, 25}}, FreeEnd, FreeEnd);
        add({{5, 20}}, FreeEnd, FreeEnd);
        add({}, FreeEnd, FreeEnd);

        table.records.resize(8);
        table.connectionCount = 8;
        for (std::int32_t k = 0; k < 8; ++k) {
            ConnectionRecord& r = table[k];
            const Hcara& line = map.lines[static_cast<std::size_t>(k / 2)];
            r.lineIndex = k / 2;
            r.endPoint = k % 2 == 0 ? line.point(0) : line.point(line.pointCount - 1);
            r.partner = FreeEnd;
        }
        table[0].partner = EdgeEnd;
        table[1].partner = 2;
        table[2].partner = 1;
        table[1].distance = table[2].distance = 2;
        table[1].partnerLine = 1;
        table[2].partnerLine = 0;
    }
    ExportContent content(std::string png = {}) const { return {map, table, std::move(png)}; }
};

// The expected geometry: vertices shifted by (+2, +2); the single vertex twice.
const json kLines = {PointsJson({{3, 4}, {12, 4}, {12, 14}}), PointsJson({{14, 16}, {22, 16}, {22, 27}}),
                     PointsJson({{7, 22}, {7, 22}})};
const json kConnections = {PointsJson({{12, 14}, {14, 16}})};

TEST(Export, FormatByExtension) {
    const std::vector<std::pair<std::string, std::optional<ExportFormat>>> cases = {
        {"a.svg", ExportFormat::Svg},
        {"dir.x/A.SVG", ExportFormat::Svg},
        {"a.dxf", ExportFormat::Dxf},
        {"a.geojson", ExportFormat::GeoJson},
        {"a.json", ExportFormat::GeoJson},
        {"a.png", std::nullopt},
        {"svg", std::nullopt},
        {"dir.svg/a", std::nullopt},
        {"a.svg.txt", std::nullopt},
    };
    for (const auto& [path, format] : cases) EXPECT_EQ(ExportFormatOf(path), format) << path;
}

TEST(Export, EachLinkOnce) {
    ConnectionTable table;
    table.records.resize(7);
    table.connectionCount = 6;  // record 6 is beyond the count and ignored
    const std::int32_t partners[7] = {3, EdgeEnd, 4, 0, 2, 1, 0};
    for (std::int32_t k = 0; k < 7; ++k) table[k].partner = partners[k];
    // 0-3 and 2-4 are mutual; 5 points at 1, which does not point back.
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {{0, 3}, {2, 4}, {5, 1}};
    EXPECT_EQ(ExportedLinks(table), expected);
}

TEST(Export, SvgReadBackByXmlParser) {
    TempDir dir;
    const Result r;
    // Fake PNG headers of three lengths exercise every base64 tail.
    for (std::size_t extra = 0; extra < 3; ++extra) {
        std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x28\0\0\0\x1e", 24);
        png.append(extra, '\xff');
        const std::string path = dir.path("out" + std::to_string(extra) + ".svg");
        ExportResult(path, r.content(png));
        const auto back = ReadExportBack(path);
        ASSERT_EQ(back.status, 0) << back.raw;
        const json& svg = back.json;
        EXPECT_EQ(svg["lines"], kLines);
        EXPECT_EQ(svg["line_ids"], json({"line-0", "line-1", "line-2"}));
        EXPECT_EQ(svg["connections"], kConnections);
        // Numbers with their top-left corner on the second vertex.
        EXPECT_EQ(svg["labels"], json::parse(R"([{"text":"0","x":12,"y":4},{"text":"1","x":22,"y":16},
                                                 {"text":"2","x":7,"y":22}])"));
        EXPECT_EQ(svg["line_stroke"], "#ff0000");
        EXPECT_EQ(svg["label_fill"], "#ff0000");
        EXPECT_EQ(svg["connection_stroke"], "#00ffff");
        // Pixel centres on integer coordinates; the raster covers the whole box.
        EXPECT_EQ(svg["viewBox"], json({-0.5, -0.5, 40, 30}));
        EXPECT_EQ(svg["width"], 40);
        EXPECT_EQ(svg["raster"]["x"], -0.5);
        EXPECT_EQ(svg["raster"]["width"], 40);
        EXPECT_EQ(svg["raster"]["height"], 30);
        std::string hex;
        for (unsigned char c : png) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
        EXPECT_EQ(svg["raster"]["png_hex"], hex);
    }
    ExportResult(dir.path("plain.svg"), r.content());
    const auto plain = ReadExportBack(dir.path("plain.svg"));
    ASSERT_EQ(plain.status, 0) << plain.raw;
    EXPECT_TRUE(plain.json["raster"].is_null());
}

TEST(Export, DxfReadBackByEzdxf) {
    TempDir dir;
    const Result r;
    ExportResult(dir.path("out.dxf"), r.content());
    const auto back = ReadExportBack(dir.path("out.dxf"));
    ASSERT_EQ(back.status, 0) << back.raw;
    const json& dxf = back.json;
    EXPECT_EQ(dxf["audit_errors"], 0) << back.raw;
    EXPECT_EQ(dxf["version"], "AC1009");
    EXPECT_EQ(dxf["layer_colours"]["LINES"], 1);
    EXPECT_EQ(dxf["layer_colours"]["CONNECTIONS"], 4);
    EXPECT_EQ(dxf["lines"], kLines);
    EXPECT_EQ(dxf["connections"], kConnections);
    EXPECT_EQ(dxf["other"], json::array());

    // No lines at all still makes a document CAD programs open.
    Hmapa empty;
    ConnectionTable none;
    ExportResult(dir.path("empty.dxf"), {empty, none, {}});
    const auto emptyBack = ReadExportBack(dir.path("empty.dxf"));
    ASSERT_EQ(emptyBack.status, 0) << emptyBack.raw;
    EXPECT_EQ(emptyBack.json["audit_errors"], 0);
    EXPECT_EQ(emptyBack.json["lines"], json::array());
}

TEST(Export, GeoJsonFeaturesBeforeAndAfterJoin) {
    TempDir dir;
    Result r;
    ExportResult(dir.path("out.geojson"), r.content());
    const json doc = json::parse(test::ReadAll(dir.path("out.geojson")));
    EXPECT_EQ(doc["type"], "FeatureCollection");
    const json& f = doc["features"];
    ASSERT_EQ(f.size(), 5u);
    for (std::size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(f[n]["type"], "Feature");
        EXPECT_EQ(f[n]["geometry"]["type"], "LineString");
        EXPECT_EQ(f[n]["geometry"]["coordinates"], kLines[n]) << n;
        EXPECT_EQ(f[n]["properties"]["kind"], "line");
        EXPECT_EQ(f[n]["properties"]["line"], n);
    }
    EXPECT_TRUE(f[3]["geometry"].is_null());  // a line without vertices has no shape

    struct End {
        std::size_t line;
        const char* which;
        json state, partnerLine, partnerEnd, distance;
    };
    const std::vector<End> joined = {
        {0, "start", "edge", nullptr, nullptr, nullptr},
        {0, "end", "joined", 1, "start", 2},
        {1, "start", "joined", 0, "end", 2},
        {1, "end", "free", nullptr, nullptr, nullptr},
        {3, "end", "free", nullptr, nullptr, nullptr},
    };
    for (const End& e : joined) {
        const json& p = f[e.line]["properties"];
        const std::string w = e.which;
        EXPECT_EQ(p[w + "_state"], e.state) << e.line << w;
        EXPECT_EQ(p[w + "_partner_line"], e.partnerLine) << e.line << w;
        EXPECT_EQ(p[w + "_partner_end"], e.partnerEnd) << e.line << w;
        EXPECT_EQ(p[w + "_distance"], e.distance) << e.line << w;
    }
    EXPECT_EQ(f[0]["properties"]["start_angle_gon"], 200.0);  // pi as a float is 200.0000056 gon
    EXPECT_EQ(f[0]["properties"]["end_angle_gon"], 0.0);

    const json& link = f[4];
    EXPECT_EQ(link["geometry"]["coordinates"], kConnections[0]);
    EXPECT_EQ(link["properties"], json::parse(R"({"kind":"connection","from_line":0,"from_end":"end",
                                                   "to_line":1,"to_end":"start","distance":2})"));

    // Before a join (or after a new open) the states are the lines' own and
    // there are no connections.
    r.table.connectionCount = 0;
    ExportResult(dir.path("unjoined.geojson"), r.content());
    const json before = json::parse(test::ReadAll(dir.path("unjoined.geojson")));
    ASSERT_EQ(before["features"].size(), 4u);
    EXPECT_EQ(before["features"][0]["properties"]["start_state"], "edge");
    EXPECT_EQ(before["features"][0]["properties"]["end_state"], "free");
    EXPECT_TRUE(before["features"][0]["properties"]["end_partner_line"].is_null());
}

TEST(Export, RefusesUnknownExtensionAndUnwritablePlace) {
    TempDir dir;
    const Result r;
    for (const std::string& path : {dir.path("out.png"), dir.path("missing/out.svg")}) {
        try {
            ExportResult(path, r.content());
            ADD_FAILURE() << path;
        } catch (const MezorinError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path("out.png")));
}

}  // namespace
}  // namespace mz
