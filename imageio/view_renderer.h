// Drawing of the view: the raster in black and white, the traced lines in red
// with their numbers, and the connections between line ends in aqua.
#pragma once

#include <QImage>

#include "document/connections.h"
#include "document/geometry.h"
#include "document/pixel_grid.h"

namespace mz {

// What the view shows; the references must outlive the call. The window may
// hide the raster (white in its place), the lines' numbers or the connections.
struct ViewContent {
    const Hmapa& theMap;
    const PixelGrid& pixels;
    const ConnectionTable& connections;
    bool showRaster = true;
    bool showNumbers = true;
    bool showConnections = true;
};

// Paints the window of the raster whose top-left raster pixel is (h, v) and
// whose size is width × height into a new 24-bit image of that size, then
// every line (number, then polyline) in index order, then every connection.
// A raster point (x, y) lands at (x - h, y - v); drawing outside is clipped.
// The window must lie inside the raster (std::out_of_range otherwise).
// Text needs a QGuiApplication (the offscreen platform will do).
QImage RenderView(const ViewContent& content, int h, int v, int width, int height);

// The whole raster with all lines and connections (offsets 0, full size).
QImage RenderWholeMap(const ViewContent& content);

}  // namespace mz
