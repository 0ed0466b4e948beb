/*
 * Gathers the functions that need GDAL into one constant table and hands it out through a single C
 * function, so that callers reach them by pointer.
 */
#include "cli/gdal_module.h"

#include "gis/ogr_export.h"
#include "gis/terrain_export.h"
#include "rasterio/gdal_image.h"
#include "io/file_util.h"
#include "rasterio/gdal_image_support.h"

namespace mz::cli {
namespace {

ImageSupport* MakeGdalImageSupport(ImageSupport* others, std::optional<int> threshold, bool invert,
                                   MessageSink* diagnostics, const std::vector<Rgb>& inks, int scale) {
    auto* support = new GdalImageSupport(others, GdalImageSupport::FixedChoice(threshold, invert), diagnostics);
    support->inks = inks;
    support->scale = scale;
    return support;
}

std::vector<ColourClass> ColourClasses(const std::string& path) {
    Progress progress;
    return GdalImage(path, Quoted(path), nullptr).colourClasses(progress);
}

const MapExportSupport* MapExports() {
    // Built on the first call and kept until the process ends, so callers may hold the pointer and
    // must not delete it.
    static const OgrMapExport writer;
    return &writer;
}

const TerrainExportSupport* TerrainExports() {
    static const GdalTerrainExport writer;
    return &writer;
}

// Entries are matched by position and must follow the order of GdalModuleApi's fields.
constexpr GdalModuleApi kGdalApi{&MakeGdalImageSupport, &ColourClasses, &ReadWorldFile,
                                 &CoordinateSystemWkt,  &MapExports,    &TerrainExports};

}  // namespace
}  // namespace mz::cli

extern "C" const mz::cli::GdalModuleApi* MezorinCliGdalModule() { return &mz::cli::kGdalApi; }
