#include "gis/ogr_export.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <gdal_priv.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>
#include <cpl_vsi.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string_view>

#include "document/angles.h"
#include "document/error.h"
#include "gis/simplify.h"
#include "io/export.h"
#include "io/export_formats.h"
#include "io/file_names.h"
#include "io/file_util.h"
#include "join/merge.h"
#include "rasterio/gdal_setup.h"

namespace mz {

namespace fs = std::filesystem;

namespace {

// The cannot-export error for `path`.
[[noreturn]] void Fail(const std::string& path, const Message& why) {
    throw MezorinError(Message(MZ_TEXT("Message", "cannot export to %1: %2"), Quoted(path), why));
}

GDALDriver* VectorDriver(const std::string& name) {
    ReadyGdal();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(name.c_str());
    if (driver == nullptr) return nullptr;
    if (driver->GetMetadataItem(GDAL_DCAP_VECTOR) == nullptr) return nullptr;
    if (driver->GetMetadataItem(GDAL_DCAP_CREATE) == nullptr) return nullptr;
    return driver;
}

// ---- The formats --------------------------------------------------------

// What a format holds and how its files are named.
struct Format {
    const char* driver;
    bool oneFile;                         // every layer in the one file (DXF: as drawing layers)
    std::vector<std::string> extensions;  // those the format's files must have (lower case); empty: any
    bool wktText = false;                 // no geometry: a text column WKT holds it (spreadsheets)
    bool csvWkt = false;                  // the driver writes the geometry as a WKT column
    std::size_t maxText = 0;              // the longest text a value holds (bytes); 0: no limit
    bool lonLat = false;                  // longitude and latitude on WGS 84 only
    bool z = true;                        // holds heights in the geometry
    bool mixedZ = true;                   // a layer may hold features with and without heights
    bool update = false;                  // layers replaced and added in an existing file (features
                                          // added, for the formats with one layer a file)
    std::vector<std::string> sides;       // extensions of the files the format writes beside a file
    std::vector<std::string> others;      // ... and of those other programs keep there (indexes, schemas)
};

const std::vector<Format>& Formats() {
    static const std::vector<Format> formats{
        {"GPKG", true, {}, false, false, 0, false, true, true, true, {}, {}},
        {"SQLite", true, {}, false, false, 0, false, true, true, true, {}, {}},
        {"GML", true, {}, false, false, 0, false, true, true, false, {"xsd"}, {"gfs"}},
        {"KML", true, {}, false, false, 0, true, true, true, false, {}, {}},
        {"DXF", true, {}, false, false, 0, false, true, true, false, {}, {}},
        {"ODS", true, {"ods"}, true, false, 0, false, true, true, true, {}, {}},
        {"XLSX", true, {"xlsx", "xlsm"}, true, false, 32767, false, true, true, true, {}, {}},
        {"ESRI Shapefile",
         false,
         {"shp"},
         false,
         false,
         254,
         false,
         true,
         false,
         true,
         {"shx", "dbf", "prj", "cpg"},
         {"qix", "sbn", "sbx", "qpj", "shp.xml"}},
        {"GeoJSON", false, {}, false, false, 0, true, true, true, true, {}, {}},
        {"GeoJSONSeq", false, {}, false, false, 0, true, true, true, false, {}, {}},
        {"FlatGeobuf", false, {"fgb"}, false, false, 0, false, true, false, false, {}, {}},
        {"CSV", false, {"csv"}, false, true, 0, false, true, true, true, {"csvt", "prj"}, {}},
        {"MapInfo File",
         false,
         {"tab", "mif"},
         false,
         false,
         254,
         false,
         false,
         false,
         true,
         {"dat", "id", "map", "ind"},
         {}},
    };
    return formats;
}

const Format* FindFormat(const std::string& driver) {
    for (const Format& f : Formats())
        if (EQUAL(f.driver, driver.c_str())) return &f;
    return nullptr;
}

std::string FormatList() {
    std::string list;
    for (const Format& f : Formats()) list += (list.empty() ? "" : ", ") + std::string(f.driver);
    return list;
}

// The reason a vector format GDAL writes is not one map exports use.
std::string WhyNotMapFormat(const std::string& name) {
    static const std::map<std::string, std::string> kReasons{
        {"memory", "keeps the layers in memory and writes no file"},
        {"postgresql", "writes into a database, not a file"},
        {"mysql", "writes into a database, not a file"},
        {"mssqlspatial", "writes into a database, not a file"},
        {"carto", "writes to a web service, not a file"},
        {"elasticsearch", "writes to a web service, not a file"},
        {"amigocloud", "writes to a web service, not a file"},
        {"ngw", "writes to a web service, not a file"},
        {"mvt", "writes a folder of vector tiles, not a file"},
        {"openfilegdb", "writes a folder (.gdb), not a file"},
        {"mbtiles", "writes tiles, not layers of lines"},
        {"gpx", "holds only GPS tracks and waypoints of its own fields"},
    };
    const auto it = kReasons.find(Lowered(name));
    const std::string why = it != kReasons.end() ? "the format '" + name + "' " + it->second
                                                 : "the format '" + name + "' is not one map exports are written in";
    return why + " (map exports: " + FormatList() + ")";
}

// The driver's name as GDAL spells it.
std::string DriverName(const std::string& name) {
    const Format* f = FindFormat(name);
    return f != nullptr ? f->driver : name;
}

std::string LayerName(const MapExportOptions& options, const char* layer) {
    return options.layerPrefix.empty() ? std::string(layer) : options.layerPrefix + "_" + layer;
}

// The extension (with its dot) the files of `format` get for `path`: its
// own when the format takes it, else the format's.
std::string ExtensionFor(const std::string& path, const Format& format) {
    const std::string ext = fs::path(path).extension().string();
    const std::string lower = Lowered(ext.empty() ? ext : ext.substr(1));
    if (format.extensions.empty() ||
        std::find(format.extensions.begin(), format.extensions.end(), lower) != format.extensions.end())
        return ext;
    return "." + format.extensions.front();
}

std::vector<std::string> FilesOf(const std::string& path, const Format& format, const MapExportOptions& options) {
    if (format.oneFile) return {path};
    const fs::path p(path);
    const std::string ext = ExtensionFor(path, format);
    std::vector<std::string> files;
    for (const char* layer : kMapLayers)
        files.push_back((p.parent_path() / (p.stem().string() + "_" + LayerName(options, layer) + ext)).string());
    return files;
}

// The extensions of the side files the format writes beside `file` (a
// MapInfo .mif has its .mid, a .tab its .dat, .id, .map and .ind).
std::vector<std::string> SidesOf(const std::string& file, const Format& format) {
    if (std::string(format.driver) == "MapInfo File" && Lowered(fs::path(file).extension().string()) == ".mif")
        return {"mid"};
    return format.sides;
}

// The names of the files beside `file` with the extensions `extensions`
// (in the case of the file's own extension: A.SHP, A.SHX, ...).
std::vector<std::string> Beside(const std::string& file, const std::vector<std::string>& extensions) {
    const fs::path p(file);
    const std::string ext = p.extension().string();
    const bool upper = !ext.empty() &&
                       std::none_of(ext.begin(), ext.end(), [](unsigned char c) { return std::islower(c) != 0; }) &&
                       std::any_of(ext.begin(), ext.end(), [](unsigned char c) { return std::isupper(c) != 0; });
    std::vector<std::string> names;
    for (std::string side : extensions) {
        if (upper)
            std::transform(side.begin(), side.end(), side.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        names.push_back((p.parent_path() / (p.stem().string() + "." + side)).string());
    }
    return names;
}

// Every file an export may write or leave beside its files: the format's
// side files and those other programs keep beside them.
std::vector<std::string> SideFilesOf(const std::vector<std::string>& files, const Format& format) {
    std::vector<std::string> sides;
    for (const std::string& file : files) {
        for (std::string& side : Beside(file, SidesOf(file, format))) sides.push_back(std::move(side));
        for (std::string& side : Beside(file, format.others)) sides.push_back(std::move(side));
    }
    return sides;
}

// The existing file `file` and the side files of it the format keeps up to
// date, those that exist as regular files, for an update.
std::vector<fs::path> ExistingSet(const fs::path& file, const Format& format) {
    std::vector<fs::path> set{file};
    std::error_code ec;
    for (const std::string& side : Beside(file.string(), SidesOf(file.string(), format)))
        if (fs::is_regular_file(side, ec)) set.emplace_back(side);
    return set;
}

// ---- The content in map coordinates -------------------------------------

class ToMap {
public:
    explicit ToMap(const Georeference& georef)
        : t_(georef.geoTransform ? *georef.geoTransform : std::array<double, 6>{0, 1, 0, 0, 0, -1}) {}
    // A traced vertex: moved to its window's centre pixel and that pixel's centre.
    MapPoint operator()(Hbod2D p) const {
        const double col = static_cast<double>(p.x + kExportShift) + 0.5;
        const double row = static_cast<double>(p.y + kExportShift) + 0.5;
        return {t_[0] + col * t_[1] + row * t_[2], t_[3] + col * t_[4] + row * t_[5]};
    }
    // The length in map units of one pixel (the side of a square pixel).
    double pixelSize() const { return std::sqrt(std::fabs(t_[1] * t_[5] - t_[2] * t_[4])); }

private:
    std::array<double, 6> t_;
};

MapLine Mapped(const ToMap& toMap, const std::vector<Hbod2D>& vertices) {
    MapLine out;
    out.reserve(vertices.size() + 1);
    for (const Hbod2D& v : vertices) out.push_back(toMap(v));
    if (out.size() == 1) out.push_back(out.front());  // a polyline needs two positions
    return out;
}

double Length(const MapLine& v) {
    double length = 0.0;
    for (std::size_t i = 1; i < v.size(); ++i) {
        const double dx = v[i].x - v[i - 1].x;
        const double dy = v[i].y - v[i - 1].y;
        length += std::sqrt(dx * dx + dy * dy);
    }
    return length;
}

// A line string of `v`, at height `z` when there is one (2D otherwise). Null
// for no vertices.
std::unique_ptr<OGRGeometry> LineGeometry(const MapLine& v, std::optional<double> z) {
    if (v.empty()) return nullptr;
    auto line = std::make_unique<OGRLineString>();
    line->setNumPoints(static_cast<int>(v.size()), FALSE);
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (z)
            line->setPoint(static_cast<int>(i), v[i].x, v[i].y, *z);
        else
            line->setPoint(static_cast<int>(i), v[i].x, v[i].y);
    }
    return line;
}

// ---- Layers and fields --------------------------------------------------

struct FieldSpec {
    const char* name;
    OGRFieldType type;
    OGRFieldSubType subtype = OFSTNone;
};

// The fields of a layer, in order (without the extra members_N of formats
// whose texts are short).
const std::vector<FieldSpec>& FieldsOf(const std::string& layer) {
    static const std::vector<FieldSpec> lines{
        {"line", OFTInteger},        {"vertices", OFTInteger},      {"length", OFTReal},
        {"start_state", OFTString},  {"end_state", OFTString},      {"start_angle_gon", OFTReal},
        {"end_angle_gon", OFTReal},  {"start_to_line", OFTInteger}, {"start_to_end", OFTString},
        {"end_to_line", OFTInteger}, {"end_to_end", OFTString},     {"merged", OFTInteger},
        {"elevation", OFTReal},      {"height_source", OFTString}};
    static const std::vector<FieldSpec> connections{{"from_line", OFTInteger}, {"from_end", OFTString},
                                                    {"to_line", OFTInteger},   {"to_end", OFTString},
                                                    {"distance", OFTInteger},  {"length", OFTReal}};
    static const std::vector<FieldSpec> merged{
        {"merged", OFTInteger},   {"members", OFTString},      {"member_count", OFTInteger},
        {"vertices", OFTInteger}, {"length", OFTReal},         {"closed", OFTInteger, OFSTBoolean},
        {"joins", OFTInteger},    {"longest_join", OFTReal},   {"largest_turn_gon", OFTReal},
        {"elevation", OFTReal},   {"height_source", OFTString}};
    static const std::vector<FieldSpec> ends{{"line", OFTInteger}, {"end", OFTString}, {"angle_gon", OFTReal}};
    if (layer == "lines") return lines;
    if (layer == "connections") return connections;
    if (layer == "merged") return merged;
    return ends;
}

// The name of the n-th field (n from 2) a text too long for one value
// continues in.
std::string ContinuationName(const char* name, int n) { return std::string(name) + "_" + std::to_string(n); }

// Whether `theirs`, a field name a file holds, is `ours` as the format keeps
// it (Shapefile cuts names to 10 characters; some formats change the case).
bool SameFieldName(const std::string& theirs, const std::string& ours) {
    if (EQUAL(theirs.c_str(), ours.c_str())) return true;
    return theirs.size() >= 10 && theirs.size() < ours.size() &&
           EQUAL(theirs.c_str(), ours.substr(0, theirs.size()).c_str());
}

bool IsContinuation(const std::string& name) {
    const std::size_t underscore = name.rfind('_');
    if (underscore == std::string::npos || underscore + 1 >= name.size()) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(underscore) + 1, name.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; }) &&
           SameFieldName(name.substr(0, underscore), "members");
}

