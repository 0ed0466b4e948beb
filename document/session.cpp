/*
 * Resets a session around a newly read raster and gives height sources their export names.
 */
#include "document/session.h"

#include <utility>

namespace mz {

void InstallRaster(PixelGrid grid, Session& session) noexcept {
    Hmapa fresh;
    fresh.height = grid.height();
    fresh.width = grid.width();
    session.theMap = std::move(fresh);
    session.pixels = std::move(grid);
    // Only the count is reset here; the table's entries are not touched.
    session.connections.connectionCount = 0;
    session.georef = {};
    session.scale = 1;
    session.heights.clear();
    session.tracedShare.reset();
    session.coveredShare.reset();
    session.heightSources.clear();
    session.tracedPixels = SparseGrid();
}

const char* HeightSourceName(HeightSource source) {
    switch (source) {
        case HeightSource::Known: return "known";
        case HeightSource::Derived: return "derived";
        case HeightSource::Profile: return "profile";
        // None, like a value outside the enum, ends at the final return.
        case HeightSource::None: break;
    }
    return "none";
}

}  // namespace mz
