#include "document/session.h"

#include <utility>

namespace mz {

void InstallRaster(PixelGrid grid, Session& session) noexcept {
    Hmapa fresh;
    fresh.height = grid.height();
    fresh.width = grid.width();
    session.theMap = std::move(fresh);
    session.pixels = std::move(grid);
    session.connections.connectionCount = 0;
    session.georef = {};
    session.heights.clear();
    session.tracedInk = PixelGrid();
    session.tracedShare.reset();
    session.coveredShare.reset();
}

}  // namespace mz
