// Rasters for the vectorizer tests: drawn from text, thick strokes, discs,
// noise, and comparison of two traced results.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "document/geometry.h"
#include "document/pixel_grid.h"
#include "document/progress.h"

namespace mz::rasters {

// Draws the pixel grids that the tracing and completion tests run on, and compares the maps they
// give. Most drawings start as a MakeGrid background, and the drawing helpers only add stroke
// pixels, so shapes pile up and their order does not change the picture. Grids are indexed column
// first, as grid[x][y], while text and selection files run row by row. The random makers use the
// caller's engine, so both the seed and the order of calls decide what is drawn.
inline PixelGrid MakeGrid(std::int32_t width, std::int32_t height, std::uint8_t value = kBackground) {
    PixelGrid grid(width, height);
    grid.fill(value);
    return grid;
}

// Sets only the size and leaves the map without lines. The size has to match the raster:
// CompleteLines throws when the two differ.
inline Hmapa MapFor(const PixelGrid& grid) {
    Hmapa map;
    map.width = grid.width();
    map.height = grid.height();
    return map;
}

// '#' is stroke, anything else background; every row has the same length.
inline PixelGrid FromText(const std::vector<std::string>& rows) {
    const auto height = static_cast<std::int32_t>(rows.size());
    // The first row sets the width; with no rows there is no rows[0] to read, and the grid is 0 by
    // 0.
    const auto width = height > 0 ? static_cast<std::int32_t>(rows[0].size()) : 0;
    PixelGrid grid = MakeGrid(width, height);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            if (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#') grid[x][y] = kStroke;
    return grid;
}

// Reads a selection file: int32 height, int32 width, then the pixel bits
// row-major, least significant bit first; a set bit is background.
inline PixelGrid ReadSelection(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as zero bytes and also ends here, so the caller gets an
    // empty grid and no error.
    if (bytes.size() < 8) return {};
    std::int32_t height = 0, width = 0;
    // The header is copied in the machine's own byte order, without swapping.
    std::memcpy(&height, bytes.data(), 4);
    std::memcpy(&width, bytes.data() + 4, 4);
    PixelGrid grid(width, height);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            // Bits run on from one row to the next without padding. At width 10, pixel (3, 2) is
            // bit 23: byte 2 after the header, shifted by 7.
            const std::size_t k =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
            // The bit is stored unchanged, so this relies on background being 1 and stroke 0. at()
            // throws if the file holds fewer bits than its header announces.
            grid[x][y] = (static_cast<unsigned char>(bytes.at(8 + k / 8)) >> (k % 8)) & 1;
        }
    return grid;
}

// The reverse of FromText, one line of text per row with a newline after each, the last included.
inline std::string ToText(const PixelGrid& grid) {
    std::string out;
    for (std::int32_t y = 0; y < grid.height(); ++y) {
        for (std::int32_t x = 0; x < grid.width(); ++x) out += grid[x][y] == kStroke ? '#' : '.';
        out += '\n';
    }
    return out;
}

// Pixels outside the raster are dropped silently, which is what lets FillRect take ranges that run
// over the border.
inline void SetStroke(PixelGrid& grid, std::int32_t x, std::int32_t y) {
    if (x >= 0 && y >= 0 && x < grid.width() && y < grid.height()) grid[x][y] = kStroke;
}

// Axis-aligned filled rectangle, columns x0..x1 and rows y0..y1, clipped.
inline void FillRect(PixelGrid& grid, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    // Both ends are inclusive, and a range such as 0..-1 draws nothing; the side probe test uses
    // that for "no stroke here".
    for (std::int32_t x = x0; x <= x1; ++x)
        for (std::int32_t y = y0; y <= y1; ++y) SetStroke(grid, x, y);
}

// A round-capped stroke of the given width from (x0, y0) to (x1, y1), clipped.
inline void DrawStroke(PixelGrid& grid, double x0, double y0, double x1, double y1, double width) {
    const double r = width / 2;
    // Only the segment's bounding box, widened by the radius and one spare pixel, is visited, so a
    // short stroke on a large raster stays cheap.
    const double minX = std::min(x0, x1) - r - 1, maxX = std::max(x0, x1) + r + 1;
    const double minY = std::min(y0, y1) - r - 1, maxY = std::max(y0, y1) + r + 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double len2 = dx * dx + dy * dy;
    for (auto x = static_cast<std::int32_t>(std::floor(minX)); x <= static_cast<std::int32_t>(std::ceil(maxX)); ++x) {
        if (x < 0 || x >= grid.width()) continue;
        for (auto y = static_cast<std::int32_t>(std::floor(minY)); y <= static_cast<std::int32_t>(std::ceil(maxY));
             ++y) {
            if (y < 0 || y >= grid.height()) continue;
            // t is the pixel's projection on the segment, 0 at the start and 1 at the end.
            // Clamping it makes the caps round: from (10, 20) to (20, 20), pixel (23, 20) has t =
            // 1.3, is measured from the end at distance 3, and is inked from width 6 up. A segment
            // of length zero keeps t = 0 and gives a disc.
            double t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = x0 + t * dx - x, ey = y0 + t * dy - y;
            if (ex * ex + ey * ey <= r * r) grid[x][y] = kStroke;
        }
    }
}

inline PixelGrid RandomNoise(std::int32_t width, std::int32_t height, double strokeDensity, std::mt19937& rng) {
    PixelGrid grid = MakeGrid(width, height);
    std::bernoulli_distribution ink(strokeDensity);
    // One random draw per pixel, column by column: swapping the loops would give another picture
    // for the same seed.
    for (std::int32_t x = 0; x < width; ++x)
        for (std::int32_t y = 0; y < height; ++y)
            if (ink(rng)) grid[x][y] = kStroke;
    return grid;
}

// Thick polylines and blobs; ends may lie outside the raster so that strokes
// run off the borders and through the corners.
inline PixelGrid RandomDrawing(std::int32_t width, std::int32_t height, int strokes, int blobs, std::mt19937& rng) {
    PixelGrid grid = MakeGrid(width, height);
    std::uniform_real_distribution<double> px(-8.0, width + 8.0), py(-8.0, height + 8.0);
    std::uniform_real_distribution<double> thick(1.0, 9.0), radius(2.0, 12.0);
    std::uniform_int_distribution<int> segments(1, 6), corner(0, 3);
    for (int i = 0; i < strokes; ++i) {
        double x = px(rng), y = py(rng);
        if (i % 5 == 0) {  // every fifth stroke starts in a corner
            // Bit 0 picks the right edge and bit 1 the bottom, so 2 is the bottom left corner.
            const int c = corner(rng);
            x = (c & 1) ? width - 1 : 0;
            y = (c & 2) ? height - 1 : 0;
        }
        const double w = thick(rng);
        // Each segment starts where the last one ended, and the round caps close the joint between
        // them.
        for (int s = segments(rng); s > 0; --s) {
            const double nx = px(rng), ny = py(rng);
            DrawStroke(grid, x, y, nx, ny, w);
            x = nx;
            y = ny;
        }
    }
    for (int i = 0; i < blobs; ++i) {
        const double x = px(rng), y = py(rng), r = radius(rng);
        // Start and end coincide, so DrawStroke fills a disc of radius r.
        DrawStroke(grid, x, y, x, y, 2 * r);
    }
    return grid;
}

// Line-by-line comparison of two maps, with a readable message.
inline ::testing::AssertionResult SameLines(const Hmapa& expected, const Hmapa& actual) {
    // Checked first because the loop below indexes both maps by the expected count.
    if (expected.lineCount != actual.lineCount)
        return ::testing::AssertionFailure() << "lineCount " << actual.lineCount << ", expected " << expected.lineCount;
    for (std::int32_t i = 0; i < expected.lineCount; ++i) {
        const Hcara& e = expected.lines[static_cast<std::size_t>(i)];
        const Hcara& a = actual.lines[static_cast<std::size_t>(i)];
        // Angles are compared bit by bit, with no tolerance: 0.0 and -0.0 count as different, and
        // a NaN equals one with the same bits.
        const bool same = e.tag == a.tag && e.flag == a.flag && e.pointCount == a.pointCount && e.points == a.points &&
                          std::memcmp(&e.startAngle, &a.startAngle, sizeof(float)) == 0 &&
                          std::memcmp(&e.endAngle, &a.endAngle, sizeof(float)) == 0 && e.startState == a.startState &&
                          e.endState == a.endState && e.minX == a.minX && e.minY == a.minY && e.maxX == a.maxX &&
                          e.maxY == a.maxY;
        if (!same) {
            std::ostringstream msg;
            msg << "line " << i << " differs: points " << a.pointCount << " vs " << e.pointCount << ", angles "
                << a.startAngle << "/" << a.endAngle << " vs " << e.startAngle << "/" << e.endAngle << ", states "
                << a.startState << "/" << a.endState << " vs " << e.startState << "/" << e.endState;
            return ::testing::AssertionFailure() << msg.str();
        }
    }
    return ::testing::AssertionSuccess();
}

// A progress bar that remembers what the command did with it.
class RecordingProgress : public Progress {
public:
    // Goes up by one per changed() call and is not reset here, so a reused object keeps adding up.
    int changes = 0;

protected:
    void changed() override { ++changes; }
};

}  // namespace mz::rasters
