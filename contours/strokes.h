// Stroke widths of traced contours, and which of them are index contours
// (drawn thicker, every few intervals).
#pragma once

#include <vector>

#include "contours/graph.h"
#include "document/pixel_grid.h"
#include "document/sparse_grid.h"

namespace mz {

// The median width (pixels) of the stroke under `line` in `ink` (0 stroke),
// measured across the line every few pixels; 0 when nowhere under it is ink.
double StrokeWidthUnder(const PixelGrid& ink, const std::vector<ContourPoint>& line);
double StrokeWidthUnder(const SparseGrid& ink, const std::vector<ContourPoint>& line);

// Which lines are drawn clearly thicker than most: at least 1.3 times the
// median width (by length) of all, those thick ones together being under
// 45 % of the length (else none is).
std::vector<bool> ThickerLines(const std::vector<double>& widths, const std::vector<double>& lengths);

}  // namespace mz
