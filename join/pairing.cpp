// The pairing stages 1, 2 and 4. The searches look only at the ends near the
// searching end, through a grid of buckets, and reach the decisions of the
// literal scan over the whole table; docs/design.md says why.
#include <cstdint>
#include <vector>

#include "join/join.h"
#include "join/measures.h"
#include "join/spatial_index.h"

namespace mz {

namespace {

constexpr float kNoScore = 1000000.0f;

// Stage 1 (facing ends): a pair is taken when its score is below kFacingNear
// and the ends deviate from opposite directions by less than kFacingNearSkew
// gon, or its score is below kFacingFar with less than kFacingFarSkew gon.
constexpr int kFacingNear = 45;
constexpr int kFacingNearSkew = 70;
constexpr int kFacingFar = 80;
constexpr int kFacingFarSkew = 15;
// Stages 1 and 2: a linked candidate is taken over when its link is longer
// than this many times the new score.
constexpr double kFacingTakeOver = 1.2;
constexpr double kAlongTakeOver = 1.1;
// Stage 2: scores from this on are never taken.
constexpr int kAlongLimit = 500;
// Stage 4: a free end is linked with an edge end at most this far away.
constexpr int kEdgePartnerReach = 30;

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
                rv.point, [&](float bound) { return bound < kFacingFar && bound <= best.score; },
                [&](std::int32_t i) {
                    if (i <= v) return;  // candidates lie after v; earlier ones search themselves
                    const EndRay& ri = ends[i];
                    const float d = EndDistance(rv.point, ri.point);
                    if (!(d < kFacingFar) || d > best.score) return;
                    const auto s = FacingScore(rv, ri, d);
                    if (s && best.offer(*s, i)) deviation = AngleDeviation(rv.angle, ri.angle);
                });
            const float score = best.score;
            if (!((score < kFacingNear && deviation < kFacingNearSkew) ||
                  (score < kFacingFar && deviation < kFacingFarSkew)))
                continue;
            const std::int32_t c = best.index;
            if (!IsLinked(table[c].partner)) {
                ReleasePartner(table, v);
                LinkEnds(table, v, c, score);
            } else if (table[c].distance > kFacingTakeOver * score) {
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
                rr.point, [&](float bound) { return bound < kAlongLimit && bound <= best.score; },
                [&](std::int32_t c) {
                    if (c == r || table[c].partner == EdgeEnd) return;
                    const EndRay& rc = ends[c];
                    const float d = EndDistance(rr.point, rc.point);
                    if (!(d < kAlongLimit) || d > best.score) return;
                    if (const auto s = DirectionScore(rr, rc, d)) best.offer(*s, c);
                });
            const float score = best.score;
            if (score >= kAlongLimit) continue;
            const std::int32_t c = best.index;
            if (table[r].partner == FreeEnd && table[c].partner == FreeEnd) {
                LinkEnds(table, r, c, score);
            } else if (table[c].distance > kAlongTakeOver * score) {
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
            rr.point, [&](float bound) { return bound <= kEdgePartnerReach && bound <= best.score; },
            [&](std::int32_t c) {
                if (c == r || IsLinked(table[c].partner)) return;
                const EndRay& rc = ends[c];
                const float d = EndDistance(rr.point, rc.point);
                if (d > kEdgePartnerReach || d > best.score) return;
                if (const auto s = FacingScore(rr, rc, d)) best.offer(*s, c);
            });
        if (best.index < 0) continue;
        const std::int32_t c = best.index;
        // Only the best is tried: a best with r's own code leaves r as it is.
        if (table[c].partner == table[r].partner) continue;
        if (best.score > kEdgePartnerReach) continue;
        LinkEnds(table, r, c, best.score);
    }
}

}  // namespace mz