// Whether `layer` of an existing file is one a map export wrote: its fields
// are those of `kind`, in order.
bool WrittenByUs(OGRLayer* layer, const std::string& kind) {
    const std::vector<FieldSpec>& ours = FieldsOf(kind);
    std::vector<std::string> theirs;
    OGRFeatureDefn* defn = layer->GetLayerDefn();
    for (int i = 0; i < defn->GetFieldCount(); ++i) {
        const std::string name = defn->GetFieldDefn(i)->GetNameRef();
        if (EQUAL(name.c_str(), "WKT") || IsContinuation(name)) continue;
        theirs.push_back(name);
    }
    // Layers written before the lines had height_source lack that last field.
    const bool earlier = theirs.size() + 1 == ours.size() && std::string(ours.back().name) == "height_source";
    if (theirs.size() != ours.size() && !earlier) return false;
    for (std::size_t i = 0; i < theirs.size(); ++i)
        if (!SameFieldName(theirs[i], ours[i].name)) return false;
    return true;
}

// One layer being written: its OGR layer and, for DXF, the drawing layer its
// features go on.
struct Sink {
    OGRLayer* layer = nullptr;
    bool dxf = false;                   // DXF: no attributes but the drawing layer and a text
    std::string layerField;             // a field naming the layer a feature belongs to (DXF, one stream) ...
    std::string layerValue;             // ... and its value
    std::map<std::string, int> fields;  // by our name (a format may shorten it)
    const Format* format = nullptr;
    OGRCoordinateTransformation* transform = nullptr;  // --to-srs
    std::string what;                                  // "line 12": the feature being written, for messages
};

