#include "vectorize/complete.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "document/error.h"
#include "vectorize/tracer.h"

namespace mz {

namespace {

constexpr double kPi = std::numbers::pi;
// Lines' vertices are the top-left corners of the tracer's 5 x 5 window; the
// stroke's centre lies this far right of and below them.
constexpr std::int32_t kCentreShift = 2;

// What a cell of the centre-line grid holds.
enum Cell : std::uint8_t {
    kEmpty = 0,    // background, or ink off the centre line
    kOpen = 1,     // centre line that no line covers, not yet followed
    kCovered = 2,  // centre line within reach of a line
    kTaken = 3,    // centre line followed into a new line's chain
    kDropped = 4,  // centre line of a piece too short or too slight to be a stroke
};

// A cell of the centre-line grid.
using CellIndex = std::uint64_t;

struct Point {
    double x = 0.0;
    double y = 0.0;
};

// The ink's centre lines on a grid of the cells of the ink's bounding box
// with a border of one empty cell, column by column. Cells are numbered in 64
// bits: a box may hold more than 2^32 of them.
class CentreLines {
public:
    explicit CentreLines(const SparseGrid& ink) : w_(ink.width()), h_(ink.height()) {
        std::int32_t left = w_, right = -1, top = h_, bottom = -1;
        ink.forEachStroke([&](std::int32_t x, std::int32_t y) {
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        });
        if (right < 0) left = right = top = bottom = 0;
        x0_ = left;
        x1_ = right;
        y0_ = top;
        y1_ = bottom;
        stride_ = static_cast<CellIndex>(bottom - top + 1) + 2;
        cells_.assign(stride_ * (static_cast<CellIndex>(right - left + 1) + 2), kEmpty);
        ink.forEachStroke([&](std::int32_t x, std::int32_t y) {
            const CellIndex i = index(x, y);
            cells_[i] = kOpen;
            pixels_.push_back(i);
        });
        inkPixels_ = static_cast<std::int64_t>(pixels_.size());
        Thin();
    }

    std::int32_t width() const { return w_; }
    std::int32_t height() const { return h_; }
    // The box that holds every ink pixel (0, 0, 0, 0 when there is none):
    // columns left() .. right(), rows top() .. bottom(). Cells outside it are empty.
    std::int32_t left() const { return x0_; }
    std::int32_t right() const { return x1_; }
    std::int32_t top() const { return y0_; }
    std::int32_t bottom() const { return y1_; }
    std::int64_t inkPixels() const { return inkPixels_; }
    // The centre-line cells, column by column, each column from the top.
    const std::vector<CellIndex>& pixels() const { return pixels_; }

    // The cell of (x, y), which must lie in the box.
    CellIndex index(std::int32_t x, std::int32_t y) const {
        return static_cast<CellIndex>(x - x0_ + 1) * stride_ + static_cast<CellIndex>(y - y0_ + 1);
    }
    std::int32_t xOf(CellIndex i) const { return static_cast<std::int32_t>(i / stride_) - 1 + x0_; }
    std::int32_t yOf(CellIndex i) const { return static_cast<std::int32_t>(i % stride_) - 1 + y0_; }
    Point pointOf(CellIndex i) const { return {static_cast<double>(xOf(i)), static_cast<double>(yOf(i))}; }

    std::uint8_t& operator[](CellIndex i) { return cells_[i]; }
    std::uint8_t operator[](CellIndex i) const { return cells_[i]; }

    // The eight neighbours, clockwise from the one above: N NE E SE S SW W NW.
    std::array<CellIndex, 8> ring(CellIndex i) const {
        const CellIndex s = stride_;
        return {i - 1, i + s - 1, i + s, i + s + 1, i + 1, i - s + 1, i - s, i - s - 1};
    }

private:
    // Zhang and Suen's parallel thinning down to lines one pixel wide, then
    // the corners of staircases taken out, so that a pixel inside a line has
    // two neighbours.
    void Thin() {
        std::vector<CellIndex> remove;
        for (bool changed = true; changed;) {
            changed = false;
            for (int pass = 0; pass < 2; ++pass) {
                remove.clear();
                for (const CellIndex i : pixels_)
                    if (cells_[i] == kOpen && Removable(i, pass)) remove.push_back(i);
                for (const CellIndex i : remove) cells_[i] = kEmpty;
                changed = changed || !remove.empty();
            }
            if (changed) Compact();
        }
        for (const CellIndex i : pixels_) {
            const auto n = ring(i);
            const bool N = cells_[n[0]] != 0, E = cells_[n[2]] != 0, S = cells_[n[4]] != 0, W = cells_[n[6]] != 0;
            int count = 0;
            for (const CellIndex j : n) count += cells_[j] != 0 ? 1 : 0;
            if (count == 2 && ((N && E) || (E && S) || (S && W) || (W && N))) cells_[i] = kEmpty;
        }
        Compact();
    }

