// Joining: the connection table of line ends and the pairing stages.
#pragma once

#include <cstdint>

#include "document/connections.h"
#include "document/geometry.h"
#include "document/progress.h"
#include "join/measures.h"

namespace mz {

// The work of "Pospojovat": rebuilds `table` from the lines of `theMap`, pairs
// the ends, marks edge ends, and returns the number of ends left free. The
// caller shows "Počet chyb " followed by that number.
std::int32_t JoinEnds(const Hmapa& theMap, ConnectionTable& table, Progress& progress);

// Writes the start and end records of line j at positions connectionCount and
// connectionCount + 1 (which must exist) and adds 2 to connectionCount.
void AppendLineEnds(ConnectionTable& table, std::int32_t j, const Hcara& line);

// Number of the first connectionCount records whose partner is FreeEnd.
std::int32_t CountFreeEnds(const ConnectionTable& table);

// Stage 1: three sweeps linking ends that face each other across a short gap.
// One progress step per record per sweep.
void PairFacingEnds(ConnectionTable& table, Progress& progress);

// Stage 2: three sweeps linking ends with ends that lie ahead of them along
// their direction. One progress step per record per sweep.
void PairAlongDirection(ConnectionTable& table, Progress& progress);

// Stage 3: a free end whose direction leaves the raster of `theMap` within 400
// pixels, with nothing of the links and lines in the way, becomes an edge end.
// One progress step per record.
void MarkEdgeEnds(ConnectionTable& table, const Hmapa& theMap, Progress& progress);

// Stage 4: links a free end with a close edge end. One progress step per record
// that is not linked when the sweep reaches it.
void PairFreeWithEdgeEnds(ConnectionTable& table, Progress& progress);

// Mending by hand. The score a join would give the pair (a, b): the facing
// score of stages 1 and 4 when it admits them, else the lower admissible
// direction score of stage 2 (from either end), else the plain distance of
// the two ends.
float MendScore(const ConnectionTable& table, std::int32_t a, std::int32_t b);

// Links the unlinked records a and b (a != b, both below connectionCount) as
// a join links a pair: partner, distance (MendScore truncated) and partner's
// line. Throws MezorinError when either is out of range or already linked.
void ConnectEnds(ConnectionTable& table, std::int32_t a, std::int32_t b);

// Frees the linked record a and its partner: both become FreeEnd and keep the
// distance and partner's line of the link, as a join's own release does.
// Throws MezorinError when a is out of range or not linked.
void DisconnectEnds(ConnectionTable& table, std::int32_t a);

}  // namespace mz