int FieldIndex(OGRLayer* layer, const std::string& name) {
    OGRFeatureDefn* defn = layer->GetLayerDefn();
    for (int i = 0; i < defn->GetFieldCount(); ++i)
        if (SameFieldName(defn->GetFieldDefn(i)->GetNameRef(), name)) return i;
    return -1;
}

// Creates the fields of `kind` on a new layer (`create`) or finds them on an
// existing one, with `continuations` more fields for members.
void DefineFields(const std::string& kind, Sink& sink, bool create, int continuations) {
    if (sink.dxf) {
        // A DXF entity keeps no attributes of its own, only its drawing layer and text.
        for (const char* name : {"Layer", "Text"}) sink.fields[name] = sink.layer->GetLayerDefn()->GetFieldIndex(name);
        return;
    }
    auto add = [&](const std::string& name, OGRFieldType type, OGRFieldSubType subtype) {
        if (!create) {
            const int i = FieldIndex(sink.layer, name);
            if (i >= 0) {
                sink.fields[name] = i;
                return;
            }
        }
        OGRFieldDefn defn(name.c_str(), type);
        defn.SetSubType(subtype);
        if (sink.layer->CreateField(&defn) != OGRERR_NONE) throw std::runtime_error("cannot create the field " + name);
        sink.fields[name] = sink.layer->GetLayerDefn()->GetFieldCount() - 1;
    };
    if (!sink.layerField.empty()) add(sink.layerField, OFTString, OFSTNone);
    if (sink.format->wktText) add("WKT", OFTString, OFSTNone);
    for (const FieldSpec& f : FieldsOf(kind)) add(f.name, f.type, f.subtype);
    for (int n = 2; n < continuations + 2; ++n) add(ContinuationName("members", n), OFTString, OFSTNone);
}

// `text` in pieces of at most `limit` bytes, cut after commas where it can.
std::vector<std::string> Pieces(const std::string& text, std::size_t limit) {
    if (limit == 0 || text.size() <= limit) return {text};
    std::vector<std::string> pieces;
    std::size_t from = 0;
    while (text.size() - from > limit) {
        std::size_t cut = text.rfind(',', from + limit - 1);
        cut = (cut == std::string::npos || cut < from) ? from + limit : cut + 1;
        pieces.push_back(text.substr(from, cut - from));
        from = cut;
    }
    pieces.push_back(text.substr(from));
    return pieces;
}

// A feature of `sink`'s layer; fields the layer lacks (DXF) are left out.
class Feature {
public:
    explicit Feature(const Sink& sink) : sink_(sink), feature_(OGRFeature::CreateFeature(sink.layer->GetLayerDefn())) {
        if (!sink.layerField.empty()) set(sink.layerField, sink.layerValue);
    }
    ~Feature() { OGRFeature::DestroyFeature(feature_); }
    Feature(const Feature&) = delete;
    Feature& operator=(const Feature&) = delete;

    template <typename T>
    void set(const std::string& name, const T& value) {
        const auto it = sink_.fields.find(name);
        if (it == sink_.fields.end() || it->second < 0) return;
        const int i = it->second;
        if constexpr (std::is_same_v<T, std::string>) {
            if (sink_.format != nullptr && sink_.format->maxText > 0 && value.size() > sink_.format->maxText)
                throw std::runtime_error(sink_.what + ": the field " + name + " would need " +
                                         std::to_string(value.size()) + " characters, more than the format holds (" +
                                         std::to_string(sink_.format->maxText) + ")");
            feature_->SetField(i, value.c_str());
        } else {
            feature_->SetField(i, value);
        }
    }
    void set(const std::string& name, const char* value) { set(name, std::string(value)); }
    template <typename T>
    void setOptional(const std::string& name, const std::optional<T>& value) {
        if (value) set(name, *value);
    }
    void geometry(std::unique_ptr<OGRGeometry> g) {
        if (!g) return;
        if (sink_.transform != nullptr && g->transform(sink_.transform) != OGRERR_NONE)
            throw std::runtime_error(sink_.what + ": cannot reproject it into the coordinate system of --to-srs");
        if (sink_.format != nullptr && sink_.format->wktText) {
            char* wkt = nullptr;
            g->exportToWkt(&wkt, wkbVariantIso);
            const std::string text = wkt != nullptr ? wkt : "";
            CPLFree(wkt);
            if (sink_.format->maxText > 0 && text.size() > sink_.format->maxText)
                throw std::runtime_error(sink_.what + ": its geometry takes " + std::to_string(text.size()) +
                                         " characters of WKT, more than a cell of " + sink_.format->driver +
                                         " holds (" + std::to_string(sink_.format->maxText) +
                                         "); use CSV or ODS, or --simplify");
            set("WKT", text);
            return;
        }
        feature_->SetGeometryDirectly(g.release());
    }
    void style(const std::string& s) { feature_->SetStyleString(s.c_str()); }
    void write() {
        if (sink_.layer->CreateFeature(feature_) != OGRERR_NONE) throw std::runtime_error("cannot write a feature");
    }

private:
    const Sink& sink_;
    OGRFeature* feature_;
};

// The state of one end of line n as the exports name it: after a join that
// of its record ("joined" with a partner), before it the line's own.
struct EndInfo {
    std::string state;
    std::optional<int> partnerLine;
    std::optional<std::string> partnerEnd;
};

EndInfo EndOf(std::int32_t record, std::int32_t lineState, const ConnectionTable& table) {
    auto text = [](std::int32_t code) -> std::string {
        if (code == FreeEnd) return "free";
        if (code == EdgeEnd) return "edge";
        return std::to_string(code);
    };
    EndInfo info{text(lineState), {}, {}};
    if (record < table.connectionCount && static_cast<std::size_t>(record) < table.records.size()) {
        const ConnectionRecord& r = table[record];
        if (r.partner >= 0 && static_cast<std::size_t>(r.partner) < table.records.size()) {
            info.state = "joined";
            info.partnerLine = table[r.partner].lineIndex;
            info.partnerEnd = r.partner % 2 == 0 ? "start" : "end";
        } else {
            info.state = text(r.partner);
        }
    }
    return info;
}

double Gon(double radians) { return std::round(RadiansToGon(radians) * 1e4) / 1e4; }

std::optional<double> HeightOf(const MapExportContent& content, std::int32_t line) {
    if (line < 0 || static_cast<std::size_t>(line) >= content.heights.size()) return std::nullopt;
    return content.heights[static_cast<std::size_t>(line)];
}

// "known", "derived", "profile" or "none": where the line's height came from.
const char* SourceOf(const MapExportContent& content, std::int32_t line) {
    if (!HeightOf(content, line)) return HeightSourceName(HeightSource::None);
    const auto j = static_cast<std::size_t>(line);
    // Heights without their sources were given along a profile.
    if (content.heightSources == nullptr || j >= content.heightSources->size())
        return HeightSourceName(HeightSource::Profile);
    return HeightSourceName((*content.heightSources)[j]);
}

