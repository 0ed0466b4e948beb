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
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string_view>

#include "document/angles.h"
#include "document/error.h"
#include "io/export.h"
#include "io/file_util.h"
#include "join/merge.h"
#include "rasterio/gdal_setup.h"

namespace mz {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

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

// Whether the format keeps several layers in one file. DXF counts as one: its
// layers become drawing layers of the one file.
bool OneFile(const std::string& driverName) {
    if (driverName == "DXF") return true;
    GDALDriver* driver = VectorDriver(driverName);
    if (driver == nullptr) return false;
    const char* multiple = driver->GetMetadataItem(GDAL_DCAP_MULTIPLE_VECTOR_LAYERS);
    return multiple != nullptr && EQUAL(multiple, "YES");
}

std::string LayerFile(const std::string& path, const char* layer) {
    const fs::path p(path);
    return (p.parent_path() / (p.stem().string() + "_" + layer + p.extension().string())).string();
}

// ---- The content in map coordinates -------------------------------------

struct XY {
    double x = 0.0;
    double y = 0.0;
};

class ToMap {
public:
    explicit ToMap(const Georeference& georef)
        : t_(georef.geoTransform ? *georef.geoTransform : std::array<double, 6>{0, 1, 0, 0, 0, -1}) {}
    // A traced vertex: moved to its window's centre pixel and that pixel's centre.
    XY operator()(Hbod2D p) const {
        const double col = static_cast<double>(p.x + kExportShift) + 0.5;
        const double row = static_cast<double>(p.y + kExportShift) + 0.5;
        return {t_[0] + col * t_[1] + row * t_[2], t_[3] + col * t_[4] + row * t_[5]};
    }
    // The length in map units of one pixel (the side of a square pixel).
    double pixelSize() const { return std::sqrt(std::fabs(t_[1] * t_[5] - t_[2] * t_[4])); }

private:
    std::array<double, 6> t_;
};

std::vector<XY> Mapped(const ToMap& toMap, const std::vector<Hbod2D>& vertices) {
    std::vector<XY> out;
    out.reserve(vertices.size() + 1);
    for (const Hbod2D& v : vertices) out.push_back(toMap(v));
    if (out.size() == 1) out.push_back(out.front());  // a polyline needs two positions
    return out;
}

double Length(const std::vector<XY>& v) {
    double length = 0.0;
    for (std::size_t i = 1; i < v.size(); ++i) {
        const double dx = v[i].x - v[i - 1].x;
        const double dy = v[i].y - v[i - 1].y;
        length += std::sqrt(dx * dx + dy * dy);
    }
    return length;
}

// A line string of `v`, simplified with `tolerance` (kept as it is when 0),
// at height `z` when given. Null for no vertices.
std::unique_ptr<OGRGeometry> LineGeometry(const std::vector<XY>& v, double tolerance, bool withZ, double z) {
    if (v.empty()) return nullptr;
    auto line = std::make_unique<OGRLineString>();
    line->setNumPoints(static_cast<int>(v.size()), FALSE);
    for (std::size_t i = 0; i < v.size(); ++i) line->setPoint(static_cast<int>(i), v[i].x, v[i].y);
    std::unique_ptr<OGRGeometry> geometry = std::move(line);
    if (tolerance > 0 && v.size() > 2) {
        std::unique_ptr<OGRGeometry> simpler(geometry->SimplifyPreserveTopology(tolerance));
        if (simpler && wkbFlatten(simpler->getGeometryType()) == wkbLineString) geometry = std::move(simpler);
    }
    if (withZ) {
        auto* ls = geometry->toLineString();
        for (int i = 0; i < ls->getNumPoints(); ++i) ls->setPoint(i, ls->getX(i), ls->getY(i), z);
    }
    return geometry;
}

int VertexCount(const OGRGeometry* g) { return g == nullptr ? 0 : g->toLineString()->getNumPoints(); }

// ---- Writing ------------------------------------------------------------

// One layer being written: its OGR layer and, for DXF, the drawing layer its
// features go on.
struct Sink {
    OGRLayer* layer = nullptr;
    std::string dxfLayer;               // empty: not DXF
    std::map<std::string, int> fields;  // by our name (a format may shorten it)
};

class Fields {
public:
    Fields(Sink& sink, bool dxf) : sink_(sink), dxf_(dxf) {
        if (!dxf) return;
        // A DXF entity keeps no attributes of its own, only its drawing layer and text.
        for (const char* name : {"Layer", "Text"}) sink.fields[name] = sink.layer->GetLayerDefn()->GetFieldIndex(name);
    }
    void add(const char* name, OGRFieldType type, OGRFieldSubType subtype = OFSTNone) {
        if (dxf_) return;
        OGRFieldDefn defn(name, type);
        defn.SetSubType(subtype);
        if (sink_.layer->CreateField(&defn) != OGRERR_NONE)
            throw std::runtime_error("cannot create the field " + std::string(name));
        sink_.fields[name] = sink_.layer->GetLayerDefn()->GetFieldCount() - 1;
    }

private:
    Sink& sink_;
    bool dxf_;
};

// A feature of `sink`'s layer; fields the layer lacks (DXF) are left out.
class Feature {
public:
    explicit Feature(const Sink& sink) : sink_(sink), feature_(OGRFeature::CreateFeature(sink.layer->GetLayerDefn())) {
        if (!sink.dxfLayer.empty()) set("Layer", sink.dxfLayer);
    }
    ~Feature() { OGRFeature::DestroyFeature(feature_); }
    Feature(const Feature&) = delete;
    Feature& operator=(const Feature&) = delete;

