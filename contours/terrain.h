// A terrain model interpolated between contour lines of known height.
#pragma once

#include <cstdint>
#include <vector>

#include "contours/graph.h"

namespace mz {

struct HeightedContour {
    std::vector<ContourPoint> points;  // pixels, x right, y down, at pixel centres
    double height = 0.0;
};

// The grid of the model: `width` x `height` cells of `cell` pixels each, the
// first cell's top-left corner at the sheet's top-left corner.
struct TerrainGrid {
    std::int32_t width = 0;
    std::int32_t height = 0;
    double cell = 1.0;
};

// Heights of the cells of `grid` in rows (cell (x, y) at y * width + x), NaN
// where no contour reaches. Contours of one height share a level; `step` is
// the interval between levels.
//
// Every cell lies nearest to some contour, at distance d1; the nearest
// contour one level higher or lower that lies on the other side of the cell
// (not behind the nearest one) at d2 gives the height by the share of the two
// distances: h1 + (h2 - h1) * d1 / (d1 + d2), the interpolation along the
// line of steepest slope. Inside the highest ring of a hill (and the lowest
// of a hollow) no such contour exists: the ground there goes on rising (or
// falling) with the slope outside the ring, as a paraboloid would, flattening
// to a top below the next level. Places that no two levels bracket and that
// reach the sheet's border get no height.
std::vector<float> InterpolateTerrain(const std::vector<HeightedContour>& contours, double step,
                                      const TerrainGrid& grid);

}  // namespace mz
