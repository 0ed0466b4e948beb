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

    std::vector<std::int32_t> level = order.level;
    std::vector<std::int8_t> up = order.upSide;
    std::vector<bool> holds(n, false);  // a ring with another ring inside it
    for (std::size_t l = 0; l < n; ++l)
        if (graph.enclosingRing[l] >= 0) holds[At(graph.enclosingRing[l])] = true;
    std::vector<std::vector<std::size_t>> incident(n);
    for (std::size_t i = 0; i < graph.edges.size(); ++i) {
        const ContourEdge& e = graph.edges[i];
        if (leftOut[At(e.a)] || leftOut[At(e.b)] || order.part[At(e.a)] != order.part[At(e.b)]) continue;
        incident[At(e.a)].push_back(i);
        incident[At(e.b)].push_back(i);
    }
    auto isMultiple = [&](double h, double of) { return std::fabs(h / of - std::round(h / of)) * of <= same; };
    std::vector<int> partDirection(At(parts), 0);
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
        const auto recordDirection = [&](int d) { partDirection[At(part)] = d; };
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
        // The slope need not go on past every contour: a crater's rim, a
        // valley's floor, a knoll beside a hollow turn it. The line a branch
        // (away from the known lines) hangs on fixes on which of its sides
        // the branch lies, not whether the branch continues the slope there
        // (one interval up or down) or turns (at the same level, the branch's
        // up sides swapped). Each branch, outer ones first, takes the way its
        // index contours and its neighbours beyond the branch fit better.
        const bool anyIndex = std::find(rules.index.begin(), rules.index.end(), true) != rules.index.end();
        recordDirection(direction);
        if (direction != 0) {
            std::vector<std::vector<std::int32_t>> children(n);
            for (const std::int32_t l : visited)
                if (parent[At(l)] >= 0) children[At(parent[At(l)])].push_back(l);
            const double every = step * rules.indexEvery;
            auto heightAt = [&](std::int32_t l, std::int32_t lv) {
                const std::int32_t k = from[At(l)];
                return *known[At(k)] + step * direction * (lv - level[At(k)]);
            };
            auto fit = [&](std::int32_t l, std::int32_t lv) {
                if (!anyIndex || rules.indexEvery <= 0) return 0.0;
                const bool index = At(l) < rules.index.size() && rules.index[At(l)];
                return (index == isMultiple(heightAt(l, lv), every) ? 1.0 : -1.0) * graph.length[At(l)];
            };
            std::vector<std::int32_t> branch;
            std::vector<char> inBranch(n, 0);
            std::vector<std::int32_t> newLevel(n, 0);
            for (const std::int32_t c : visited) {
                const std::int32_t p = parent[At(c)];
                if (p < 0) continue;
                std::size_t link = graph.edges.size();
                for (const std::size_t ei : incident[At(c)])
                    if (graph.edges[ei].a == p || graph.edges[ei].b == p) link = ei;
                if (link == graph.edges.size()) continue;
                branch.assign(1, c);
                for (std::size_t i = 0; i < branch.size(); ++i)
                    for (const std::int32_t m : children[At(branch[i])]) branch.push_back(m);
                for (const std::int32_t l : branch) inBranch[At(l)] = 1;
                // Turned: c's up side swapped, and the whole branch's with it.
                const ContourEdge& e = graph.edges[link];
                const int turnedUp = 1 - up[At(c)];
                const std::int32_t cLevel = e.a == p ? level[At(p)] + LevelStep(e, up[At(p)], turnedUp)
                                                     : level[At(p)] - LevelStep(e, turnedUp, up[At(p)]);
                for (const std::int32_t l : branch) newLevel[At(l)] = cLevel - (level[At(l)] - level[At(c)]);
                double now = 0.0, turned = 0.0;
                for (const std::int32_t l : branch) {
                    now += fit(l, level[At(l)]);
                    turned += fit(l, newLevel[At(l)]);
                    for (const std::size_t ei : incident[At(l)]) {
                        const ContourEdge& f = graph.edges[ei];
                        const std::int32_t o = f.a == l ? f.b : f.a;
                        if (inBranch[At(o)] || from[At(o)] < 0) continue;
                        const int upL = up[At(l)], upO = up[At(o)];
                        const bool lIsA = f.a == l;
                        auto fits = [&](int ul, std::int32_t ll) {
                            const int s = lIsA ? LevelStep(f, ul, upO) : LevelStep(f, upO, ul);
                            return s == (lIsA ? level[At(o)] - ll : ll - level[At(o)]);
                        };
                        if (!fits(upL, level[At(l)])) now -= f.total();
                        if (!fits(1 - upL, newLevel[At(l)])) turned -= f.total();
                    }
                }
                // A lone ring with nothing inside it is a hilltop rather than
                // a hollow where nothing else tells.
                if (branch.size() == 1 && graph.insideSide[At(c)] >= 0 && !holds[At(c)]) {
                    const int inside = graph.insideSide[At(c)];
                    auto hollowness = [&](int upSide) {
                        const int groundUp = direction > 0 ? upSide : 1 - upSide;
                        return groundUp != inside ? 0.5 * graph.length[At(c)] : 0.0;
                    };
                    now -= hollowness(up[At(c)]);
                    turned -= hollowness(1 - up[At(c)]);
                }
                if (turned > now + 1.0) {  // ties (within a pixel) keep the slope going
                    for (const std::int32_t l : branch) {
                        level[At(l)] = newLevel[At(l)];
                        up[At(l)] = static_cast<std::int8_t>(1 - up[At(l)]);
                    }
                    result.turned.push_back(c);
                }
                for (const std::int32_t l : branch) inBranch[At(l)] = 0;
            }
        }
        for (std::size_t l = 0; l < n; ++l) {
            if (from[l] < 0) continue;
            const std::int32_t k = from[l];
            const std::int32_t dr = level[l] - level[At(k)];
            if (known[l]) {
                result.height[l] = known[l];
                result.source[l] = ContourHeightSource::Known;
            } else if (dr == 0 || direction != 0) {
                result.height[l] = *known[At(k)] + step * direction * dr;
                result.source[l] = ContourHeightSource::Derived;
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
    // A line left out for the contradictions of its neighbours, when the
    // neighbours' heights and sides, settled without it, agree on one height
    // and one up side for it (over three quarters of its boundary with them):
    // the contradictions came from the order before it was settled.
    {
        std::vector<std::vector<std::size_t>> around(n);
        for (std::size_t i = 0; i < graph.edges.size(); ++i) {
            around[At(graph.edges[i].a)].push_back(i);
            around[At(graph.edges[i].b)].push_back(i);
        }
        std::vector<std::int32_t> stillMixed;
        std::vector<std::pair<std::int32_t, double>> rescued;
        for (const std::int32_t l : result.mixed) {
            if (known[At(l)] || !rules.known[At(l)].empty()) {
                stillMixed.push_back(l);
                continue;
            }
            struct Vote {
                int up;
                double height;
                double length;
            };
            std::vector<Vote> votes;
            double reach = 0.0;
            for (const std::size_t ei : around[At(l)]) {
                const ContourEdge& e = graph.edges[ei];
                const std::int32_t o = e.a == l ? e.b : e.a;
                if (leftOut[At(o)] || !result.height[At(o)] || order.part[At(o)] < 0) continue;
                const int d = partDirection[At(order.part[At(o)])];
                if (d == 0) continue;
                const int groundUp = d > 0 ? up[At(o)] : 1 - up[At(o)];
                reach += e.total();
                for (int u = 0; u < kSideCount; ++u) {
                    const int s = e.a == l ? LevelStep(e, u, groundUp) : -LevelStep(e, groundUp, u);
                    const double h = *result.height[At(o)] - step * s;
                    auto v = std::find_if(votes.begin(), votes.end(),
                                          [&](const Vote& x) { return x.up == u && std::fabs(x.height - h) <= same; });
                    if (v == votes.end())
                        votes.push_back({u, h, e.total()});
                    else
                        v->length += e.total();
                }
            }
            const Vote* best = nullptr;
            for (const Vote& v : votes)
                if (best == nullptr || v.length > best->length) best = &v;
            if (best != nullptr && reach > 0 && best->length >= 0.75 * reach)
                rescued.emplace_back(l, best->height);
            else
                stillMixed.push_back(l);
        }
        for (const auto& [l, h] : rescued) {
            result.height[At(l)] = h;
            result.source[At(l)] = ContourHeightSource::Derived;
        }
        result.mixed = std::move(stillMixed);
    }
    for (std::size_t l = 0; l < n; ++l)
        if (!leftOut[l] && !result.height[l]) result.undecided.push_back(static_cast<std::int32_t>(l));
    return result;
}

}  // namespace mz