    bool Removable(CellIndex i, int pass) const {
        const auto n = ring(i);
        // With all four side neighbours ink neither pass removes a pixel.
        if (cells_[n[0]] != 0 && cells_[n[2]] != 0 && cells_[n[4]] != 0 && cells_[n[6]] != 0) return false;
        std::array<int, 8> p{};
        int b = 0;
        for (int k = 0; k < 8; ++k) {
            p[static_cast<std::size_t>(k)] = cells_[n[static_cast<std::size_t>(k)]] != 0 ? 1 : 0;
            b += p[static_cast<std::size_t>(k)];
        }
        if (b < 2 || b > 6) return false;
        int a = 0;
        for (std::size_t k = 0; k < 8; ++k)
            if (p[k] == 0 && p[(k + 1) % 8] == 1) ++a;
        if (a != 1) return false;
        // p[0] N, p[2] E, p[4] S, p[6] W.
        if (pass == 0) return p[0] * p[2] * p[4] == 0 && p[2] * p[4] * p[6] == 0;
        return p[0] * p[2] * p[6] == 0 && p[0] * p[4] * p[6] == 0;
    }

    void Compact() {
        std::erase_if(pixels_, [&](CellIndex i) { return cells_[i] == kEmpty; });
    }

    std::int32_t w_;
    std::int32_t h_;
    std::int32_t x0_ = 0;
    std::int32_t x1_ = 0;
    std::int32_t y0_ = 0;
    std::int32_t y1_ = 0;
    CellIndex stride_ = 0;
    std::vector<std::uint8_t> cells_;
    std::vector<CellIndex> pixels_;
    std::int64_t inkPixels_ = 0;
};

// Squared distance from p to the segment a-b, and where along it the nearest
// point lies (0 at a, 1 at b).
std::pair<double, double> SegmentDistance2(Point p, Point a, Point b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = 0.0;
    if (len2 > 0.0) t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
    const double ex = a.x + t * dx - p.x;
    const double ey = a.y + t * dy - p.y;
    return {ex * ex + ey * ey, t};
}

Point CentreOf(Hbod2D vertex) {
    return {static_cast<double>(vertex.x + kCentreShift), static_cast<double>(vertex.y + kCentreShift)};
}

// Marks the open centre-line cells within `reach` of the lines first .. last - 1 covered.
void MarkCovered(CentreLines& centre, const Hmapa& theMap, std::int32_t first, std::int32_t last, double reach) {
    const double reach2 = reach * reach;
    const auto r = static_cast<std::int32_t>(std::ceil(reach));
    for (std::int32_t j = first; j < last; ++j) {
        const std::vector<Hbod2D>& points = theMap.lines[static_cast<std::size_t>(j)].points;
        const std::size_t count = points.size() == 1 ? 1 : points.size() - 1;
        for (std::size_t k = 0; k < count; ++k) {
            const Point a = CentreOf(points[k]);
            const Point b = CentreOf(points[std::min(k + 1, points.size() - 1)]);
            // Only the ink's box holds open cells.
            const std::int32_t x0 = std::max(centre.left(), static_cast<std::int32_t>(std::min(a.x, b.x)) - r);
            const std::int32_t x1 = std::min(centre.right(), static_cast<std::int32_t>(std::max(a.x, b.x)) + r);
            const std::int32_t y0 = std::max(centre.top(), static_cast<std::int32_t>(std::min(a.y, b.y)) - r);
            const std::int32_t y1 = std::min(centre.bottom(), static_cast<std::int32_t>(std::max(a.y, b.y)) + r);
            for (std::int32_t x = x0; x <= x1; ++x)
                for (std::int32_t y = y0; y <= y1; ++y) {
                    const CellIndex i = centre.index(x, y);
                    if (centre[i] != kOpen) continue;
                    if (SegmentDistance2({static_cast<double>(x), static_cast<double>(y)}, a, b).first <= reach2)
                        centre[i] = kCovered;
                }
        }
    }
}

std::int64_t CountCells(const CentreLines& centre, std::uint8_t value) {
    std::int64_t n = 0;
    for (const CellIndex i : centre.pixels()) n += centre[i] == value ? 1 : 0;
    return n;
}

// How a chain of open centre-line pixels ends.
enum class EndKind {
    Free,      // the ink ends there
    Attached,  // it runs on under a traced line
    Meets,     // it runs into another chain
};

struct ChainEnd {
    EndKind kind = EndKind::Free;
    CellIndex touch = 0;  // the covered or taken neighbour it touches
    // The traced line end it continues: record 2j (start of line j) or 2j + 1.
    std::int32_t hooked = -1;
};

struct Chain {
    std::vector<CellIndex> pixels;
    ChainEnd head;
    ChainEnd tail;
    bool closed = false;
    bool kept = true;
};

// Number of runs of open or taken cells around i.
int OpenRuns(const CentreLines& centre, CellIndex i) {
    const auto n = centre.ring(i);
    int runs = 0;
    for (std::size_t k = 0; k < 8; ++k) {
        const std::uint8_t a = centre[n[k]];
        const std::uint8_t b = centre[n[(k + 1) % 8]];
        const bool inA = a == kOpen || a == kTaken;
        const bool inB = b == kOpen || b == kTaken;
        if (!inA && inB) ++runs;
    }
    if (runs == 0) {
        // All eight open (impossible after thinning) or none.
        for (const CellIndex j : n)
            if (centre[j] == kOpen || centre[j] == kTaken) return 1;
    }
    return runs;
}

bool Touches(const CentreLines& centre, CellIndex i, std::uint8_t value) {
    for (const CellIndex j : centre.ring(i))
        if (centre[j] == value) return true;
    return false;
}

// Follows the open cells from `start`, taking them.
Chain Follow(CentreLines& centre, CellIndex start) {
    Chain chain;
    chain.pixels.push_back(start);
    centre[start] = kTaken;
    CellIndex at = start;
    for (;;) {
        const auto n = centre.ring(at);
        CellIndex next = 0;
        for (const std::size_t k : {0u, 2u, 4u, 6u, 1u, 3u, 5u, 7u})
            if (centre[n[k]] == kOpen) {
                next = n[k];
                break;
            }
        if (next == 0) break;
        centre[next] = kTaken;
        chain.pixels.push_back(next);
        at = next;
    }
    return chain;
}

// How the chain ends at `end` (its first or last pixel); `own` are the chain's
// pixels next to that end, which do not count as another chain.
ChainEnd EndOf(const CentreLines& centre, CellIndex end, const std::vector<CellIndex>& own) {
    ChainEnd result;
    for (const CellIndex j : centre.ring(end))
        if (centre[j] == kCovered) {
            result.kind = EndKind::Attached;
            result.touch = j;
            return result;
        }
    for (const CellIndex j : centre.ring(end))
        if (centre[j] == kTaken && std::find(own.begin(), own.end(), j) == own.end()) {
            result.kind = EndKind::Meets;
            result.touch = j;
            return result;
        }
    return result;
}

std::vector<Chain> FollowChains(CentreLines& centre) {
    std::vector<Chain> chains;
    auto add = [&](CellIndex start) {
        Chain chain = Follow(centre, start);
        const std::vector<CellIndex>& p = chain.pixels;
        const std::size_t n = p.size();
        const std::size_t near = std::min<std::size_t>(3, n);
        chain.head =
            EndOf(centre, p.front(), std::vector<CellIndex>(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(near)));
        chain.tail =
            EndOf(centre, p.back(), std::vector<CellIndex>(p.end() - static_cast<std::ptrdiff_t>(near), p.end()));
        if (n > 3 && chain.tail.kind == EndKind::Meets && chain.tail.touch == p.front() &&
            chain.head.kind != EndKind::Attached) {
            chain.closed = true;
            chain.head.kind = EndKind::Free;
            chain.tail.kind = EndKind::Free;
        }
        chains.push_back(std::move(chain));
    };
    const std::vector<CellIndex>& pixels = centre.pixels();
    // Chains that run on from a traced line first, then those with a loose
    // end, then closed loops.
    for (const CellIndex i : pixels)
        if (centre[i] == kOpen && OpenRuns(centre, i) <= 1 && Touches(centre, i, kCovered)) add(i);
    for (const CellIndex i : pixels)
        if (centre[i] == kOpen && OpenRuns(centre, i) <= 1) add(i);
    for (const CellIndex i : pixels)
        if (centre[i] == kOpen) add(i);
    return chains;
}

// The segments of the traced lines by cells of kCell x kCell pixels, for the
// questions "which line passes near here".
class SegmentIndex {
public:
    static constexpr std::int32_t kCell = 32;

