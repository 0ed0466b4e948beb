// Heights of contour lines from profiles drawn across them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "document/geometry.h"
#include "join/merge.h"

namespace mz {

// A height for every traced line, or nothing; indexed by line number.
using LineHeights = std::vector<std::optional<double>>;

struct ProfilePoint {
    double x = 0.0;
    double y = 0.0;
};

struct ProfileOutcome {
    // Merged lines (indices into the merged list) in the order the profile
    // crosses them, each once, with the height it gave them.
    std::vector<std::pair<std::int32_t, double>> assigned;
    // Merged lines the profile crosses more than once; they keep the height of
    // their first crossing.
    std::vector<std::int32_t> crossedAgain;
    // Merged lines that had a different height before (the new one replaced it),
    // with that earlier height.
    std::vector<std::pair<std::int32_t, double>> replaced;
};

// The parameters t in [0, 1] along the segment from `from` to `to` where it
// meets the polyline `vertices`, ascending; a meeting at a shared vertex of two
// segments counts once. Segments parallel to the profile are not counted.
std::vector<double> ProfileCrossings(ProfilePoint from, ProfilePoint to, const std::vector<Hbod2D>& vertices);

// Assigns heights along the profile segment `from`-`to` (coordinates of the
// traced vertices, as in the line file): the first merged line crossed gets
// `start`, the k-th next one start + k * step. Every member line of a merged
// line gets its height in `heights` (grown to the map's line count).
ProfileOutcome ElevateAlongProfile(const Hmapa& map, const std::vector<MergedLine>& merged, ProfilePoint from,
                                   ProfilePoint to, double start, double step, LineHeights& heights);

}  // namespace mz
