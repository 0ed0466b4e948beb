// The GDAL module of the command-line program (mezorin-cli-gdal.so; modules.h).
#include "cli/modules.h"
#include "gis/ogr_export.h"
#include "rasterio/gdal_image.h"
#include "rasterio/gdal_image_support.h"

namespace mz::cli {
namespace {

ImageSupport* MakeGdalImageSupport(ImageSupport* others, std::optional<int> threshold, bool invert,
                                   MessageSink* diagnostics) {
    return new GdalImageSupport(others, GdalImageSupport::FixedChoice(threshold, invert), diagnostics);
}

const MapExportSupport* MapExports() {
    static const OgrMapExport writer;
    return &writer;
}

constexpr GdalModule kGdalApi{&MakeGdalImageSupport, &ReadWorldFile, &CoordinateSystemWkt, &MapExports};

}  // namespace
}  // namespace mz::cli

extern "C" const mz::cli::GdalModule* MezorinCliGdalModule() { return &mz::cli::kGdalApi; }
