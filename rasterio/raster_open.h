// "Otevřít" for any file: a selection file, or an image read through GDAL,
// with its georeference. Standard input ("-"), pipes and FIFOs are copied to
// a temporary file first (see io/local_input.h).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "document/progress.h"
#include "document/session.h"
#include "io/luminance.h"
#include "rasterio/gdal_image.h"

namespace mz {

struct OpenRequest {
    std::optional<int> threshold;  // images: Otsu's threshold when not given
    bool invert = false;
    // When set, asked for the threshold rule of an image once it is read, with
    // its luminance histogram and a preview (see previewWidth); no choice
    // cancels the open, leaving the session as it was.
    std::function<std::optional<ThresholdChoice>(const LuminanceHistogram&, const LuminancePreview&)> chooseThreshold;
    int previewWidth = 560;
    int previewHeight = 420;
    // Images GDAL has no reader for (the Netpbm variants other than binary
    // PGM and PPM) go here when set: given the regular file to read, it opens
    // it into the session and returns false when cancelled.
    std::function<bool(const std::string& path, Session&, Progress&)> otherImage;
    // GDAL's warnings and notes on the georeference.
    MessageSink* diagnostics = nullptr;
};

// Opens `path` ("-": standard input) into the session. A name ending in .bis
// is a selection file; other files are images when they carry an image
// signature (io/raster_file_kind.h) and selection files otherwise. The
// session's georeference becomes the file's (a world file and .prj beside a
// selection file), empty when it has none. Returns false when cancelled.
// Throws MezorinError naming the file and the problem; the session is then
// left exactly as it was.
bool OpenRaster(const std::string& path, const OpenRequest& request, Session& session, Progress& progress);

// Whether GDAL reads the image whose first bytes are given (false for the
// Netpbm variants it lacks: PBM and the plain-text forms).
bool GdalReadsSignature(const std::uint8_t* data, std::size_t size);

}  // namespace mz