    struct Segment {
        Point a;
        Point b;
        std::int32_t line;
        bool first;  // the line's first segment (a is its start)
        bool last;   // its last segment (b is its end)
    };

    // Only the cells that hold a point of the ink's box [left, right] x
    // [top, bottom] (of a raster of w x h pixels) are kept: near() is asked
    // about those points only.
    SegmentIndex(const Hmapa& theMap, std::int32_t lines, std::int32_t w, std::int32_t h, double margin,
                 std::int32_t left, std::int32_t right, std::int32_t top, std::int32_t bottom)
        : cols_(w / kCell + 1),
          rows_(h / kCell + 1),
          cx0_(cellOf(left, cols_)),
          cy0_(cellOf(top, rows_)),
          keptCols_(cellOf(right, cols_) - cx0_ + 1),
          keptRows_(cellOf(bottom, rows_) - cy0_ + 1) {
        cells_.resize(static_cast<std::size_t>(keptCols_) * static_cast<std::size_t>(keptRows_));
        for (std::int32_t j = 0; j < lines; ++j) {
            const std::vector<Hbod2D>& points = theMap.lines[static_cast<std::size_t>(j)].points;
            if (points.empty()) continue;
            const std::size_t count = points.size() == 1 ? 1 : points.size() - 1;
            for (std::size_t k = 0; k < count; ++k) {
                const Segment s{CentreOf(points[k]), CentreOf(points[std::min(k + 1, points.size() - 1)]), j, k == 0,
                                k + 1 == count};
                const auto id = static_cast<std::int32_t>(segments_.size());
                segments_.push_back(s);
                const std::int32_t cx0 = std::max(cx0_, cellOf(std::min(s.a.x, s.b.x) - margin, cols_));
                const std::int32_t cx1 = std::min(cx0_ + keptCols_ - 1, cellOf(std::max(s.a.x, s.b.x) + margin, cols_));
                const std::int32_t cy0 = std::max(cy0_, cellOf(std::min(s.a.y, s.b.y) - margin, rows_));
                const std::int32_t cy1 = std::min(cy0_ + keptRows_ - 1, cellOf(std::max(s.a.y, s.b.y) + margin, rows_));
                for (std::int32_t cy = cy0; cy <= cy1; ++cy)
                    for (std::int32_t cx = cx0; cx <= cx1; ++cx) cells_[cellIndex(cx, cy)].push_back(id);
            }
        }
    }

