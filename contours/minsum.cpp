/*
 * Finds the state for each variable that makes the sum of single and pair costs least, by
 * eliminating the variables one at a time. Eliminate picks the order, and its clusters form trees
 * in which a step's parent is always a later step. SolveMinSum spreads the costs over the cluster
 * tables, passes least costs up from the first step to the last, and then reads the states off
 * from the last step back to the first. Where a table would exceed the limit, weak pairs are left
 * out of the search and the result is marked as not exact.
 */
#include "contours/minsum.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <numeric>

namespace mz {

namespace {

// The cost of a combination that is ruled out: it stays infinite whatever finite cost is added, so
// it loses to any finite entry.
constexpr double kNever = std::numeric_limits<double>::infinity();

std::size_t At(std::int32_t i) { return static_cast<std::size_t>(i); }

// A table of costs over some variables (ascending), the last one fastest.
struct Table {
    std::vector<std::int32_t> vars;
    std::vector<std::int32_t> card;
    // One entry per combination of states: with cards {2, 3} the states (1, 2) are at 1 * 3 + 2 =
    // 5.
    std::vector<double> value;
};

// `vars` must be ascending, as SubStrides and the cluster tables count on one common order.
// Without variables the product stays 1, so the table holds a single value.
Table EmptyTable(std::vector<std::int32_t> vars, const std::vector<std::int32_t>& states) {
    Table t;
    t.vars = std::move(vars);
    std::size_t size = 1;
    for (const std::int32_t v : t.vars) {
        t.card.push_back(states[At(v)]);
        size *= At(states[At(v)]);
    }
    t.value.assign(size, 0.0);
    return t;
}

// For each variable of `big`, the stride of the same variable in `small`
// (0 where `small` lacks it).
std::vector<std::size_t> SubStrides(const Table& big, const std::vector<std::int32_t>& smallVars,
                                    const std::vector<std::int32_t>& smallCard) {
    std::vector<std::size_t> stride(smallVars.size(), 1);
    // From the last variable backwards: cards {2, 3, 4} give the strides {12, 4, 1}.
    for (std::size_t i = smallVars.size(); i-- > 1;) stride[i - 1] = stride[i] * At(smallCard[i]);
    std::vector<std::size_t> sub(big.vars.size(), 0);
    for (std::size_t i = 0; i < big.vars.size(); ++i) {
        const auto it = std::find(smallVars.begin(), smallVars.end(), big.vars[i]);
        if (it != smallVars.end()) sub[i] = stride[static_cast<std::size_t>(it - smallVars.begin())];
    }
    return sub;
}

// Calls f(index in big, index in small) for every entry of `big`, in order.
template <class F>
void Walk(const Table& big, const std::vector<std::size_t>& sub, F&& f) {
    const std::size_t k = big.vars.size();
    if (k == 0) {
        for (std::size_t i = 0; i < big.value.size(); ++i) f(i, 0);
        return;
    }
    // The last variable in an inner loop, the others counted around it.
    const std::size_t inner = At(big.card[k - 1]);
    // Is 0 when `small` lacks the last variable; the inner loop then stays on one entry of
    // `small`.
    const std::size_t innerStride = sub[k - 1];
    std::vector<std::int32_t> at(k, 0);
    std::size_t s = 0;
    for (std::size_t i = 0; i < big.value.size(); i += inner) {
        for (std::size_t j = 0, t = s; j < inner; ++j, t += innerStride) f(i + j, t);
        // Counts up like an odometer: the first digit that does not overflow ends the carry, and
        // those passed on the way go back to 0.
        for (std::size_t j = k - 1; j-- > 0;) {
            if (++at[j] < big.card[j]) {
                s += sub[j];
                break;
            }
            // The digit had moved `s` forward card - 1 times, so the same amount comes off;
            // recomputing `s` from all digits is not needed.
            s -= sub[j] * At(big.card[j] - 1);
            at[j] = 0;
        }
    }
}

// The variables of `small` must all be in `big`: one that is missing there gets no stride, and
// only its state 0 would be read.
void AddInto(Table& big, const Table& small) {
    const std::vector<std::size_t> sub = SubStrides(big, small.vars, small.card);
    Walk(big, sub, [&](std::size_t i, std::size_t s) { big.value[i] += small.value[s]; });
}

// The least of `big` over the variables not in `keep` (ascending). With
// `less`, the entries of `less` (over the same variables as the result) are
// taken off first, an infinite one leaving its entry out.
Table LeastOver(const Table& big, const std::vector<std::int32_t>& keep, const std::vector<std::int32_t>& states,
                const Table* less = nullptr) {
    Table result = EmptyTable(keep, states);
    std::fill(result.value.begin(), result.value.end(), kNever);
    const std::vector<std::size_t> sub = SubStrides(big, result.vars, result.card);
    Walk(big, sub, [&](std::size_t i, std::size_t s) {
        double v = big.value[i];
        // Infinity less infinity is NaN, so an infinite entry of `less` is handled before
        // subtracting.
        if (less != nullptr) v = less->value[s] == kNever ? kNever : v - less->value[s];
        if (v < result.value[s]) result.value[s] = v;
    });
    return result;
}

// The entries of `order` and `cluster` at one index belong to the same step. When stuck, the last
// entry of both is the step that did not fit, and the variables still left are in neither.
struct Elimination {
    std::vector<std::int32_t> order;                 // variables in the order eliminated
    std::vector<std::vector<std::int32_t>> cluster;  // per step: the variable and its neighbours then, ascending
    std::int32_t stuck = -1;                         // the step whose cluster is too large, or -1
};

// Greedy: the next variable is the one whose table with its remaining neighbours is smallest, the
// lowest index on a tie. Only active pairs link variables.
Elimination Eliminate(const std::vector<std::int32_t>& states, const std::vector<MinSumProblem::Pair>& pairs,
                      const std::vector<bool>& active, double tableLimit) {
    const std::size_t n = states.size();
    std::vector<std::vector<std::int32_t>> links(n);
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        if (!active[p]) continue;
        links[At(pairs[p].a)].push_back(pairs[p].b);
        links[At(pairs[p].b)].push_back(pairs[p].a);
    }
    for (auto& l : links) {
        std::sort(l.begin(), l.end());
        l.erase(std::unique(l.begin(), l.end()), l.end());
    }
    Elimination e;
    std::vector<bool> gone(n, false);
    auto size = [&](std::size_t v) {
        // Counted in double, as the product over many neighbours could overflow an integer.
        double s = states[v];
        for (const std::int32_t m : links[v]) s *= states[At(m)];
        return s;
    };
    for (std::size_t step = 0; step < n; ++step) {
        std::size_t best = n;
        double bestSize = 0.0;
        for (std::size_t v = 0; v < n; ++v) {
            if (gone[v]) continue;
            const double s = size(v);
            if (best == n || s < bestSize) {
                best = v;
                bestSize = s;
            }
        }
        std::vector<std::int32_t> c = links[best];
        c.push_back(static_cast<std::int32_t>(best));
        std::sort(c.begin(), c.end());
        e.order.push_back(static_cast<std::int32_t>(best));
        e.cluster.push_back(c);
        // The smallest table is already too large, so no other variable would fit either: with 3
        // states each and a limit of 20, a variable with two neighbours needs 27.
        if (bestSize > tableLimit) {
            e.stuck = static_cast<std::int32_t>(step);
            return e;
        }
        gone[best] = true;
        // The table left behind by `best` depends on all its neighbours together, so they become
        // linked to one another. Inserting in place keeps the lists sorted for the binary search.
        for (const std::int32_t m : links[best]) {
            std::vector<std::int32_t>& l = links[At(m)];
            l.erase(std::remove(l.begin(), l.end(), static_cast<std::int32_t>(best)), l.end());
            for (const std::int32_t o : links[best])
                if (o != m && !std::binary_search(l.begin(), l.end(), o))
                    l.insert(std::upper_bound(l.begin(), l.end(), o), o);
        }
        links[best].clear();
    }
    return e;
}

}  // namespace