// Everything the layers hold, computed before the first file is made.
struct Prepared {
    std::vector<MergedLine> merged;
    std::vector<std::int32_t> mergedOf;  // per line
    std::vector<MapLine> lineVertices;   // simplified
    std::vector<double> lineLength;      // of the simplified line
    std::vector<MapLine> mergedVertices;
    std::vector<double> mergedLength;
    std::vector<std::string> members;  // per merged line: "3,7r,12"
    std::vector<std::optional<double>> mergedHeight;
    std::vector<bool> lineKept;
    std::vector<bool> mergedKept;
    bool linesZ = false;  // the layer's geometries have Z (those of the lines with a height)
    bool mergedZ = false;
    bool linesMixed = false;  // some lines with, some without a height
    bool mergedMixed = false;
    int continuations = 0;  // more fields for members: members_2, ...
};

// Simplifies the kept ones of `lines` apart from each other, in place.
void SimplifyKept(std::vector<MapLine>& lines, const std::vector<bool>& kept, double tolerance) {
    if (!(tolerance > 0)) return;
    std::vector<MapLine> set;
    std::vector<std::size_t> index;
    for (std::size_t j = 0; j < lines.size(); ++j)
        if (kept[j]) {
            set.push_back(lines[j]);
            index.push_back(j);
        }
    std::vector<MapLine> simpler = SimplifyApart(set, tolerance);
    for (std::size_t i = 0; i < index.size(); ++i) lines[index[i]] = std::move(simpler[i]);
}

Prepared Prepare(const MapExportContent& content, const MapExportOptions& options, const ToMap& toMap,
                 const Format& format) {
    const Hmapa& map = content.map;
    Prepared p;
    p.merged = MergeLines(map, content.connections);
    p.mergedOf.assign(map.lines.size(), -1);
    for (std::size_t m = 0; m < p.merged.size(); ++m)
        for (const MergedMember& member : p.merged[m].members)
            if (member.line >= 0 && static_cast<std::size_t>(member.line) < map.lines.size())
                p.mergedOf[static_cast<std::size_t>(member.line)] = static_cast<std::int32_t>(m);
    for (const Hcara& line : map.lines) {
        p.lineVertices.push_back(Mapped(toMap, line.points));
        p.lineLength.push_back(Length(p.lineVertices.back()));
    }
    for (const MergedLine& m : p.merged) {
        p.mergedVertices.push_back(Mapped(toMap, MergedVertices(map, m)));
        p.mergedLength.push_back(Length(p.mergedVertices.back()));
    }
    const double minLength = options.minLength;
    for (std::size_t m = 0; m < p.merged.size(); ++m) p.mergedKept.push_back(!(p.mergedLength[m] < minLength));
    for (std::size_t j = 0; j < map.lines.size(); ++j) {
        const std::int32_t m = p.mergedOf[j];
        const bool inLonger = m >= 0 && p.mergedKept[static_cast<std::size_t>(m)];
        p.lineKept.push_back(!(p.lineLength[j] < minLength) || inLonger);
    }
    std::vector<bool> written(map.lines.size(), false);
    for (std::size_t j = 0; j < written.size(); ++j)
        written[j] = p.lineKept[j] && static_cast<std::int32_t>(j) < map.lineCount;
    SimplifyKept(p.lineVertices, written, options.simplify);
    SimplifyKept(p.mergedVertices, p.mergedKept, options.simplify);
    for (std::size_t j = 0; j < p.lineVertices.size(); ++j) p.lineLength[j] = Length(p.lineVertices[j]);
    for (std::size_t m = 0; m < p.mergedVertices.size(); ++m) p.mergedLength[m] = Length(p.mergedVertices[m]);

    for (const MergedLine& merged : p.merged) {
        std::string members;
        for (const MergedMember& member : merged.members) {
            if (!members.empty()) members += ',';
            members += std::to_string(member.line);
            if (member.reversed) members += 'r';
        }
        p.continuations = std::max(p.continuations, static_cast<int>(Pieces(members, format.maxText).size()) - 1);
        p.members.push_back(std::move(members));
        p.mergedHeight.push_back(merged.members.empty() ? std::nullopt
                                                        : HeightOf(content, merged.members.front().line));
    }

    // Heights: a layer is 3D when a written feature has one; a line without
    // stays 2D where the format lets a layer mix them, else the layer is 2D
    // and the heights are in its elevation field only.
    bool anyLine = false, allLines = true, anyMerged = false, allMerged = true;
    for (std::size_t j = 0; j < written.size(); ++j) {
        if (!written[j]) continue;
        const bool has = HeightOf(content, static_cast<std::int32_t>(j)).has_value();
        anyLine = anyLine || has;
        allLines = allLines && has;
    }
    for (std::size_t m = 0; m < p.merged.size(); ++m) {
        if (!p.mergedKept[m]) continue;
        anyMerged = anyMerged || p.mergedHeight[m].has_value();
        allMerged = allMerged && p.mergedHeight[m].has_value();
    }
    p.linesZ = format.z && anyLine && (allLines || format.mixedZ);
    p.mergedZ = format.z && anyMerged && (allMerged || format.mixedZ);
    p.linesMixed = p.linesZ && !allLines;
    p.mergedMixed = p.mergedZ && !allMerged;
    return p;
}

void WriteLines(Sink& sink, const MapExportContent& content, const Prepared& p) {
    const Hmapa& map = content.map;
    for (std::int32_t n = 0; n < map.lineCount; ++n) {
        const std::size_t j = static_cast<std::size_t>(n);
        if (!p.lineKept[j]) continue;
        sink.what = "line " + std::to_string(n);
        const Hcara& line = map.lines[j];
        const std::optional<double> z = HeightOf(content, n);
        Feature f(sink);
        f.set("line", n);
        f.set("vertices", static_cast<int>(p.lineVertices[j].size()));
        f.set("length", p.lineLength[j]);
        const EndInfo start = EndOf(2 * n, line.startState, content.connections);
        const EndInfo end = EndOf(2 * n + 1, line.endState, content.connections);
        f.set("start_state", start.state);
        f.set("end_state", end.state);
        f.set("start_angle_gon", Gon(line.startAngle));
        f.set("end_angle_gon", Gon(line.endAngle));
        f.setOptional("start_to_line", start.partnerLine);
        f.setOptional("start_to_end", start.partnerEnd);
        f.setOptional("end_to_line", end.partnerLine);
        f.setOptional("end_to_end", end.partnerEnd);
        f.set("merged", p.mergedOf[j]);
        f.setOptional("elevation", z);
        f.set("height_source", SourceOf(content, n));
        f.geometry(LineGeometry(p.lineVertices[j], p.linesZ ? z : std::nullopt));
        f.write();
    }
}

