// Fuzz target for the options of the map exports: the format (a name from the
// formats users give, or one OGR does not know), --simplify and --min-length
// (finite and not negative, as the command line admits them, up to 1e300),
// heights up to 1e300, and a georeference as an open leaves it, for a few
// lines from the bytes. An export either fails with MezorinError, or writes
// every file it lists, each of which OGR opens again with its layers.
#include <cpl_error.h>
#include <gdal.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "document/error.h"
#include "document/georeference.h"
#include "fuzz_input.h"
#include "gis/ogr_export.h"

using namespace mz;

namespace {

const char* const kFormats[] = {"",    "GPKG", "ESRI Shapefile", "GeoJSON",     "FlatGeobuf",  "GML", "KML",
                                "DXF", "CSV",  "GTiff",          "no such one", "MapInfo File"};
const char* const kNames[] = {"out.gpkg", "out.shp", "out.geojson", "out.fgb", "out.gml", "out.kml", "out.dxf", "out"};

// A finite number of any size from 8 bytes, not negative when `positive`.
double Number(fuzz::Bytes& in, bool positive) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = bits << 8 | in.byte();
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) v = static_cast<double>(bits % 1000);
    if (positive) v = std::fabs(v);
    return std::fabs(v) > 1e300 ? std::copysign(1e300, v) : v;
}

// The folder the exports go to, removed when the process ends.
const std::string& Folder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "mezorin-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return pattern;
    }();
    static const int removed = std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
    (void)removed;
    return folder;
}

}  // namespace

// GDAL 3.6's GeoJSON writer leaks a line whose reprojection to WGS 84 fails
// (coordinates that are no longitude and latitude), and its stacks are too
// short for a suppression to tell that leak apart: the fuzzer looks for no
// leaks here. The replay of the stored corpus in the tests still does.
#ifdef MEZORIN_LIBFUZZER
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Bytes in(data, size);
    const std::string format = kFormats[in.byte() % std::size(kFormats)];
    const std::string path = Folder() + "/" + kNames[in.byte() % std::size(kNames)];
    MapExportOptions options;
    options.format = format;
    if (in.bit()) options.simplify = Number(in, true);
    if (in.bit()) options.minLength = Number(in, true);

    Georeference georef;
    if (in.bit()) {
        // Coefficients up to 1e12: GEOS's simplification loops without end
        // on coordinates near 1e284 (its quadtree keys), which only a
        // transform far beyond any map's gives.
        std::array<double, 6> t{};
        for (double& c : t) c = std::fmod(Number(in, false), 1e12);
        if (!WhyUnusableTransform(t, 256, 256)) georef.geoTransform = t;
        if (in.bit())
            georef.srsWkt =
                "GEOGCRS[\"WGS 84\",DATUM[\"World Geodetic System 1984\",ELLIPSOID[\"WGS 84\",6378137,"
                "298.257223563]],CS[ellipsoidal,2],AXIS[\"latitude\",north],AXIS[\"longitude\",east],"
                "ANGLEUNIT[\"degree\",0.0174532925199433],ID[\"EPSG\",4326]]";
    }

    Hmapa map;
    map.width = map.height = 256;
    std::vector<std::optional<double>> heights;
    const int lines = in.byte() % 5;
    for (int l = 0; l < lines; ++l) {
        Hcara& line = map.addLine();
        const int points = in.byte() % 6;
        for (int p = 0; p < points; ++p) line.points.push_back({in.byte(), in.byte()});
        line.pointCount = static_cast<std::int32_t>(line.points.size());
        heights.push_back(in.bit() ? std::optional<double>(Number(in, false)) : std::nullopt);
    }
    ConnectionTable connections;

    OgrMapExport exporter;
    const std::vector<std::string> files = exporter.files(path, options);
    bool written = false;
    try {
        exporter.write(path, MapExportContent{map, connections, georef, heights}, options);
        written = true;
    } catch (const MezorinError&) {
    }
    if (written)
        for (const std::string& file : files) {
            CPLErrorHandlerPusher quiet(CPLQuietErrorHandler);
            // Through the format's own reader: another one may claim the
            // name's extension (a GeoPackage named .kml) and fail.
            const std::string driver = format.empty() ? OgrDriverForName(path) : format;
            const char* const drivers[] = {driver.c_str(), nullptr};
            GDALDatasetH ds = GDALOpenEx(file.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr);
            if (ds == nullptr || GDALDatasetGetLayerCount(ds) < 1) std::abort();
            GDALClose(ds);
        }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), ec))
        std::filesystem::remove_all(entry.path(), ec);
    return 0;
}
