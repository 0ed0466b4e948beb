#include "vectorize/vectorize.h"

namespace mz {

void VectorizeRaster(Hmapa&, PixelGrid&, Progress&) { throw MezorinError("'vectorize' is not available yet"); }

}  // namespace mz
