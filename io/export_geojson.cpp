// GeoJSON export: a FeatureCollection, one feature per line of text. The
// coordinates are pixels (x right, y down), not longitude and latitude; GIS
// programs load them as a plain projected plane.
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "io/export.h"
#include "io/export_detail.h"
#include "io/result_files.h"

namespace mz {

namespace {

using Json = nlohmann::ordered_json;

Json Coordinates(const std::vector<Hbod2D>& vertices) {
    Json coords = Json::array();
    for (const Hbod2D& v : vertices) coords.push_back(Json::array({v.x, v.y}));
    return coords;
}

Json Geometry(const std::vector<Hbod2D>& vertices) {
    if (vertices.empty()) return nullptr;  // a line without vertices has no shape
    return Json{{"type", "LineString"}, {"coordinates", Coordinates(vertices)}};
}

// One end of line n: its state and, after the join, its partner. Before the
// join the state is the line's own ("free" or "edge"); after it, the state of
// the end's connection record, "joined" when it has a partner.
void AddEnd(Json& properties, const char* which, std::int32_t record, std::int32_t lineState, float angle,
            const ConnectionTable& table) {
    const std::string prefix = which;
    std::string state = detail::EndStateText(lineState);
    Json partnerLine = nullptr;
    Json partnerEnd = nullptr;
    Json distance = nullptr;
    if (record < table.connectionCount) {
        const ConnectionRecord& r = table.records.at(static_cast<std::size_t>(record));
        if (r.partner >= 0) {
            state = "joined";
            partnerLine = table.records.at(static_cast<std::size_t>(r.partner)).lineIndex;
            partnerEnd = detail::EndName(r.partner);
            distance = r.distance;
        } else {
            state = detail::EndStateText(r.partner);
        }
    }
    properties[prefix + "_state"] = state;
    // Four decimals: the angles are 32-bit floats, finer digits are noise.
    properties[prefix + "_angle_gon"] = std::round(RadiansToGon(static_cast<double>(angle)) * 1e4) / 1e4;
    properties[prefix + "_partner_line"] = partnerLine;
    properties[prefix + "_partner_end"] = partnerEnd;
    properties[prefix + "_distance"] = distance;
}

}  // namespace

std::string GeoJsonText(const ExportContent& content) {
    const Hmapa& map = content.map;
    const ConnectionTable& table = content.connections;
    std::string out = "{\"type\":\"FeatureCollection\",\n\"features\":[";
    bool first = true;
    auto add = [&](const Json& feature) {
        out += first ? "\n" : ",\n";
        first = false;
        out += feature.dump();
    };

    for (std::int32_t n = 0; n < map.lineCount; ++n) {
        const Hcara& line = map.lines[static_cast<std::size_t>(n)];
        Json properties = {{"kind", "line"}, {"line", n}};
        AddEnd(properties, "start", 2 * n, line.startState, line.startAngle, table);
        AddEnd(properties, "end", 2 * n + 1, line.endState, line.endAngle, table);
        add(Json{
            {"type", "Feature"}, {"properties", properties}, {"geometry", Geometry(detail::ExportedVertices(line))}});
    }
    for (const auto& [k, p] : ExportedLinks(table)) {
        const ConnectionRecord& a = table[k];
        const ConnectionRecord& b = table[p];
        Json properties = {{"kind", "connection"},   {"from_line", a.lineIndex},     {"from_end", detail::EndName(k)},
                           {"to_line", b.lineIndex}, {"to_end", detail::EndName(p)}, {"distance", a.distance}};
        add(Json{{"type", "Feature"},
                 {"properties", properties},
                 {"geometry", Geometry({detail::Shifted(a.endPoint), detail::Shifted(b.endPoint)})}});
    }
    out += "\n]}\n";
    return out;
}

}  // namespace mz
