// Small rasters written as pictures: '#' is stroke (0), '.' is background (1),
// one string per row, top row first.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "document/pixel_grid.h"
#include "document/progress.h"

namespace mz::test {

inline PixelGrid gridFromPicture(const std::vector<std::string>& rows) {
    const auto h = static_cast<std::int32_t>(rows.size());
    const auto w = h == 0 ? 0 : static_cast<std::int32_t>(rows[0].size());
    PixelGrid grid(w, h);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) grid[x][y] = rows[y].at(x) == '#' ? kStroke : kBackground;
    return grid;
}

// Values other than 0 and 1 show as '?'.
inline std::vector<std::string> pictureOf(const PixelGrid& grid) {
    std::vector<std::string> rows(grid.height(), std::string(grid.width(), '?'));
    for (std::int32_t y = 0; y < grid.height(); ++y)
        for (std::int32_t x = 0; x < grid.width(); ++x)
            if (grid[x][y] <= 1) rows[y][x] = grid[x][y] == kStroke ? '#' : '.';
    return rows;
}

inline bool sameGrid(const PixelGrid& a, const PixelGrid& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (std::int32_t x = 0; x < a.width(); ++x)
        for (std::int32_t y = 0; y < a.height(); ++y)
            if (a[x][y] != b[x][y]) return false;
    return true;
}

// Records every state the bar goes through, as (maximum, position).
class RecordingProgress : public Progress {
public:
    std::vector<std::pair<std::int32_t, std::int32_t>> history;

protected:
    void changed() override { history.emplace_back(max(), position()); }
};

}  // namespace mz::test
