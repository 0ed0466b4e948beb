// The nearest seed of every cell of a grid (an exact Euclidean distance
// transform that remembers which seed is nearest).
#pragma once

#include <cstdint>
#include <vector>

namespace mz {

// `seedAt` holds, for each cell of a width x height grid in rows (cell (x, y)
// at y * width + x), the index of the seed in that cell or -1. Returns for
// each cell the cell index of the nearest seed cell (Euclidean distance;
// among equally near ones any), or -1 when there is no seed at all.
std::vector<std::int32_t> NearestSeedCells(std::int32_t width, std::int32_t height,
                                           const std::vector<std::int32_t>& seedAt);

}  // namespace mz
