#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "io/luminance.h"

namespace mz {
namespace {

// Thresholding against the stroke table read pixel by pixel: a tall image
// (columns in whole words) and two so wide that the grid packs its columns,
// one of them with columns longer than a word.
TEST(Threshold, EveryPixelByTheTable) {
    std::mt19937 rng(3);
    for (const auto& [w, h] : {std::pair{37, 131}, {9000011, 1}, {140001, 65}}) {
        LuminanceGrid levels(w, h);
        for (std::int32_t x = 0; x < w; ++x)
            for (std::int32_t y = 0; y < h; ++y) levels[x][y] = static_cast<std::uint8_t>(rng());
        for (const ThresholdChoice choice : {ThresholdChoice{128, false}, ThresholdChoice{77, true}}) {
            const PixelGrid grid = Threshold(levels, choice);
            const auto table = StrokeTable(choice.threshold, choice.invert);
            ASSERT_EQ(grid.width(), w);
            ASSERT_EQ(grid.height(), h);
            std::size_t wrong = 0;
            for (std::int32_t x = 0; x < w; ++x)
                for (std::int32_t y = 0; y < h; ++y) wrong += grid[x][y] != table[levels[x][y]];
            EXPECT_EQ(wrong, 0u) << w << " x " << h;
        }
    }
}

}  // namespace
}  // namespace mz
