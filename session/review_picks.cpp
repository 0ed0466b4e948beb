/*
 * Finds what lies near a point and keeps track of the connection records picked during a review.
 * The search functions scan everything and return an index, or -1 when nothing is within reach.
 * ReviewPicks stores such indexes into the connection table, so update must run after the table
 * changes: it rebuilds the sorted list that step and currentNumber search, and drops picks that no
 * longer fit.
 */
#include "session/review_picks.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace mz {

double SegmentDistance(ViewPoint p, ViewPoint a, ViewPoint b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // The place of the nearest point along the segment, 0 at a and 1 at b; a segment of no length
    // uses a. From (0,0) to (10,0), the point (13,4) gives 1.3, clamped to 1, so the distance is
    // 5, measured to b.
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - p.x;
    const double ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

std::int32_t EndNear(const ConnectionTable& table, const ViewWindow& w, ViewPoint at, double radius) {
    std::int32_t best = -1;
    double bestDistance = radius;
    for (std::int32_t r = 0; r < table.connectionCount; ++r) {
        if (table[r].partner >= 0) continue;
        const ViewPoint s = ScreenOf(w, table[r].endPoint.x, table[r].endPoint.y);
        const double d = std::hypot(s.x - at.x, s.y - at.y);
        if (d <= bestDistance) {
            // An end exactly at the radius still counts while nothing is found; among equally near
            // ends the lowest record wins.
            if (d == bestDistance && best >= 0) continue;
            best = r;
            bestDistance = d;
        }
    }
    return best;
}

std::int32_t ConnectionNear(const ConnectionTable& table, const ViewWindow& w, ViewPoint at, double radius) {
    std::int32_t best = -1;
    double bestDistance = radius;
    for (std::int32_t r = 0; r < table.connectionCount; ++r) {
        const std::int32_t p = table[r].partner;
        // Each link is met from both of its records, so the result is the lower record of the
        // pair.
        if (p < r) continue;  // unlinked, or seen from its partner
        const ViewPoint a = ScreenOf(w, table[r].endPoint.x, table[r].endPoint.y);
        const ViewPoint b = ScreenOf(w, table[p].endPoint.x, table[p].endPoint.y);
        const double d = SegmentDistance(at, a, b);
        // Strictly less, unlike in EndNear: a connection exactly at the radius is not found.
        if (d < bestDistance) {
            best = r;
            bestDistance = d;
        }
    }
    return best;
}

// Works in the map's own coordinates, without ScreenOf, so `p` and `reach` must be in those units
// too.
std::int32_t LineNear(const Hmapa& map, ViewPoint p, double reach) {
    std::int32_t best = -1;
    double bestDistance = reach;
    for (std::int32_t n = 0; n < map.lineCount; ++n) {
        const Hcara& line = map.lines[static_cast<std::size_t>(n)];
        if (line.pointCount == 0) continue;
        ViewPoint from{static_cast<double>(line.point(0).x), static_cast<double>(line.point(0).y)};
        // Measured to the first point on its own, so a line of a single point can be found as
        // well.
        double d = std::hypot(p.x - from.x, p.y - from.y);
        for (std::int32_t i = 1; i < line.pointCount; ++i) {
            const ViewPoint to{static_cast<double>(line.point(i).x), static_cast<double>(line.point(i).y)};
            d = std::min(d, SegmentDistance(p, from, to));
            from = to;
        }
        if (d < bestDistance) {
            best = n;
            bestDistance = d;
        }
    }
    return best;
}

void ReviewPicks::update(const ConnectionTable& table) {
    // Filled in record order, which gives the ascending list the binary searches rely on.
    freeEnds.clear();
    for (std::int32_t r = 0; r < table.connectionCount; ++r)
        if (table[r].partner == FreeEnd) freeEnds.push_back(r);
    // A pending end must still be unlinked and a selected connection still linked. `current` is
    // only checked for range, so step can go on from an end that has since been joined.
    if (pending >= table.connectionCount || (pending >= 0 && table[pending].partner >= 0)) pending = -1;
    if (selected >= table.connectionCount || (selected >= 0 && table[selected].partner < 0)) selected = -1;
    if (current >= table.connectionCount) current = -1;
}

// Wraps around at both ends. With free ends 2, 5 and 9 and current 5, forward gives 9 and then 2,
// while back gives 2 and then 9. From 4, which is not in the list, forward gives 5 and back gives
// 2.
bool ReviewPicks::step(bool forward) {
    if (freeEnds.empty()) return false;
    if (forward) {
        const auto it = std::upper_bound(freeEnds.begin(), freeEnds.end(), current);
        current = it != freeEnds.end() ? *it : freeEnds.front();
    } else {
        const auto it = std::lower_bound(freeEnds.begin(), freeEnds.end(), current < 0 ? 0 : current);
        current = it != freeEnds.begin() ? *std::prev(it) : freeEnds.back();
    }
    return true;
}

std::optional<std::pair<std::int32_t, std::int32_t>> ReviewPicks::clickEnd(std::int32_t end) {
    selected = -1;
    if (pending < 0 || pending == end) {
        // A first click makes the end pending; a second click on the same end takes that back.
        pending = pending == end ? -1 : end;
        return std::nullopt;
    }
    const std::int32_t first = pending;
    pending = -1;
    // The pair is in click order: 7 and then 4 gives (7, 4). Nothing is joined here; the caller
    // gets the pair.
    return std::pair{first, end};
}

std::size_t ReviewPicks::currentNumber() const {
    const auto it = std::lower_bound(freeEnds.begin(), freeEnds.end(), current);
    // Counted from 1, so 0 is free to mean that `current` is not a free end.
    if (current < 0 || it == freeEnds.end() || *it != current) return 0;
    return static_cast<std::size_t>(it - freeEnds.begin()) + 1;
}

}  // namespace mz
