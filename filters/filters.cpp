/*
 * Refuses each of the three filters by throwing MezorinError, so raster, progress and thinning
 * count stay unchanged.
 */
#include "filters/filters.h"

namespace mz {

void RepairRaster(PixelGrid&, Progress&) { throw MezorinError("'repair' is not available yet"); }
void ThinAllSides(PixelGrid&, Progress&) { throw MezorinError("'thin-auto' is not available yet"); }
void ThinOneSide(PixelGrid&, std::int32_t&, Progress&) { throw MezorinError("'thin' is not available yet"); }

}  // namespace mz
