// Uniform grids of buckets that let the join stages look only at ends and
// segments near the place they search. They only decide which items are
// looked at; every score and test is the one of join/measures.h.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "document/geometry.h"
#include "join/measures.h"

namespace mz {

namespace grid_detail {
// Rounds toward minus infinity (the cell of a coordinate left of the origin).
inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
}  // namespace grid_detail

// End points bucketed in square cells of `cell` pixels over their bounding box.
class EndPointGrid {
public:
    explicit EndPointGrid(const std::vector<Hbod2D>& points);

    // Visits the indexed points ring by ring around `centre`: first the cell of
    // the centre, then the cells at Chebyshev cell distance 1, 2, ... Before each
    // ring and each cell it asks `reachable(bound)`, bound being a distance (in
    // the float measure of DistanceOfOffsets) that no point of the ring or cell
    // falls below, and skips the cell, or ends the search at a ring, when the
    // answer is false. `reachable` must never turn true again for a larger bound
    // as the search goes on (it may tighten as the caller finds better points).
    // Points are handed to `visit(index)` in no particular order.
    template <class Reachable, class Visit>
    void Search(Hbod2D centre, Reachable reachable, Visit visit) const;

    std::int64_t cellSize() const { return cell_; }

private:
    std::int64_t originX_ = 0, originY_ = 0;
    std::int64_t cell_ = 1;
    std::int64_t nx_ = 0, ny_ = 0;
    std::vector<std::int32_t> start_;  // bucket of cell (i, j) is items_[start_[i*ny+j] .. start_[i*ny+j+1])
    std::vector<std::int32_t> items_;
    std::vector<Hbod2D> points_;
};

// Line segments bucketed in every cell their bounding box covers; segments
// whose box would cover too many cells are kept aside and always tested.
class SegmentGrid {
public:
    struct Segment {
        Hbod2D a;
        Hbod2D b;
    };

    explicit SegmentGrid(std::vector<Segment> segments);

    // Hands `test(segment)` every segment whose bounding box may meet the box
    // [minX, maxX] x [minY, maxY] (some more, some several times) and returns
    // true as soon as a test returns true; false when none did. Every segment
    // whose box meets the given box is among those tested.
    template <class Test>
    bool Any(std::int64_t minX, std::int64_t minY, std::int64_t maxX, std::int64_t maxY, Test test) const;

private:
    std::vector<Segment> segments_;
    std::vector<std::int32_t> wide_;
    std::int64_t originX_ = 0, originY_ = 0;
    std::int64_t cell_ = 1;
    std::int64_t nx_ = 0, ny_ = 0;
    std::vector<std::int32_t> start_;
    std::vector<std::int32_t> items_;
};

template <class Reachable, class Visit>
void EndPointGrid::Search(Hbod2D centre, Reachable reachable, Visit visit) const {
    if (points_.empty()) return;
    const std::int64_t x = centre.x, y = centre.y;
    const std::int64_t cx = grid_detail::FloorDiv(x - originX_, cell_);
    const std::int64_t cy = grid_detail::FloorDiv(y - originY_, cell_);
    const std::int64_t lastRing = std::max({cx, nx_ - 1 - cx, cy, ny_ - 1 - cy});
    // A coordinate difference of two 32-bit values never exceeds this.
    constexpr std::int64_t maxOffset = 0xFFFFFFFFll;

    const auto visitCell = [&](std::int64_t i, std::int64_t j) {
        if (i < 0 || i >= nx_ || j < 0 || j >= ny_) return;
        const std::int64_t cellMinX = originX_ + i * cell_, cellMaxX = cellMinX + cell_ - 1;
        const std::int64_t cellMinY = originY_ + j * cell_, cellMaxY = cellMinY + cell_ - 1;
        const std::int64_t gapX = std::max<std::int64_t>({0, cellMinX - x, x - cellMaxX});
        const std::int64_t gapY = std::max<std::int64_t>({0, cellMinY - y, y - cellMaxY});
        if (gapX > maxOffset || gapY > maxOffset) return;  // no indexed point lies there
        if (!reachable(DistanceOfOffsets(static_cast<std::uint64_t>(gapX), static_cast<std::uint64_t>(gapY)))) return;
        const std::size_t c = static_cast<std::size_t>(i * ny_ + j);
        for (std::int32_t k = start_[c]; k < start_[c + 1]; ++k) visit(items_[static_cast<std::size_t>(k)]);
    };

    for (std::int64_t k = 0; k <= lastRing; ++k) {
        if (k > 0) {
            // A cell k cells away (in x or y) holds only points whose x or y
            // differs from the centre's by at least (k - 1) * cell + 1.
            const std::int64_t gap = (k - 1) * cell_ + 1;
            if (gap > maxOffset) return;
            if (!reachable(DistanceOfOffsets(static_cast<std::uint64_t>(gap), 0))) return;
        }
        if (k == 0) {
            visitCell(cx, cy);
            continue;
        }
        for (std::int64_t i = cx - k; i <= cx + k; ++i) {
            visitCell(i, cy - k);
            visitCell(i, cy + k);
        }
        for (std::int64_t j = cy - k + 1; j <= cy + k - 1; ++j) {
            visitCell(cx - k, j);
            visitCell(cx + k, j);
        }
    }
}

template <class Test>
bool SegmentGrid::Any(std::int64_t minX, std::int64_t minY, std::int64_t maxX, std::int64_t maxY, Test test) const {
    for (std::int32_t s : wide_)
        if (test(segments_[static_cast<std::size_t>(s)])) return true;
    if (nx_ == 0) return false;
    const std::int64_t i0 = std::max<std::int64_t>(0, grid_detail::FloorDiv(minX - originX_, cell_));
    const std::int64_t i1 = std::min<std::int64_t>(nx_ - 1, grid_detail::FloorDiv(maxX - originX_, cell_));
    const std::int64_t j0 = std::max<std::int64_t>(0, grid_detail::FloorDiv(minY - originY_, cell_));
    const std::int64_t j1 = std::min<std::int64_t>(ny_ - 1, grid_detail::FloorDiv(maxY - originY_, cell_));
    for (std::int64_t i = i0; i <= i1; ++i)
        for (std::int64_t j = j0; j <= j1; ++j) {
            const std::size_t c = static_cast<std::size_t>(i * ny_ + j);
            for (std::int32_t k = start_[c]; k < start_[c + 1]; ++k)
                if (test(segments_[static_cast<std::size_t>(items_[static_cast<std::size_t>(k)])])) return true;
        }
    return false;
}

}  // namespace mz
