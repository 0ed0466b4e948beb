#include "contours/heights.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <deque>
#include <limits>
#include <numeric>

#include "contours/minsum.h"

namespace mz {

namespace {

std::size_t At(std::int32_t i) { return static_cast<std::size_t>(i); }

// Whether closed ring `outer` lies around ring `inner`.
bool Encloses(const ContourGraph& graph, std::int32_t outer, std::int32_t inner) {
    for (std::int32_t r = graph.enclosingRing[At(inner)]; r >= 0; r = graph.enclosingRing[At(r)])
        if (r == outer) return true;
    return false;
}

// Two rings side by side, each outside the other, meeting outside both.
bool SideBySideRings(const ContourGraph& graph, const ContourEdge& e, int sa, int sb) {
    const std::int32_t ia = graph.insideSide[At(e.a)], ib = graph.insideSide[At(e.b)];
    if (ia < 0 || ib < 0) return false;
    if (Encloses(graph, e.a, e.b) || Encloses(graph, e.b, e.a)) return false;
    return sa != ia && sb != ib;
}

struct ParityUnion {
    std::vector<std::int32_t> parent;
    std::vector<std::int8_t> parity;  // relative to the parent
    explicit ParityUnion(std::size_t n) : parent(n), parity(n, 0) { std::iota(parent.begin(), parent.end(), 0); }
    std::pair<std::int32_t, int> find(std::int32_t x) {
        int p = 0;
        std::int32_t r = x;
        while (parent[At(r)] != r) {
            p ^= parity[At(r)];
            r = parent[At(r)];
        }
        // Path compression.
        int q = p;
        while (parent[At(x)] != x) {
            const std::int32_t next = parent[At(x)];
            const int px = parity[At(x)];
            parent[At(x)] = r;
            parity[At(x)] = static_cast<std::int8_t>(q);
            q ^= px;
            x = next;
        }
        return {r, p};
    }
};

// The lines on the way from a to b through the forest, both included.
std::vector<std::int32_t> ForestPath(const std::vector<std::vector<std::int32_t>>& tree, std::int32_t a,
                                     std::int32_t b) {
    std::vector<std::int32_t> came(tree.size(), -1);
    std::deque<std::int32_t> queue{a};
    came[At(a)] = a;
    while (!queue.empty() && came[At(b)] < 0) {
        const std::int32_t l = queue.front();
        queue.pop_front();
        for (const std::int32_t m : tree[At(l)])
            if (came[At(m)] < 0) {
                came[At(m)] = l;
                queue.push_back(m);
            }
    }
    std::vector<std::int32_t> path;
    if (came[At(b)] < 0) return path;
    for (std::int32_t l = b; l != a; l = came[At(l)]) path.push_back(l);
    path.push_back(a);
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

int LevelStep(const ContourEdge& e, int upA, int upB) {
    std::array<double, 3> byStep{};  // -1, 0, +1
    for (int sa = 0; sa < kSideCount; ++sa)
        for (int sb = 0; sb < kSideCount; ++sb) {
            const bool bAboveA = sa == upA;  // b lies on a's up side
            const bool aAboveB = sb == upB;
            const int d = bAboveA && !aAboveB ? 1 : (!bAboveA && aAboveB ? -1 : 0);
            byStep[static_cast<std::size_t>(d + 1)] +=
                e.length[static_cast<std::size_t>(sa)][static_cast<std::size_t>(sb)];
        }
    if (byStep[1] >= byStep[0] && byStep[1] >= byStep[2]) return 0;
    return byStep[2] >= byStep[0] ? 1 : -1;
}

ContourOrder OrderContours(const ContourGraph& graph, const std::vector<bool>& leftOut) {
    const std::size_t n = graph.length.size();
    auto out = [&](std::int32_t l) { return At(l) < leftOut.size() && leftOut[At(l)]; };
    struct Candidate {
        std::size_t edge;
        double weight;
        int parity;  // wanted upSide(a) ^ upSide(b)
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < graph.edges.size(); ++i) {
        const ContourEdge& e = graph.edges[i];
        if (out(e.a) || out(e.b)) continue;
        std::array<double, 2> byParity{};
        for (int sa = 0; sa < kSideCount; ++sa)
            for (int sb = 0; sb < kSideCount; ++sb) {
                // The slope continues: b above a on a's up side and a below b
                // on b's down side, so upA == sa and upB != sb (or both
                // swapped): upA ^ upB == 1 ^ sa ^ sb. Side-by-side rings at
                // one level: upA ^ upB == sa ^ sb.
                const int p = SideBySideRings(graph, e, sa, sb) ? (sa ^ sb) : (1 ^ sa ^ sb);
                byParity[static_cast<std::size_t>(p)] +=
                    e.length[static_cast<std::size_t>(sa)][static_cast<std::size_t>(sb)];
            }
        const int parity = byParity[1] > byParity[0] ? 1 : 0;
        const double weight = std::fabs(byParity[1] - byParity[0]);
        if (weight > 0) candidates.push_back({i, weight, parity});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& p, const Candidate& q) { return p.weight > q.weight; });

    ParityUnion sets(n);
    std::vector<std::vector<std::pair<std::int32_t, std::size_t>>> tree(n);  // neighbour, edge
    ContourOrder order;
    for (const Candidate& c : candidates) {
        const ContourEdge& e = graph.edges[c.edge];
        const auto [ra, pa] = sets.find(e.a);
        const auto [rb, pb] = sets.find(e.b);
        if (ra == rb) continue;
        sets.parent[At(rb)] = ra;
        sets.parity[At(rb)] = static_cast<std::int8_t>(pa ^ pb ^ c.parity);
        tree[At(e.a)].emplace_back(e.b, c.edge);
        tree[At(e.b)].emplace_back(e.a, c.edge);
        order.forest.emplace_back(e.a, e.b);
    }

    order.part.assign(n, -1);
    order.level.assign(n, 0);
    order.upSide.assign(n, 0);
    std::int32_t parts = 0;
    for (std::size_t root = 0; root < n; ++root) {
        if (out(static_cast<std::int32_t>(root)) || order.part[root] >= 0) continue;
        std::deque<std::int32_t> queue{static_cast<std::int32_t>(root)};
        order.part[root] = parts;
        while (!queue.empty()) {
            const std::int32_t l = queue.front();
            queue.pop_front();
            for (const auto& [m, ei] : tree[At(l)]) {
                if (order.part[At(m)] >= 0) continue;
                const ContourEdge& e = graph.edges[ei];
                const auto [r1, p1] = sets.find(l);
                const auto [r2, p2] = sets.find(m);
                (void)r1;
                (void)r2;
                order.upSide[At(m)] = static_cast<std::int8_t>(order.upSide[At(l)] ^ p1 ^ p2);
                const int step = e.a == l ? LevelStep(e, order.upSide[At(l)], order.upSide[At(m)])
                                          : -LevelStep(e, order.upSide[At(m)], order.upSide[At(l)]);
                order.level[At(m)] = order.level[At(l)] + step;
                order.part[At(m)] = parts;
                queue.push_back(m);
            }
        }
        ++parts;
    }
    for (const ContourEdge& e : graph.edges) {
        if (out(e.a) || out(e.b) || order.part[At(e.a)] != order.part[At(e.b)]) continue;
        if (LevelStep(e, order.upSide[At(e.a)], order.upSide[At(e.b)]) != order.level[At(e.b)] - order.level[At(e.a)])
            order.contradictions.push_back({e.a, e.b, e.total()});
    }
    return order;
}

namespace {

// The costs the heights are chosen by, in pixels of length.
// Sides: a neighbour pair whose sides do not fit the two lines' levels and up
// sides costs the length they meet along where they do not fit.
constexpr double kEqualShare = 0.1;   // two neighbours at one level: of the length they meet along
constexpr double kIndexShare = 1.0;   // a thick line off a multiple of the index interval, or a thin one on it
constexpr double kHollowShare = 0.1;  // a ring with no ring inside taken for a hollow: of its length
// A ring with no ring inside at the level of a neighbour: of the length they
// meet along, times the gap between them over the ring's mean gap to all its
// neighbours (the ground around a small ring is nearer the level of the
// nearer contours, so the ring more likely repeats theirs).
constexpr double kNearShare = 0.4;
constexpr double kMixedShare = 0.5;     // a line left out as mixing two contours: of its boundary
constexpr double kMixedLeast = 40.0;    //   and at least this
constexpr double kMissingShare = 2.0;   // two neighbours two intervals apart (a contour missing between
constexpr double kMissingLeast = 40.0;  // them): the length they meet along, and this more

// The length along which neighbour pair `e` does not fit line a at a level
// `d` intervals below line b (sign only) with up sides ua and ub.
double Misfit(const ContourEdge& e, int d, int ua, int ub) {
    double against = 0.0;
    for (int sa = 0; sa < kSideCount; ++sa)
        for (int sb = 0; sb < kSideCount; ++sb) {
            const bool bAboveA = sa == ua, aAboveB = sb == ub;
            const bool fits = d > 0 ? bAboveA && !aAboveB : (d < 0 ? !bAboveA && aAboveB : bAboveA == aAboveB);
            if (!fits) against += e.length[static_cast<std::size_t>(sa)][static_cast<std::size_t>(sb)];
        }
    return against;
}

// The lines of one part of the graph and their candidate states: a level
// (intervals from the part's first known height) and an up side, or left
// out as mixing two contours.
struct PartStates {
    std::vector<std::int32_t> lines;
    std::vector<std::int32_t> low, high;  // per line of the part: its levels
    std::vector<bool> canLeave;           // may be left out
    std::int32_t count(std::size_t i) const { return 2 * (high[i] - low[i] + 1) + (canLeave[i] ? 1 : 0); }
    bool out(std::size_t i, std::int32_t s) const { return canLeave[i] && s == count(i) - 1; }
    std::int32_t level(std::size_t i, std::int32_t s) const { return low[i] + s / 2; }
};

}  // namespace

DerivedHeights DeriveHeights(const ContourGraph& graph, const HeightRules& rules) {
    const std::size_t n = graph.length.size();
    DerivedHeights result;
    result.height.assign(n, std::nullopt);
    result.source.assign(n, ContourHeightSource::None);
    result.against.assign(n, 0.0);
    std::vector<bool> leftOut(n, false);
    std::vector<std::optional<double>> known(n);
    const double step = rules.step;
    const double same = 1e-6 * step;
    for (std::size_t l = 0; l < n && l < rules.known.size(); ++l) {
        const std::vector<double>& k = rules.known[l];
        if (k.empty()) continue;
        const auto [lo, hi] = std::minmax_element(k.begin(), k.end());
        if (*hi - *lo > same) {
            leftOut[l] = true;  // two heights on one line
            result.mixed.push_back(static_cast<std::int32_t>(l));
        } else {
            known[l] = *lo;
        }
    }
    const bool anyIndex =
        rules.indexEvery > 0 && std::find(rules.index.begin(), rules.index.end(), true) != rules.index.end();
    auto isMultiple = [&](double h, double of) { return std::fabs(h / of - std::round(h / of)) * of <= same; };
    std::vector<bool> holds(n, false);  // a ring with another ring inside it
    for (std::size_t l = 0; l < n; ++l)
        if (graph.enclosingRing[l] >= 0) holds[At(graph.enclosingRing[l])] = true;
    std::vector<std::vector<std::size_t>> incident(n);
    std::vector<double> boundary(n, 0.0);
    for (std::size_t i = 0; i < graph.edges.size(); ++i) {
        const ContourEdge& e = graph.edges[i];
        if (leftOut[At(e.a)] || leftOut[At(e.b)] || !(e.total() > 0)) continue;
        incident[At(e.a)].push_back(i);
        incident[At(e.b)].push_back(i);
        boundary[At(e.a)] += e.total();
        boundary[At(e.b)] += e.total();
    }
    auto leafRing = [&](std::int32_t l) { return graph.insideSide[At(l)] >= 0 && !holds[At(l)]; };
    std::vector<double> meanGap(n, 0.0);
    for (std::size_t l = 0; l < n; ++l) {
        double across = 0.0;
        for (const std::size_t ei : incident[l]) across += graph.edges[ei].across;
        if (boundary[l] > 0) meanGap[l] = across / boundary[l];
    }
    auto other = [&](std::size_t ei, std::int32_t l) {
        return graph.edges[ei].a == l ? graph.edges[ei].b : graph.edges[ei].a;
    };

    std::vector<std::int32_t> partOf(n, -1);
    std::int32_t parts = 0;
    for (std::size_t root = 0; root < n; ++root) {
        if (leftOut[root] || partOf[root] >= 0) continue;
        PartStates part;
        partOf[root] = parts;
        part.lines.push_back(static_cast<std::int32_t>(root));
        for (std::size_t i = 0; i < part.lines.size(); ++i)
            for (const std::size_t ei : incident[At(part.lines[i])]) {
                const std::int32_t o = other(ei, part.lines[i]);
                if (partOf[At(o)] < 0) {
                    partOf[At(o)] = parts;
                    part.lines.push_back(o);
                }
            }
        ++parts;
        const std::size_t m = part.lines.size();
        std::vector<std::int32_t> index(n, -1);
        for (std::size_t i = 0; i < m; ++i) index[At(part.lines[i])] = static_cast<std::int32_t>(i);
        std::vector<std::size_t> ks;
        for (std::size_t i = 0; i < m; ++i)
            if (known[At(part.lines[i])]) ks.push_back(i);
        if (ks.empty()) {
            for (const std::int32_t l : part.lines) result.undecided.push_back(l);
            continue;
        }
        const double h0 = *known[At(part.lines[ks.front()])];
        auto knownLevel = [&](std::size_t i) {
            return static_cast<std::int32_t>(std::lround((*known[At(part.lines[i])] - h0) / step));
        };
        auto heightAt = [&](std::int32_t lv) { return h0 + step * lv; };
        // The levels each line can reach from the known ones, one interval a
        // neighbour (two where the known heights need more than the
        // contours between them count: a contour missing).
        std::vector<std::vector<std::int32_t>> hops;
        for (const std::size_t k : ks) {
            std::vector<std::int32_t> d(m, -1);
            std::deque<std::size_t> queue{k};
            d[k] = 0;
            while (!queue.empty()) {
                const std::size_t i = queue.front();
                queue.pop_front();
                for (const std::size_t ei : incident[At(part.lines[i])]) {
                    const auto j = At(index[At(other(ei, part.lines[i]))]);
                    if (d[j] < 0) {
                        d[j] = d[i] + 1;
                        queue.push_back(j);
                    }
                }
            }
            hops.push_back(std::move(d));
        }
        int reach = 1;
        bool fits = true;
        for (;; ++reach) {
            part.low.assign(m, std::numeric_limits<std::int32_t>::min());
            part.high.assign(m, std::numeric_limits<std::int32_t>::max());
            fits = true;
            for (std::size_t i = 0; i < m; ++i) {
                for (std::size_t k = 0; k < ks.size(); ++k) {
                    part.low[i] = std::max(part.low[i], knownLevel(ks[k]) - reach * hops[k][i]);
                    part.high[i] = std::min(part.high[i], knownLevel(ks[k]) + reach * hops[k][i]);
                }
                fits = fits && part.low[i] <= part.high[i];
            }
            if (fits || reach == 2) break;
        }
        part.canLeave.assign(m, false);
        for (std::size_t i = 0; i < m; ++i) part.canLeave[i] = !known[At(part.lines[i])];
        if (!fits) {  // not even with contours missing: left undecided
            for (const std::int32_t l : part.lines) result.undecided.push_back(l);
            continue;
        }

        MinSumProblem problem;
        std::vector<std::size_t> pairEdge;  // the edge of each pair
        problem.states.resize(m);
        problem.alone.resize(m);
        for (std::size_t i = 0; i < m; ++i) {
            const std::int32_t l = part.lines[i];
            const std::int32_t count = part.count(i);
            problem.states[i] = count;
            std::vector<double>& cost = problem.alone[i];
            cost.assign(At(count), 0.0);
            for (std::int32_t s = 0; s < count; ++s) {
                if (part.out(i, s)) {
                    cost[At(s)] = std::max(kMixedLeast, kMixedShare * boundary[At(l)]);
                    continue;
                }
                const double h = heightAt(part.level(i, s));
                if (anyIndex) {
                    const bool thick = At(l) < rules.index.size() && rules.index[At(l)];
                    if (thick != isMultiple(h, step * rules.indexEvery))
                        cost[At(s)] += kIndexShare * graph.length[At(l)];
                }
                if (leafRing(l) && s % 2 != graph.insideSide[At(l)]) cost[At(s)] += kHollowShare * graph.length[At(l)];
            }
        }
        for (std::size_t i = 0; i < m; ++i)
            for (const std::size_t ei : incident[At(part.lines[i])]) {
                const ContourEdge& e = graph.edges[ei];
                if (e.a != part.lines[i]) continue;
                const auto j = At(index[At(e.b)]);
                MinSumProblem::Pair pair;
                pair.a = static_cast<std::int32_t>(i);
                pair.b = static_cast<std::int32_t>(j);
                pair.weight = e.total();
                const std::int32_t ca = part.count(i), cb = part.count(j);
                std::array<double, 12> misfit{};  // by sign of d (-1, 0, 1), ua, ub
                for (int d = -1; d <= 1; ++d)
                    for (int ua = 0; ua < 2; ++ua)
                        for (int ub = 0; ub < 2; ++ub) misfit[At((d + 1) * 4 + ua * 2 + ub)] = Misfit(e, d, ua, ub);
                double nearCost = 0.0;
                for (const std::int32_t r : {e.a, e.b})
                    if (leafRing(r) && meanGap[At(r)] > 0)
                        nearCost += kNearShare * (e.across / meanGap[At(r)] - e.total());
                pair.cost.assign(At(ca) * At(cb), 0.0);
                for (std::int32_t sa = 0; sa < ca; ++sa)
                    for (std::int32_t sb = 0; sb < cb; ++sb) {
                        if (part.out(i, sa) || part.out(j, sb)) continue;
                        const std::int32_t d = part.level(j, sb) - part.level(i, sa);
                        double c = std::numeric_limits<double>::infinity();
                        if (d >= -reach && d <= reach) {
                            const int sign = d > 0 ? 1 : (d < 0 ? -1 : 0);
                            c = misfit[At((sign + 1) * 4 + (sa % 2) * 2 + sb % 2)];
                            if (d == 0) c += kEqualShare * e.total() + nearCost;
                            if (d > 1 || d < -1) c += kMissingLeast + kMissingShare * e.total();
                        }
                        pair.cost[At(sa) * At(cb) + At(sb)] = c;
                    }
                problem.pairs.push_back(std::move(pair));
                pairEdge.push_back(ei);
            }
        const MinSumSolution best = SolveMinSum(problem, 1 << 20, !rules.onlyCost);
        result.cost += best.cost;

        // A line keeps its height where every other height costs more.
        std::vector<std::int32_t> level(m, 0);
        std::vector<bool> out(m, false), open(m, false);
        for (std::size_t i = 0; i < m; ++i) {
            const std::int32_t s = best.state[i];
            out[i] = part.out(i, s);
            level[i] = out[i] ? 0 : part.level(i, s);
            if (rules.onlyCost) continue;
            const std::vector<double>& least = best.least[i];
            const double tie = 1e-9 * std::max(1.0, std::fabs(least[At(s)]));
            for (std::int32_t t = 0; t < part.count(i); ++t) {
                const bool differs = part.out(i, t) != out[i] || (!out[i] && part.level(i, t) != level[i]);
                if (differs && least[At(t)] <= least[At(s)] + tie) open[i] = true;
            }
        }
        for (const MinSumProblem::Pair& pair : problem.pairs) {
            const auto i = At(pair.a), j = At(pair.b);
            if (out[i] || out[j]) continue;
            const std::int32_t d = level[j] - level[i];
            const ContourEdge& e = graph.edges[pairEdge[&pair - problem.pairs.data()]];
            double misfit = Misfit(e, d, best.state[i] % 2, best.state[j] % 2);
            if (d > 1 || d < -1) misfit = e.total();
            result.against[At(part.lines[i])] += misfit;
            result.against[At(part.lines[j])] += misfit;
        }
        // One known level: which way is up only the index contours tell.
        bool oneLevel = true;
        for (const std::size_t k : ks) oneLevel = oneLevel && knownLevel(k) == 0;
        if (oneLevel) {
            double indexCost = 0.0, turnedCost = 0.0;
            for (std::size_t i = 0; i < m && anyIndex; ++i) {
                const std::int32_t l = part.lines[i];
                if (out[i]) continue;
                const bool thick = At(l) < rules.index.size() && rules.index[At(l)];
                const double every = step * rules.indexEvery;
                if (thick != isMultiple(heightAt(level[i]), every)) indexCost += graph.length[At(l)];
                if (thick != isMultiple(heightAt(-level[i]), every)) turnedCost += graph.length[At(l)];
            }
            if (indexCost < turnedCost)
                result.directionFromIndex = true;
            else
                for (std::size_t i = 0; i < m; ++i)
                    if (level[i] != 0) open[i] = true;
        }
        for (std::size_t i = 0; i < m; ++i) {
            const std::int32_t l = part.lines[i];
            if (known[At(l)]) {
                result.height[At(l)] = known[At(l)];
                result.source[At(l)] = ContourHeightSource::Known;
            } else if (out[i]) {
                result.mixed.push_back(l);
            } else if (open[i]) {
                result.undecided.push_back(l);
            } else {
                result.height[At(l)] = heightAt(level[i]);
                result.source[At(l)] = ContourHeightSource::Derived;
            }
        }
        // Known heights farther apart than the contours between them count
        // (one interval a neighbour, on the shortest way).
        if (reach > 1) {
            std::vector<std::vector<std::int32_t>> links(n);
            for (const std::int32_t l : part.lines)
                for (const std::size_t ei : incident[At(l)]) links[At(l)].push_back(other(ei, l));
            for (std::size_t x = 0; x < ks.size(); ++x)
                for (std::size_t y = x + 1; y < ks.size(); ++y) {
                    const std::int32_t a = part.lines[ks[x]], b = part.lines[ks[y]];
                    const std::int32_t apart = knownLevel(ks[y]) - knownLevel(ks[x]);
                    const std::int32_t counted = hops[x][ks[y]];
                    if (std::abs(apart) <= counted) continue;
                    result.disagreements.push_back({a, b, (*known[At(b)] - *known[At(a)]) / step,
                                                    apart < 0 ? -counted : counted, ForestPath(links, a, b)});
                }
        }
    }
    std::sort(result.mixed.begin(), result.mixed.end());
    std::sort(result.undecided.begin(), result.undecided.end());
    return result;
}

}  // namespace mz
