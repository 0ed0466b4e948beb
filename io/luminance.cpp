/*
 * Turns luminance levels into a raster of stroke and background. HistogramCounter gathers the
 * level counts, OtsuThreshold derives a threshold from them, and Threshold maps a LuminanceGrid
 * through the table of StrokeTable into a PixelGrid. These steps do not call each other except for
 * Threshold using StrokeTable, so the caller carries the histogram and the threshold from one to
 * the next and may put in a threshold of its own.
 */
#include "io/luminance.h"

#include <algorithm>
#include <new>
#include <string>

#include "document/pixel_grid.h"
#include "document/progress.h"

namespace mz {

void HistogramCounter::add(const std::uint8_t* levels, std::size_t n) {
    std::size_t i = 0;
    // For n = 10 this loop takes levels 0 to 7 and the tail below puts the last two in the first
    // count; total() adds all four, so it does not matter where a level lands.
    for (; i + 4 <= n; i += 4) {
        ++partial_[0][levels[i]];
        ++partial_[1][levels[i + 1]];
        ++partial_[2][levels[i + 2]];
        ++partial_[3][levels[i + 3]];
    }
    for (; i < n; ++i) ++partial_[0][levels[i]];
}

LuminanceHistogram HistogramCounter::total() const {
    LuminanceHistogram histogram{};
    for (const auto& counts : partial_)
        for (std::size_t level = 0; level < 256; ++level) histogram[level] += counts[level];
    return histogram;
}

}  // namespace mz

namespace mz {

int OtsuThreshold(const LuminanceHistogram& histogram) {
    using Wide = __int128;
    // 64 bits would not do: with 2^31 pixels split in half, n1 * s0 can reach about 2^68.
    Wide total = 0;
    Wide sum = 0;
    for (int level = 0; level < 256; ++level) {
        total += histogram[static_cast<std::size_t>(level)];
        sum += static_cast<Wide>(histogram[static_cast<std::size_t>(level)]) * level;
    }
    // For the classes {< T} with n0 pixels of level sum s0 and {>= T} with n1
    // and s1, the between-class variance is (n1 s0 - n0 s1)^2 / (n0 n1 N^2);
    // N^2 is the same for every T and left out. The difference is exact.
    Wide n0 = 0;
    Wide s0 = 0;
    long double best = -1.0L;
    int bestT = 0;
    for (int t = 1; t < 256; ++t) {
        n0 += histogram[static_cast<std::size_t>(t - 1)];
        s0 += static_cast<Wide>(histogram[static_cast<std::size_t>(t - 1)]) * (t - 1);
        const Wide n1 = total - n0;
        // An empty class would make the divisor below zero. With fewer than two levels in use
        // every split is skipped and bestT stays 0.
        if (n0 == 0 || n1 == 0) continue;
        const Wide s1 = sum - s0;
        const auto diff = static_cast<long double>(n1 * s0 - n0 * s1);
        const long double variance = diff * diff / (static_cast<long double>(n0) * static_cast<long double>(n1));
        // Strictly greater, so the first of equal splits wins.
        if (variance > best) {
            best = variance;
            bestT = t;
        }
    }
    if (bestT == 0) return kSingleLevelThreshold;
    int a = bestT - 1;
    while (histogram[static_cast<std::size_t>(a)] == 0) --a;  // n0 > 0: stops at a non-empty level
    int b = bestT;
    while (histogram[static_cast<std::size_t>(b)] == 0) ++b;  // n1 > 0: likewise
    // With only levels 10 and 200 in use, bestT is 11, a is 10, b climbs to 200 and the result is
    // 105.
    return (a + b + 1) / 2;
}

std::array<std::uint8_t, 256> StrokeTable(int threshold, bool invert) {
    std::array<std::uint8_t, 256> value{};
    for (int level = 0; level < 256; ++level) {
        const bool stroke = invert ? level >= threshold : level < threshold;
        value[static_cast<std::size_t>(level)] = stroke ? kStroke : kBackground;
    }
    return value;
}

LuminanceGrid::LuminanceGrid(std::int32_t width, std::int32_t height) {
    if (width < 0 || height < 0)
        throw MezorinError(Message(MZ_TEXT("Message", "invalid raster size %1 x %2"), width, height));
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // An empty grid keeps a null buffer.
    if (n > 0) {
        data_.reset(new (std::nothrow) std::uint8_t[n]);
        if (!data_)
            throw MezorinError(Message(MZ_TEXT("Message", "not enough memory for an image of %1 x %2 pixels (%3 MiB)"),
                                       width, height, n / (1024 * 1024)));
    }
    width_ = width;
    height_ = height;
}

PixelGrid Threshold(const LuminanceGrid& levels, const ThresholdChoice& choice) {
    const std::array<std::uint8_t, 256> value = StrokeTable(choice.threshold, choice.invert);
    const std::int32_t h = levels.height();
    PixelGrid grid(levels.width(), h);
    for (std::int32_t x = 0; x < levels.width(); ++x) {
        const std::uint8_t* in = levels[x];
        const PixelGrid::Column out = grid[x];
        for (std::int32_t y0 = 0; y0 < h; y0 += 64) {
            const std::int32_t n = std::min(64, h - y0);
            std::uint64_t word = 0;
            // Bit i is row y0 + i, and a column of 100 rows goes out as 64 and then 36 bits. Table
            // values must be 0 or 1, or they would spill into neighbouring rows.
            for (std::int32_t i = 0; i < n; ++i) word |= static_cast<std::uint64_t>(value[in[y0 + i]]) << i;
            out.put(y0, word, n);
        }
    }
    return grid;
}

}  // namespace mz
