/*
 * Measures how wide the strokes of a raster are, picks a whole scale factor from that, and builds
 * finer rasters. ScaledThreshold makes the scaled grid from rows of levels and keeps one earlier
 * row, because a working row is blended from two neighbouring image rows. The caller therefore
 * passes rows from top to bottom through addRow and ends with finish. ScaledGrid instead enlarges
 * a finished one-bit grid.
 */
#include "ink/working_scale.h"

#include <algorithm>
#include <cmath>

namespace mz {

namespace {

constexpr int kRunCap = 64;
// Pixels looked at for the width, at most (every so many columns).
constexpr std::int64_t kWidthSample = 4 << 20;

}  // namespace

// Each stroke pixel in a sampled column adds one value, so large areas weigh more in the median. A
// long horizontal band 5 pixels high has v = 5 and h = 64, giving 320 / 64.2 = 4.98; a diagonal
// one with h = v = 7 gives 4.95.
double StrokeWidth(const PixelGrid& grid) {
    const std::int32_t w = grid.width(), h = grid.height();
    if (w == 0 || h == 0) return 0.0;
    const std::int64_t pixels = static_cast<std::int64_t>(w) * h;
    const std::int32_t step = static_cast<std::int32_t>(std::max<std::int64_t>(1, pixels / kWidthSample));
    std::vector<float> widths;
    for (std::int32_t x = step / 2; x < w; x += step) {
        const auto column = grid[x];
        std::int32_t y = 0;
        while (y < h) {
            if (column[y] != kStroke) {
                ++y;
                continue;
            }
            std::int32_t end = y;
            while (end < h && column[end] == kStroke) ++end;
            const double v = std::min(end - y, kRunCap);
            for (std::int32_t r = y; r < end; ++r) {
                std::int32_t left = x, right = x;
                while (left > 0 && x - left < kRunCap && grid[left - 1][r] == kStroke) --left;
                while (right + 1 < w && right - left + 1 < kRunCap && grid[right + 1][r] == kStroke) ++right;
                const double hr = std::min(right - left + 1, kRunCap);
                widths.push_back(static_cast<float>(hr * v / std::sqrt(hr * hr + v * v)));
            }
            y = end;
        }
    }
    if (widths.empty()) return 0.0;
    const auto mid = widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2);
    std::nth_element(widths.begin(), mid, widths.end());
    return *mid;
}

// Width 1.8 gives 5 / 1.8 = 2.78, so 3; 3.9 rounds to 1 but is raised to 2; 0.8 gives 6, capped at
// 4. The negated test also sends NaN to 1.
int ChooseScale(double width, std::int64_t pixels) {
    if (!(width > 0.0) || width >= kThinWidth) return 1;
    int scale = std::clamp(static_cast<int>(std::lround(kTargetWidth / width)), 2, kMaxScale);
    while (scale > 1 && pixels * scale * scale >= kMaxWorkingPixels) --scale;
    return scale;
}

Georeference WorkingGeoreference(const Georeference& image, int scale) {
    Georeference working = image;
    if (scale <= 1) return working;
    const double n = scale;
    const std::array<double, 6> t = image.geoTransform.value_or(std::array<double, 6>{0, 1, 0, 0, 0, -1});
    // The origin is a pixel corner shared by both grids, so t[0] and t[3] stay and the four
    // per-pixel steps shrink.
    working.geoTransform = std::array<double, 6>{t[0], t[1] / n, t[2] / n, t[3], t[4] / n, t[5] / n};
    return working;
}

ScaledThreshold::ScaledThreshold(std::int32_t width, std::int32_t height, int scale, int threshold, bool invert,
                                 PixelGrid& out)
    : width_(width),
      height_(height),
      scale_(scale),
      cut_(static_cast<std::int64_t>(threshold) * 4 * scale * scale),
      invert_(invert),
      out_(out),
      previous_(static_cast<std::size_t>(width)),
      blend_(static_cast<std::size_t>(width)) {
    // Sub-position k of n: the centre lies at (2k + 1 - n) / 2n of a pixel
    // from the pixel's centre.
    for (int k = 0; k < scale; ++k) {
        // At scale 2 the offsets are -1 and 1, giving {-1, 1, 3} and {0, 3, 1}: the first
        // sub-pixel takes 1 part of the neighbour before it and 3 of its own pixel.
        const int offset = 2 * k + 1 - scale;
        if (offset >= 0)
            taps_.push_back({0, 2 * scale - offset, offset});
        else
            taps_.push_back({-1, -offset, 2 * scale + offset});
    }
}

void ScaledThreshold::emit(const std::uint8_t* upper, const std::uint8_t* lower, std::int32_t q, bool upperHalf) {
    // The rows of pixel row q whose centres lie between `upper` and `lower`:
    // the lower half of the sub-rows (between row q - 1 and q) or the upper
    // half (between q and q + 1).
    for (int k = 0; k < scale_; ++k) {
        const auto& ty = taps_[static_cast<std::size_t>(k)];
        if ((ty[0] == 0) != upperHalf) continue;
        for (std::int32_t x = 0; x < width_; ++x)
            blend_[static_cast<std::size_t>(x)] = ty[1] * upper[x] + ty[2] * lower[x];
        const std::int32_t y = q * scale_ + k;
        for (std::int32_t x = 0; x < width_; ++x)
            for (int j = 0; j < scale_; ++j) {
                const auto& tx = taps_[static_cast<std::size_t>(j)];
                const std::int32_t x0 = std::max(0, x + tx[0]);
                const std::int32_t x1 = std::min(width_ - 1, x + tx[0] + 1);
                const std::int64_t value = static_cast<std::int64_t>(tx[1]) * blend_[static_cast<std::size_t>(x0)] +
                                           static_cast<std::int64_t>(tx[2]) * blend_[static_cast<std::size_t>(x1)];
                // Compared without dividing: the weights sum to 2 * scale in each direction, and
                // cut_ carries the same factor. At scale 2 a threshold of 128 becomes 2048, and a
                // flat level of 127 gives 2032, a stroke unless inverted.
                const bool stroke = invert_ ? value >= cut_ : value < cut_;
                out_[x * scale_ + j][y] = stroke ? kStroke : kBackground;
            }
    }
}

// A new row supplies the missing neighbour for the later sub-rows of the previous pixel row and
// the earlier ones of its own. The first row has no predecessor and stands in for it.
void ScaledThreshold::addRow(const std::uint8_t* levels) {
    if (row_ == 0)
        emit(levels, levels, 0, false);
    else
        emit(previous_.data(), levels, row_ - 1, true), emit(previous_.data(), levels, row_, false);
    std::copy(levels, levels + width_, previous_.begin());
    ++row_;
}

// Repeats the last row as its own lower neighbour. If the rows added do not number height_,
// nothing is written.
void ScaledThreshold::finish() {
    if (row_ > 0 && row_ == height_) emit(previous_.data(), previous_.data(), row_ - 1, true);
}

PixelGrid ScaledGrid(const PixelGrid& grid, int scale) {
    PixelGrid out(grid.width() * scale, grid.height() * scale);
    for (std::int32_t x = 0; x < out.width(); ++x) {
        const auto from = grid[x / scale];
        auto to = out[x];
        for (std::int32_t y = 0; y < out.height(); ++y) to[y] = from[y / scale];
    }
    return out;
}

}  // namespace mz
