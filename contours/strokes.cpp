/*
 * Measures how wide the ink is under a traced line and picks out the lines drawn thicker than the
 * rest. Both kinds of grid share one template. A width of 0 means that nothing could be measured,
 * and the choice of thicker lines leaves such lines out of its median.
 */
#include "contours/strokes.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace mz {

namespace {

// Pixel centres lie at integers, so 2.5 already belongs to pixel 3. Outside the grid there is no
// ink.
template <class Grid>
bool InkAt(const Grid& ink, double x, double y) {
    const auto px = static_cast<std::int64_t>(std::floor(x + 0.5));
    const auto py = static_cast<std::int64_t>(std::floor(y + 0.5));
    if (px < 0 || py < 0 || px >= ink.width() || py >= ink.height()) return false;
    return ink.at(static_cast<std::int32_t>(px), static_cast<std::int32_t>(py)) == kStroke;
}

template <class Grid>
double WidthUnder(const Grid& ink, const std::vector<ContourPoint>& line) {
    std::vector<double> widths;
    constexpr double kEvery = 4.0, kStep = 0.25, kReach = 40.0;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const double ex = line[i + 1].x - line[i].x, ey = line[i + 1].y - line[i].y;
        const double len = std::sqrt(ex * ex + ey * ey);
        if (len == 0) continue;
        const double nx = -ey / len, ny = ex / len;
        // Sampling starts anew at each segment, so even one shorter than kEvery counts once; one
        // of length 10 is sampled at 0, 4 and 8.
        for (double t = 0; t < len; t += kEvery) {
            double x = line[i].x + ex * t / len, y = line[i].y + ey * t / len;
            // The vertex may lie off the stroke's middle: find ink nearby across.
            double found = 0.0;
            bool any = false;
            // Tries offsets 0, 0.5, -0.5, 1, -1 and so on up to 3, so the ink closest to the line
            // wins.
            for (double o = 0; o <= 3.0 && !any; o += 0.5)
                for (const double s : {o, -o})
                    if (!any && InkAt(ink, x + s * nx, y + s * ny)) {
                        found = s;
                        any = true;
                    }
            if (!any) continue;
            x += found * nx;
            y += found * ny;
            double a = 0.0, b = 0.0;
            while (a < kReach && InkAt(ink, x + (a + kStep) * nx, y + (a + kStep) * ny)) a += kStep;
            while (b < kReach && InkAt(ink, x - (b + kStep) * nx, y - (b + kStep) * ny)) b += kStep;
            if (a >= kReach || b >= kReach) continue;  // along a blot, not across a stroke
            // The extra kStep makes up for the edges lying between steps. Across pixels 9 to 11
            // from x = 10, the reaches are 1.25 and 1.5, which gives 3.
            widths.push_back(a + b + kStep);
        }
    }
    if (widths.empty()) return 0.0;
    // Only the middle element needs its sorted place; of an even count it is the upper one, 5 for
    // 2, 3, 5, 8.
    std::nth_element(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2), widths.end());
    return widths[widths.size() / 2];
}

}  // namespace

double StrokeWidthUnder(const PixelGrid& ink, const std::vector<ContourPoint>& line) { return WidthUnder(ink, line); }

double StrokeWidthUnder(const SparseGrid& ink, const std::vector<ContourPoint>& line) { return WidthUnder(ink, line); }

std::vector<bool> ThickerLines(const std::vector<double>& widths, const std::vector<double>& lengths) {
    const std::size_t n = std::min(widths.size(), lengths.size());
    std::vector<bool> thick(widths.size(), false);
    std::vector<std::size_t> order;
    double total = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        if (widths[i] > 0) {
            order.push_back(i);
            total += lengths[i];
        }
    if (order.empty() || total <= 0) return thick;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return widths[a] < widths[b]; });
    // The median counts by length, so many short pieces don't outweigh a long line. Widths 1, 1.2
    // and 2 with lengths 50, 30 and 20 reach half of 100 at width 1; only the 2 passes 1.3, and
    // its 20 stays below 45.
    double sum = 0.0, median = widths[order.back()];
    for (const std::size_t i : order) {
        sum += lengths[i];
        if (sum >= total / 2) {
            median = widths[i];
            break;
        }
    }
    double thickLength = 0.0;
    for (const std::size_t i : order)
        if (widths[i] >= 1.3 * median) {
            thick[i] = true;
            thickLength += lengths[i];
        }
    if (thickLength >= 0.45 * total) std::fill(thick.begin(), thick.end(), false);
    return thick;
}

}  // namespace mz
