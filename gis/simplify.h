// Simplification of a set of polylines that keeps them apart: each line is
// simplified by Douglas and Peucker's rule, and a shortcut that would cross
// or touch another line of the set is not taken (the line keeps more of its
// vertices there), or that would pass another line on its other side. No
// GDAL.
#pragma once

#include <vector>

namespace mz {

struct MapPoint {
    double x = 0.0;
    double y = 0.0;
};

using MapLine = std::vector<MapPoint>;

// Each of `lines` with only the vertices it needs for no left-out vertex to
// lie farther than `tolerance` from it, its ends kept. A segment of a result
// meets a segment of another result only where the two original lines met
// already (two segments kept as they were); a shortcut leaves no vertex of
// another line between itself and the vertices it leaves out. A closed line (its first vertex
// equal to its last) keeps at least three distinct vertices. `tolerance` 0
// (or less) returns the lines as they are.
std::vector<MapLine> SimplifyApart(const std::vector<MapLine>& lines, double tolerance);

// Whether the segments a-b and c-d have a point in common (touching counts).
bool SegmentsMeet(MapPoint a, MapPoint b, MapPoint c, MapPoint d);

}  // namespace mz
