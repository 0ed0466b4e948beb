// In-place raster filters: repair and the two thinnings.
#pragma once

#include <cstdint>

#include "document/pixel_grid.h"
#include "document/progress.h"

namespace mz {

// "Oprava": fills background pixels with fewer than two background edge
// neighbours, in place, columns left to right and rows top to bottom.
void RepairRaster(PixelGrid& pixels, Progress& progress);

// "Štíhlení auto": peels the top, left, bottom and right side of every stroke
// in one run.
void ThinAllSides(PixelGrid& pixels, Progress& progress);

// "Štíhlení": peels one side of every stroke; the side follows thinningCount
// (bottom, right, top, left), which advances by one on success. Throws
// ProgressRangeError (after the border step) for a raster under two columns.
void ThinOneSide(PixelGrid& pixels, std::int32_t& thinningCount, Progress& progress);

}  // namespace mz
