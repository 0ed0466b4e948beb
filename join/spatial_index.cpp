/*
 * Builds uniform bucket grids over end points and over segments, so that a lookup can be limited
 * to nearby items. Both constructors take the extent of their input, choose a cell size from it,
 * count the entries per cell, turn the counts into offsets and then fill one flat index array.
 * Bucket c occupies items_ from start_[c] up to, but not including, start_[c + 1]. A point lands
 * in one bucket, while a segment is entered in each cell its bounding box touches, unless that box
 * is too large for the grid.
 */
#include "join/spatial_index.h"

namespace mz {

namespace {

// Cells start this small and double until the grid has no more than about four
// cells per item; a map of widely scattered ends thus gets large cells rather
// than a huge, mostly empty grid.
constexpr std::int64_t kEndCell = 16;
constexpr std::int64_t kSegmentCell = 32;
// A segment whose bounding box spans more cells than this is tested always.
constexpr std::int64_t kWideSegmentCells = 256;

// Coordinates are widened to 64 bits, since the difference of two 32-bit ones may not fit in 32.
struct Extent {
    std::int64_t minX, minY, maxX, maxY;
};

// Chooses the cell size and the grid dimensions for `extent` and `items`.
void Layout(const Extent& extent, std::size_t items, std::int64_t baseCell, std::int64_t& cell, std::int64_t& nx,
            std::int64_t& ny) {
    // Ten items allow 56 cells. Over an extent of 1000 by 1000 with base cell 16, the grid shrinks
    // from 63 x 63 through 32 x 32, 16 x 16 and 8 x 8 to 4 x 4, and the cell ends at 256. Doubling
    // always ends, because a single cell is within the limit.
    const std::int64_t maxCells = 4 * static_cast<std::int64_t>(items) + 16;
    cell = baseCell;
    for (;;) {
        nx = (extent.maxX - extent.minX) / cell + 1;
        ny = (extent.maxY - extent.minY) / cell + 1;
        if (nx * ny <= maxCells) return;
        cell *= 2;
    }
}

}  // namespace

EndPointGrid::EndPointGrid(const std::vector<Hbod2D>& points) : points_(points) {
    if (points_.empty()) return;
    Extent e{points_[0].x, points_[0].y, points_[0].x, points_[0].y};
    for (const Hbod2D& p : points_) {
        e.minX = std::min<std::int64_t>(e.minX, p.x);
        e.maxX = std::max<std::int64_t>(e.maxX, p.x);
        e.minY = std::min<std::int64_t>(e.minY, p.y);
        e.maxY = std::max<std::int64_t>(e.maxY, p.y);
    }
    originX_ = e.minX;
    originY_ = e.minY;
    Layout(e, points_.size(), kEndCell, cell_, nx_, ny_);

    // Cells are numbered column by column, ny_ to a column. The origin is the minimum of the
    // points, so no index is negative.
    const auto cellOf = [&](const Hbod2D& p) {
        return static_cast<std::size_t>(((p.x - originX_) / cell_) * ny_ + (p.y - originY_) / cell_);
    };
    start_.assign(static_cast<std::size_t>(nx_ * ny_) + 1, 0);
    // Counting one slot late makes the running sum yield start offsets: counts 2, 0, 3 become 0,
    // 2, 2, 5.
    for (const Hbod2D& p : points_) ++start_[cellOf(p) + 1];
    for (std::size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
    items_.resize(points_.size());
    // Write positions advance in a copy, leaving start_ intact as the bucket boundaries. Points go
    // in by ascending index, so each bucket is sorted by index.
    std::vector<std::int32_t> fill(start_.begin(), start_.end() - 1);
    for (std::size_t k = 0; k < points_.size(); ++k)
        items_[static_cast<std::size_t>(fill[cellOf(points_[k])]++)] = static_cast<std::int32_t>(k);
}

SegmentGrid::SegmentGrid(std::vector<Segment> segments) : segments_(std::move(segments)) {
    if (segments_.empty()) return;
    const auto boxOf = [](const Segment& s) {
        return Extent{std::min(s.a.x, s.b.x), std::min(s.a.y, s.b.y), std::max(s.a.x, s.b.x), std::max(s.a.y, s.b.y)};
    };
    Extent e = boxOf(segments_[0]);
    for (const Segment& s : segments_) {
        const Extent b = boxOf(s);
        e.minX = std::min(e.minX, b.minX);
        e.minY = std::min(e.minY, b.minY);
        e.maxX = std::max(e.maxX, b.maxX);
        e.maxY = std::max(e.maxY, b.maxY);
    }
    originX_ = e.minX;
    originY_ = e.minY;
    Layout(e, segments_.size(), kSegmentCell, cell_, nx_, ny_);

    // Cell ranges of each segment's box; wide ones go to the always-tested list.
    struct Range {
        std::int64_t i0, j0, i1, j1;
    };
    std::vector<Range> ranges(segments_.size());
    std::vector<bool> inGrid(segments_.size(), false);
    start_.assign(static_cast<std::size_t>(nx_ * ny_) + 1, 0);
    for (std::size_t s = 0; s < segments_.size(); ++s) {
        const Extent b = boxOf(segments_[s]);
        const Range r{(b.minX - originX_) / cell_, (b.minY - originY_) / cell_, (b.maxX - originX_) / cell_,
                      (b.maxY - originY_) / cell_};
        ranges[s] = r;
        // The box decides, not the cells the segment really crosses, so a long diagonal is costly.
        // A box of 16 x 16 cells stays in the grid; 17 x 16 makes 272 and goes to wide_.
        if ((r.i1 - r.i0 + 1) * (r.j1 - r.j0 + 1) > kWideSegmentCells) {
            wide_.push_back(static_cast<std::int32_t>(s));
            continue;
        }
        inGrid[s] = true;
        for (std::int64_t i = r.i0; i <= r.i1; ++i)
            for (std::int64_t j = r.j0; j <= r.j1; ++j) ++start_[static_cast<std::size_t>(i * ny_ + j) + 1];
    }
    for (std::size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
    // The last offset is the total number of entries, which can exceed the number of segments
    // because one segment may fill several cells.
    items_.resize(static_cast<std::size_t>(start_.back()));
    std::vector<std::int32_t> fill(start_.begin(), start_.end() - 1);
    for (std::size_t s = 0; s < segments_.size(); ++s) {
        // Wide segments were not counted, so entering them here would overrun the buckets. The
        // loops below must visit the same cells as the counting pass.
        if (!inGrid[s]) continue;
        const Range& r = ranges[s];
        for (std::int64_t i = r.i0; i <= r.i1; ++i)
            for (std::int64_t j = r.j0; j <= r.j1; ++j)
                items_[static_cast<std::size_t>(fill[static_cast<std::size_t>(i * ny_ + j)]++)] =
                    static_cast<std::int32_t>(s);
    }
}

}  // namespace mz