// Without `least` the downward pass is skipped and the lists in solution.least stay empty. The
// states and the cost are found either way.
MinSumSolution SolveMinSum(const MinSumProblem& problem, double tableLimit, bool least) {
    const std::size_t n = problem.states.size();
    const std::vector<MinSumProblem::Pair>& pairs = problem.pairs;
    MinSumSolution solution;
    solution.state.assign(n, 0);
    solution.least.resize(n);
    if (n == 0) return solution;

    // Leave out the weakest pairs of a cluster too large until none is.
    std::vector<bool> active(pairs.size(), true);
    Elimination elimination = Eliminate(problem.states, pairs, active, tableLimit);
    // Each round leaves out one pair and plans the elimination afresh, as the order may change
    // altogether. After 64 rounds the forest ends the search for a plan that fits.
    for (int round = 0; elimination.stuck >= 0; ++round) {
        solution.exact = false;
        if (round >= 64) {
            // A maximum spanning forest of the pairs: clusters of two.
            std::vector<std::size_t> byWeight(pairs.size());
            std::iota(byWeight.begin(), byWeight.end(), 0);
            // Stable, so pairs of equal weight keep their given order and the same input gives the
            // same forest.
            std::stable_sort(byWeight.begin(), byWeight.end(),
                             [&](std::size_t p, std::size_t q) { return pairs[p].weight > pairs[q].weight; });
            std::vector<std::int32_t> root(n);
            std::iota(root.begin(), root.end(), 0);
            auto find = [&](std::int32_t x) {
                while (root[At(x)] != x) x = root[At(x)] = root[At(root[At(x)])];
                return x;
            };
            std::fill(active.begin(), active.end(), false);
            for (const std::size_t p : byWeight) {
                const std::int32_t ra = find(pairs[p].a), rb = find(pairs[p].b);
                // Both ends are already linked by pairs at least as heavy, and this one would
                // close a cycle: of a triangle with weights 9, 5 and 2, the 2 is dropped.
                if (ra == rb) continue;
                root[At(ra)] = rb;
                active[p] = true;
            }
            // With an infinite limit this run cannot get stuck, so the steps below find all n
            // variables in the order.
            elimination = Eliminate(problem.states, pairs, active, std::numeric_limits<double>::infinity());
            break;
        }
        const std::vector<std::int32_t>& c = elimination.cluster[At(elimination.stuck)];
        const std::int32_t v = elimination.order[At(elimination.stuck)];
        // First the weakest pair with both ends in the cluster. There may be none, when the links
        // of `v` all came from variables eliminated earlier; then the weakest pair of `v` itself,
        // whose other end is already gone.
        std::size_t weakest = pairs.size();
        for (int within = 1; within >= 0 && weakest == pairs.size(); --within)
            for (std::size_t p = 0; p < pairs.size(); ++p) {
                if (!active[p]) continue;
                const bool inA = std::binary_search(c.begin(), c.end(), pairs[p].a);
                const bool inB = std::binary_search(c.begin(), c.end(), pairs[p].b);
                const bool fits = within ? inA && inB : (pairs[p].a == v || pairs[p].b == v);
                if (fits && (weakest == pairs.size() || pairs[p].weight < pairs[weakest].weight)) weakest = p;
            }
        if (weakest == pairs.size()) {
            // The loop's increment makes this 64, so the next round takes the forest branch. This
            // happens when `v` has no active pair and its own states alone exceed the limit.
            round = 63;  // nothing of its own to leave out: the forest
            continue;
        }
        active[weakest] = false;
        elimination = Eliminate(problem.states, pairs, active, tableLimit);
    }

    // The tree of clusters: each step's parent is the step of the first of its
    // other variables to go.
    std::vector<std::size_t> position(n);
    for (std::size_t i = 0; i < n; ++i) position[At(elimination.order[i])] = i;
    std::vector<std::vector<std::int32_t>> separator(n);
    std::vector<std::int32_t> parent(n, -1);
    std::vector<std::vector<std::size_t>> children(n);
    std::vector<Table> local(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t v = elimination.order[i];
        for (const std::int32_t m : elimination.cluster[i])
            if (m != v) separator[i].push_back(m);
        // The variables of the separator all go after step i, so the parent has a higher index
        // than its child; the passes below rely on that. Elimination linked them to one another,
        // so the parent's cluster holds the whole separator: if 2 and 7 remain and 2 goes first,
        // the cluster of 2 also has 7.
        std::size_t first = n;
        for (const std::int32_t m : separator[i]) first = std::min(first, position[At(m)]);
        if (first < n) {
            parent[i] = static_cast<std::int32_t>(first);
            children[first].push_back(i);
        }
        local[i] = EmptyTable(elimination.cluster[i], problem.states);
        // A list that is too short or an empty entry means the variable has no cost of its own.
        const std::vector<double>& alone = problem.alone.size() > At(v) ? problem.alone[At(v)] : std::vector<double>{};
        if (!alone.empty()) {
            Table t;
            t.vars = {v};
            t.card = {problem.states[At(v)]};
            t.value = alone;
            AddInto(local[i], t);
        }
    }
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        if (!active[p]) continue;
        const MinSumProblem::Pair& pair = pairs[p];
        // A pair goes to the step of whichever end is eliminated first, the one cluster sure to
        // hold both, and so is counted once.
        const std::size_t at = std::min(position[At(pair.a)], position[At(pair.b)]);
        Table t;
        if (pair.a < pair.b) {
            t.vars = {pair.a, pair.b};
            t.card = {problem.states[At(pair.a)], problem.states[At(pair.b)]};
            t.value = pair.cost;
        } else {  // transposed, to keep the variables ascending
            t.vars = {pair.b, pair.a};
            const std::size_t sa = At(problem.states[At(pair.a)]), sb = At(problem.states[At(pair.b)]);
            t.card = {problem.states[At(pair.b)], problem.states[At(pair.a)]};
            // The cost has a row per state of `a`. With 2 states for `a` and 3 for `b`, the cost
            // of (1, 0) moves from index 3 to index 1.
            t.value.resize(sa * sb);
            for (std::size_t x = 0; x < sa; ++x)
                for (std::size_t y = 0; y < sb; ++y) t.value[y * sa + x] = pair.cost[x * sb + y];
        }
        AddInto(local[at], t);
    }

    // Up the tree, then down it.
    std::vector<Table> up(n), down(n);
    // Ascending, so the tables of the children are complete before they are added. up[i] then
    // holds, for each combination of the separator's states, the least cost of everything at and
    // below step i.
    for (std::size_t i = 0; i < n; ++i) {
        for (const std::size_t c : children[i]) AddInto(local[i], up[c]);
        if (parent[i] >= 0) up[i] = LeastOver(local[i], separator[i], problem.states);
    }
    // Descending, as down[i] is filled in by the parent.
    for (std::size_t i = n; i-- > 0 && least;) {
        if (parent[i] >= 0) AddInto(local[i], down[i]);  // now every cost of the tree
        // The child already counts its own part, so that comes off first: where the parent's entry
        // is 12 and the child gave 5, 7 goes down.
        for (const std::size_t c : children[i]) down[c] = LeastOver(local[i], separator[c], problem.states, &up[c]);
        const std::int32_t v = elimination.order[i];
        solution.least[At(v)] = LeastOver(local[i], {v}, problem.states).value;
    }
    // Clusters of separate trees: each tree's least sum counts for the others.
    std::vector<std::size_t> rootOf(n);
    std::vector<double> treeLeast;
    std::vector<std::size_t> roots;
    // Parents come before their children here, so rootOf of the parent is already set. The table
    // of a root holds the costs of its whole tree after the upward pass.
    for (std::size_t i = n; i-- > 0;) {
        if (parent[i] < 0) {
            rootOf[i] = roots.size();
            roots.push_back(i);
            treeLeast.push_back(*std::min_element(local[i].value.begin(), local[i].value.end()));
        } else {
            rootOf[i] = rootOf[At(parent[i])];
        }
    }
    if (least && roots.size() > 1) {
        // Trees share no variables, so their least sums simply add: with trees at 3 and 4, a state
        // costing 5 in the first comes to 9 overall. Adding up the others, instead of subtracting
        // from a total, avoids NaN when a tree is infinite.
        std::vector<double> others(roots.size(), 0.0);
        for (std::size_t r = 0; r < roots.size(); ++r)
            for (std::size_t q = 0; q < roots.size(); ++q)
                if (q != r) others[r] += treeLeast[q];
        for (std::size_t i = 0; i < n; ++i)
            for (double& v : solution.least[At(elimination.order[i])]) v += others[rootOf[i]];
    }
    // The best states, from the roots down (each cluster's costs below it
    // are enough for that: the states above are fixed).
    for (std::size_t i = n; i-- > 0;) {
        const std::int32_t v = elimination.order[i];
        const Table& t = local[i];
        // `base` is the offset given by the variables already fixed, `vStride` the distance
        // between states of `v`. With cards {2, 3, 2}, `v` in the middle and the others at state
        // 1, the entries compared are 7, 9 and 11.
        std::size_t stride = 1, base = 0, vStride = 1;
        for (std::size_t k = t.vars.size(); k-- > 0;) {
            if (t.vars[k] == v)
                vStride = stride;
            else
                base += stride * At(solution.state[At(t.vars[k])]);
            stride *= At(t.card[k]);
        }
        // The lowest state wins a tie, and state 0 stays if all are infinite. The downward pass
        // does not sway the choice, since it adds the same amount to all states of `v`.
        std::int32_t best = 0;
        for (std::int32_t s = 1; s < problem.states[At(v)]; ++s)
            if (t.value[base + At(s) * vStride] < t.value[base + At(best) * vStride]) best = s;
        solution.state[At(v)] = best;
    }
    // The cost is summed again from the problem itself, including the pairs left out of the
    // search, so it is the full cost of the states chosen even when the result is not exact.
    for (std::size_t v = 0; v < n; ++v)
        if (problem.alone.size() > v && !problem.alone[v].empty())
            solution.cost += problem.alone[v][At(solution.state[v])];
    for (const MinSumProblem::Pair& pair : pairs)
        solution.cost +=
            pair.cost[At(solution.state[At(pair.a)]) * At(problem.states[At(pair.b)]) + At(solution.state[At(pair.b)])];
    return solution;
}

}  // namespace mz
