#include "contours/terrain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <deque>
#include <limits>

#include "contours/nearest.h"

namespace mz {

namespace {

struct Sample {
    double x = 0.0;  // in cells
    double y = 0.0;
    std::int32_t contour = 0;
};

std::int32_t Mod3(std::int64_t k) { return static_cast<std::int32_t>(((k % 3) + 3) % 3); }

}  // namespace

std::vector<float> InterpolateTerrain(const std::vector<HeightedContour>& contours, double step,
                                      const TerrainGrid& grid) {
    const std::size_t w = static_cast<std::size_t>(std::max(grid.width, 0));
    const std::size_t h = static_cast<std::size_t>(std::max(grid.height, 0));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> out(w * h, nan);
    if (w == 0 || h == 0 || contours.empty() || !(step > 0) || !(grid.cell > 0)) return out;

    // Levels counted from the lowest contour; three classes of levels
    // (level mod 3), so that the two levels next to any level are in the two
    // other classes.
    double base = contours.front().height;
    for (const HeightedContour& c : contours) base = std::min(base, c.height);
    std::vector<std::int64_t> level(contours.size());
    for (std::size_t i = 0; i < contours.size(); ++i) level[i] = std::llround((contours[i].height - base) / step);

    std::array<std::vector<std::int32_t>, 3> seedAt;
    for (auto& s : seedAt) s.assign(w * h, -1);
    std::vector<Sample> samples;
    const double cell = grid.cell;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        const std::vector<ContourPoint>& p = contours[i].points;
        std::vector<std::int32_t>& at = seedAt[Mod3(level[i])];
        for (std::size_t j = 0; j < p.size(); ++j) {
            const ContourPoint a = p[j];
            const ContourPoint b = j + 1 < p.size() ? p[j + 1] : p[j];
            const double ex = b.x - a.x, ey = b.y - a.y;
            const double len = std::sqrt(ex * ex + ey * ey) / cell;
            const auto steps = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::ceil(len * 2.0)));
            for (std::int32_t s = 0; s < steps; ++s) {
                const double t = static_cast<double>(s) / steps;
                // Pixel centres to cell coordinates (cell centres at integers).
                const double x = (a.x + t * ex + 0.5) / cell - 0.5;
                const double y = (a.y + t * ey + 0.5) / cell - 0.5;
                const auto cx = static_cast<std::int64_t>(std::floor(x + 0.5));
                const auto cy = static_cast<std::int64_t>(std::floor(y + 0.5));
                if (cx < 0 || cy < 0 || cx >= static_cast<std::int64_t>(w) || cy >= static_cast<std::int64_t>(h))
                    continue;
                std::int32_t& seed = at[static_cast<std::size_t>(cy) * w + static_cast<std::size_t>(cx)];
                if (seed >= 0) continue;
                seed = static_cast<std::int32_t>(samples.size());
                samples.push_back({x, y, static_cast<std::int32_t>(i)});
            }
        }
    }
    std::array<std::vector<std::int32_t>, 3> nearest;
    for (std::size_t c = 0; c < 3; ++c)
        nearest[c] = NearestSeedCells(static_cast<std::int32_t>(w), static_cast<std::int32_t>(h), seedAt[c]);

    // Cells no two levels bracket: +1 where the ground goes on rising past the
    // nearest contour, -1 falling, 0 unknown; NaN height meanwhile.
    std::vector<std::int8_t> beyond(w * h, 0);
    std::vector<bool> open(w * h, false);
    std::vector<float> d1s(w * h, 0.0f);      // distance to the nearest contour, cells
    std::vector<float> spacing(w * h, 0.0f);  // distance from it to the level behind it
    std::vector<std::int32_t> nearestContour(w * h, -1);
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t i = y * w + x;
            struct Near {
                bool found = false;
                double vx = 0.0, vy = 0.0, d = 0.0;
                std::int32_t contour = -1;
            };
            std::array<Near, 3> near;
            for (std::size_t c = 0; c < 3; ++c) {
                const std::int32_t n = nearest[c][i];
                if (n < 0) continue;
                const Sample& s = samples[static_cast<std::size_t>(seedAt[c][static_cast<std::size_t>(n)])];
                near[c].found = true;
                near[c].vx = s.x - static_cast<double>(x);
                near[c].vy = s.y - static_cast<double>(y);
                near[c].d = std::sqrt(near[c].vx * near[c].vx + near[c].vy * near[c].vy);
                near[c].contour = s.contour;
            }
            std::size_t c1 = 3;
            for (std::size_t c = 0; c < 3; ++c)
                if (near[c].found && (c1 == 3 || near[c].d < near[c1].d)) c1 = c;
            if (c1 == 3) continue;
            const Near& n1 = near[c1];
            const std::int64_t k1 = level[static_cast<std::size_t>(n1.contour)];
            const double h1 = contours[static_cast<std::size_t>(n1.contour)].height;
            nearestContour[i] = n1.contour;
            d1s[i] = static_cast<float>(n1.d);
            if (n1.d == 0) {
                out[i] = static_cast<float>(h1);
                continue;
            }
            // The levels next to k1, each with how far it lies ahead of the
            // cell (cosine of the angle between the two directions: -1 on the
            // other side of the cell, +1 straight behind the nearest contour).
            double bestCos = 2.0, h2 = 0.0, d2 = 0.0;
            int behind = 0;
            double behindSpacing = 0.0;
            for (const int dk : {1, -1}) {
                const Near& o = near[Mod3(k1 + dk)];
                if (!o.found || level[static_cast<std::size_t>(o.contour)] != k1 + dk || o.d == 0) continue;
                const double cosine = (n1.vx * o.vx + n1.vy * o.vy) / (n1.d * o.d);
                if (cosine > 0.5) {
                    // Behind the nearest contour: the ground rises past it
                    // when the level behind is lower.
                    behind += dk < 0 ? 1 : -1;
                    behindSpacing = o.d - n1.d;
                    continue;
                }
                if (cosine < bestCos) {
                    bestCos = cosine;
                    h2 = contours[static_cast<std::size_t>(o.contour)].height;
                    d2 = o.d;
                }
            }
            if (bestCos <= 1.0) {
                out[i] = static_cast<float>(h1 + (h2 - h1) * n1.d / (n1.d + d2));
                continue;
            }
            beyond[i] = static_cast<std::int8_t>(behind > 0 ? 1 : (behind < 0 ? -1 : 0));
            spacing[i] = static_cast<float>(behindSpacing);
            open[i] = true;
        }

    // The open cells in connected regions: a region that reaches the border
    // gets no height; one enclosed by contours is a top or a bottom.
    std::vector<std::int32_t> region(w * h, -1);
    std::vector<std::size_t> members;
    for (std::size_t start = 0; start < w * h; ++start) {
        if (!open[start] || region[start] >= 0) continue;
        members.clear();
        std::deque<std::size_t> queue{start};
        region[start] = static_cast<std::int32_t>(start);
        bool border = false;
        double rising = 0.0, farthest = 0.0;
        while (!queue.empty()) {
            const std::size_t i = queue.front();
            queue.pop_front();
            members.push_back(i);
            const std::size_t x = i % w, y = i / w;
            if (x == 0 || y == 0 || x + 1 == w || y + 1 == h) border = true;
            rising += beyond[i];
            farthest = std::max(farthest, static_cast<double>(d1s[i]));
            auto visit = [&](std::size_t j) {
                if (open[j] && region[j] < 0) {
                    region[j] = static_cast<std::int32_t>(start);
                    queue.push_back(j);
                }
            };
            if (x > 0) visit(i - 1);
            if (x + 1 < w) visit(i + 1);
            if (y > 0) visit(i - w);
            if (y + 1 < h) visit(i + w);
        }
        if (border || rising == 0) continue;
        const double sign = rising > 0 ? 1.0 : -1.0;
        // A paraboloid through the ring with the slope outside it: with R
        // the distance from the ring to the region's innermost place and g
        // the spacing to the level behind, h = h1 + step d (2R - d) / (g (2R + g)).
        const double r = farthest;
        for (const std::size_t i : members) {
            const double d = d1s[i];
            const double g = spacing[i] > 0 ? spacing[i] : r;
            double rise = d * (2.0 * r - d) / (g * (2.0 * r + g));
            rise = std::min(rise, 0.95);
            const double h1 = contours[static_cast<std::size_t>(nearestContour[i])].height;
            out[i] = static_cast<float>(h1 + sign * step * rise);
        }
    }
    return out;
}

}  // namespace mz
