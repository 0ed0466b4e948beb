/*
 * Turns contour lines into a neighbour graph by sharing a grid of cells out among them.
 * DescribeLines first fills the per-line facts (length, sheet edge, ring nesting).
 * BuildContourGraph then samples the lines into seeds, gives each cell its nearest seed, and adds
 * up the borders between cells that went to different lines, by side. CombineContourGraph reuses
 * such a result for longer lines instead of dividing the sheet again. GapWalls supplies the extra
 * lines that the last overload lets compete for cells and then takes out of the result.
 */
#include "contours/graph.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <unordered_map>

#include "contours/nearest.h"

namespace mz {

namespace {

// A sample of a line on the grid of cells.
struct Seed {
    std::int32_t line = 0;
    double dx = 0.0;  // direction of the line's segment there (unit)
    double dy = 0.0;
    double x = 0.0;  // the sample, in cells
    double y = 0.0;
    // At the first or last sample of an open line: the outward direction.
    bool end = false;
    // Stays (0, 0) unless `end` is set, so it may be read only after checking that flag.
    double ox = 0.0;
    double oy = 0.0;
};

// Shoelace sum whose sign tells the direction of the ring, so callers must not drop it. A ring
// that repeats its first point gives the same area, since the extra pair adds u.x * u.y - u.x *
// u.y = 0.
double RingArea(const std::vector<ContourPoint>& p) {
    double a = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const ContourPoint& u = p[i];
        const ContourPoint& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a / 2.0;
}

}  // namespace

// Counts the ring's segments that cross the horizontal ray running right from (x, y); an odd count
// means inside. An empty ring never enters the loop and gives false.
bool InsideRing(const std::vector<ContourPoint>& ring, double x, double y) {
    bool inside = false;
    const std::size_t n = ring.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const ContourPoint& a = ring[i];
        const ContourPoint& b = ring[j];
        // One comparison is strict and its negation is not, so a corner exactly at height y is
        // counted for one of its segments when the ring passes through, not for both. Horizontal
        // segments fail the first test, which also keeps b.y - a.y from being 0 in the division.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

namespace {

// The lengths of `lines`, which of them end at the sheet's edge, and how the
// rings nest.
void DescribeLines(const std::vector<ContourPolyline>& lines, std::int32_t width, std::int32_t height,
                   ContourGraph& graph) {
    const std::size_t n = lines.size();
    graph.atSheetEdge.assign(n, false);
    graph.enclosingRing.assign(n, -1);
    graph.insideSide.assign(n, -1);
    graph.length.assign(n, 0.0);
    // Without a sheet the vectors keep their full size and neutral values, so callers can still
    // index them by line.
    if (width <= 0 || height <= 0) return;
    const double edgeReach = 10.0;  // pixels from the border
    for (std::size_t l = 0; l < n; ++l) {
        const std::vector<ContourPoint>& p = lines[l].points;
        for (std::size_t i = 0; i + 1 < p.size(); ++i) {
            const double ex = p[i + 1].x - p[i].x, ey = p[i + 1].y - p[i].y;
            graph.length[l] += std::sqrt(ex * ex + ey * ey);
        }
        if (!lines[l].closed && p.size() >= 2) {
            // On a sheet 1000 pixels wide an end counts as at the edge when x < 10 or x > 989.
            for (const ContourPoint& e : {p.front(), p.back()})
                if (e.x < edgeReach || e.y < edgeReach || e.x > width - 1 - edgeReach || e.y > height - 1 - edgeReach)
                    graph.atSheetEdge[l] = true;
        }
    }
    // Rings: their inside, and the innermost ring around each.
    std::vector<double> area(n, 0.0);
    for (std::size_t l = 0; l < n; ++l) {
        // Skipped rings keep insideSide -1, which also bars them from the nesting search below.
        if (!lines[l].closed || lines[l].points.size() < 3) continue;
        area[l] = RingArea(lines[l].points);
        // Positive shoelace area (y down) runs clockwise on the picture: the
        // inside is on the right of the direction, cross(d, v) > 0.
        graph.insideSide[l] = area[l] > 0 ? 0 : 1;
    }
    for (std::size_t l = 0; l < n; ++l) {
        if (graph.insideSide[l] < 0) continue;
        // One point stands for the whole ring, which holds as long as rings do not cross each
        // other.
        const ContourPoint probe = lines[l].points.front();
        double best = 0.0;
        for (std::size_t r = 0; r < n; ++r) {
            if (r == l || graph.insideSide[r] < 0) continue;
            const double ar = std::fabs(area[r]);
            // Only a strictly larger ring can enclose this one. Areas therefore grow along every
            // chain of enclosingRing, so walking outwards through it always ends, and two
            // identical rings do not enclose each other.
            if (ar <= std::fabs(area[l])) continue;
            // `best` means something only once a ring was found. Rings no smaller than the best
            // one are dropped here, before the costlier point test.
            if (graph.enclosingRing[l] >= 0 && ar >= best) continue;
            if (!InsideRing(lines[r].points, probe.x, probe.y)) continue;
            graph.enclosingRing[l] = static_cast<std::int32_t>(r);
            best = ar;
        }
    }
}

// Moves edges about, so it must run after the last lookup through an `edgeOf` map, whose stored
// positions it makes stale. Each pair (a, b) occurs once, so the resulting order does not depend
// on the order of insertion.
void SortEdges(ContourGraph& graph) {
    std::sort(graph.edges.begin(), graph.edges.end(),
              [](const ContourEdge& p, const ContourEdge& q) { return p.a != q.a ? p.a < q.a : p.b < q.b; });
}

}  // namespace

ContourGraph BuildContourGraph(const std::vector<ContourPolyline>& lines, std::int32_t width, std::int32_t height) {
    // An empty list of ends makes both ends of every open line count.
    return BuildContourGraph(lines, width, height, {});
}

ContourGraph CombineContourGraph(const ContourGraph& pieceGraph, const std::vector<std::int32_t>& owner,
                                 const std::vector<bool>& reversed, const std::vector<ContourPolyline>& lines,
                                 std::int32_t width, std::int32_t height) {
    ContourGraph graph;
    DescribeLines(lines, width, height, graph);
    auto ownerOf = [&](std::int32_t p) {
        // A piece past the end of `owner` belongs to no line, just as one marked -1.
        return static_cast<std::size_t>(p) < owner.size() ? owner[static_cast<std::size_t>(p)] : -1;
    };
    auto flipped = [&](std::int32_t p) {
        return static_cast<std::size_t>(p) < reversed.size() && reversed[static_cast<std::size_t>(p)];
    };
    std::unordered_map<std::uint64_t, std::size_t> edgeOf;
    for (const ContourEdge& e : pieceGraph.edges) {
        std::int32_t la = ownerOf(e.a), lb = ownerOf(e.b);
        // Borders between two pieces of one line lie inside that line's own region and make no
        // edge.
        if (la < 0 || lb < 0 || la == lb) continue;
        const int fa = flipped(e.a) ? 1 : 0, fb = flipped(e.b) ? 1 : 0;
        // Remembered before the swap, because afterwards la < lb holds either way and the table
        // below still has to be transposed.
        const bool swap = la > lb;
        if (swap) std::swap(la, lb);
        // The smaller line fills the upper 32 bits and the larger the lower, so each pair has its
        // own key.
        const std::uint64_t key = (static_cast<std::uint64_t>(la) << 32) | static_cast<std::uint32_t>(lb);
        auto [it, fresh] = edgeOf.try_emplace(key, graph.edges.size());
        if (fresh) graph.edges.push_back(ContourEdge{la, lb, {}});
        ContourEdge& to = graph.edges[it->second];
        to.across += e.across;
        for (int sa = 0; sa < kSideCount; ++sa)
            for (int sb = 0; sb < kSideCount; ++sb) {
                const int ta = sa ^ fa, tb = sb ^ fb;
                const double length = e.length[static_cast<std::size_t>(sa)][static_cast<std::size_t>(sb)];
                if (swap)
                    to.length[static_cast<std::size_t>(tb)][static_cast<std::size_t>(ta)] += length;
                else
                    to.length[static_cast<std::size_t>(ta)][static_cast<std::size_t>(tb)] += length;
            }
    }
    SortEdges(graph);
    return graph;
}

ContourGraph BuildContourGraph(const std::vector<ContourPolyline>& lines, std::int32_t width, std::int32_t height,
                               const std::vector<std::array<bool, 2>>& ends) {
    ContourGraph graph;
    const std::size_t n = lines.size();
    DescribeLines(lines, width, height, graph);
    if (width <= 0 || height <= 0) return graph;

    // Cells of `cell` pixels, at most about 2 million of them.
    const double pixels = static_cast<double>(width) * static_cast<double>(height);
    // A 4000 x 3000 sheet has 12 million pixels: sqrt(6) is about 2.45, rounded up to cells of 3
    // pixels, a grid of 1334 x 1000. The lower bound keeps small sheets at one pixel a cell.
    const double cell = std::max(1.0, std::ceil(std::sqrt(pixels / 2.0e6)));
    const auto gw = static_cast<std::int32_t>(std::ceil(width / cell));
    const auto gh = static_cast<std::int32_t>(std::ceil(height / cell));
    const std::size_t cells = static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh);

    std::vector<Seed> seeds;
    // The position in `seeds` of the sample held by each cell, or -1.
    std::vector<std::int32_t> seedAt(cells, -1);
    for (std::size_t l = 0; l < n; ++l) {
        const std::vector<ContourPoint>& p = lines[l].points;
        const bool firstEnds = l >= ends.size() || ends[l][0];
        const bool lastEnds = l >= ends.size() || ends[l][1];
        for (std::size_t i = 0; i + 1 < p.size(); ++i) {
            const double ex = p[i + 1].x - p[i].x, ey = p[i + 1].y - p[i].y;
            const double len = std::sqrt(ex * ex + ey * ey);
            // A repeated point has no direction, and the divisions by len and by steps below would
            // fail on it.
            if (len == 0) continue;
            const double ux = ex / len, uy = ey / len;
            // Samples lie at most half a cell apart, so a line leaves no wide holes in its row of
            // cells. For 10 pixels at a cell of 3 this gives ceil(6.67) = 7 steps. As len > 0,
            // there is at least one step.
            const auto steps = static_cast<std::int32_t>(std::ceil(len / cell * 2.0));
            for (std::int32_t s = 0; s <= steps; ++s) {
                const double t = static_cast<double>(s) / steps;
                const double x = (p[i].x + t * ex) / cell, y = (p[i].y + t * ey) / cell;
                // Cell centres have whole coordinates, so a sample goes to the centre it rounds
                // to. `meet` relies on the same convention when it takes column and row as a
                // cell's position.
                const auto cx = static_cast<std::int32_t>(std::floor(x + 0.5));
                const auto cy = static_cast<std::int32_t>(std::floor(y + 0.5));
                if (cx < 0 || cy < 0 || cx >= gw || cy >= gh) continue;
                std::int32_t& at =
                    seedAt[static_cast<std::size_t>(cy) * static_cast<std::size_t>(gw) + static_cast<std::size_t>(cx)];
                Seed seed{static_cast<std::int32_t>(l), ux, uy, x, y, false, 0.0, 0.0};
                if (!lines[l].closed &&
                    ((firstEnds && i == 0 && s == 0) || (lastEnds && i + 2 == p.size() && s == steps))) {
                    seed.end = true;
                    // At the first sample outward is against the walking direction, at the last
                    // along it.
                    seed.ox = s == 0 ? -ux : ux;
                    seed.oy = s == 0 ? -uy : uy;
                }
                // The first line to reach a cell keeps it, so where lines share a cell the one
                // earlier in the list wins.
                if (at < 0) {
                    at = static_cast<std::int32_t>(seeds.size());
                    seeds.push_back(seed);
                } else if (seed.end && seeds[static_cast<std::size_t>(at)].line == seed.line) {
                    seeds[static_cast<std::size_t>(at)] = seed;  // the end wins its cell
                }
            }
        }
    }

    const std::vector<std::int32_t> nearest = NearestSeedCells(gw, gh, seedAt);
    // The side of line `seed.line` that cell (x, y) lies on, or -1 beyond an open end or on the line.
    auto sideOf = [&](const Seed& seed, double x, double y) {
        const double vx = x - seed.x, vy = y - seed.y;
        // The cut lies a little behind the end, at about 104 degrees from the outward direction.
        // With outward (1, 0), offset (0, 2) is refused as 0 > -0.5, while (-1, 2) goes on to the
        // side test as -1 is below -0.56.
        if (seed.end && vx * seed.ox + vy * seed.oy > -0.25 * std::sqrt(vx * vx + vy * vy)) return -1;
        const double c = seed.dx * vy - seed.dy * vx;
        if (c == 0) return -1;
        return c > 0 ? 0 : 1;
    };
    std::unordered_map<std::uint64_t, std::size_t> edgeOf;
    // Adds the border between two adjacent cells to the edge of their lines. Each cell is judged
    // against its own nearest seed, and the border is dropped when either cell has no side.
    auto meet = [&](std::size_t c0, std::size_t c1) {
        const std::int32_t n0 = nearest[c0], n1 = nearest[c1];
        if (n0 < 0 || n1 < 0) return;
        const Seed& s0 = seeds[static_cast<std::size_t>(seedAt[static_cast<std::size_t>(n0)])];
        const Seed& s1 = seeds[static_cast<std::size_t>(seedAt[static_cast<std::size_t>(n1)])];
        if (s0.line == s1.line) return;
        const double x0 = static_cast<double>(c0 % static_cast<std::size_t>(gw));
        const double y0 = static_cast<double>(c0 / static_cast<std::size_t>(gw));
        const double x1 = static_cast<double>(c1 % static_cast<std::size_t>(gw));
        const double y1 = static_cast<double>(c1 / static_cast<std::size_t>(gw));
        int a0 = sideOf(s0, x0, y0), a1 = sideOf(s1, x1, y1);
        if (a0 < 0 || a1 < 0) return;
        std::int32_t la = s0.line, lb = s1.line;
        if (la > lb) {
            std::swap(la, lb);
            // The sides must follow their lines, or the length would land in the transposed entry.
            std::swap(a0, a1);
        }
        const std::uint64_t key = (static_cast<std::uint64_t>(la) << 32) | static_cast<std::uint32_t>(lb);
        auto [it, fresh] = edgeOf.try_emplace(key, graph.edges.size());
        if (fresh) graph.edges.push_back(ContourEdge{la, lb, {}});
        ContourEdge& e = graph.edges[it->second];
        e.length[static_cast<std::size_t>(a0)][static_cast<std::size_t>(a1)] += cell;
        const double d0 = std::sqrt((x0 - s0.x) * (x0 - s0.x) + (y0 - s0.y) * (y0 - s0.y));
        const double d1 = std::sqrt((x1 - s1.x) * (x1 - s1.x) + (y1 - s1.y) * (y1 - s1.y));
        // The distances are in cells: one factor makes them pixels, the other is the length of
        // this border. With cell 3 and d0 + d1 = 4.5 the gap is 13.5 pixels and 40.5 is added,
        // against 3 in `length`, so across / total() gives 13.5 back.
        e.across += cell * (d0 + d1) * cell;
    };
    for (std::size_t y = 0; y < static_cast<std::size_t>(gh); ++y)
        for (std::size_t x = 0; x < static_cast<std::size_t>(gw); ++x) {
            const std::size_t c = y * static_cast<std::size_t>(gw) + x;
            // Looking only right and down visits each pair of adjacent cells once.
            if (x + 1 < static_cast<std::size_t>(gw)) meet(c, c + 1);
            if (y + 1 < static_cast<std::size_t>(gh)) meet(c, c + static_cast<std::size_t>(gw));
        }
    SortEdges(graph);
    return graph;
}

std::vector<ContourPolyline> GapWalls(const std::vector<ContourPolyline>& lines, const std::vector<ContourEnd>& ends) {
    // Gives the closest end of another line, the earlier one on a tie, or `i` itself when no other
    // line has an end.
    auto nearest = [&](std::size_t i) {
        std::size_t best = i;
        double bestD = std::numeric_limits<double>::infinity();
        for (std::size_t j = 0; j < ends.size(); ++j) {
            if (ends[j].line == ends[i].line) continue;
            const double dx = ends[j].at.x - ends[i].at.x, dy = ends[j].at.y - ends[i].at.y;
            const double d = dx * dx + dy * dy;
            if (d < bestD) {
                bestD = d;
                best = j;
            }
        }
        return best;
    };
    // Whether segment pq crosses segment uv inside both (touching does not count).
    auto crosses = [](ContourPoint p, ContourPoint q, ContourPoint u, ContourPoint v) {
        auto side = [](ContourPoint a, ContourPoint b, ContourPoint c) {
            const double t = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            return t > 0 ? 1 : (t < 0 ? -1 : 0);
        };
        // Strict signs matter here: a wall starts and stops on the ends of its own two lines, and
        // if touching counted, those lines would block it.
        return side(p, q, u) * side(p, q, v) < 0 && side(u, v, p) * side(u, v, q) < 0;
    };
    std::vector<ContourPolyline> walls;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        const std::size_t j = nearest(i);
        // j <= i covers both an end without a partner (j == i) and the second visit to a pair. For
        // mutual ends 0 and 3, the wall is made at i = 0 and skipped at i = 3.
        if (j <= i || nearest(j) != i) continue;
        const ContourPoint p = ends[i].at, q = ends[j].at;
        const double minX = std::min(p.x, q.x), maxX = std::max(p.x, q.x);
        const double minY = std::min(p.y, q.y), maxY = std::max(p.y, q.y);
        bool clear = true;
        for (std::size_t l = 0; l < lines.size() && clear; ++l) {
            std::vector<ContourPoint> v = lines[l].points;
            // Adds the closing segment. If the ring already repeats its first point this one has
            // no length and cannot cross anything.
            if (lines[l].closed && !v.empty()) v.push_back(v.front());
            for (std::size_t k = 0; k + 1 < v.size() && clear; ++k) {
                const ContourPoint u = v[k], w = v[k + 1];
                // Segments whose bounding box misses that of the wall cannot cross it.
                if (std::max(u.x, w.x) < minX || std::min(u.x, w.x) > maxX || std::max(u.y, w.y) < minY ||
                    std::min(u.y, w.y) > maxY)
                    continue;
                clear = !crosses(p, q, u, w);
            }
        }
        if (clear) walls.push_back({{p, q}, false});
    }
    return walls;
}

ContourGraph BuildContourGraph(std::vector<ContourPolyline> lines, const std::vector<ContourPolyline>& walls,
                               std::int32_t width, std::int32_t height) {
    const std::size_t n = lines.size();
    if (walls.empty()) return BuildContourGraph(lines, width, height);
    // Walls go after the lines, so the lines keep their indices and also the cells where a wall
    // touches them.
    lines.insert(lines.end(), walls.begin(), walls.end());
    ContourGraph graph = BuildContourGraph(lines, width, height);
    const auto last = static_cast<std::int32_t>(n);
    // Borders with walls go away, while those between lines keep their sorted order.
    graph.edges.erase(std::remove_if(graph.edges.begin(), graph.edges.end(),
                                     [&](const ContourEdge& e) { return e.a >= last || e.b >= last; }),
                      graph.edges.end());
    // Cuts off the entries of the walls. Walls are open, so none of them can be named in
    // enclosingRing.
    graph.atSheetEdge.resize(n);
    graph.enclosingRing.resize(n);
    graph.insideSide.resize(n);
    graph.length.resize(n);
    return graph;
}

}  // namespace mz