void WriteLineNumbers(Sink& sink, const Prepared& p) {
    // DXF keeps no attributes: each line's number is a text at its first vertex.
    for (std::size_t j = 0; j < p.lineVertices.size(); ++j) {
        if (!p.lineKept[j] || p.lineVertices[j].empty()) continue;
        sink.what = "line " + std::to_string(j);
        Feature f(sink);
        const std::string number = std::to_string(j);
        f.set("Text", number);
        f.style("LABEL(f:\"Arial\",t:\"" + number + "\",s:8g,c:#ff0000)");
        f.geometry(std::make_unique<OGRPoint>(p.lineVertices[j].front().x, p.lineVertices[j].front().y));
        f.write();
    }
}

void WriteConnections(Sink& sink, const MapExportContent& content, const Prepared& p, const ToMap& toMap) {
    const ConnectionTable& table = content.connections;
    for (const auto& [k, q] : ExportedLinks(table)) {
        const ConnectionRecord& a = table[k];
        const ConnectionRecord& b = table[q];
        auto kept = [&](std::int32_t line) {
            return line >= 0 && static_cast<std::size_t>(line) < p.lineKept.size() &&
                   p.lineKept[static_cast<std::size_t>(line)];
        };
        if (!kept(a.lineIndex) || !kept(b.lineIndex)) continue;
        sink.what = "the connection of lines " + std::to_string(a.lineIndex) + " and " + std::to_string(b.lineIndex);
        const MapLine ends{toMap(a.endPoint), toMap(b.endPoint)};
        Feature f(sink);
        f.set("from_line", a.lineIndex);
        f.set("from_end", k % 2 == 0 ? "start" : "end");
        f.set("to_line", b.lineIndex);
        f.set("to_end", q % 2 == 0 ? "start" : "end");
        f.set("distance", a.distance);
        f.set("length", Length(ends));
        f.geometry(LineGeometry(ends, std::nullopt));
        f.write();
    }
}

void WriteMerged(Sink& sink, const MapExportContent& content, const Prepared& p, const ToMap& toMap,
                 std::size_t maxText) {
    for (std::size_t m = 0; m < p.merged.size(); ++m) {
        if (!p.mergedKept[m]) continue;
        sink.what = "merged line " + std::to_string(m);
        const MergedLine& merged = p.merged[m];
        const std::optional<double> z = p.mergedHeight[m];
        Feature f(sink);
        f.set("merged", static_cast<int>(m));
        const std::vector<std::string> pieces = Pieces(p.members[m], maxText);
        f.set("members", pieces.front());
        for (std::size_t i = 1; i < pieces.size(); ++i)
            f.set(ContinuationName("members", static_cast<int>(i) + 1), pieces[i]);
        f.set("member_count", static_cast<int>(merged.members.size()));
        f.set("vertices", static_cast<int>(p.mergedVertices[m].size()));
        f.set("length", p.mergedLength[m]);
        f.set("closed", merged.closed ? 1 : 0);
        f.set("joins", merged.joins);
        f.set("longest_join", merged.longestJoin * toMap.pixelSize());
        f.set("largest_turn_gon", std::round(merged.largestTurnGon * 1e4) / 1e4);
        f.setOptional("elevation", z);
        f.set("height_source", merged.members.empty() ? "none" : SourceOf(content, merged.members.front().line));
        f.geometry(LineGeometry(p.mergedVertices[m], p.mergedZ ? z : std::nullopt));
        f.write();
    }
}

void WriteUnjoinedEnds(Sink& sink, const MapExportContent& content, const Prepared& p, const ToMap& toMap) {
    const ConnectionTable& table = content.connections;
    const std::int32_t n =
        std::min<std::int32_t>(table.connectionCount, static_cast<std::int32_t>(table.records.size()));
    for (std::int32_t k = 0; k < n; ++k) {
        const ConnectionRecord& r = table[k];
        if (r.partner != FreeEnd) continue;  // exactly the ends the join counts as errors
        const bool kept = r.lineIndex >= 0 && static_cast<std::size_t>(r.lineIndex) < p.lineKept.size() &&
                          p.lineKept[static_cast<std::size_t>(r.lineIndex)];
        if (!kept) continue;
        sink.what = "an end of line " + std::to_string(r.lineIndex);
        const MapPoint at = toMap(r.endPoint);
        Feature f(sink);
        f.set("line", r.lineIndex);
        f.set("end", k % 2 == 0 ? "start" : "end");
        f.set("angle_gon", Gon(r.angle));
        f.geometry(std::make_unique<OGRPoint>(at.x, at.y));
        f.write();
    }
}

OGRwkbGeometryType GeometryTypeOf(const std::string& kind, const Format& format, const Prepared& p) {
    if (format.wktText) return wkbNone;
    if (kind == "unjoined_ends") return wkbPoint;
    if ((kind == "lines" && p.linesZ) || (kind == "merged" && p.mergedZ)) return wkbLineString25D;
    return wkbLineString;
}

// ---- Coordinate systems -------------------------------------------------

std::unique_ptr<OGRSpatialReference> SrsOf(const std::string& wkt) {
    if (wkt.empty()) return nullptr;
    auto srs = std::make_unique<OGRSpatialReference>();
    srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (srs->SetFromUserInput(wkt.c_str()) != OGRERR_NONE) return nullptr;
    return srs;
}

// DXF's $INSUNITS for the drawing's coordinate system: 6 metres, 2 feet, ...;
// 0 (unitless) for none and for degrees, which DXF has no unit for.
int DxfUnits(const OGRSpatialReference* srs) {
    if (srs == nullptr || !srs->IsProjected()) return 0;
    const double metres = srs->GetLinearUnits(nullptr);
    const std::pair<double, int> units[] = {{1.0, 6},    {1000.0, 7},          {0.01, 5},  {0.001, 4},
                                            {0.3048, 2}, {1200.0 / 3937.0, 2}, {0.0254, 1}};
    for (const auto& [size, code] : units)
        if (std::fabs(metres - size) < 1e-9 * size) return code;
    return 0;
}

