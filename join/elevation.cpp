/*
 * Gives contour lines heights according to the order in which a straight profile first meets them.
 * ElevateAlongProfile gathers the crossings of each merged line from ProfileCrossings, sorts them
 * all by their position t on the profile, and walks them once, writing heights into the caller's
 * table and noting repeats and replacements.
 */
#include "join/elevation.h"

#include <algorithm>
#include <cmath>

namespace mz {

namespace {

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

}  // namespace

std::vector<double> ProfileCrossings(ProfilePoint from, ProfilePoint to, const std::vector<Hbod2D>& vertices) {
    std::vector<double> ts;
    const double rx = to.x - from.x, ry = to.y - from.y;
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
        const double cx = vertices[i].x, cy = vertices[i].y;
        const double sx = vertices[i + 1].x - cx, sy = vertices[i + 1].y - cy;
        const double denom = Cross(rx, ry, sx, sy);
        // Also skips zero-length segments, and guards the divisions below.
        if (denom == 0) continue;
        const double qx = cx - from.x, qy = cy - from.y;
        // Solves from + t*r = c + u*s. Profile (0,0)-(10,0) and segment (4,-2)-(4,2) give denom
        // 40, t = 16/40 = 0.4 and u = 20/40 = 0.5.
        const double t = Cross(qx, qy, sx, sy) / denom;
        const double u = Cross(qx, qy, rx, ry) / denom;
        if (t < 0 || t > 1 || u < 0 || u > 1) continue;
        ts.push_back(t);
    }
    std::sort(ts.begin(), ts.end());
    // Through a vertex shared by two segments: one crossing.
    const double same = 1e-9;
    // Needs the ascending order, since b - a is compared without an absolute value.
    ts.erase(std::unique(ts.begin(), ts.end(), [&](double a, double b) { return b - a <= same; }), ts.end());
    return ts;
}

ProfileOutcome ElevateAlongProfile(const Hmapa& map, const std::vector<MergedLine>& merged, ProfilePoint from,
                                   ProfilePoint to, double start, double step, LineHeights& heights) {
    if (heights.size() < map.lines.size()) heights.resize(map.lines.size());
    std::vector<std::pair<double, std::int32_t>> crossings;  // t, merged line
    for (std::size_t m = 0; m < merged.size(); ++m)
        for (double t : ProfileCrossings(from, to, MergedVertices(map, merged[m])))
            crossings.emplace_back(t, static_cast<std::int32_t>(m));
    // Lines crossed at equal t keep their order in the merged list.
    std::stable_sort(crossings.begin(), crossings.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    ProfileOutcome outcome;
    std::vector<bool> done(merged.size(), false);
    std::int32_t k = 0;
    for (const auto& [t, m] : crossings) {
        const std::size_t mi = static_cast<std::size_t>(m);
        if (done[mi]) {
            if (std::find(outcome.crossedAgain.begin(), outcome.crossedAgain.end(), m) == outcome.crossedAgain.end())
                outcome.crossedAgain.push_back(m);
            continue;
        }
        done[mi] = true;
        // Only first crossings advance k: with start 100 and step 5, the order A, B, A, C gives A
        // 100, B 105, C 110.
        const double height = start + k * step;
        ++k;
        outcome.assigned.emplace_back(m, height);
        bool reported = false;
        for (const MergedMember& member : merged[mi].members) {
            std::optional<double>& h = heights[static_cast<std::size_t>(member.line)];
            // Must run before the overwrite below; only the first differing member's old height is
            // reported.
            if (h && *h != height && !reported) {
                outcome.replaced.emplace_back(m, *h);
                reported = true;
            }
            h = height;
        }
    }
    return outcome;
}

}  // namespace mz
