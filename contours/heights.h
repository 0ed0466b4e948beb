// Heights of contour lines from a few known ones: neighbouring contours
// differ by 0 or one interval, the direction coming from the known heights,
// the index contours and the sides the neighbours lie on.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "contours/graph.h"

namespace mz {

// The order of the contours as far as the graph alone tells it: for every
// line its part of the graph (lines linked by neighbours), its level in
// intervals relative to the first line of that part, and its up side (the
// side of ContourEdge on which the ground rises). The direction of a whole
// part is unknown: turned over, every level changes its sign and every up
// side swaps. Lines in `left out` belong to no part (-1).
//
// Each line's up side is chosen so that its neighbours continue the slope
// (one lies on the up side, the other on the down side of both), except two
// rings side by side outside each other, which are taken to be at one level
// (two hills or two hollows around a saddle). Where the neighbours disagree,
// the longer shared boundaries win: the neighbours are linked in the order of
// their shared length (a maximum spanning forest).
struct ContourOrder {
    std::vector<std::int32_t> part;
    std::vector<std::int32_t> level;
    std::vector<std::int8_t> upSide;
    // Neighbour pairs whose sides contradict the levels (a, b, boundary length).
    struct Contradiction {
        std::int32_t a = 0;
        std::int32_t b = 0;
        double length = 0.0;
    };
    std::vector<Contradiction> contradictions;
    // The neighbour pairs that decided the levels (the spanning forest).
    std::vector<std::pair<std::int32_t, std::int32_t>> forest;
};
ContourOrder OrderContours(const ContourGraph& graph, const std::vector<bool>& leftOut = {});

// The level difference (intervals, b minus a) that the sides of edge `e` give
// with the up sides of its two lines: +1, -1 or 0.
int LevelStep(const ContourEdge& e, int upA, int upB);

enum class ContourHeightSource : std::uint8_t { None, Known, Derived, Profile };

struct HeightRules {
    double step = 0.0;                       // the contour interval, > 0
    std::vector<std::vector<double>> known;  // per line: the known heights given on it
    std::vector<bool> index;                 // per line: drawn thicker, an index contour
    std::int32_t indexEvery = 5;             // an index contour every this many intervals
    // The best heights and their cost alone, without telling which lines
    // another height fits as well (every line with a height is decided):
    // for comparing trials.
    bool onlyCost = false;
};

// Every line gets a level and an up side (the side on which the ground
// rises), or is left out as mixing two contours; the choice is the one of
// least cost over the whole part of the graph (found exactly by eliminating
// the lines one by one, see contours/minsum.h). The costs, in pixels of
// length (contours/heights.cpp): neighbours more than one interval apart are
// not allowed (two, at a high cost, only where the known heights need more
// intervals than the contours between them count); a neighbour pair whose
// sides do not fit the levels and up sides costs the length along which they
// do not fit; two neighbours at one level cost a tenth of the length they
// meet along (the slope going on is the rule, a level repeated the
// exception); a line whose thickness does not fit its height (a thick one
// off a multiple of the index interval, a thin one on it) costs its length; a
// ring with no ring inside taken for a hollow costs a tenth of its length (a
// ring with nothing inside is more often a knoll), and at the level of a
// neighbour it costs more the farther that neighbour is from it compared
// with its others (the ground around a small ring is nearer the level of the
// nearer contours); a line left out costs half its boundary with its
// neighbours, at least 40. Known heights are fixed.
struct DerivedHeights {
    std::vector<std::optional<double>> height;  // per line
    std::vector<ContourHeightSource> source;    // Known, Derived or None
    // Lines whose neighbours or known heights need two heights: they mix two
    // contours (joined across a gap to the wrong line). Left without a height.
    std::vector<std::int32_t> mixed;
    // Lines the rules cannot decide (no known height in their part of the
    // graph, another height costing as little, or with a single known level
    // which way is up), left without a height.
    std::vector<std::int32_t> undecided;
    // Two known heights that the contours between them do not fit: the
    // graph counts `graphSteps` intervals from line a to line b where the
    // heights differ by `knownSteps` (a contour missing or mixed between them).
    struct Disagreement {
        std::int32_t a = 0;
        std::int32_t b = 0;
        double knownSteps = 0.0;
        std::int32_t graphSteps = 0;
        std::vector<std::int32_t> between;  // the lines linking a to b, a and b included
    };
    std::vector<Disagreement> disagreements;
    // Direction taken from the index contours in parts with one known level.
    bool directionFromIndex = false;
    // The least cost, summed over the parts of the graph.
    double cost = 0.0;
    // Per line: the length of its boundary with its neighbours whose sides
    // do not fit the heights chosen, and of neighbours two intervals away.
    std::vector<double> against;
};

DerivedHeights DeriveHeights(const ContourGraph& graph, const HeightRules& rules);

}  // namespace mz
