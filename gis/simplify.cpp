#include "gis/simplify.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace mz {

namespace {

double Cross(MapPoint o, MapPoint a, MapPoint b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

int Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Whether p, known to be on the line through a and b, lies within their box.
bool Within(MapPoint a, MapPoint b, MapPoint p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// The distance of p from the segment a-b.
double DistanceToSegment(MapPoint p, MapPoint a, MapPoint b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double squared = dx * dx + dy * dy;
    double t = 0.0;
    if (squared > 0) t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / squared, 0.0, 1.0);
    const double ex = p.x - (a.x + t * dx);
    const double ey = p.y - (a.y + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// The segments of every line, in a grid of square cells, for finding the
// ones near a shortcut.
class SegmentGrid {
public:
    SegmentGrid(double cell, MapPoint origin) : cell_(cell), origin_(origin) {}

    void insert(int line, MapPoint a, MapPoint b) {
        const int id = static_cast<int>(segments_.size());
        segments_.push_back({a, b, line, true, 0});
        forCells(a, b, [&](std::int64_t key) { cells_[key].push_back(id); });
        byLine_[line].push_back(id);
    }
    void removeLine(int line) {
        for (const int id : byLine_[line]) segments_[static_cast<std::size_t>(id)].alive = false;
        byLine_[line].clear();
    }
    // Whether a-b meets a segment of a line other than `line`.
    bool meetsOther(int line, MapPoint a, MapPoint b) {
        return anyOther(line, a, b, [&](const Segment& s) { return SegmentsMeet(a, b, s.a, s.b); });
    }

    // Whether a vertex of a line other than `line` lies inside the polygon
    // that the vertices first..last of `chain` close with the shortcut from
    // the last back to the first: the shortcut would put it on the other side.
    // Every vertex of the chain is within `reach` of the shortcut.
    bool enclosesOther(int line, const MapLine& chain, std::size_t first, std::size_t last, double reach) {
        const MapPoint a = chain[first], b = chain[last];
        const MapPoint low{std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach};
        const MapPoint high{std::max(a.x, b.x) + reach, std::max(a.y, b.y) + reach};
        return anyOther(line, low, high, [&](const Segment& s) {
            for (const MapPoint& p : {s.a, s.b}) {
                if (p.x < low.x || p.x > high.x || p.y < low.y || p.y > high.y) continue;
                if (DistanceToSegment(p, a, b) > reach) continue;  // outside the band the chain lies in
                if (Inside(p, chain, first, last)) return true;
            }
            return false;
        });
    }

private:
    // Whether `test` holds for a live segment of a line other than `line` in
    // the cells of the box with corners a and b, each segment tried once; the
    // first that holds ends the search.
    template <typename Test>
    bool anyOther(int line, MapPoint a, MapPoint b, Test test) {
        ++stamp_;
        bool found = false;
        forCells(a, b, [&](std::int64_t key) {
            if (found) return;
            const auto it = cells_.find(key);
            if (it == cells_.end()) return;
            for (const int id : it->second) {
                Segment& s = segments_[static_cast<std::size_t>(id)];
                if (!s.alive || s.line == line || s.stamp == stamp_) continue;
                s.stamp = stamp_;
                if (test(s)) {
                    found = true;
                    return;
                }
            }
        });
        return found;
    }

    // Even-odd rule over the closed polygon chain[first..last].
    static bool Inside(MapPoint p, const MapLine& chain, std::size_t first, std::size_t last) {
        bool in = false;
        for (std::size_t k = first, prev = last; k <= last; prev = k++) {
            const MapPoint u = chain[k], v = chain[prev];
            if ((u.y > p.y) != (v.y > p.y) && p.x < (v.x - u.x) * (p.y - u.y) / (v.y - u.y) + u.x) in = !in;
        }
        return in;
    }

    struct Segment {
        MapPoint a, b;
        int line;
        bool alive;
        std::uint64_t stamp;
    };
    std::int64_t index(double v, double origin) const {
        return static_cast<std::int64_t>(std::floor((v - origin) / cell_));
    }
    template <typename F>
    void forCells(MapPoint a, MapPoint b, F f) const {
        const std::int64_t x0 = index(std::min(a.x, b.x), origin_.x), x1 = index(std::max(a.x, b.x), origin_.x);
        const std::int64_t y0 = index(std::min(a.y, b.y), origin_.y), y1 = index(std::max(a.y, b.y), origin_.y);
        for (std::int64_t y = y0; y <= y1; ++y)
            for (std::int64_t x = x0; x <= x1; ++x) f(y * 4194304 + x);  // cells of one grid side stay below 2^22
    }

    double cell_;
    MapPoint origin_;
    std::vector<Segment> segments_;
    std::unordered_map<std::int64_t, std::vector<int>> cells_;
    std::unordered_map<int, std::vector<int>> byLine_;
    std::uint64_t stamp_ = 0;
};

// The vertices of `line` between first and last (both kept) that Douglas
// and Peucker's rule keeps, marked in `keep`, no shortcut meeting another line
// or passing it on its other side.
void Simplify(const MapLine& line, std::size_t first, std::size_t last, double tolerance, int id, SegmentGrid& grid,
              std::vector<char>& keep) {
    std::vector<std::pair<std::size_t, std::size_t>> spans{{first, last}};
    while (!spans.empty()) {
        const auto [i, j] = spans.back();
        spans.pop_back();
        if (j <= i + 1) continue;
        std::size_t farthest = i + 1;
        double distance = -1.0;
        for (std::size_t k = i + 1; k < j; ++k) {
            const double d = DistanceToSegment(line[k], line[i], line[j]);
            if (d > distance) {
                distance = d;
                farthest = k;
            }
        }
        if (distance <= tolerance && !grid.meetsOther(id, line[i], line[j]) &&
            !grid.enclosesOther(id, line, i, j, tolerance))
            continue;
        keep[farthest] = 1;
        spans.emplace_back(farthest, j);
        spans.emplace_back(i, farthest);
    }
}

}  // namespace

bool SegmentsMeet(MapPoint a, MapPoint b, MapPoint c, MapPoint d) {
    const int d1 = Sign(Cross(c, d, a));
    const int d2 = Sign(Cross(c, d, b));
    const int d3 = Sign(Cross(a, b, c));
    const int d4 = Sign(Cross(a, b, d));
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    if (d1 == 0 && Within(c, d, a)) return true;
    if (d2 == 0 && Within(c, d, b)) return true;
    if (d3 == 0 && Within(a, b, c)) return true;
    if (d4 == 0 && Within(a, b, d)) return true;
    return false;
}

std::vector<MapLine> SimplifyApart(const std::vector<MapLine>& lines, double tolerance) {
    if (!(tolerance > 0)) return lines;
    MapPoint low{0, 0}, high{0, 0};
    bool any = false;
    std::size_t segments = 0;
    double total = 0.0;
    for (const MapLine& line : lines)
        for (std::size_t k = 0; k < line.size(); ++k) {
            const MapPoint& p = line[k];
            if (!any) low = high = p;
            any = true;
            low = {std::min(low.x, p.x), std::min(low.y, p.y)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y)};
            if (k == 0) continue;
            ++segments;
            total += std::hypot(p.x - line[k - 1].x, p.y - line[k - 1].y);
        }
    if (!any) return lines;
    // Cells about the tolerance or a segment, whichever is longer, but no
    // more than about 4 million of them.
    const double side = std::max(high.x - low.x, high.y - low.y);
    const double mean = segments > 0 ? total / static_cast<double>(segments) : 0.0;
    const double cell = std::max({tolerance, mean, side / 2048.0, 1e-9});
    SegmentGrid grid(cell, low);
    for (std::size_t n = 0; n < lines.size(); ++n)
        for (std::size_t k = 1; k < lines[n].size(); ++k)
            grid.insert(static_cast<int>(n), lines[n][k - 1], lines[n][k]);

    std::vector<MapLine> result(lines.size());
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const MapLine& line = lines[n];
        const int id = static_cast<int>(n);
        if (line.size() <= 2) {
            result[n] = line;
            continue;
        }
        std::vector<char> keep(line.size(), 0);
        keep.front() = keep.back() = 1;
        const std::size_t last = line.size() - 1;
        const bool closed = line.front().x == line.back().x && line.front().y == line.back().y;
        if (closed) {
            // A ring keeps the vertex farthest from its start, and the one
            // farthest from those two, as a triangle at the least.
            std::size_t far = 1;
            double best = -1.0;
            for (std::size_t k = 1; k < last; ++k) {
                const double dx = line[k].x - line[0].x, dy = line[k].y - line[0].y;
                const double d = dx * dx + dy * dy;
                if (d > best) {
                    best = d;
                    far = k;
                }
            }
            keep[far] = 1;
            std::size_t third = 0;
            best = -1.0;
            for (std::size_t k = 1; k < last; ++k) {
                if (k == far) continue;
                const double d = DistanceToSegment(line[k], line[0], line[far]);
                if (d > best) {
                    best = d;
                    third = k;
                }
            }
            if (third > 0) keep[third] = 1;
        }
        grid.removeLine(id);
        std::size_t from = 0;
        for (std::size_t k = 1; k <= last; ++k) {
            if (!keep[k]) continue;
            Simplify(line, from, k, tolerance, id, grid, keep);
            from = k;
        }
        // Simplify marks more vertices inside the spans it has done; the
        // marks of the spans still to come stay as they were.
        MapLine& out = result[n];
        for (std::size_t k = 0; k <= last; ++k)
            if (keep[k]) out.push_back(line[k]);
        for (std::size_t k = 1; k < out.size(); ++k) grid.insert(id, out[k - 1], out[k]);
    }
    return result;
}

}  // namespace mz
