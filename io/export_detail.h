// Helpers shared by the export writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/connections.h"
#include "document/geometry.h"
#include "io/export.h"

namespace mz::detail {

// The vertices of `line` shifted to the centres of their tracking windows. A
// line with one vertex gives it twice, so that every exported line has the two
// positions a polyline needs; a line without vertices gives none.
std::vector<Hbod2D> ExportedVertices(const Hcara& line);

Hbod2D Shifted(Hbod2D p);

// Text of an end state: "free" (needs a partner), "edge" (leads out of the
// picture), or the number for any other code.
std::string EndStateText(std::int32_t state);

// The end a connection record stands for: record 2j is the start of line j,
// record 2j + 1 its end.
inline const char* EndName(std::int32_t record) { return record % 2 == 0 ? "start" : "end"; }

}  // namespace mz::detail
