/*
 * Finds where a raster lies on the map from side files or from what the user typed.
 * GeoreferenceBeside treats everything as optional and leaves out what it cannot find, while
 * ReadWorldFile and CoordinateSystemWkt serve explicit requests and throw. Each readies GDAL first
 * and holds an error scope while it works.
 */
#include "rasterio/gdal_georeference.h"

#include <cpl_conv.h>
#include <cpl_string.h>
#include <gdal.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <cerrno>
#include <optional>

#include "io/file_names.h"
#include "io/file_util.h"
#include "rasterio/gdal_files.h"
#include "rasterio/gdal_setup.h"

namespace mz {

Georeference GeoreferenceBeside(const std::string& path, MessageSink* diagnostics) {
    ReadyGdal();
    GdalErrorScope errors(diagnostics);
    Georeference georef;
    std::array<double, 6> transform{};
    const CPLStringList siblings = SidecarsOf(path, diagnostics);
    char** list = const_cast<char**>(siblings.List());
    // The first call derives the world file's extension from that of `path`, the second looks for
    // .wld. geoTransform stays unset unless one of them succeeds.
    if (GDALReadWorldFile2(path.c_str(), nullptr, transform.data(), list, nullptr) ||
        GDALReadWorldFile2(path.c_str(), "wld", transform.data(), list, nullptr))
        georef.geoTransform = transform;
    georef.srsWkt = PrjBeside(path, diagnostics);
    return georef;
}

std::array<double, 6> ReadWorldFile(const std::string& path) {
    ReadyGdal();
    GdalErrorScope errors(nullptr);
    bool refused = false;
    // The text is dropped: this call only checks kind and size before GDAL reads the file itself
    // below.
    if (!ReadRegularFile(path, kSidecarBytes, refused)) {
        if (refused)
            throw MezorinError(
                Message(MZ_TEXT("Message", "cannot read the world file %1: it is not a regular file of at most 1 MiB"),
                        Quoted(path)));
        throw MezorinError("cannot read the world file " + Quoted(path) + ": " + ErrnoText(errno));
    }
    std::array<double, 6> transform{};
    if (!GDALLoadWorldFile(path.c_str(), transform.data()))
        throw MezorinError(Quoted(path) + " is not a world file: it needs six numbers, one a line");
    // No raster is known here, so the transform is judged for one of 1 x 1 pixels.
    if (auto why = WhyUnusableTransform(transform, 1, 1))
        throw MezorinError(Message(MZ_TEXT("Message", "%1 is not a usable world file: %2"), Quoted(path), *why));
    return transform;
}

std::string CoordinateSystemWkt(const std::string& definition) {
    ReadyGdal();
    GdalErrorScope errors(nullptr);
    if (auto wkt = WktFromDefinition(definition, true)) return *wkt;
    throw MezorinError("'" + definition + "' is not a coordinate system (give e.g. EPSG:3857, WKT or a PROJ string)");
}

}  // namespace mz