    // The segments registered in the cell of p (those within `margin` of p
    // among them); p must lie in the box.
    const std::vector<std::int32_t>& near(Point p) const {
        return cells_[cellIndex(cellOf(p.x, cols_), cellOf(p.y, rows_))];
    }
    const Segment& operator[](std::int32_t id) const { return segments_[static_cast<std::size_t>(id)]; }

    // The nearest point of a traced line to p within `reach`, and whether it
    // lies at one of the line's two ends; nothing when no line comes that close.
    std::optional<std::pair<Point, bool>> nearest(Point p, double reach) const {
        double best = reach * reach;
        std::optional<std::pair<Point, bool>> result;
        for (const std::int32_t id : near(p)) {
            const Segment& s = (*this)[id];
            const auto [d2, t] = SegmentDistance2(p, s.a, s.b);
            if (d2 > best) continue;
            best = d2;
            const Point q{s.a.x + t * (s.b.x - s.a.x), s.a.y + t * (s.b.y - s.a.y)};
            const bool atEnd = (s.first && t <= 0.0) || (s.last && t >= 1.0);
            result = std::pair{q, atEnd};
        }
        return result;
    }

private:
    static std::int32_t cellOf(double v, std::int32_t count) {
        const auto c = static_cast<std::int32_t>(std::floor(v / kCell));
        return std::clamp(c, 0, count - 1);
    }

