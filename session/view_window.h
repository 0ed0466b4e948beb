// Where the window's view looks and how its screen pixels meet the raster's,
// without Qt: the view drawing (imageio/zoomed_view.h) and the review's
// hit-testing (session/review_picks.h) share it.
#pragma once

namespace mz {

// Where the view looks: the raster position (h, v) at its top-left corner, its
// size in screen pixels and the zoom (screen pixels per raster pixel).
struct ViewWindow {
    int h = 0;
    int v = 0;
    int width = 0;
    int height = 0;
    double zoom = 1.0;
};

// A position on the screen or in the raster, in pixels (not rounded).
struct ViewPoint {
    double x = 0.0;
    double y = 0.0;
};

// Screen position of the centre of raster pixel (x, y); at zoom 1 the pixel's
// own position, as the 1:1 view places it.
inline ViewPoint ScreenOf(const ViewWindow& w, double x, double y) {
    return {(x - w.h + 0.5) * w.zoom - 0.5, (y - w.v + 0.5) * w.zoom - 0.5};
}

// The raster position under screen position (sx, sy) (not rounded).
inline ViewPoint RasterOf(const ViewWindow& w, double sx, double sy) {
    return {(sx + 0.5) / w.zoom - 0.5 + w.h, (sy + 0.5) / w.zoom - 0.5 + w.v};
}

}  // namespace mz
