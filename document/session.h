// The state one window or one command-line run works on.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "document/connections.h"
#include "document/geometry.h"
#include "document/georeference.h"
#include "document/pixel_grid.h"
#include "document/sparse_grid.h"

namespace mz {

// Where the height of a line came from: given at a known point, derived
// from the known heights through the neighbouring contours, counted along a
// profile (elevate), or none.
enum class HeightSource : std::uint8_t { None, Known, Derived, Profile };
// "none", "known", "derived", "profile": the value of height_source in the exports.
const char* HeightSourceName(HeightSource source);

struct Session {
    Hmapa theMap;
    PixelGrid pixels;
    ConnectionTable connections;
    std::int32_t thinningCount = 0;  // runs of the one-sided thinning; never reset
    Georeference georef;             // of the open raster's image; empty when it has none
    // The working scale: the raster has this many pixels each way for each
    // pixel of the image it was read from (ink/working_scale.h). georef and
    // everything the user gives or is shown in pixels are the image's.
    std::int32_t scale = 1;
    // Heights of the lines (contour elevations), indexed by line number, set
    // by elevate; emptied by open, vectorize and join.
    std::vector<std::optional<double>> heights;
    // Beside heights: where each came from (shorter: None).
    std::vector<HeightSource> heightSources;
    // The raster as vectorize found it, before tracing erased it (complete
    // traces what the lines left of it, and the contours' stroke widths are
    // measured on it); emptied by open, and left empty by a vectorize told
    // that nothing will ask for it (RunOptions::keepTracedPixels).
    SparseGrid tracedPixels;
    // Share of the ink's length the lines cover (0 .. 1), as the last complete
    // measured it before and after its lines; emptied by open and vectorize.
    std::optional<double> tracedShare;
    std::optional<double> coveredShare;
};

// The end of every open, whatever the file type: a new empty document of the
// grid's size replaces theMap, the grid replaces pixels, connectionCount
// becomes 0, the heights and the georeference are cleared, the scale is 1 (the reader that knows one sets it
// afterwards). thinningCount is not touched.
void InstallRaster(PixelGrid grid, Session& session) noexcept;

}  // namespace mz
