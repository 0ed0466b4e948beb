// The contour graph: which lines are neighbours (no other line between them),
// on which side of each other they lie, how closed rings nest and which lines
// end at the sheet's edge.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace mz {

struct ContourPoint {
    double x = 0.0;
    double y = 0.0;
};

// One contour line in pixels (x right, y down). A closed ring repeats its
// first point at the end or not, as it likes.
struct ContourPolyline {
    std::vector<ContourPoint> points;
    bool closed = false;
};

// The two sides of a line walked from its first point to its last: 0 is the
// side where cross(direction, offset) > 0 (the right-hand side on a picture
// with y down), 1 the other.
inline constexpr int kSideCount = 2;

// Two lines with no other line between them. The space between the lines is
// divided among them, each place going to the nearest line (the regions of a
// Voronoi diagram of the lines); two lines are neighbours when their regions
// meet. `length[sa][sb]` is how long (pixels) the regions meet where the place
// lies on side sa of line a and on side sb of line b. Places beyond the open
// end of a line count for neither side: a gap between two pieces of one
// contour says nothing about their sides.
struct ContourEdge {
    std::int32_t a = 0;  // a < b
    std::int32_t b = 0;
    std::array<std::array<double, kSideCount>, kSideCount> length{};
    // The distance between the two lines where their regions meet, summed
    // over that length: across / total() is the mean gap between them.
    double across = 0.0;
    double total() const { return length[0][0] + length[0][1] + length[1][0] + length[1][1]; }
};

struct ContourGraph {
    std::vector<ContourEdge> edges;           // by (a, b)
    std::vector<bool> atSheetEdge;            // an open line with an end near the sheet's border
    std::vector<std::int32_t> enclosingRing;  // a closed ring's innermost closed ring around it, else -1
    std::vector<std::int32_t> insideSide;     // a closed ring: the side that is its inside; else -1
    std::vector<double> length;               // of each line, pixels
};

// The graph of `lines` on a sheet of width x height pixels. The regions are
// worked out on a grid of cells of a few pixels on large sheets (one pixel up
// to about 2 million pixels).
ContourGraph BuildContourGraph(const std::vector<ContourPolyline>& lines, std::int32_t width, std::int32_t height);

// The same with the ends of open lines that count as ends given: `ends[l]`
// says for line l whether its first and its last point are ends (places
// beyond them counting for no side); lines past the list's size use both.
// For the graph of pieces of longer lines, whose ends inside a longer line
// are none of its ends.
ContourGraph BuildContourGraph(const std::vector<ContourPolyline>& lines, std::int32_t width, std::int32_t height,
                               const std::vector<std::array<bool, 2>>& ends);

// The graph of `lines` made of the pieces of `pieceGraph`: piece p belongs
// to line owner[p] (-1: to none, its regions left out), walked backwards
// there when reversed[p]. The regions of a line's pieces together are the
// line's, so neighbours and sides carry over without dividing the sheet
// again; nesting, the sheet's edge and the lengths come from `lines`.
ContourGraph CombineContourGraph(const ContourGraph& pieceGraph, const std::vector<std::int32_t>& owner,
                                 const std::vector<bool>& reversed, const std::vector<ContourPolyline>& lines,
                                 std::int32_t width, std::int32_t height);

// The free end of a line: one that nothing continues.
struct ContourEnd {
    ContourPoint at;
    std::int32_t line = 0;
};

// The gaps in the contours: a straight wall between every two free ends of
// two lines that are each other's nearest free end and see each other past
// every line of `lines`. A contour is broken there (a label, the scan), and
// the lines on its two sides are no neighbours through the gap.
std::vector<ContourPolyline> GapWalls(const std::vector<ContourPolyline>& lines, const std::vector<ContourEnd>& ends);

// The graph of `lines` with `walls` taking their share of the sheet: places
// nearest a wall belong to no line.
ContourGraph BuildContourGraph(std::vector<ContourPolyline> lines, const std::vector<ContourPolyline>& walls,
                               std::int32_t width, std::int32_t height);

// Whether point (x, y) lies inside the closed polygon `ring` (even-odd rule).
bool InsideRing(const std::vector<ContourPoint>& ring, double x, double y);

}  // namespace mz
