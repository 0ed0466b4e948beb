/*
 * Draws the view at zooms other than 1 and holds the zoom and scroll arithmetic around it.
 * RenderZoomedView checks the window, leaves zoom 1 to RenderView, and otherwise paints a reduced
 * or magnified raster before the lines and connections go on top. Both raster painters place
 * screen pixels through FirstRasterPixel, so they agree on which raster pixel a screen position
 * starts at. The window may reach past the raster's right and bottom edges, where they paint
 * kOutside.
 */
#include "imageio/zoomed_view.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/progress.h"
#include "imageio/view_painting.h"

namespace mz {

namespace {

// Equals StepZoom(kHighestStep), so the two must change together: SteppedZoom returns this value
// when no higher step is left.
constexpr double kMaxZoom = 8.0;
constexpr int kLowestStep = -16;  // 2^(-16/2) = 1/256
constexpr int kHighestStep = 6;   // 2^(6/2) = 8

// Two steps double the zoom. Odd steps are irrational (step 1 is about 1.414), which is why
// SteppedZoom compares with a tolerance.
double StepZoom(int step) { return std::pow(2.0, step / 2.0); }

void PutPixel(uchar* row, int c, QRgb colour) {
    row[3 * c] = static_cast<uchar>(qRed(colour));
    row[3 * c + 1] = static_cast<uchar>(qGreen(colour));
    row[3 * c + 2] = static_cast<uchar>(qBlue(colour));
}

void PutValue(uchar* row, int c, uchar value) {
    row[3 * c] = value;
    row[3 * c + 1] = value;
    row[3 * c + 2] = value;
}

// Zoom below 1: each screen pixel covers a block of raster pixels and shows
// ink when any of them is a stroke. The columns of a screen column are ANDed
// into one column of words first (a stroke is a clear bit), 64 rows at a
// time; then each screen row looks for a clear bit in its run of rows.
void PaintReduced(QImage& image, const PixelGrid& pixels, const ViewWindow& w) {
    using Word = PixelGrid::Word;
    const int rasterWidth = pixels.width();
    const int rasterHeight = pixels.height();
    // One entry more than there are screen rows, so that the last row can also read its end from
    // the next start. Starts are capped at rasterHeight, which marks rows below the raster.
    std::vector<int> rowFirst(static_cast<std::size_t>(w.height) + 1);
    for (int r = 0; r <= w.height; ++r)
        rowFirst[static_cast<std::size_t>(r)] = std::min(FirstRasterPixel(w.v, r, w.zoom), rasterHeight);
    auto rowEnd = [&](int r) {
        const int first = rowFirst[static_cast<std::size_t>(r)];
        return std::min(std::max(rowFirst[static_cast<std::size_t>(r) + 1], first + 1), rasterHeight);
    };
    const int y0 = rowFirst[0];
    const int yEnd = w.height > 0 ? std::max(rowEnd(w.height - 1), y0) : y0;
    // Only the words that hold visible rows are accumulated: raster rows 100 to 299 need words 1
    // to 4, so word0 = 1 and wordEnd = 5.
    const std::size_t word0 = static_cast<std::size_t>(y0) >> 6;
    const std::size_t wordEnd = yEnd > y0 ? (static_cast<std::size_t>(yEnd - 1) >> 6) + 1 : word0;
    std::vector<Word> column(wordEnd - word0);
    Word* const acc = column.data();
    const std::size_t words = column.size();

    for (int c = 0; c < w.width; ++c) {
        const int xa = FirstRasterPixel(w.h, c, w.zoom);
        if (xa >= rasterWidth) {
            for (int r = 0; r < w.height; ++r) PutPixel(image.scanLine(r), c, kOutside);
            continue;
        }
        const int xb = std::min(std::max(FirstRasterPixel(w.h, c + 1, w.zoom), xa + 1), rasterWidth);
        // All ones means all background and leaves the first AND unchanged. The last word may
        // extend below the raster, but yb never exceeds rasterHeight, so those bits are not looked
        // at.
        std::fill(column.begin(), column.end(), ~Word{0});
        for (int x = xa; x < xb; ++x) {
            const PixelGrid::ConstColumn source = pixels[x];
            for (std::size_t i = 0; i < words; ++i)
                acc[i] &= source.bits(static_cast<std::int32_t>((word0 + i) * 64), 64);
        }
        for (int r = 0; r < w.height; ++r) {
            const int ya = rowFirst[static_cast<std::size_t>(r)];
            if (ya >= rasterHeight) {
                PutPixel(image.scanLine(r), c, kOutside);
                continue;
            }
            const int yb = rowEnd(r);
            bool ink = false;
            // Takes the run one word at a time and stops at the first ink. Rows 60 to 69 are
            // tested as bits 60 to 63 of one word (count 4), then bits 0 to 5 of the next (count
            // 6).
            for (int y = ya; y < yb && !ink;) {
                const int first = y & 63;
                const int count = std::min(64 - first, yb - y);
                // Shifting a 64-bit word by 64 is undefined, so a full word gets its mask
                // directly.
                const Word mask = count == 64 ? ~Word{0} : ((Word{1} << count) - 1) << first;
                ink = (acc[(static_cast<std::size_t>(y) >> 6) - word0] & mask) != mask;
                y += count;
            }
            PutValue(image.scanLine(r), c, ink ? 0 : 255);
        }
    }
}

// Zoom above 1: each raster pixel becomes a block of screen pixels.
void PaintMagnified(QImage& image, const PixelGrid& pixels, const ViewWindow& w) {
    // The mapping of columns is the same for every row, so it is worked out once. With offset 10
    // and zoom 3, screen columns 0 to 2 show raster column 10 and 3 to 5 show column 11.
    std::vector<int> columns(static_cast<std::size_t>(w.width));
    for (int c = 0; c < w.width; ++c) columns[static_cast<std::size_t>(c)] = FirstRasterPixel(w.h, c, w.zoom);
    for (int r = 0; r < w.height; ++r) {
        uchar* row = image.scanLine(r);
        const int y = FirstRasterPixel(w.v, r, w.zoom);
        for (int c = 0; c < w.width; ++c) {
            const int x = columns[static_cast<std::size_t>(c)];
            if (x >= pixels.width() || y >= pixels.height())
                PutPixel(row, c, kOutside);
            else
                PutValue(row, c, static_cast<uchar>(pixels[x][y] * 255));
        }
    }
}

}  // namespace

int ScrollMaximum(int rasterSize, int viewSize, double zoom) {
    if (zoom == 1.0) return std::max(rasterSize - viewSize, 0);
    // Raster pixels the view can show, counting a partly visible one as shown; the 1e-9 keeps a
    // whole quotient that rounds slightly high from counting one more. A raster of 1000 in a view
    // of 300 at zoom 2 shows 150, so the maximum is 850.
    const double shown = std::ceil(viewSize / zoom - 1e-9);
    return static_cast<int>(std::max(0.0, rasterSize - shown));
}

double FitZoom(int rasterWidth, int rasterHeight, int viewWidth, int viewHeight) {
    if (rasterWidth <= 0 || rasterHeight <= 0 || viewWidth <= 0 || viewHeight <= 0) return 1.0;
    // The tighter direction decides, and the 1.0 keeps small rasters from being enlarged: 4000 x
    // 1000 in a 1000 x 500 view gives min(1, 0.25, 0.5) = 0.25.
    return std::min(
        {1.0, static_cast<double>(viewWidth) / rasterWidth, static_cast<double>(viewHeight) / rasterHeight});
}

double SteppedZoom(double zoom, int steps, double minimum) {
    // A zoom between two steps moves to the neighbouring one: from 0.6, one step up gives about
    // 0.707 and one step down 0.5.
    double z = zoom;
    for (; steps > 0; --steps) {
        int k = kLowestStep;
        while (k <= kHighestStep && StepZoom(k) <= z * (1 + 1e-9)) ++k;
        if (k > kHighestStep) return kMaxZoom;
        z = StepZoom(k);
    }
    for (; steps < 0; ++steps) {
        int k = kHighestStep;
        while (k >= kLowestStep && StepZoom(k) >= z * (1 - 1e-9)) --k;
        const double lower = k >= kLowestStep ? StepZoom(k) : StepZoom(kLowestStep);
        // A step that would reach or pass the minimum ends there: from 0.354 with minimum 0.3 the
        // next step is 0.25, so the result is 0.3. Taking the smaller of zoom and minimum keeps a
        // zoom already below the minimum from growing on a step down.
        if (lower <= minimum) return std::min(zoom, minimum);
        z = lower;
    }
    return z;
}

QPointF ToScreen(const ViewWindow& window, double x, double y) {
    const ViewPoint p = ScreenOf(window, x, y);
    return QPointF(p.x, p.y);
}

QPointF ToRaster(const ViewWindow& window, double sx, double sy) {
    const ViewPoint p = RasterOf(window, sx, sy);
    return QPointF(p.x, p.y);
}

// Blocks can differ in size when 1 / zoom is not whole: at zoom 0.4, indexes 0, 1 and 2 start 0, 2
// and 5 pixels past the offset.
int FirstRasterPixel(int offset, int index, double zoom) {
    // The small allowance keeps a quotient that should be whole (a fit zoom of
    // view / raster) from rounding just below it and losing the last pixel.
    return offset + static_cast<int>(std::floor(index / zoom + 1e-9));
}

QImage RenderZoomedView(const ViewContent& content, const ViewWindow& window) {
    // Negating the comparison also rejects NaN, for which every ordering test is false.
    if (!(window.zoom > 0) || !std::isfinite(window.zoom))
        throw std::invalid_argument("zoom " + std::to_string(window.zoom) + " is not a positive number");
    // RenderView throws for a window that leaves the raster, so the freedom to reach past its
    // edges holds only at other zooms.
    if (window.zoom == 1.0) return RenderView(content, window.h, window.v, window.width, window.height);
    if (window.h < 0 || window.v < 0 || window.width < 0 || window.height < 0)
        throw std::out_of_range("view window " + std::to_string(window.width) + "x" + std::to_string(window.height) +
                                " at (" + std::to_string(window.h) + ", " + std::to_string(window.v) +
                                ") has a negative offset or size");
    if (window.width == 0 || window.height == 0) return QImage();
    QImage image(window.width, window.height, QImage::Format_RGB888);
    if (image.isNull()) throw MezorinError(Message(MZ_TEXT("Message", "not enough memory to draw the view")));
    if (!content.showRaster)
        image.fill(Qt::white);
    else if (window.zoom < 1.0)
        PaintReduced(image, content.pixels, window);
    else
        PaintMagnified(image, content.pixels, window);
    QPainter painter(&image);
    // Points are converted before drawing instead of scaling the painter, so line width and label
    // size stay the same at every zoom.
    const auto at = [&window](Hbod2D p) { return ToScreen(window, p.x, p.y); };
    PaintLines(painter, content.theMap, content.showNumbers, at);
    if (content.showConnections) PaintConnections(painter, content.connections, at);
    return image;
}

}  // namespace mz