// The bytes of a file of GDAL's in-memory file system.
std::string ReadMemoryFile(const std::string& path) {
    vsi_l_offset length = 0;
    const GByte* bytes = VSIGetMemFileBuffer(path.c_str(), &length, FALSE);
    if (bytes == nullptr) throw std::runtime_error("cannot read back what GDAL wrote");
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

// Makes `path` of GDAL's in-memory file system hold `bytes`.
void WriteMemoryFile(const std::string& path, std::string_view bytes) {
    VSILFILE* file = VSIFOpenL(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot make a file in memory");
    const bool written = VSIFWriteL(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (VSIFCloseL(file) != 0 || !written) throw std::runtime_error("cannot make a file in memory");
}

// Sets $INSUNITS (and $MEASUREMENT, metric or not) in the header of the DXF
// file GDAL wrote from its template.
void SetDxfUnits(const std::string& file, int units) {
    std::string text = ReadMemoryFile(file);
    auto setValue = [&](const std::string& variable, int value) {
        const std::size_t at = text.find(variable + "\n");
        if (at == std::string::npos) return;
        const std::size_t codeEnd = text.find('\n', at + variable.size() + 1);  // the group code " 70"
        if (codeEnd == std::string::npos) return;
        const std::size_t valueEnd = text.find('\n', codeEnd + 1);
        if (valueEnd == std::string::npos) return;
        std::string number = std::to_string(value);
        const std::size_t width = valueEnd - codeEnd - 1;
        if (number.size() < width) number.insert(0, width - number.size(), ' ');
        text.replace(codeEnd + 1, valueEnd - codeEnd - 1, number);
    };
    setValue("$INSUNITS", units);
    const bool metric = units >= 4 && units <= 7;
    setValue("$MEASUREMENT", metric ? 1 : 0);
    WriteMemoryFile(file, text);
}

// ---- Writing ------------------------------------------------------------

// Closes a dataset; GDAL reports what it could not flush.
struct DatasetCloser {
    void operator()(GDALDataset* ds) const { GDALClose(ds); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

// What the export is asked to do with the files and layers already there.
struct Into {
    fs::path folder;                  // where the files are written
    std::vector<std::string> copies;  // names (in folder) of existing files copied there to be updated
};

// Writes every layer into files inside `into.folder`, under the names `path`
// asks for.
// `combined`: the four layers as one, each feature's field "layer" naming
// its own (a GeoJSON stream).
void WriteInto(const Into& into, const std::string& path, const Format& format, const MapExportContent& content,
               const MapExportOptions& options, const OGRSpatialReference* source, const OGRSpatialReference* target,
               bool combined = false) {
    GDALDriver* driver = VectorDriver(format.driver);
    const ToMap toMap(content.georef);
    const Prepared prepared = Prepare(content, options, toMap, format);
    const std::string driverName = format.driver;
    const bool dxf = driverName == "DXF";
    const bool gpkg = driverName == "GPKG";

    std::unique_ptr<OGRCoordinateTransformation> transform;
    if (source != nullptr && target != nullptr && !options.toSrsWkt.empty()) {
        transform.reset(OGRCreateCoordinateTransformation(source, target));
        if (!transform) throw std::runtime_error("cannot reproject from the raster's coordinate system into --to-srs");
    }
    // Without a coordinate system the coordinates are a plain plane: GeoPackage
    // says so ("Undefined Cartesian SRS", srs_id -1); the others write none.
    OGRSpatialReference cartesian;
    // (GDAL 3.6 takes the layers' coordinate system by a non-const pointer; it copies it.)
    OGRSpatialReference* layerSrs = const_cast<OGRSpatialReference*>(target);
    if (layerSrs == nullptr && gpkg) {
        cartesian.SetLocalCS("Undefined Cartesian SRS");
        layerSrs = &cartesian;
    }

    std::map<std::string, DatasetPtr> datasets;
    std::map<std::string, bool> opened;  // an existing file, opened to be updated
    auto datasetFor = [&](const std::string& file) -> GDALDataset* {
        const std::string name = fs::path(file).filename().string();
        auto& ds = datasets[name];
        if (!ds) {
            const std::string target = (into.folder / name).string();
            if (std::find(into.copies.begin(), into.copies.end(), name) != into.copies.end()) {
                const char* const drivers[] = {format.driver, nullptr};
                ds.reset(GDALDataset::Open(target.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, drivers));
                if (!ds) throw std::runtime_error("cannot open the existing " + name + " to add to it");
                opened[name] = true;
            } else {
                CPLStringList creation;
                ds.reset(driver->Create(target.c_str(), 0, 0, 0, GDT_Unknown, creation.List()));
                if (!ds) throw std::runtime_error("cannot create the file");
            }
        }
        return ds.get();
    };

    OGRLayer* dxfEntities = nullptr;
    OGRLayer* all = nullptr;               // combined
    std::vector<std::string> mixedTables;  // GeoPackage layers with and without heights
    for (std::size_t layerIndex = 0; layerIndex < kMapLayers.size(); ++layerIndex) {
        const char* kindName = kMapLayers[layerIndex];
        const std::string kind = kindName;
        const std::string layerName = LayerName(options, kindName);
        Sink sink;
        sink.format = &format;
        sink.transform = transform.get();
        bool create = true;
        if (dxf) {
            if (dxfEntities == nullptr) {
                dxfEntities = datasetFor(path)->CreateLayer("entities", layerSrs, wkbUnknown, nullptr);
                if (dxfEntities == nullptr) throw std::runtime_error("cannot create the drawing");
            }
            sink.layer = dxfEntities;
            sink.dxf = true;
            sink.layerField = "Layer";
            sink.layerValue = layerName;
        } else if (combined) {
            sink.layerField = "layer";
            sink.layerValue = layerName;
            if (all == nullptr) {
                CPLStringList layerOptions;
                if (layerSrs != nullptr) layerOptions.SetNameValue("RFC7946", "YES");
                all = datasetFor(path)->CreateLayer(LayerName(options, "map").c_str(), layerSrs, wkbUnknown,
                                                    layerOptions.List());
                if (all == nullptr) throw std::runtime_error("cannot create the layer");
                Sink fields = sink;
                fields.layer = all;
                for (const char* k : kMapLayers)
                    DefineFields(k, fields, false, std::string(k) == "merged" ? prepared.continuations : 0);
            }
            sink.layer = all;
            create = false;
        } else {
            const std::string file = format.oneFile ? path : FilesOf(path, format, options)[layerIndex];
            GDALDataset* ds = datasetFor(file);
            const std::string fileName = fs::path(file).filename().string();
            if (opened[fileName]) {
                // An existing file: its layer of this name is replaced (or,
                // with --append, added to) when a map export wrote it, and
                // kept otherwise; a file of one layer has it under its own name.
                OGRLayer* existing = format.oneFile ? ds->GetLayerByName(layerName.c_str()) : ds->GetLayer(0);
                if (existing != nullptr) {
                    if (!WrittenByUs(existing, kind))
                        throw std::runtime_error("the file holds a layer '" + std::string(existing->GetName()) +
                                                 "' that is not a map export's " + kind +
                                                 " layer; it is kept: give --layer-prefix to name the layers apart");
                    if (options.append) {
                        sink.layer = existing;
                        create = false;
                    } else {
                        for (int i = 0; i < ds->GetLayerCount(); ++i)
                            if (ds->GetLayer(i) == existing) {
                                if (ds->DeleteLayer(i) != OGRERR_NONE)
                                    throw std::runtime_error("cannot replace the layer " + layerName);
                                break;
                            }
                    }
                }
            }
            if (create) {
                CPLStringList layerOptions;
                if (driverName == "GeoJSON" && layerSrs != nullptr) layerOptions.SetNameValue("RFC7946", "YES");
                if (driverName == "ESRI Shapefile") layerOptions.SetNameValue("ENCODING", "UTF-8");
                if (format.csvWkt) layerOptions.SetNameValue("GEOMETRY", "AS_WKT");
                sink.layer = ds->CreateLayer(layerName.c_str(), format.wktText ? nullptr : layerSrs,
                                             GeometryTypeOf(kind, format, prepared), layerOptions.List());
                if (sink.layer == nullptr) throw std::runtime_error("cannot create the layer " + layerName);
            }
            if ((kind == "lines" && prepared.linesMixed) || (kind == "merged" && prepared.mergedMixed))
                if (gpkg) mixedTables.push_back(sink.layer->GetName());
        }
        DefineFields(kind, sink, create, kind == "merged" ? prepared.continuations : 0);
        const bool transactions = sink.layer->TestCapability(OLCTransactions);
        if (transactions && sink.layer->StartTransaction() != OGRERR_NONE)
            throw std::runtime_error("cannot write the layer");
        if (kind == "lines") {
            WriteLines(sink, content, prepared);
            if (dxf) {
                Sink numbers = sink;
                numbers.layerValue = LayerName(options, "line_numbers");
                WriteLineNumbers(numbers, prepared);
            }
        } else if (kind == "connections") {
            WriteConnections(sink, content, prepared, toMap);
        } else if (kind == "merged") {
            WriteMerged(sink, content, prepared, toMap, format.maxText);
        } else {
            WriteUnjoinedEnds(sink, content, prepared, toMap);
        }
        if (transactions && sink.layer->CommitTransaction() != OGRERR_NONE)
            throw std::runtime_error("cannot write the layer");
    }
    // A layer of lines with and without heights: Z optional (2), not mandatory.
    for (const std::string& table : mixedTables) {
        GDALDataset* ds = datasetFor(path);
        char* quoted = CPLEscapeString(table.c_str(), -1, CPLES_SQL);
        const std::string sql =
            "UPDATE gpkg_geometry_columns SET z = 2 WHERE lower(table_name) = lower('" + std::string(quoted) + "')";
        CPLFree(quoted);
        OGRLayer* result = ds->ExecuteSQL(sql.c_str(), nullptr, nullptr);
        if (result != nullptr) ds->ReleaseResultSet(result);
    }
    for (auto& [file, ds] : datasets) {
        GDALDataset* raw = ds.release();
        CPLErrorReset();
        GDALClose(raw);
        if (CPLGetLastErrorType() == CE_Failure) throw std::runtime_error("cannot finish the file");
    }
    if (dxf) SetDxfUnits((into.folder / fs::path(path).filename()).string(), DxfUnits(target));
}

// A folder of GDAL's in-memory file system, where the format writes its
// files before io's writer puts them on disk; removed with its files.
class MemoryFolder {
public:
    MemoryFolder() {
        std::random_device seed;
        char name[64];
        std::snprintf(name, sizeof name, "/vsimem/mezorin-export-%08x%08x", static_cast<unsigned>(seed()),
                      static_cast<unsigned>(seed()));
        path_ = name;
        VSIMkdir(path_.c_str(), 0700);
    }
    ~MemoryFolder() { VSIRmdirRecursive(path_.c_str()); }
    MemoryFolder(const MemoryFolder&) = delete;
    MemoryFolder& operator=(const MemoryFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The coordinate systems of an export: the raster's and the one written.
struct CoordinateSystems {
    std::unique_ptr<OGRSpatialReference> source;
    std::unique_ptr<OGRSpatialReference> toSrs;
    const OGRSpatialReference* target() const { return toSrs ? toSrs.get() : source.get(); }
};

// Refuses coordinates that would mean nothing: longitude and latitude without
// a coordinate system, a coordinate system without a georeference.
CoordinateSystems CoordinateSystemsOf(const std::string& path, const Format& format, const Georeference& georef,
                                      const MapExportOptions& options) {
    CoordinateSystems systems;
    if (!georef.geoTransform && !georef.srsWkt.empty())
        Fail(path, Message(MZ_TEXT("Message",
                                   "the raster has a coordinate system (--srs) but no georeference to place "
                                   "the lines in it: give a world file with --world as well")));
    systems.source = SrsOf(georef.geoTransform ? georef.srsWkt : std::string());
    if (!georef.srsWkt.empty() && !systems.source)
        Fail(path, Message(MZ_TEXT("Message", "GDAL cannot read the raster's coordinate system")));
    systems.toSrs = SrsOf(options.toSrsWkt);
    if (!options.toSrsWkt.empty() && !systems.toSrs)
        Fail(path, Message(MZ_TEXT("Message", "GDAL cannot read the coordinate system of --to-srs")));
    if (systems.toSrs && !systems.source)
        Fail(path, Message(MZ_TEXT("Message",
                                   "--to-srs reprojects from the raster's coordinate system, and the raster "
                                   "has none: give --world and --srs (or --srs for a georeferenced raster)")));
    if (format.lonLat && !systems.source)
        Fail(path, Message(MZ_TEXT("Message",
                                   "%1 holds longitude and latitude, and the lines have no coordinate system: give "
                                   "--world and --srs (or --srs for a raster with a georeference of its own), or "
                                   "export to GeoPackage (.gpkg), which keeps plain pixel coordinates"),
                           std::string(format.driver)));
    return systems;
}

// The driver an export to `path` with `options` uses, or empty.
std::string DriverOf(const std::string& path, const MapExportOptions& options) {
    return options.format.empty() ? OgrDriverForName(path) : DriverName(options.format);
}

// The files the format made in `folder` (side files too: .shx, .dbf, .prj,
// .xsd, ...), by name, each with its bytes, which stay GDAL's.
std::vector<std::pair<std::string, std::string_view>> FilesIn(const MemoryFolder& folder, const std::string& path,
                                                              const std::string& driverName) {
    std::vector<std::pair<std::string, std::string_view>> files;
    const CPLStringList names(VSIReadDirRecursive(folder.path().c_str()));
    for (int i = 0; i < names.size(); ++i) {
        const std::string name = names[i];
        const std::string full = (folder.path() / name).string();
        VSIStatBufL st;
        if (VSIStatL(full.c_str(), &st) != 0) continue;
        // A folder the format made is left out: the files the export lists
        // are then missing, which the caller refuses.
        if (VSI_ISDIR(st.st_mode) || name.find('/') != std::string::npos) continue;
        vsi_l_offset length = 0;
        const GByte* bytes = VSIGetMemFileBuffer(full.c_str(), &length, FALSE);
        if (bytes == nullptr) Fail(path, Message::Verbatim("cannot read back the file " + name));
        files.emplace_back(name, std::string_view(reinterpret_cast<const char*>(bytes), length));
    }
    if (files.empty()) Fail(path, Message(MZ_TEXT("Message", "the format %1 wrote no file"), driverName));
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::string OgrDriverForName(const std::string& path) {
    const ExportFormatRow* row = ExportFormatRowFor(path);
    return row != nullptr && row->driver != nullptr ? row->driver : std::string();
}

std::vector<std::string> MapExportFiles(const std::string& path, const std::string& driver) {
    const Format* format = FindFormat(driver);
    if (format == nullptr) return {path};
    return FilesOf(path, *format, {});
}

bool OgrMapExport::handles(const std::string& path, const std::string& format) const {
    if (!format.empty()) return true;
    return !OgrDriverForName(path).empty();
}

std::vector<std::string> OgrMapExport::files(const std::string& path, const MapExportOptions& options) const {
    const Format* format = FindFormat(DriverOf(path, options));
    if (format == nullptr) return {path};  // refused when written
    return FilesOf(path, *format, options);
}

std::vector<std::string> OgrMapExport::sideFiles(const std::string& path, const MapExportOptions& options) const {
    const Format* format = FindFormat(DriverOf(path, options));
    if (format == nullptr) return {};
    return SideFilesOf(FilesOf(path, *format, options), *format);
}

std::optional<std::string> OgrMapExport::whyUnknownFormat(const std::string& format) const {
    ReadyGdal();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(format.c_str());
    if (driver == nullptr) return "'" + format + "' is no format GDAL knows (see 'ogrinfo --formats' for the names)";
    if (driver->GetMetadataItem(GDAL_DCAP_VECTOR) == nullptr)
        return "'" + format + "' is no vector format (see 'ogrinfo --formats' for the names)";
    if (driver->GetMetadataItem(GDAL_DCAP_CREATE) == nullptr)
        return "GDAL reads the format '" + format + "' but cannot write it";
    if (FindFormat(format) == nullptr) return WhyNotMapFormat(driver->GetDescription());
    // The files are made in memory first (see write).
    if (driver->GetMetadataItem(GDAL_DCAP_VIRTUALIO) == nullptr)
        return "'" + format + "' is no format of files (a database or a service), which exports write";
    return std::nullopt;
}

std::optional<std::string> OgrMapExport::whyRefused(const std::string& path, const MapExportOptions& options) const {
    const std::string driverName = DriverOf(path, options);
    if (driverName.empty()) return "the name's extension names no map format (give --format)";
    if (auto why = whyUnknownFormat(driverName)) return why;
    const Format& format = *FindFormat(driverName);
    if (format.oneFile && !format.extensions.empty() &&
        ExtensionFor(path, format) != fs::path(path).extension().string()) {
        std::string list;
        for (const std::string& e : format.extensions) list += (list.empty() ? "." : " or .") + e;
        return std::string(format.driver) + " files must be named " + list + " (GDAL writes no other)";
    }
    if (options.append && !format.update)
        return std::string("--append: ") + format.driver +
               " files cannot be added to (GPKG, SQLite, ODS, XLSX, ESRI Shapefile, GeoJSON, CSV and MapInfo File can)";
    if (options.layerPrefix.find_first_of("/\\") != std::string::npos ||
        options.layerPrefix.find('\0') != std::string::npos)
        return "--layer-prefix: '" + options.layerPrefix + "' names files too, and cannot hold '/' or '\\'";
    return std::nullopt;
}

void OgrMapExport::write(const std::string& path, const MapExportContent& content,
                         const MapExportOptions& options) const {
    if (auto why = whyRefused(path, options)) Fail(path, Message::Verbatim(*why));
    const Format& format = *FindFormat(DriverOf(path, options));

    const CoordinateSystems systems = CoordinateSystemsOf(path, format, content.georef, options);
    const OGRSpatialReference* source = systems.source.get();
    const OGRSpatialReference* target = systems.target();

    const fs::path dir = fs::path(path).parent_path();
    const std::vector<std::string> files = FilesOf(path, format, options);
    // The format writes into memory; the files reach the disk together
    // through the one writer of every output, with its guarantees (links
    // written through, devices and FIFOs written into, mode and owner kept,
    // the files replaced together under a lock, a full disk an error).
    MemoryFolder memory;
    // Existing files a format can add to are read into memory and updated
    // there: the layers a map export did not write stay as they are (one file
    // of all layers), the features already there too (--append); the others
    // are replaced.
    Into into{memory.path(), {}};
    // An update reads the files and writes them back: their locks are held
    // from before the reading to the commit, so that another export updating
    // the same file waits and adds to what this one wrote (and not to what
    // was there before, losing this one's layers).
    std::optional<OutputLocks> locks;
    const bool update = format.update && (format.oneFile || options.append);
    if (update) {
        std::vector<std::string> names = files;
        for (std::string& side : SideFilesOf(files, format)) names.push_back(std::move(side));
        locks.emplace(names);
    }
    std::error_code ec;
    for (const std::string& file : files) {
        // A link is read where it leads, as the writer writes it there.
        if (!update || !fs::is_regular_file(file, ec)) continue;
        bool canOpen = true;
        {
            GdalErrorScope quiet;
            const char* const drivers[] = {format.driver, nullptr};
            canOpen = GDALDatasetUniquePtr(GDALDataset::Open(file.c_str(), GDAL_OF_VECTOR, drivers)) != nullptr;
        }
        if (!canOpen) {
            if (options.append)
                Fail(file, Message(MZ_TEXT("Message", "--append: it is no %1 file"), std::string(format.driver)));
            continue;  // replaced, as a file of another kind
        }
        const fs::path from(file);
        for (const fs::path& existing : ExistingSet(from, format)) {
            std::ifstream in(existing, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!in.good() && !in.eof())
                Fail(existing.string(), Message(MZ_TEXT("Message", "cannot read it to add to it")));
            try {
                WriteMemoryFile((memory.path() / existing.filename()).string(), bytes);
            } catch (const std::runtime_error& e) {
                Fail(existing.string(), Message::Verbatim(e.what()));
            }
        }
        into.copies.push_back(from.filename().string());
    }
    {
        GdalErrorScope gdalErrors;
        try {
            WriteInto(into, path, format, content, options, source, target);
        } catch (const std::runtime_error& e) {
            Fail(path, gdalErrors.failure(Message::Verbatim(e.what())));
        }
    }
    const std::vector<std::pair<std::string, std::string_view>> made = FilesIn(memory, path, format.driver);
    // Every file the export lists must be among them (checked here as the
    // caller reports them written).
    for (const std::string& file : files) {
        const std::string name = fs::path(file).filename().string();
        if (std::none_of(made.begin(), made.end(), [&](const auto& m) { return m.first == name; }))
            Fail(file, Message(MZ_TEXT("Message",
                                       "the format %1 does not write this file under this name (it may want the "
                                       "name to end in its own extension)"),
                               std::string(format.driver)));
    }
    std::vector<OutputBuffer> outputs;
    for (const auto& [name, bytes] : made) outputs.push_back({(dir / name).string(), bytes});
    // Side files of an earlier export of these names that this one does not
    // write (a .prj of a coordinate system the lines no longer have, another
    // program's index of the earlier features) go with the same commit.
    std::vector<std::string> stale;
    for (const std::string& side : SideFilesOf(files, format)) {
        const std::string name = fs::path(side).filename().string();
        if (std::none_of(made.begin(), made.end(), [&](const auto& m) { return m.first == name; }))
            stale.push_back(side);
    }
    if (locks)
        WriteBuffersAtomically(outputs, stale, *locks);
    else
        WriteBuffersAtomically(outputs, stale);
}

std::string OgrMapExport::text(const std::string& driver, const MapExportContent& content,
                               const MapExportOptions& options) const {
    const std::string name = kStandardOutput;
    const Format* format = FindFormat(driver);
    if (format == nullptr || (std::string(format->driver) != "DXF" && std::string(format->driver) != "GeoJSON"))
        Fail(name, Message::Verbatim("standard output takes DXF or GeoJSON, not '" + driver + "'"));
    const CoordinateSystems systems = CoordinateSystemsOf(name, *format, content.georef, options);
    MemoryFolder memory;
    const fs::path file = memory.path() / (std::string(format->driver) == "DXF" ? "map.dxf" : "map.geojson");
    GdalErrorScope gdalErrors;
    try {
        WriteInto({memory.path(), {}}, file.string(), *format, content, options, systems.source.get(), systems.target(),
                  std::string(format->driver) == "GeoJSON");
        return ReadMemoryFile(file.string());
    } catch (const std::runtime_error& e) {
        Fail(name, gdalErrors.failure(Message::Verbatim(e.what())));
    }
}

}  // namespace mz