    template <typename T>
    void set(const char* name, const T& value) {
        const auto it = sink_.fields.find(name);
        if (it == sink_.fields.end() || it->second < 0) return;
        const int i = it->second;
        if constexpr (std::is_same_v<T, std::string>)
            feature_->SetField(i, value.c_str());
        else
            feature_->SetField(i, value);
    }
    void set(const char* name, const char* value) { set(name, std::string(value)); }
    template <typename T>
    void setOptional(const char* name, const std::optional<T>& value) {
        if (value) set(name, *value);
    }
    void geometry(std::unique_ptr<OGRGeometry> g) {
        if (g) feature_->SetGeometryDirectly(g.release());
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

// Everything the layers hold, computed before the first file is made.
struct Prepared {
    std::vector<MergedLine> merged;
    std::vector<std::int32_t> mergedOf;  // per line
    std::vector<std::vector<XY>> lineVertices;
    std::vector<double> lineLength;
    std::vector<std::vector<XY>> mergedVertices;
    std::vector<double> mergedLength;
    std::vector<bool> lineKept;
    std::vector<bool> mergedKept;
    bool withZ = false;
};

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

Prepared Prepare(const MapExportContent& content, const MapExportOptions& options, const ToMap& toMap) {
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
    for (const auto& h : content.heights)
        if (h) p.withZ = true;
    return p;
}

void WriteLines(const Sink& sink, const MapExportContent& content, const MapExportOptions& options, const Prepared& p) {
    const Hmapa& map = content.map;
    for (std::int32_t n = 0; n < map.lineCount; ++n) {
        const std::size_t j = static_cast<std::size_t>(n);
        if (!p.lineKept[j]) continue;
        const Hcara& line = map.lines[j];
        const std::optional<double> z = HeightOf(content, n);
        Feature f(sink);
        auto geometry = LineGeometry(p.lineVertices[j], options.simplify, p.withZ, z.value_or(0.0));
        f.set("line", n);
        f.set("vertices", VertexCount(geometry.get()));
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
        f.geometry(std::move(geometry));
        f.write();
    }
}

void WriteLineNumbers(const Sink& sink, const Prepared& p) {
    // DXF keeps no attributes: each line's number is a text at its first vertex.
    for (std::size_t j = 0; j < p.lineVertices.size(); ++j) {
        if (!p.lineKept[j] || p.lineVertices[j].empty()) continue;
        Feature f(sink);
        const std::string number = std::to_string(j);
        f.set("Text", number);
        f.style("LABEL(f:\"Arial\",t:\"" + number + "\",s:8g,c:#ff0000)");
        f.geometry(std::make_unique<OGRPoint>(p.lineVertices[j].front().x, p.lineVertices[j].front().y));
        f.write();
    }
}

void WriteConnections(const Sink& sink, const MapExportContent& content, const Prepared& p, const ToMap& toMap) {
    const ConnectionTable& table = content.connections;
    for (const auto& [k, q] : ExportedLinks(table)) {
        const ConnectionRecord& a = table[k];
        const ConnectionRecord& b = table[q];
        auto kept = [&](std::int32_t line) {
            return line >= 0 && static_cast<std::size_t>(line) < p.lineKept.size() &&
                   p.lineKept[static_cast<std::size_t>(line)];
        };
        if (!kept(a.lineIndex) || !kept(b.lineIndex)) continue;
        const std::vector<XY> ends{toMap(a.endPoint), toMap(b.endPoint)};
        Feature f(sink);
        f.set("from_line", a.lineIndex);
        f.set("from_end", k % 2 == 0 ? "start" : "end");
        f.set("to_line", b.lineIndex);
        f.set("to_end", q % 2 == 0 ? "start" : "end");
        f.set("distance", a.distance);
        f.set("length", Length(ends));
        f.geometry(LineGeometry(ends, 0.0, false, 0.0));
        f.write();
    }
}

void WriteMerged(const Sink& sink, const MapExportContent& content, const MapExportOptions& options, const Prepared& p,
                 const ToMap& toMap) {
    for (std::size_t m = 0; m < p.merged.size(); ++m) {
        if (!p.mergedKept[m]) continue;
        const MergedLine& merged = p.merged[m];
        std::string members;
        for (const MergedMember& member : merged.members) {
            if (!members.empty()) members += ',';
            members += std::to_string(member.line);
            if (member.reversed) members += 'r';
        }
        const std::optional<double> z =
            merged.members.empty() ? std::nullopt : HeightOf(content, merged.members.front().line);
        Feature f(sink);
        auto geometry = LineGeometry(p.mergedVertices[m], options.simplify, p.withZ, z.value_or(0.0));
        f.set("merged", static_cast<int>(m));
        f.set("members", members);
        f.set("member_count", static_cast<int>(merged.members.size()));
        f.set("vertices", VertexCount(geometry.get()));
        f.set("length", p.mergedLength[m]);
        f.set("closed", merged.closed ? 1 : 0);
        f.set("joins", merged.joins);
        f.set("longest_join", merged.longestJoin * toMap.pixelSize());
        f.set("largest_turn_gon", std::round(merged.largestTurnGon * 1e4) / 1e4);
        f.setOptional("elevation", z);
        f.set("height_source", merged.members.empty() ? "none" : SourceOf(content, merged.members.front().line));
        f.geometry(std::move(geometry));
        f.write();
    }
}

void WriteUnjoinedEnds(const Sink& sink, const MapExportContent& content, const Prepared& p, const ToMap& toMap) {
    const ConnectionTable& table = content.connections;
    const std::int32_t n =
        std::min<std::int32_t>(table.connectionCount, static_cast<std::int32_t>(table.records.size()));
    for (std::int32_t k = 0; k < n; ++k) {
        const ConnectionRecord& r = table[k];
        if (r.partner != FreeEnd) continue;  // exactly the ends the join counts as errors
        const bool kept = r.lineIndex >= 0 && static_cast<std::size_t>(r.lineIndex) < p.lineKept.size() &&
                          p.lineKept[static_cast<std::size_t>(r.lineIndex)];
        if (!kept) continue;
        const XY at = toMap(r.endPoint);
        Feature f(sink);
        f.set("line", r.lineIndex);
        f.set("end", k % 2 == 0 ? "start" : "end");
        f.set("angle_gon", Gon(r.angle));
        f.geometry(std::make_unique<OGRPoint>(at.x, at.y));
        f.write();
    }
}

void DefineFields(const char* layer, Sink& sink, bool dxf) {
    Fields f(sink, dxf);
    const std::string name = layer;
    if (name == "lines") {
        f.add("line", OFTInteger);
        f.add("vertices", OFTInteger);
        f.add("length", OFTReal);
        f.add("start_state", OFTString);
        f.add("end_state", OFTString);
        f.add("start_angle_gon", OFTReal);
        f.add("end_angle_gon", OFTReal);
        f.add("start_to_line", OFTInteger);
        f.add("start_to_end", OFTString);
        f.add("end_to_line", OFTInteger);
        f.add("end_to_end", OFTString);
        f.add("merged", OFTInteger);
        f.add("elevation", OFTReal);
        f.add("height_source", OFTString);
    } else if (name == "connections") {
        f.add("from_line", OFTInteger);
        f.add("from_end", OFTString);
        f.add("to_line", OFTInteger);
        f.add("to_end", OFTString);
        f.add("distance", OFTInteger);
        f.add("length", OFTReal);
    } else if (name == "merged") {
        f.add("merged", OFTInteger);
        f.add("members", OFTString);
        f.add("member_count", OFTInteger);
        f.add("vertices", OFTInteger);
        f.add("length", OFTReal);
        f.add("closed", OFTInteger, OFSTBoolean);
        f.add("joins", OFTInteger);
        f.add("longest_join", OFTReal);
        f.add("largest_turn_gon", OFTReal);
        f.add("elevation", OFTReal);
        f.add("height_source", OFTString);
    } else {
        f.add("line", OFTInteger);
        f.add("end", OFTString);
        f.add("angle_gon", OFTReal);
    }
}

OGRwkbGeometryType GeometryTypeOf(const char* layer, bool withZ) {
    const std::string name = layer;
    if (name == "unjoined_ends") return wkbPoint;
    if (withZ && (name == "lines" || name == "merged")) return wkbLineString25D;
    return wkbLineString;
}

// Closes a dataset; GDAL reports what it could not flush.
struct DatasetCloser {
    void operator()(GDALDataset* ds) const { GDALClose(ds); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

// Writes every layer into files inside `folder`, under the names `path`
// asks for.
void WriteInto(const fs::path& folder, const std::string& path, const std::string& driverName,
               const MapExportContent& content, const MapExportOptions& options) {
    GDALDriver* driver = VectorDriver(driverName);
    const ToMap toMap(content.georef);
    const Prepared prepared = Prepare(content, options, toMap);

    std::optional<OGRSpatialReference> srs;
    if (content.georef.geoTransform && !content.georef.srsWkt.empty()) {
        srs.emplace();
        srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        if (srs->importFromWkt(content.georef.srsWkt.c_str()) != OGRERR_NONE) srs.reset();
    }
    const bool dxf = driverName == "DXF";
    const bool oneFile = OneFile(driverName);

    std::map<std::string, DatasetPtr> datasets;
    auto datasetFor = [&](const std::string& file) -> GDALDataset* {
        auto& ds = datasets[file];
        if (!ds) {
            const std::string target = (folder / fs::path(file).filename()).string();
            ds.reset(driver->Create(target.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
            if (!ds) throw std::runtime_error("cannot create the file");
        }
        return ds.get();
    };

    OGRLayer* dxfEntities = nullptr;
    for (const char* layer : kMapLayers) {
        Sink sink;
        if (dxf) {
            if (dxfEntities == nullptr) {
                dxfEntities = datasetFor(path)->CreateLayer("entities", srs ? &*srs : nullptr, wkbUnknown, nullptr);
                if (dxfEntities == nullptr) throw std::runtime_error("cannot create the drawing");
            }
            sink.layer = dxfEntities;
            sink.dxfLayer = layer;
        } else {
            GDALDataset* ds = datasetFor(oneFile ? path : LayerFile(path, layer));
            CPLStringList layerOptions;
            if (driverName == "GeoJSON" && srs) layerOptions.SetNameValue("RFC7946", "YES");
            if (driverName == "ESRI Shapefile") layerOptions.SetNameValue("ENCODING", "UTF-8");
            sink.layer = ds->CreateLayer(layer, srs ? &*srs : nullptr, GeometryTypeOf(layer, prepared.withZ),
                                         layerOptions.List());
            if (sink.layer == nullptr) throw std::runtime_error(std::string("cannot create the layer ") + layer);
        }
        DefineFields(layer, sink, dxf);
        const std::string name = layer;
        if (sink.layer->TestCapability(OLCTransactions) && sink.layer->StartTransaction() != OGRERR_NONE)
            throw std::runtime_error("cannot write the layer");
        if (name == "lines") {
            WriteLines(sink, content, options, prepared);
            if (dxf) {
                Sink numbers = sink;
                numbers.dxfLayer = "line_numbers";
                WriteLineNumbers(numbers, prepared);
            }
        } else if (name == "connections") {
            WriteConnections(sink, content, prepared, toMap);
        } else if (name == "merged") {
            WriteMerged(sink, content, options, prepared, toMap);
        } else {
            WriteUnjoinedEnds(sink, content, prepared, toMap);
        }
        if (sink.layer->TestCapability(OLCTransactions) && sink.layer->CommitTransaction() != OGRERR_NONE)
            throw std::runtime_error("cannot write the layer");
    }
    for (auto& [file, ds] : datasets) {
        GDALDataset* raw = ds.release();
        CPLErrorReset();
        GDALClose(raw);
        if (CPLGetLastErrorType() == CE_Failure) throw std::runtime_error("cannot finish the file");
    }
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
    static const std::map<std::string, std::string> kByExtension{{".gpkg", "GPKG"},       {".shp", "ESRI Shapefile"},
                                                                 {".geojson", "GeoJSON"}, {".json", "GeoJSON"},
                                                                 {".fgb", "FlatGeobuf"},  {".gml", "GML"},
                                                                 {".kml", "KML"},         {".dxf", "DXF"}};
    const auto it = kByExtension.find(Lower(fs::path(path).extension().string()));
    return it == kByExtension.end() ? std::string() : it->second;
}

std::vector<std::string> MapExportFiles(const std::string& path, const std::string& driver) {
    if (OneFile(driver)) return {path};
    std::vector<std::string> files;
    for (const char* layer : kMapLayers) files.push_back(LayerFile(path, layer));
    return files;
}

bool OgrMapExport::handles(const std::string& path, const std::string& format) const {
    if (!format.empty()) return true;
    return !OgrDriverForName(path).empty();
}

std::vector<std::string> OgrMapExport::files(const std::string& path, const std::string& format) const {
    const std::string driver = format.empty() ? OgrDriverForName(path) : format;
    if (driver.empty() || whyUnknownFormat(driver)) return {path};  // refused when written
    return MapExportFiles(path, driver);
}

std::optional<std::string> OgrMapExport::whyUnknownFormat(const std::string& format) const {
    ReadyGdal();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(format.c_str());
    if (driver == nullptr) return "'" + format + "' is no format GDAL knows (see 'ogrinfo --formats' for the names)";
    if (driver->GetMetadataItem(GDAL_DCAP_VECTOR) == nullptr)
        return "'" + format + "' is no vector format (see 'ogrinfo --formats' for the names)";
    if (driver->GetMetadataItem(GDAL_DCAP_CREATE) == nullptr)
        return "GDAL reads the format '" + format + "' but cannot write it";
    // The files are made in memory first (see write).
    if (driver->GetMetadataItem(GDAL_DCAP_VIRTUALIO) == nullptr)
        return "'" + format + "' is no format of files (a database or a service), which exports write";
    return std::nullopt;
}

void OgrMapExport::write(const std::string& path, const MapExportContent& content,
                         const MapExportOptions& options) const {
    const std::string driverName = options.format.empty() ? OgrDriverForName(path) : options.format;
    if (driverName.empty())
        Fail(path, Message(MZ_TEXT("Message", "the name's extension names no map format (give --format)")));
    if (auto why = whyUnknownFormat(driverName)) Fail(path, Message::Verbatim(*why));

    const fs::path target(path);
    const fs::path dir = target.parent_path();
    // The format writes into memory; the files reach the disk together
    // through the one writer of every output, with its guarantees (links
    // written through, devices and FIFOs written into, mode and owner kept,
    // the files replaced together under a lock, a full disk an error).
    MemoryFolder memory;
    {
        GdalErrorScope gdalErrors;
        try {
            WriteInto(memory.path(), path, driverName, content, options);
        } catch (const std::runtime_error& e) {
            Fail(path, gdalErrors.failure(Message::Verbatim(e.what())));
        }
    }
    const std::vector<std::pair<std::string, std::string_view>> made = FilesIn(memory, path, driverName);
    // Some formats make a folder of layers for a name without their own
    // extension (Shapefile, FlatGeobuf, CSV): nothing the export lists would
    // be written, and the export must not say it was.
    for (const std::string& file : MapExportFiles(path, driverName)) {
        const std::string name = fs::path(file).filename().string();
        if (std::none_of(made.begin(), made.end(), [&](const auto& m) { return m.first == name; }))
            Fail(file, Message(MZ_TEXT("Message",
                                       "the format %1 does not write this file under this name (it may want the "
                                       "name to end in its own extension)"),
                               driverName));
    }
    std::vector<OutputBuffer> outputs;
    for (const auto& [name, bytes] : made) outputs.push_back({(dir / name).string(), bytes});
    WriteBuffersAtomically(outputs);
}

}  // namespace mz
