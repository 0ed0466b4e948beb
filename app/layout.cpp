#include "app/layout.h"

#include <QWidget>
#include <algorithm>
#include <cstdint>

namespace mz {

namespace {

// The raster plus the spare room, computed wide so that a raster near the
// 32-bit limit cannot overflow, and kept within what a widget can be.
int Needed(int rasterSize, int spare) {
    const std::int64_t needed = std::int64_t{rasterSize} + spare;
    return static_cast<int>(std::min<std::int64_t>(needed, QWIDGETSIZE_MAX));
}

}  // namespace

std::optional<QSize> FormResize(QSize outer, int rasterWidth, int rasterHeight) {
    if (outer.width() < kMinFormWidth) return QSize(kMinFormWidth, outer.height());
    if (outer.height() < kMinFormHeight) return QSize(outer.width(), kMinFormHeight);
    const int wn = Needed(rasterWidth, kSpareWidth);
    if (wn < outer.width() && outer.width() > kMinFormWidth)
        return QSize(wn > kMinFormWidth ? wn : kMinFormWidth, outer.height());
    const int hn = Needed(rasterHeight, kSpareHeight);
    if (hn < outer.height() && outer.height() > kMinFormHeight)
        return QSize(outer.width(), hn > kMinFormHeight ? hn : kMinFormHeight);
    return std::nullopt;
}

QSize SettledFormSize(QSize outer, int rasterWidth, int rasterHeight) {
    // Each correction moves one side onto a fixed value that needs no further
    // correction, so at most two runs change anything.
    while (const std::optional<QSize> corrected = FormResize(outer, rasterWidth, rasterHeight)) outer = *corrected;
    return outer;
}

QSize MinimumFormSize() { return QSize(kMinFormWidth, kMinFormHeight); }

QSize MaximumFormSize(int rasterWidth, int rasterHeight) {
    return QSize(std::max(Needed(rasterWidth, kSpareWidth), kMinFormWidth),
                 std::max(Needed(rasterHeight, kSpareHeight), kMinFormHeight));
}

ViewLayout LayOutView(QSize outer, int rasterWidth, int rasterHeight) {
    const int w = std::min(outer.width(), Needed(rasterWidth, kSpareWidth));
    const int h = std::min(outer.height(), Needed(rasterHeight, kSpareHeight));
    // Not negative even when the window system has not yet applied a correction.
    const int viewWidth = std::max(w - kSpareWidth, 0);
    const int viewHeight = std::max(h - kSpareHeight, 0);

    ViewLayout layout;
    layout.image = QRect(0, 0, viewWidth, viewHeight);
    layout.scrollBar2 = QRect(viewWidth, 0, kScrollBarThickness, viewHeight);
    layout.scrollBar1 = QRect(0, viewHeight, viewWidth, kScrollBarThickness);
    layout.buttonLeft = outer.width() - kButtonsFromRight;
    layout.progressBar =
        QRect(0, outer.height() - kProgressFromBottom, outer.width() - kProgressNarrower, kProgressHeight);
    layout.scrollMax1 = rasterWidth - viewWidth;
    layout.scrollMax2 = rasterHeight - viewHeight;
    layout.scrollVisible1 = rasterWidth > viewWidth;
    layout.scrollVisible2 = rasterHeight > viewHeight;
    return layout;
}

}  // namespace mz
