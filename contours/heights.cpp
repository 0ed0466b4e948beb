#include "contours/heights.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <deque>
#include <numeric>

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

DerivedHeights DeriveHeights(const ContourGraph& graph, const HeightRules& rules) {
    const std::size_t n = graph.length.size();
    DerivedHeights result;
    result.height.assign(n, std::nullopt);
    result.source.assign(n, ContourHeightSource::None);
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

    // A line contradicted by a large share of its neighbours needs two
    // heights: leave it out and order the rest again.
    ContourOrder order = OrderContours(graph, leftOut);
    std::vector<double> boundary(n, 0.0);
    for (const ContourEdge& e : graph.edges) {
        boundary[At(e.a)] += e.total();
        boundary[At(e.b)] += e.total();
    }
    for (int round = 0; round < 32; ++round) {
        std::vector<double> against(n, 0.0);
        for (const auto& c : order.contradictions) {
            against[At(c.a)] += c.length;
            against[At(c.b)] += c.length;
        }
        std::int32_t worst = -1;
        for (std::size_t l = 0; l < n; ++l) {
            if (leftOut[l] || against[l] < 40.0 || against[l] < 0.25 * boundary[l]) continue;
            if (worst < 0 || against[l] > against[At(worst)]) worst = static_cast<std::int32_t>(l);
        }
        if (worst < 0) break;
        leftOut[At(worst)] = true;
        result.mixed.push_back(worst);
        order = OrderContours(graph, leftOut);
    }
    std::sort(result.mixed.begin(), result.mixed.end());

    // Tree neighbours, for the nearest known height of each line.
    std::vector<std::vector<std::int32_t>> tree(n);
    for (const auto& [a, b] : order.forest) {
        tree[At(a)].push_back(b);
        tree[At(b)].push_back(a);
    }
    std::int32_t parts = 0;
    for (std::size_t l = 0; l < n; ++l) parts = std::max(parts, order.part[l] + 1);
    std::vector<std::vector<std::int32_t>> knownIn(At(parts));
    for (std::size_t l = 0; l < n; ++l)
        if (!leftOut[l] && known[l]) knownIn[At(order.part[l])].push_back(static_cast<std::int32_t>(l));

    auto isMultiple = [&](double h, double of) { return std::fabs(h / of - std::round(h / of)) * of <= same; };
    for (std::int32_t part = 0; part < parts; ++part) {
        const std::vector<std::int32_t>& ks = knownIn[At(part)];
        if (ks.empty()) continue;
        // The direction of the part: +1 when its levels grow as the heights do.
        double votes = 0.0;
        for (std::size_t i = 0; i < ks.size(); ++i)
            for (std::size_t j = i + 1; j < ks.size(); ++j) {
                const double dh = *known[At(ks[j])] - *known[At(ks[i])];
                const std::int32_t dr = order.level[At(ks[j])] - order.level[At(ks[i])];
                if (std::fabs(dh) > same && dr != 0) votes += (dh > 0) == (dr > 0) ? 1.0 : -1.0;
            }
        int direction = votes > 0 ? 1 : (votes < 0 ? -1 : 0);
        if (direction == 0 && !rules.index.empty() && rules.indexEvery > 0) {
            const std::int32_t k0 = ks.front();
            std::array<double, 2> score{};
            for (int f = 0; f < 2; ++f) {
                const int sign = f == 0 ? 1 : -1;
                for (std::size_t l = 0; l < n; ++l) {
                    if (leftOut[l] || order.part[l] != part || l >= rules.index.size()) continue;
                    const double h = *known[At(k0)] + step * sign * (order.level[l] - order.level[At(k0)]);
                    const bool multiple = isMultiple(h, step * rules.indexEvery);
                    if (multiple) score[At(f)] += rules.index[l] ? graph.length[l] : -graph.length[l];
                }
            }
            if (score[0] > score[1] && score[0] > 0) direction = 1;
            if (score[1] > score[0] && score[1] > 0) direction = -1;
            if (direction != 0) result.directionFromIndex = true;
        }
        // Every line takes its height from the nearest known line in the forest.
        std::vector<std::int32_t> from(n, -1);
        std::vector<std::int32_t> parent(n, -1);
        std::vector<std::int32_t> visited;  // in the order of the search
        std::deque<std::int32_t> queue;
        for (const std::int32_t k : ks) {
            from[At(k)] = k;
            queue.push_back(k);
        }
        while (!queue.empty()) {
            const std::int32_t l = queue.front();
            queue.pop_front();
            visited.push_back(l);
            for (const std::int32_t m : tree[At(l)])
                if (from[At(m)] < 0) {
                    from[At(m)] = from[At(l)];
                    parent[At(m)] = l;
                    queue.push_back(m);
                }
        }
        for (std::size_t l = 0; l < n; ++l) {
            if (from[l] < 0) continue;
            const std::int32_t k = from[l];
            const std::int32_t dr = order.level[l] - order.level[At(k)];
            if (known[l]) {
                result.height[l] = known[l];
                result.source[l] = ContourHeightSource::Known;
            } else if (dr == 0 || direction != 0) {
                result.height[l] = *known[At(k)] + step * direction * dr;
                result.source[l] = ContourHeightSource::Derived;
            }
        }
        // The slope need not go on past every contour: a crater's rim, a
        // valley's floor turn it. Where the index contours of a branch away
        // from the known lines fit better with the branch turned over (its
        // heights mirrored about the line it hangs on), turn it.
        const bool anyIndex = std::find(rules.index.begin(), rules.index.end(), true) != rules.index.end();
        if (direction != 0 && anyIndex && rules.indexEvery > 0) {
            std::vector<std::vector<std::int32_t>> children(n);
            for (const std::int32_t l : visited)
                if (parent[At(l)] >= 0) children[At(parent[At(l)])].push_back(l);
            const double every = step * rules.indexEvery;
            auto fit = [&](std::size_t l, double h) {
                const bool index = l < rules.index.size() && rules.index[l];
                return (index == isMultiple(h, every) ? 1.0 : -1.0) * graph.length[l];
            };
            std::vector<std::int32_t> branch;
            for (const std::int32_t c : visited) {
                const std::int32_t p = parent[At(c)];
                if (p < 0 || !result.height[At(p)]) continue;
                branch.assign(1, c);
                for (std::size_t i = 0; i < branch.size(); ++i)
                    for (const std::int32_t m : children[At(branch[i])]) branch.push_back(m);
                const double hp = *result.height[At(p)];
                double now = 0.0, turned = 0.0, indexLength = 0.0;
                for (const std::int32_t l : branch) {
                    if (!result.height[At(l)]) continue;
                    now += fit(At(l), *result.height[At(l)]);
                    turned += fit(At(l), 2 * hp - *result.height[At(l)]);
                    if (At(l) < rules.index.size() && rules.index[At(l)]) indexLength += graph.length[At(l)];
                }
                if (indexLength > 0 && turned > now) {
                    for (const std::int32_t l : branch)
                        if (result.height[At(l)]) result.height[At(l)] = 2 * hp - *result.height[At(l)];
                    result.turned.push_back(c);
                }
            }
        }
        for (std::size_t i = 0; i < ks.size(); ++i)
            for (std::size_t j = i + 1; j < ks.size(); ++j) {
                const double dh = *known[At(ks[j])] - *known[At(ks[i])];
                const std::int32_t dr = order.level[At(ks[j])] - order.level[At(ks[i])];
                if (std::fabs(dh - step * (direction == 0 ? 1 : direction) * dr) > same)
                    result.disagreements.push_back(
                        {ks[i], ks[j], dh / step, direction < 0 ? -dr : dr, ForestPath(tree, ks[i], ks[j])});
            }
    }
    for (std::size_t l = 0; l < n; ++l)
        if (!leftOut[l] && !result.height[l]) result.undecided.push_back(static_cast<std::int32_t>(l));
    return result;
}

}  // namespace mz