    std::size_t cellIndex(std::int32_t cx, std::int32_t cy) const {
        return static_cast<std::size_t>(cy - cy0_) * static_cast<std::size_t>(keptCols_) +
               static_cast<std::size_t>(cx - cx0_);
    }

    std::int32_t cols_;
    std::int32_t rows_;
    // The kept cells: keptCols_ x keptRows_ from cell (cx0_, cy0_) on.
    std::int32_t cx0_;
    std::int32_t cy0_;
    std::int32_t keptCols_;
    std::int32_t keptRows_;
    std::vector<std::vector<std::int32_t>> cells_;
    std::vector<Segment> segments_;
};

// Douglas and Peucker's simplification of points[first .. last] within `tolerance`.
void Simplify(const std::vector<Point>& points, std::size_t first, std::size_t last, double tolerance,
              std::vector<bool>& keep) {
    if (last <= first + 1) return;
    double worst = 0.0;
    std::size_t at = first;
    for (std::size_t k = first + 1; k < last; ++k) {
        const double d2 = SegmentDistance2(points[k], points[first], points[last]).first;
        if (d2 > worst) {
            worst = d2;
            at = k;
        }
    }
    if (worst <= tolerance * tolerance) return;
    keep[at] = true;
    Simplify(points, first, at, tolerance, keep);
    Simplify(points, at, last, tolerance, keep);
}

double Direction(Point from, Point to) {
    double a = std::atan2(to.x - from.x, to.y - from.y);
    if (a < 0) a += 2 * kPi;
    return a;
}

Hbod2D VertexOf(Point p) {
    return {static_cast<std::int32_t>(std::lround(p.x)) - kCentreShift,
            static_cast<std::int32_t>(std::lround(p.y)) - kCentreShift};
}

// The ink's centre lines with the traced lines' coverage marked, and the measures of it.
struct Coverage {
    CentreLines centre;
    InkCoverage measure;
    double reach = 0.0;
};

Coverage Measure(const Hmapa& theMap, const SparseGrid& ink) {
    if (ink.width() != theMap.width || ink.height() != theMap.height)
        throw MezorinError("the raster (" + std::to_string(ink.width()) + " x " + std::to_string(ink.height()) +
                           ") is not the size of the lines' map (" + std::to_string(theMap.width) + " x " +
                           std::to_string(theMap.height) + ")");
    Coverage c{CentreLines(ink), {}, 0.0};
    c.measure.inkPixels = c.centre.inkPixels();
    c.measure.centrePixels = static_cast<std::int64_t>(c.centre.pixels().size());
    c.measure.strokeWidth = c.measure.centrePixels == 0 ? 0.0
                                                        : static_cast<double>(c.measure.inkPixels) /
                                                              static_cast<double>(c.measure.centrePixels);
    // A line covers the centre line within half the stroke and two pixels.
    c.reach = c.measure.strokeWidth / 2 + 2;
    MarkCovered(c.centre, theMap, 0, theMap.lineCount, c.reach);
    c.measure.coveredPixels = CountCells(c.centre, kCovered);
    return c;
}

}  // namespace

InkCoverage MeasureCoverage(const Hmapa& theMap, const SparseGrid& ink) { return Measure(theMap, ink).measure; }

InkCoverage MeasureCoverage(const Hmapa& theMap, const PixelGrid& ink) {
    return MeasureCoverage(theMap, SparseGrid(ink));
}

CompletionResult CompleteLines(Hmapa& theMap, const PixelGrid& ink, Progress& progress) {
    return CompleteLines(theMap, SparseGrid(ink), progress);
}

CompletionResult CompleteLines(Hmapa& theMap, const SparseGrid& ink, Progress& progress) {
    progress.setMax(4);
    progress.setPosition(0);
    Coverage coverage = Measure(theMap, ink);
    CentreLines& centre = coverage.centre;
    CompletionResult result;
    result.traced = coverage.measure;
    const double width = std::max(1.0, coverage.measure.strokeWidth);
    const double reach = coverage.reach;
    const std::int32_t tracedLines = theMap.lineCount;
    progress.stepIt();

    std::vector<Chain> chains = FollowChains(centre);
    progress.stepIt();

    const double hookReach = reach + width + 2;
    const SegmentIndex segments(theMap, tracedLines, centre.width(), centre.height(), hookReach, centre.left(),
                                centre.right(), centre.top(), centre.bottom());
    // A chain shorter than this is a stroke only when it runs on from a
    // traced line's end (the rest of a stroke's tip) or between two lines.
    const double shortest = 2 * width;
    auto looseEnds = [](const Chain& chain) {
        return (chain.head.kind == EndKind::Free ? 1 : 0) + (chain.tail.kind == EndKind::Free ? 1 : 0);
    };

    // Hooks: each chain end that runs on under a traced line takes the
    // nearest traced line end it lies ahead of, one chain end to a line end,
    // the chains of stroke length first, then the nearest pairs.
    struct LineEnd {
        Point at;
        double angle;
    };
    auto lineEnd = [&](std::int32_t record) {
        const Hcara& line = theMap.lines[static_cast<std::size_t>(record / 2)];
        if (record % 2 == 0) return LineEnd{CentreOf(line.points.front()), static_cast<double>(line.startAngle)};
        return LineEnd{CentreOf(line.points.back()), static_cast<double>(line.endAngle)};
    };
    std::unordered_map<std::int64_t, std::vector<std::int32_t>> endCells;
    auto cellKey = [](Point p) {
        return (static_cast<std::int64_t>(std::floor(p.x / 32)) << 32) ^
               static_cast<std::int64_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(p.y / 32))));
    };
    for (std::int32_t record = 0; record < 2 * tracedLines; ++record) {
        if (theMap.lines[static_cast<std::size_t>(record / 2)].points.empty()) continue;
        endCells[cellKey(lineEnd(record).at)].push_back(record);
    }
    // short, distance², chain, 0 head / 1 tail, record
    std::vector<std::tuple<bool, double, std::size_t, int, std::int32_t>> candidates;
    for (std::size_t c = 0; c < chains.size(); ++c) {
        const bool isShort = static_cast<double>(chains[c].pixels.size()) < shortest;
        for (int side = 0; side < 2; ++side) {
            const ChainEnd& end = side == 0 ? chains[c].head : chains[c].tail;
            if (end.kind != EndKind::Attached) continue;
            const Point p = centre.pointOf(side == 0 ? chains[c].pixels.front() : chains[c].pixels.back());
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    const auto found = endCells.find(cellKey({p.x + dx * 32.0, p.y + dy * 32.0}));
                    if (found == endCells.end()) continue;
                    for (const std::int32_t record : found->second) {
                        const LineEnd e = lineEnd(record);
                        const double ex = p.x - e.at.x;
                        const double ey = p.y - e.at.y;
                        const double d2 = ex * ex + ey * ey;
                        if (d2 > hookReach * hookReach) continue;
                        // Ahead of the end, along its outward direction.
                        if (ex * std::sin(e.angle) + ey * std::cos(e.angle) < -1.5) continue;
                        candidates.emplace_back(isShort, d2, c, side, record);
                    }
                }
        }
    }
    std::sort(candidates.begin(), candidates.end());
    std::vector<bool> endTaken(static_cast<std::size_t>(2 * tracedLines), false);
    for (const auto& [isShort, d2, c, side, record] : candidates) {
        ChainEnd& end = side == 0 ? chains[c].head : chains[c].tail;
        if (end.hooked >= 0 || endTaken[static_cast<std::size_t>(record)]) continue;
        end.hooked = record;
        endTaken[static_cast<std::size_t>(record)] = true;
    }

    // Which chains are strokes: a piece with a loose end at least two stroke
    // widths long, any piece that runs on from a traced line's end, a piece
    // between two lines (or chains) when it reaches beyond the traced lines
    // rather than running beside them.
    std::int64_t specks = 0;
    for (Chain& chain : chains) {
        const auto length = static_cast<double>(chain.pixels.size());
        const bool hooked = chain.head.hooked >= 0 || chain.tail.hooked >= 0;
        const int loose = looseEnds(chain);
        if (hooked)
            chain.kept = length >= 2;
        else if (chain.closed || loose > 0)
            chain.kept = length >= shortest;
        else
            chain.kept = length >= 2;
        if (!chain.kept && (chain.closed || loose == 2)) specks += static_cast<std::int64_t>(chain.pixels.size());
        if (!chain.kept || chain.closed || hooked) continue;
        // Beside a traced line: every pixel near a line away from its ends.
        bool beside = true;
        for (const CellIndex i : chain.pixels) {
            const auto near = segments.nearest(centre.pointOf(i), 2 * reach);
            if (!near || near->second) {
                beside = false;
                break;
            }
        }
        if (beside) chain.kept = false;
    }
    // A dropped chain gives its hooks back (they stay unused).
    for (Chain& chain : chains)
        if (!chain.kept) chain.head.hooked = chain.tail.hooked = -1;
    progress.stepIt();

    // The new lines.
    std::int64_t added = 0;
    for (Chain& chain : chains) {
        if (!chain.kept) continue;
        std::vector<Point> points;
        auto endPoint = [&](const ChainEnd& end, CellIndex pixel) -> std::optional<Point> {
            if (end.hooked >= 0) return lineEnd(end.hooked).at;
            if (end.kind == EndKind::Meets) return centre.pointOf(end.touch);
            if (end.kind == EndKind::Attached)
                if (const auto near = segments.nearest(centre.pointOf(pixel), hookReach)) return near->first;
            return std::nullopt;
        };
        if (const auto p = endPoint(chain.head, chain.pixels.front())) points.push_back(*p);
        for (const CellIndex i : chain.pixels) points.push_back(centre.pointOf(i));
        if (chain.closed) points.push_back(centre.pointOf(chain.pixels.front()));
        if (const auto p = endPoint(chain.tail, chain.pixels.back())) points.push_back(*p);

        std::vector<bool> keep(points.size(), false);
        keep.front() = true;
        keep.back() = true;
        Simplify(points, 0, points.size() - 1, 1.0, keep);

        Hcara& line = theMap.addLine();
        for (std::size_t k = 0; k < points.size(); ++k)
            if (keep[k]) {
                const Hbod2D v = VertexOf(points[k]);
                line.addPoint(v.x, v.y);
            }
        // Directions from the point this many pixels inside the chain.
        const std::size_t inside = std::min<std::size_t>(10, points.size() - 1);
        auto setEnd = [&](const ChainEnd& end, Point at, Point from, float& angle, std::int32_t& state) {
            if (end.hooked >= 0) {
                double a = lineEnd(end.hooked).angle + kPi;
                if (a >= 2 * kPi) a -= 2 * kPi;
                angle = static_cast<float>(a);
                state = FreeEnd;
                ++result.endsHooked;
                return;
            }
            if (at.x == from.x && at.y == from.y) {
                angle = 0.0f;
                state = EdgeEnd;
                return;
            }
            const double a = Direction(from, at);
            angle = static_cast<float>(a);
            state = ClassifyLineEnd(VertexOf(at), a, theMap.width, theMap.height);
        };
        setEnd(chain.head, points.front(), points[inside], line.startAngle, line.startState);
        setEnd(chain.tail, points.back(), points[points.size() - 1 - inside], line.endAngle, line.endState);
        ++result.linesAdded;
        added += static_cast<std::int64_t>(chain.pixels.size());
    }
    progress.stepIt();

    result.completed = result.traced;
    result.completed.coveredPixels += added;
    result.completed.speckPixels = specks;
    result.traced.speckPixels = specks;
    return result;
}

}  // namespace mz
