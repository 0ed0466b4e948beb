// The table of line ends and the links between them.
#pragma once

#include <cstdint>
#include <vector>

#include "document/geometry.h"

namespace mz {

struct ConnectionRecord {
    Hbod2D endPoint;                 // position of the line end
    double angle = 0.0;              // outward direction, radians; unit vector (sin, cos)
    std::int32_t partner = FreeEnd;  // index of the linked record, or FreeEnd / EdgeEnd
    std::int32_t distance = 0;       // score of the last link, truncated
    std::int32_t lineIndex = 0;      // line this end belongs to
    std::int32_t partnerLine = -1;   // lineIndex of the last partner; -1 when never linked
};

// `records` holds room for two records per line as counted by the last join;
// only the first `connectionCount` are in use.
struct ConnectionTable {
    std::vector<ConnectionRecord> records;
    std::int32_t connectionCount = 0;

    ConnectionRecord& operator[](std::int32_t i) { return records[static_cast<std::size_t>(i)]; }
    const ConnectionRecord& operator[](std::int32_t i) const { return records[static_cast<std::size_t>(i)]; }
};

}  // namespace mz
