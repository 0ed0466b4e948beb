// Where and how large the main window starts: large enough to show the whole
// raster of a file given at start, within the screen, at the place it had
// when it was last closed.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace mz {

// The outer size that shows a raster of width × height whole at 100 %: the
// raster plus the room for the buttons, scroll bars and progress bar (the
// layout's maximum), at least the layout's minimum, and at most `available`
// (the screen's available area) for a larger raster.
QSize StartSize(int rasterWidth, int rasterHeight, QSize available);

// The top-left corner for a window of outer `size` that wants to stand at
// `wanted`: moved just as far as needed to lie inside `available`; a window
// larger than the area keeps its top-left corner at the area's.
QPoint PlaceInside(QPoint wanted, QSize size, const QRect& available);

}  // namespace mz
