// Vectorization: seed scan, line tracer, continuation test and line builder.
#pragma once

#include "document/geometry.h"
#include "document/pixel_grid.h"
#include "document/progress.h"

namespace mz {

// The work of "Vektorizace": traces every stroke of `pixels` (erasing what it
// traced) and appends the lines to `theMap`. The caller shows "Hotovo".
void VectorizeRaster(Hmapa& theMap, PixelGrid& pixels, Progress& progress);

}  // namespace mz
