// The view at any zoom: the raster scaled down (every screen pixel that covers
// a stroke pixel shows ink, so thin strokes never vanish) or up (whole raster
// pixels as blocks), with the lines, their numbers and the connections drawn
// at the same scale. At zoom 1 the picture is RenderView's, pixel for pixel.
#pragma once

#include <QImage>
#include <QPointF>

#include "imageio/view_renderer.h"
#include "session/view_window.h"

namespace mz {

// ScreenOf and RasterOf (session/view_window.h) as Qt's points: the screen
// position of the centre of raster pixel (x, y), and the raster position
// under screen position (sx, sy).
QPointF ToScreen(const ViewWindow& window, double x, double y);
QPointF ToRaster(const ViewWindow& window, double sx, double sy);

// The first raster column (or row) that screen column (or row) `index` shows
// when the view starts at raster `offset`: offset + floor(index / zoom). Screen
// pixel i shows the raster pixels from FirstRasterPixel(i) up to, not
// including, FirstRasterPixel(i + 1) (at least one). It may lie beyond the
// raster's edge, which shows as kOutside.
int FirstRasterPixel(int offset, int index, double zoom);

// Colour shown where the zoomed-out raster ends inside the view.
inline constexpr QRgb kOutside = 0xffa0a0a0;

// The view of `window`; zoom 1 is RenderView(content, h, v, width, height).
// Otherwise h and v may be anywhere in the raster, and what lies beyond the
// raster shows as kOutside. Throws std::invalid_argument for a zoom that is
// not positive.
QImage RenderZoomedView(const ViewContent& content, const ViewWindow& window);

// The largest scroll position that still fills a view of `viewSize` screen
// pixels with a raster of `rasterSize` pixels at `zoom`; at zoom 1 the
// layout's own maximum, rasterSize - viewSize. Never negative.
int ScrollMaximum(int rasterSize, int viewSize, double zoom);

// The zoom that shows the whole raster in the view (at most 1).
double FitZoom(int rasterWidth, int rasterHeight, int viewWidth, int viewHeight);

// The next zoom step from `zoom` (steps of √2 through 1, from 1/256 to 8),
// `steps` of them closer (positive) or farther (negative); never below
// `minimum` (the fit zoom) unless already there.
double SteppedZoom(double zoom, int steps, double minimum);

}  // namespace mz
