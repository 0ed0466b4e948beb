// The pairing stages 1, 2 and 4.
//
// Each search of these stages is defined as a scan over the whole table: every
// candidate in ascending index order, a candidate becoming the best when its
// score is strictly below the best so far (which starts at 1,000,000). The best
// is therefore the candidate with the smallest score, the lowest index among
// equal scores, provided that score is below 1,000,000. That best alone is then
// judged by the stage's thresholds, and nothing but that judgement (and the
// best's score and index, and in stage 1 its angle deviation) has any effect.
//
// The searches below look only at the ends near the searching end, through a
// grid of buckets, in no index order. They produce the same decision:
//
// 1. Order. The candidates seen are compared by (score, index): a candidate
//    replaces the best when its score is lower, or equal with a lower index.
//    The result is the minimum of that order over the candidates seen, which
//    is what the ascending scan with "<" finds, whatever the visiting order.
//    The starting best (1,000,000, no index) still keeps scores of 1,000,000
//    or more out, as in the scan.
//
// 2. A score is never below the distance d of the two ends (d + e with e >= 0
//    rounds to a float >= d, d being a float; stage 2's penalty multiplies by
//    g/75 > 2 with three float roundings, still >= d). A stage accepts only
//    scores below a limit L (stage 1: both of its conditions need score < 80;
//    stage 2: < 500) or at most 30 (stage 4). Let A be all candidates the scan
//    would consider and A' those with d < L (stage 4: d <= 30); the search
//    sees every member of A' (point 4) and possibly others.
//    - If the scan's best b has a score below L (at most 30), then b has d
//      below L, so b is in A' and seen; nothing seen comes before it in the
//      (score, index) order, as it would come before it in A as well. Same
//      best, same score, same deviation, same decision.
//    - Otherwise the scan accepts nothing. The search finds either no
//      candidate, or a best whose score is at least the scan's best, so at
//      least L (above 30): it accepts nothing either. (Stage 4's other
//      rejections, "no candidate" and "same code", lead to the same nothing.)
//    The decisions agree, ties included.
//
// 3. Pruning by the best so far: a candidate with d greater than the current
//    best score has a score greater than it and can neither replace the best
//    nor tie with it; since the best only decreases, it could not later either.
//    So skipping it does not change the minimum of point 1. A candidate with d
//    equal to the best is still scored (it may tie with a lower index).
//
// 4. The grid. DistanceOfOffsets is a monotone function of dx*dx + dy*dy (an
//    exact integer, then an increasing rounding to double, sqrt, and an
//    increasing rounding to float). A cell whose every point differs from the
//    centre by at least gx and gy in x and y, or a ring of cells whose points
//    differ by at least (k-1)*cell + 1 in x or in y, therefore holds only
//    points with d >= DistanceOfOffsets(gx, gy), computed with the very same
//    function as d. The search leaves out a cell or ring only when that bound
//    already excludes the candidate by point 2 or 3, so every member of A'
//    that point 3 does not exclude is visited.
//
// Every score is computed by the functions of join/measures.h from the same
// sine and cosine of each angle, so a candidate that is seen gets exactly the
// score the scan gives it. Links change during a sweep but the end points do
// not: the grid holds positions only, and the partner of a candidate is read
// when it is visited, as the scan would read it at that moment.
#include <cstdint>
#include <vector>

#include "join/join.h"
#include "join/measures.h"
#include "join/spatial_index.h"

namespace mz {

namespace {

constexpr float kNoScore = 1000000.0f;

// The best candidate of one search: lowest score, lowest index among equal ones.
struct Best {
    float score = kNoScore;
    std::int32_t index = -1;

    bool offer(float s, std::int32_t i) {
        if (s < score || (s == score && i < index)) {
            score = s;
            index = i;
            return true;
        }
        return false;
    }
};

// The end points of a table with their rays, and the grid over them.
struct Ends {
    std::vector<EndRay> rays;
    EndPointGrid grid;

    explicit Ends(const ConnectionTable& table) : rays(RaysOf(table)), grid(PointsOf(rays)) {}

