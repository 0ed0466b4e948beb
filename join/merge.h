// Merged lines: the traced lines chained through their connections into
// continuous polylines.
#pragma once

#include <cstdint>
#include <vector>

#include "document/connections.h"
#include "document/geometry.h"

namespace mz {

// One traced line inside a merged line, walked from its start to its end or,
// when `reversed`, from its end to its start.
struct MergedMember {
    std::int32_t line = 0;
    bool reversed = false;
    friend bool operator==(const MergedMember&, const MergedMember&) = default;
};

struct MergedLine {
    std::vector<MergedMember> members;  // in the order of the walk
    bool closed = false;                // the walk returns to its first line
    std::int32_t joins = 0;             // connections bridged (a ring counts its closing one)
    double longestJoin = 0.0;           // pixels between the two ends of the longest bridged connection
    double largestTurnGon = 0.0;        // largest change of direction at a join, 0..200 gon
};

// For every line end (record 2j is the start of line j, 2j + 1 its end) the end
// it is chained to, or -1. Links that point both ways come first; a one-way
// link is taken when neither of its ends is taken yet, in record order. Records
// outside the lines of the map are ignored.
std::vector<std::int32_t> ChainedEnds(const ConnectionTable& table, std::int32_t lineCount);

// Chains the lines of `map` through the connections of `table`. Every line
// belongs to exactly one merged line. An open chain is walked from an end
// without a partner, starting with the lowest-numbered line that has one; a
// ring starts at its lowest-numbered line, walked forward. Merged lines come in
// the order of their lowest line number.
std::vector<MergedLine> MergeLines(const Hmapa& map, const ConnectionTable& table);

// The vertices of a merged line in the order of the walk (raw traced vertices,
// as in the line file): a vertex that repeats the one before it is left out; a
// closed ring ends with its first vertex again.
std::vector<Hbod2D> MergedVertices(const Hmapa& map, const MergedLine& merged);

// The change of direction at a join, in gon (0 straight on, 200 back): the
// larger of the turns from the leaving line onto the bridge and from the bridge
// onto the entered line, or the turn between the two lines when the ends
// coincide. `leaving` and `entered` are the records of the two ends, their
// angles pointing out of their lines.
double JoinTurnGon(const ConnectionRecord& leaving, const ConnectionRecord& entered);

}  // namespace mz
