// The review's choices among lines and line ends, without a window: which
// unjoined end, connection or line lies under a position of the view at its
// zoom, the way from one unjoined end to the next, and what a click on an end
// does to the connection being made. The window's review (app/review.cpp)
// wires them to the mouse, the keys and the status bar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "document/connections.h"
#include "document/geometry.h"
#include "session/view_window.h"

namespace mz {

// The distance from `p` to the segment from `a` to `b`.
double SegmentDistance(ViewPoint p, ViewPoint a, ViewPoint b);

// The unlinked end whose position lies within `radius` screen pixels of the
// screen position `at` of view `w` (a distance of exactly `radius` counts),
// the nearest; of ends equally near, the first record. -1: none.
std::int32_t EndNear(const ConnectionTable& table, const ViewWindow& w, ViewPoint at, double radius);

// The connection whose segment between its two ends passes nearer than
// `radius` screen pixels to `at`, by its lower record; the nearest, of
// connections equally near the first. -1: none.
std::int32_t ConnectionNear(const ConnectionTable& table, const ViewWindow& w, ViewPoint at, double radius);

// The line passing nearer than `reach` raster pixels to the raster position
// `p` (a line of one vertex: that vertex), the nearest; of lines equally near
// the first. -1: none.
std::int32_t LineNear(const Hmapa& map, ViewPoint p, double reach);

// What the review has picked among the ends of a join.
struct ReviewPicks {
    std::vector<std::int32_t> freeEnds;  // the ends left without a partner, in record order
    std::int32_t current = -1;           // the free end navigated to
    std::int32_t pending = -1;           // the unlinked end picked first for a connection
    std::int32_t selected = -1;          // the selected connection, by its lower record

    // After `table` changed: its free ends, and the picks that no longer
    // hold dropped (a pending end that is linked now, a selection that is no
    // longer linked, anything beyond the table).
    void update(const ConnectionTable& table);

    // Makes the next free end after `current` (forward) or the one before it
    // current, going round at either end. False when there is none.
    bool step(bool forward);

    // A click on the unlinked end `end`: drops the selection; picks the end
    // first (a second click on it drops it again), or, with another end
    // picked first, gives the two to connect and drops that pick.
    std::optional<std::pair<std::int32_t, std::int32_t>> clickEnd(std::int32_t end);

    // The place of `current` among the free ends, from 1; 0 when it is not one.
    std::size_t currentNumber() const;
};

}  // namespace mz
