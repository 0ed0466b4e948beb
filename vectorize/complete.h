// Completion: the ink that no traced line covers, traced after the tracer.
//
// The tracer leaves stretches of ink untraced: strokes too short or too thin
// for its window, the rest of a stroke beyond its move limit, the ink between
// two traces that stopped on continuous ink. Completion thins the ink the
// tracer was given to its centre lines, marks the centre-line pixels that lie
// near a traced line as covered, follows the rest into polylines and hooks
// each one onto the traced line end it continues, so that a join links them
// and the ends it leaves unlinked are real gaps of the drawing.
#pragma once

#include <cstdint>

#include "document/geometry.h"
#include "document/pixel_grid.h"
#include "document/progress.h"
#include "document/sparse_grid.h"

namespace mz {

// How much of the ink's length the lines cover, measured on the ink's centre
// lines (one pixel wide; a pixel is covered when a line passes within
// strokeWidth / 2 + 2 pixels of it).
struct InkCoverage {
    std::int64_t inkPixels = 0;     // stroke pixels of the raster
    std::int64_t centrePixels = 0;  // pixels of the centre lines: the ink's length
    std::int64_t coveredPixels = 0;
    double strokeWidth = 0.0;  // inkPixels / centrePixels
    // Centre-line pixels in pieces too short to be strokes (specks).
    std::int64_t speckPixels = 0;

    // Covered share of the ink's length, 0 .. 1; 1 for a raster without ink.
    double share() const {
        return centrePixels == 0 ? 1.0 : static_cast<double>(coveredPixels) / static_cast<double>(centrePixels);
    }
};

struct CompletionResult {
    InkCoverage traced;     // what the lines covered before
    InkCoverage completed;  // after the completion's lines
    std::int32_t linesAdded = 0;
    std::int32_t endsHooked = 0;  // ends of new lines placed on a traced line's end
};

// Appends to `theMap` a line for every untraced stretch of `ink` (the raster
// as the tracer was given it, of the map's size; throws MezorinError
// otherwise), after the lines already there, which are left as they are.
// A new line that continues a traced line's end starts (or ends) on that end's
// point with the opposite direction, so that a join links the two; its other
// ends get their direction from the last pixels and their state as the
// tracer's line builder gives it.
// Its memory goes with the ink's bounding box rather than the raster.
CompletionResult CompleteLines(Hmapa& theMap, const SparseGrid& ink, Progress& progress);
CompletionResult CompleteLines(Hmapa& theMap, const PixelGrid& ink, Progress& progress);

// The coverage of `ink` by the lines of `theMap`, without changing anything.
InkCoverage MeasureCoverage(const Hmapa& theMap, const SparseGrid& ink);
InkCoverage MeasureCoverage(const Hmapa& theMap, const PixelGrid& ink);

}  // namespace mz
