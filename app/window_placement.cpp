/*
 * Both functions clamp, and the order of min and max settles which limit wins when they conflict.
 */
#include "app/window_placement.h"

#include <algorithm>

#include "app/layout.h"

namespace mz {

QSize StartSize(int rasterWidth, int rasterHeight, QSize available) {
    const QSize whole = MaximumFormSize(rasterWidth, rasterHeight);
    return {std::min(whole.width(), std::max(available.width(), kMinFormWidth)),
            std::min(whole.height(), std::max(available.height(), kMinFormHeight))};
}

QPoint PlaceInside(QPoint wanted, QSize size, const QRect& available) {
    // Spelled as left plus width because QRect::right() lies one pixel short of the edge; the
    // outer max lets the top-left corner win.
    const int x = std::max(available.left(), std::min(wanted.x(), available.left() + available.width() - size.width()));
    const int y = std::max(available.top(), std::min(wanted.y(), available.top() + available.height() - size.height()));
    return {x, y};
}

}  // namespace mz
