/*
 * Finds the nearest seed of each grid cell in two passes, so the time grows with the number of
 * cells and not with the number of seeds. The first pass leaves in `row` the nearest seed row
 * within each column. The second combines those columns along each row and turns the winner back
 * into a cell index. `seedAt` must hold width * height entries.
 */
#include "contours/nearest.h"

#include <cstddef>
#include <limits>

namespace mz {

std::vector<std::int32_t> NearestSeedCells(std::int32_t width, std::int32_t height,
                                           const std::vector<std::int32_t>& seedAt) {
    const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    std::vector<std::int32_t> out(w * h, -1);
    if (w == 0 || h == 0) return out;
    // Pass 1, down and up every column at once: the row of the nearest seed in
    // the same column (-1: none).
    constexpr std::int32_t kNone = -1;
    std::vector<std::int32_t> row(w * h, kNone);
    std::vector<std::int32_t> last(w, kNone);
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            if (seedAt[y * w + x] >= 0) last[x] = static_cast<std::int32_t>(y);
            row[y * w + x] = last[x];
        }
    last.assign(w, kNone);
    for (std::size_t y = h; y-- > 0;)
        for (std::size_t x = 0; x < w; ++x) {
            if (seedAt[y * w + x] >= 0) last[x] = static_cast<std::int32_t>(y);
            const std::int32_t below = last[x];
            std::int32_t& above = row[y * w + x];
            const auto yi = static_cast<std::int32_t>(y);
            // On a tie the seed above stays. A cell that is itself a seed has both distances 0 and
            // keeps its own row.
            if (below != kNone && (above == kNone || below - yi < yi - above)) above = below;
        }
    // Pass 2, along every row: the lower envelope of the parabolas
    // (x - q)^2 + g(q)^2 of the cells q whose column has a seed.
    std::vector<std::int32_t> v(w);
    // Parabola v[j] is the lowest from z[j] to z[j + 1], hence one entry more than there are
    // columns.
    std::vector<double> z(w + 1);
    std::vector<double> f(w);
    for (std::size_t y = 0; y < h; ++y) {
        std::int64_t k = -1;
        for (std::size_t q = 0; q < w; ++q) {
            const std::int32_t r = row[y * w + q];
            if (r == kNone) continue;
            const double g = static_cast<double>(r) - static_cast<double>(y);
            f[q] = g * g;
            const double qd = static_cast<double>(q);
            for (;;) {
                if (k < 0) {
                    k = 0;
                    v[0] = static_cast<std::int32_t>(q);
                    z[0] = -std::numeric_limits<double>::infinity();
                    z[1] = std::numeric_limits<double>::infinity();
                    break;
                }
                const auto p = static_cast<std::size_t>(v[static_cast<std::size_t>(k)]);
                const double pd = static_cast<double>(p);
                // Where the parabolas of p and q cross: with p = 0, f = 0 and q = 4, f = 9, s = 25
                // / 8 = 3.125, so columns up to 3 go to p and column 4 to q.
                const double s = ((f[q] + qd * qd) - (f[p] + pd * pd)) / (2.0 * qd - 2.0 * pd);
                // The last parabola is nowhere the lowest once q undercuts it from its own start
                // on. z[0] is minus infinity, so the first one is never dropped.
                if (s <= z[static_cast<std::size_t>(k)]) {
                    --k;
                    continue;
                }
                ++k;
                v[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(q);
                z[static_cast<std::size_t>(k)] = s;
                z[static_cast<std::size_t>(k) + 1] = std::numeric_limits<double>::infinity();
                break;
            }
        }
        if (k < 0) continue;
        // x only grows, so j never has to go back; the infinite last bound stops it at k.
        std::size_t j = 0;
        for (std::size_t x = 0; x < w; ++x) {
            while (z[j + 1] < static_cast<double>(x)) ++j;
            const auto q = static_cast<std::size_t>(v[j]);
            out[y * w + x] = row[y * w + q] * width + static_cast<std::int32_t>(q);
        }
    }
    return out;
}

}  // namespace mz
