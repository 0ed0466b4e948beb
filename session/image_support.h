// The image work the command layer needs from an image library (Qt's in
// imageio/, GDAL's in rasterio/); the front ends supply it. The command-line
// program's modules take this interface without the rest of the command
// layer.
#pragma once

#include <optional>
#include <string>

#include "document/georeference.h"
#include "document/pixel_grid.h"
#include "document/progress.h"
#include "document/session.h"
#include "io/raster_file_kind.h"

namespace mz {

// The working scale of an image just read (ink/working_scale.h): its raster
// has `scale` pixels each way for each of the image's; `chosen` when the
// reader chose it from the strokes' width (about `strokeWidth` pixels).
struct WorkingScale {
    int scale = 1;
    double strokeWidth = 0.0;
    bool chosen = false;
};

// Work that needs an image library; the front ends supply it (Qt's, or one
// that refuses everything when the program is built without Qt).
class ImageSupport {
public:
    virtual ~ImageSupport() = default;
    // The raster of the image file at `path`, of the kind its first bytes
    // told, or nothing when the choice of a threshold was cancelled. Throws
    // MezorinError naming the file.
    virtual std::optional<PixelGrid> readImage(const std::string& path, RasterFileKind kind, Progress& progress) = 0;
    // The working scale of the raster the last readImage gave (1 for
    // readers that never rescale).
    virtual WorkingScale lastScale() const { return {}; }
    // Where the raster of the file at `path` lies on the map: an image's own
    // georeferencing, a world file and .prj beside a selection file. Empty
    // when the file has none, or without a library that reads it.
    virtual Georeference georeferenceOf(const std::string& /*path*/, RasterFileKind /*kind*/) { return {}; }
    // The raster as a PNG (black strokes, white background).
    virtual std::string rasterPng(const PixelGrid& pixels) = 0;
    // Draws the whole view as the window does and writes it as a PNG file.
    virtual void renderView(const std::string& path, const Session& session) = 0;
};

}  // namespace mz
