/*
 * Turns the pairwise links between line ends into continuous polylines. The table is first reduced
 * to a symmetric chaining of ends, which the walk then follows from line to line, entering at one
 * end and leaving at the other. Open chains are walked before rings, so that whatever is still
 * unvisited afterwards must be closed. The result holds only line numbers and directions; vertices
 * are fetched from the same map in a separate step.
 */
#include "join/merge.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mz {

namespace {

std::size_t At(std::int32_t i) { return static_cast<std::size_t>(i); }

// The angle between two direction vectors, radians in [0, pi].
double AngleBetween(double ux, double uy, double vx, double vy) {
    // The cross product over the dot product gives the angle without normalising either vector, so
    // a bridge of any length can be passed in as it is.
    return std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy);
}

double ToGon(double radians) { return radians * 200 / std::numbers::pi; }

// The end records the merge can use: the ones that exist for both the table
// and the map, at the place the join put them.
std::int32_t UsableRecords(const ConnectionTable& table, std::int32_t lineCount) {
    // A table may hold more or fewer records than the map has line ends; the smallest count keeps
    // every later index valid in both.
    std::int32_t n = std::min<std::int32_t>(table.connectionCount, 2 * lineCount);
    n = std::min<std::int32_t>(n, static_cast<std::int32_t>(table.records.size()));
    return n < 0 ? 0 : n;
}

}  // namespace

std::vector<std::int32_t> ChainedEnds(const ConnectionTable& table, std::int32_t lineCount) {
    std::vector<std::int32_t> mate(At(2 * std::max<std::int32_t>(lineCount, 0)), -1);
    const std::int32_t n = UsableRecords(table, lineCount);
    // Negative codes, partners beyond the usable records and an end linked to itself all count as
    // no partner.
    auto partnerOf = [&](std::int32_t k) {
        const std::int32_t p = table[k].partner;
        return p >= 0 && p < n && p != k ? p : -1;
    };
    // Mutual links cannot compete with each other, since each record names one partner.
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t p = partnerOf(k);
        if (p >= 0 && partnerOf(p) == k) mate[At(k)] = p;
    }
    // One-way links fill what is left. With 0 naming 3 while 3 and 5 name each other, 3-5 is
    // already chained, so end 0 stays at -1. Setting both sides keeps the chaining symmetric,
    // which the walk depends on.
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t p = partnerOf(k);
        if (p < 0 || mate[At(k)] >= 0 || mate[At(p)] >= 0) continue;
        mate[At(k)] = p;
        mate[At(p)] = k;
    }
    return mate;
}

double JoinTurnGon(const ConnectionRecord& leaving, const ConnectionRecord& entered) {
    // Directions of travel: out of the leaving end, into the entered end.
    const double ax = std::sin(leaving.angle), ay = std::cos(leaving.angle);
    // Record angles point out of their line, so travel into the entered line runs the opposite
    // way.
    const double bx = -std::sin(entered.angle), by = -std::cos(entered.angle);
    const double gx = static_cast<double>(entered.endPoint.x) - static_cast<double>(leaving.endPoint.x);
    const double gy = static_cast<double>(entered.endPoint.y) - static_cast<double>(leaving.endPoint.y);
    // Coinciding ends leave no bridge direction to measure against. Otherwise a sideways step
    // counts: leaving at angle 0 from (0,0) and entering at angle pi at (10,0), the lines are
    // parallel, yet both turns are 100 gon.
    if (gx == 0 && gy == 0) return ToGon(AngleBetween(ax, ay, bx, by));
    return ToGon(std::max(AngleBetween(ax, ay, gx, gy), AngleBetween(gx, gy, bx, by)));
}

std::vector<MergedLine> MergeLines(const Hmapa& map, const ConnectionTable& table) {
    const std::int32_t lineCount = static_cast<std::int32_t>(map.lines.size());
    const std::vector<std::int32_t> mate = ChainedEnds(table, lineCount);
    std::vector<bool> taken(At(lineCount), false);
    std::vector<std::pair<std::int32_t, MergedLine>> found;  // lowest line number, merged line

    // Walks from line j entered at its end `entry` (2j or 2j + 1).
    auto walk = [&](std::int32_t j, std::int32_t entry) {
        MergedLine merged;
        std::int32_t lowest = j;
        for (;;) {
            taken[At(j)] = true;
            lowest = std::min(lowest, j);
            merged.members.push_back({j, entry % 2 == 1});
            const std::int32_t exit = entry ^ 1;
            const std::int32_t next = mate[At(exit)];
            if (next < 0) break;
            const std::int32_t nextLine = next / 2;
            const ConnectionRecord& a = table[exit];
            const ConnectionRecord& b = table[next];
            const double gx = static_cast<double>(b.endPoint.x) - static_cast<double>(a.endPoint.x);
            const double gy = static_cast<double>(b.endPoint.y) - static_cast<double>(a.endPoint.y);
            // Counted before the ring test below, so the closing connection is included. A line
            // whose own two ends are chained becomes a closed ring with one join.
            merged.joins += 1;
            merged.longestJoin = std::max(merged.longestJoin, std::sqrt(gx * gx + gy * gy));
            merged.largestTurnGon = std::max(merged.largestTurnGon, JoinTurnGon(a, b));
            if (taken[At(nextLine)]) {
                // Only the first line of a ring can be met again: every other
                // line has both its ends chained to lines already walked.
                merged.closed = true;
                break;
            }
            j = nextLine;
            entry = next;
        }
        found.emplace_back(lowest, std::move(merged));
    };

    // Starting only at an unchained end lets one walk cover the whole open chain; a start in the
    // middle would miss the part behind it.
    for (std::int32_t j = 0; j < lineCount; ++j) {
        if (taken[At(j)]) continue;
        if (mate[At(2 * j)] < 0)
            walk(j, 2 * j);
        else if (mate[At(2 * j + 1)] < 0)
            walk(j, 2 * j + 1);
    }
    // Lines still untaken have both ends chained and lie on rings, and ascending order makes the
    // first one met the lowest of its ring.
    for (std::int32_t j = 0; j < lineCount; ++j)
        if (!taken[At(j)]) walk(j, 2 * j);

    // The walk may start above its lowest line: a chain 3-0-5 starts at 3 but sorts as 0. Keys are
    // unique because each line is walked once.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<MergedLine> out;
    out.reserve(found.size());
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

std::vector<Hbod2D> MergedVertices(const Hmapa& map, const MergedLine& merged) {
    std::vector<Hbod2D> out;
    auto add = [&](Hbod2D p) {
        // This also drops the doubled vertex where two joined ends coincide.
        if (out.empty() || !(out.back() == p)) out.push_back(p);
    };
    for (const MergedMember& m : merged.members) {
        const std::vector<Hbod2D>& pts = map.lines[At(m.line)].points;
        if (m.reversed)
            for (auto it = pts.rbegin(); it != pts.rend(); ++it) add(*it);
        else
            for (const Hbod2D& p : pts) add(p);
    }
    // No closing vertex is added when the last one already equals the first, or when the ring has
    // shrunk to a single point.
    if (merged.closed && out.size() > 1 && !(out.back() == out.front())) out.push_back(out.front());
    return out;
}

}  // namespace mz
