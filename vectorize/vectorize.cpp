/*
 * Runs the whole vectorization on state that lasts one call.
 */
#include "vectorize/vectorize.h"

#include "vectorize/tracer.h"

namespace mz {

void VectorizeRaster(Hmapa& theMap, PixelGrid& pixels, Progress& progress) {
    // A size mismatch throws here, before tracing starts.
    Vectorizer vectorizer(theMap, pixels);
    vectorizer.Run(progress);
}

}  // namespace mz
