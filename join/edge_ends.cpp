// Stage 3: marking free ends whose direction leads out of the picture.
//
// A free end is marked when its sight segment (from the point 400 pixels ahead
// to the end) gives the result 1 with no link and no line segment. Which
// segment is tested first does not matter: the end stays free exactly when some
// test gives 1. So the segments can be taken from a grid in any order, as long
// as every segment that could give 1 is tested:
// - SegmentsCross returns 0 at its first step whenever the bounding boxes of the
//   two segments are disjoint, so a 1 needs boxes that overlap or touch;
// - the grid hands over every segment whose box meets the sight segment's box.
// The segments are exactly those of the scan: each linked record a with its
// partner b gives a.endPoint-b.endPoint, so every link is there twice, once in
// each direction, as the scan meets it (with 32-bit wrapping orientations the
// two directions are not always mirror images); and each line gives its
// segments from point 1 on. Links do not change in this stage (it only turns
// free ends, which are not linked, into edge ends), so the segments can be
// collected once, at the first end that needs them.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "join/join.h"
#include "join/measures.h"
#include "join/spatial_index.h"

namespace mz {

namespace {

// How far ahead of a free end the sight segment reaches, in pixels.
constexpr float kSightLength = 400.0f;

SegmentGrid LinkAndLineSegments(const ConnectionTable& table, const Hmapa& theMap) {
    std::vector<SegmentGrid::Segment> segments;
    for (std::int32_t a = 0; a < table.connectionCount; ++a) {
        const std::int32_t b = table[a].partner;
        if (b >= 0) segments.push_back({table[a].endPoint, table[b].endPoint});
    }
    for (std::int32_t i = 0; i < theMap.lineCount; ++i) {
        const Hcara& line = theMap.lines[static_cast<std::size_t>(i)];
        // The first segment (point 0 to point 1) is not an obstacle.
        for (std::int32_t j = 1; j < line.pointCount - 1; ++j) segments.push_back({line.point(j), line.point(j + 1)});
    }
    return SegmentGrid(std::move(segments));
}

}  // namespace

void MarkEdgeEnds(ConnectionTable& table, const Hmapa& theMap, Progress& progress) {
    const std::int32_t w = theMap.width;
    const std::int32_t h = theMap.height;
    std::optional<SegmentGrid> obstacles;
    for (std::int32_t q = 0; q < table.connectionCount; ++q) {
        progress.stepIt();
        if (table[q].partner != FreeEnd) continue;
        const Hbod2D t = PointAhead(table[q], kSightLength);
        if (0 <= t.x && t.x <= w && 0 <= t.y && t.y <= h) continue;  // both bounds inclusive

        if (!obstacles) obstacles.emplace(LinkAndLineSegments(table, theMap));
        const Hbod2D p = table[q].endPoint;
        const bool blocked = obstacles->Any(
            std::min(t.x, p.x), std::min(t.y, p.y), std::max(t.x, p.x), std::max(t.y, p.y),
            [&](const SegmentGrid::Segment& s) { return SegmentsCross(t, p, s.a, s.b) == SegmentsMeet; });
        if (!blocked) table[q].partner = EdgeEnd;
    }
}

}  // namespace mz