    static std::vector<EndRay> RaysOf(const ConnectionTable& table) {
        std::vector<EndRay> r;
        r.reserve(static_cast<std::size_t>(table.connectionCount));
        for (std::int32_t i = 0; i < table.connectionCount; ++i) r.push_back(RayOf(table[i]));
        return r;
    }
    static std::vector<Hbod2D> PointsOf(const std::vector<EndRay>& rays) {
        std::vector<Hbod2D> p;
        p.reserve(rays.size());
        for (const EndRay& r : rays) p.push_back(r.point);
        return p;
    }
    const EndRay& operator[](std::int32_t i) const { return rays[static_cast<std::size_t>(i)]; }
};

bool IsLinked(std::int32_t partner) { return partner >= 0; }

}  // namespace

void PairFacingEnds(ConnectionTable& table, Progress& progress) {
    const std::int32_t n = table.connectionCount;
    const Ends ends(table);
    for (int sweep = 0; sweep < 3; ++sweep) {
        for (std::int32_t v = 0; v < n; ++v) {
            progress.stepIt();
            const EndRay& rv = ends[v];
            Best best;
            float deviation = 0.0f;
            ends.grid.Search(
                rv.point, [&](float bound) { return bound < 80 && bound <= best.score; },
                [&](std::int32_t i) {
                    if (i <= v) return;  // candidates lie after v; earlier ones search themselves
                    const EndRay& ri = ends[i];
                    const float d = EndDistance(rv.point, ri.point);
                    if (!(d < 80) || d > best.score) return;
                    const auto s = FacingScore(rv, ri, d);
                    if (s && best.offer(*s, i)) deviation = AngleDeviation(rv.angle, ri.angle);
                });
            const float score = best.score;
            if (!((score < 45 && deviation < 70) || (score < 80 && deviation < 15))) continue;
            const std::int32_t c = best.index;
            if (!IsLinked(table[c].partner)) {
                ReleasePartner(table, v);
                LinkEnds(table, v, c, score);
            } else if (table[c].distance > 1.2 * score) {
                TakeOver(table, v, c, score);
            }
        }
    }
}

void PairAlongDirection(ConnectionTable& table, Progress& progress) {
    const std::int32_t n = table.connectionCount;
    const Ends ends(table);
    for (int sweep = 0; sweep < 3; ++sweep) {
        for (std::int32_t r = 0; r < n; ++r) {
            progress.stepIt();
            if (table[r].partner == EdgeEnd) continue;
            const EndRay& rr = ends[r];
            Best best;
            ends.grid.Search(
                rr.point, [&](float bound) { return bound < 500 && bound <= best.score; },
                [&](std::int32_t c) {
                    if (c == r || table[c].partner == EdgeEnd) return;
                    const EndRay& rc = ends[c];
                    const float d = EndDistance(rr.point, rc.point);
                    if (!(d < 500) || d > best.score) return;
                    if (const auto s = DirectionScore(rr, rc, d)) best.offer(*s, c);
                });
            const float score = best.score;
            if (score >= 500) continue;
            const std::int32_t c = best.index;
            if (table[r].partner == FreeEnd && table[c].partner == FreeEnd) {
                LinkEnds(table, r, c, score);
            } else if (table[c].distance > 1.1 * score) {
                // Read also for a free c: the distance of its last link, 0 if it
                // was never linked.
                TakeOver(table, r, c, score);
            }
        }
    }
}

void PairFreeWithEdgeEnds(ConnectionTable& table, Progress& progress) {
    const std::int32_t n = table.connectionCount;
    const Ends ends(table);
    for (std::int32_t r = 0; r < n; ++r) {
        if (IsLinked(table[r].partner)) continue;
        progress.stepIt();
        const EndRay& rr = ends[r];
        Best best;
        ends.grid.Search(
            rr.point, [&](float bound) { return bound <= 30 && bound <= best.score; },
            [&](std::int32_t c) {
                if (c == r || IsLinked(table[c].partner)) return;
                const EndRay& rc = ends[c];
                const float d = EndDistance(rr.point, rc.point);
                if (d > 30 || d > best.score) return;
                if (const auto s = FacingScore(rr, rc, d)) best.offer(*s, c);
            });
        if (best.index < 0) continue;
        const std::int32_t c = best.index;
        // Only the best is tried: a best with r's own code leaves r as it is.
        if (table[c].partner == table[r].partner) continue;
        if (best.score > 30) continue;
        LinkEnds(table, r, c, best.score);
    }
}

}  // namespace mz
