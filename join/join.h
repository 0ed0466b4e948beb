// Joining: the connection table of line ends and the pairing stages.
#pragma once

#include <cstdint>

#include "document/connections.h"
#include "document/geometry.h"
#include "document/progress.h"

namespace mz {

// The work of "Pospojovat": rebuilds `table` from the lines of `theMap`, pairs
// the ends, marks edge ends, and returns the number of ends left free. The
// caller shows "Počet chyb " followed by that number.
std::int32_t JoinEnds(const Hmapa& theMap, ConnectionTable& table, Progress& progress);

}  // namespace mz
