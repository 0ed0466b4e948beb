// The least sum of costs over variables of a few states each: a cost for each
// variable in each of its states and one for each linked pair of variables in
// each pair of their states. Solved exactly by eliminating the variables one
// by one (a tree of clusters), as long as the clusters stay small.
#pragma once

#include <cstdint>
#include <vector>

namespace mz {

struct MinSumProblem {
    std::vector<std::int32_t> states;        // per variable, at least 1
    std::vector<std::vector<double>> alone;  // per variable: a cost per state (empty: none)
    struct Pair {
        std::int32_t a = 0;
        std::int32_t b = 0;        // a != b
        std::vector<double> cost;  // states[a] x states[b], a's state major; infinity: not allowed
        double weight = 0.0;       // how much the pair matters: the weakest are left out when too tangled
    };
    std::vector<Pair> pairs;
};

struct MinSumSolution {
    std::vector<std::int32_t> state;  // the best state of each variable
    double cost = 0.0;                // the sum of every cost at `state`
    // Per variable and state: the least sum with the variable in that state.
    std::vector<std::vector<double>> least;
    // False when the pairs were too tangled for clusters of at most
    // `tableLimit` combinations of states: the weakest pairs were left out of
    // the search (and `least`), and only counted in `cost`.
    bool exact = true;
};

// Without `least`, only the best states and their cost (half the work).
MinSumSolution SolveMinSum(const MinSumProblem& problem, double tableLimit = 1 << 20, bool least = true);

}  // namespace mz
